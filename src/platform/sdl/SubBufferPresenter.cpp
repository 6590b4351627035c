#include "platform/sdl/SubBufferPresenter.h"

#include <SDL_syswm.h>

#include <cstring>
#include <string>

#include "platform/Log.h"

namespace ts::sdl {

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::Probe(SDL_Window* window, SDL_Renderer* renderer, Log& log) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0) return nullptr;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
    using QueryExtensions = const char* (*)(void*, int);
    using GetString = const unsigned char* (*)(unsigned);
    auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    auto copySub = reinterpret_cast<CopySub>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    auto current = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    if (!queryExtensions || !getString || !copySub || !current) return nullptr;
    Display* display = wm.info.x11.display;
    const char* ext = queryExtensions(display, DefaultScreen(display));
    if (!ext || !std::strstr(ext, "GLX_MESA_copy_sub_buffer")) return nullptr;
    SDL_RenderFlush(renderer);  // the renderer's context is current from here on
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = getString(kGlRenderer);
    const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
    if (gl.find("llvmpipe") == std::string::npos && gl.find("softpipe") == std::string::npos &&
        gl.find("swrast") == std::string::npos)
        return nullptr;
    log.Write("Window: " + gl + " draws in software; only the changed parts of a frame are presented");
    return std::unique_ptr<SubBufferPresenter>(new SubBufferPresenter(renderer, display, copySub, current));
#else
    (void)window;
    (void)renderer;
    (void)log;
    return nullptr;
#endif
}

void SubBufferPresenter::Copy(const std::vector<Rect>& rects) {
    SDL_RenderFlush(renderer);
    const unsigned long drawable = currentDrawable();
    if (!drawable) return;
    // GL's window coordinates, like the rectangles, count from the bottom edge.
    for (const Rect& r : rects)
        copySub(display, drawable, static_cast<int>(r.minX), static_cast<int>(r.minY), static_cast<int>(r.Width()),
                static_cast<int>(r.Height()));
}

void SubBufferPresenter::CopyAll(int width, int height) {
    Copy({Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}});
}

}  // namespace ts::sdl

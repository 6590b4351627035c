#include "platform/sdl/SubBufferPresenter.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace ts::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib reports errors through one process-wide handler, and its default one ends the program. The
// driver presents the rectangles with MIT-SHM's PutImage and waits for the answer, so a refusal
// reaches the handler inside the copy; this one takes that refusal and passes every other error on.
using XErrorHandler = int (*)(Display*, XErrorEvent*);
XErrorHandler previousHandler = nullptr;
int shmOpcode = -1;                   // MIT-SHM's major request code on this display
std::atomic<bool> copyRefused{false};
constexpr unsigned char kShmPutImage = 3;

int OnXError(Display* display, XErrorEvent* e) {
    if (shmOpcode >= 0 && e->request_code == shmOpcode && e->minor_code == kShmPutImage && e->error_code == BadValue) {
        copyRefused = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, e) : 0;
}

// Xlib is loaded by SDL at run time; the game does not link it.
void TakeRefusedCopies(Display* display, Log& log) {
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return;
    auto setHandler = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
    int opcode = 0, event = 0, error = 0;
    if (!setHandler || !query || !query(display, "MIT-SHM", &opcode, &event, &error)) {
        log.Write("Window: a refused copy to the window could not be caught; a fast resize may end the game");
        return;  // the library stays loaded: SDL holds it anyway
    }
    shmOpcode = opcode;
    XErrorHandler before = setHandler(OnXError);
    if (before != OnXError) previousHandler = before;
}

}  // namespace
#endif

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
    const std::string gl = SoftwareGl(renderer);
    if (gl.empty()) return nullptr;
    log.Write("Window: " + gl + " draws in software; only the changed parts of a frame are presented");
    TakeRefusedCopies(display, log);
    return std::unique_ptr<SubBufferPresenter>(new SubBufferPresenter(renderer, display, copySub, current));
#else
    (void)window;
    (void)renderer;
    (void)log;
    return nullptr;
#endif
}

std::string SubBufferPresenter::SoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    SDL_RenderFlush(renderer);  // the renderer's context is current from here on
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = getString(kGlRenderer);
    const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
    if (gl.find("llvmpipe") == std::string::npos && gl.find("softpipe") == std::string::npos &&
        gl.find("swrast") == std::string::npos)
        return {};
    return gl;
}

bool SubBufferPresenter::Copy(const std::vector<Rect>& rects) {
    SDL_RenderFlush(renderer);
    const unsigned long drawable = currentDrawable();
    if (!drawable) return true;
    // GL's window coordinates, like the rectangles, count from the bottom edge.
    for (const Rect& r : rects)
        copySub(display, drawable, static_cast<int>(r.minX), static_cast<int>(r.minY), static_cast<int>(r.Width()),
                static_cast<int>(r.Height()));
#if defined(SDL_VIDEO_DRIVER_X11)
    return !copyRefused.exchange(false);
#else
    return true;
#endif
}

bool SubBufferPresenter::CopyAll(int width, int height) {
    return Copy({Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}});
}

}  // namespace ts::sdl

/*
 * Draws into a memory surface through the shared Painter, so the picture can be saved as a PNG or
 * read back pixel by pixel. Create builds surface, renderer and painter in that order, each
 * resting on the one before, and the destructor undoes them in reverse. SavePng and Pixel read the
 * surface directly, so they show what the last Paint left there.
 */
#include "platform/sdl/SoftwarePainter.h"

#include <SDL_image.h>

#include <cstring>

#include "platform/Log.h"

namespace ts::sdl {

std::unique_ptr<SoftwarePainter> SoftwarePainter::Create(ScreenSize size, std::vector<std::string> roots, Log& log) {
    std::unique_ptr<SoftwarePainter> p(new SoftwarePainter(size, log));
    // A window's own format: the blitter's fastest copies are between pictures of one format.
    p->surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (p->surface) p->renderer = SDL_CreateSoftwareRenderer(p->surface);
    // A failed surface ends here too, as the renderer then stays null; the destructor frees
    // whatever was made.
    if (!p->renderer) {
        log.Write(std::string("Screenshots: no software renderer (") + SDL_GetError() + ")");
        return nullptr;
    }
    p->painter = std::make_unique<Painter>(p->renderer, std::move(roots), log);
    return p;
}

SoftwarePainter::~SoftwarePainter() {
    painter.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
}

void SoftwarePainter::Paint(const DrawList& list) {
    painter->Paint(list, size.height);
    SDL_RenderFlush(renderer);  // the software renderer draws queued commands into the surface now
}

std::optional<Vec2> SoftwarePainter::TextureSize(const std::string& path) { return painter->TextureSize(path); }

bool SoftwarePainter::SavePng(const std::string& file) {
    if (IMG_SavePNG(surface, file.c_str()) != 0) {
        log.Write("Screenshot " + file + ": " + IMG_GetError());
        return false;
    }
    return true;
}

Rgba8 SoftwarePainter::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) return {};
    // Surface rows count from the top: at height 100, y = 0 reads row 99.
    int row = size.height - 1 - y;
    Uint32 word = 0;
    // Rows are pitch bytes apart, which can be more than width * 4.
    std::memcpy(&word, static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch + x * 4, 4);
    Rgba8 c;
    SDL_GetRGBA(word, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace ts::sdl

#pragma once
// Presenting only the changed rectangles, where the GL driver draws in software (Mesa's llvmpipe
// and its kin on X11): every pixel presented costs CPU there. The picture stays in the GL back
// buffer, which is never swapped, and GLX_MESA_copy_sub_buffer copies the rectangles a frame
// repainted to the window. Elsewhere the window keeps its picture in a texture instead.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace ts {
class Log;
}

namespace ts::sdl {

class SubBufferPresenter {
public:
    // nullptr unless `renderer` is SDL's OpenGL renderer on X11, the driver draws in software
    // and it offers GLX_MESA_copy_sub_buffer.
    static std::unique_ptr<SubBufferPresenter> Probe(SDL_Window* window, SDL_Renderer* renderer, Log& log);
    // The GL driver's name when `renderer` is SDL's OpenGL renderer and the driver draws in
    // software (llvmpipe, softpipe, swrast); empty otherwise.
    static std::string SoftwareGl(SDL_Renderer* renderer);
    // Shows the rectangles (pixels, y up from the bottom edge) of the back buffer in the window.
    // False when the X server refused a copy: while the window is resized the driver can take the
    // window's newest size for its back buffer before the game has read it, and the rectangles then
    // reach past it. Nothing was shown; the caller swaps and draws the whole picture again.
    [[nodiscard]] bool Copy(const std::vector<Rect>& rects);
    // Shows the whole back buffer; false as for Copy.
    [[nodiscard]] bool CopyAll(int width, int height);

private:
    using CopySub = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    using CurrentDrawable = unsigned long (*)();
    SubBufferPresenter(SDL_Renderer* r, void* d, CopySub c, CurrentDrawable cd)
        : renderer(r), display(d), copySub(c), currentDrawable(cd) {}
    SDL_Renderer* renderer;
    void* display;
    CopySub copySub;
    CurrentDrawable currentDrawable;
};

}  // namespace ts::sdl

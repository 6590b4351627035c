#pragma once
#include <SDL.h>

namespace ts::sdl {

// The window icon, drawn by code: two stacked tiles, the front one showing a face. The caller
// frees the surface.
SDL_Surface* MakeIcon(int size = 64);

}  // namespace ts::sdl

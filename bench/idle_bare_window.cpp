// The yardstick of bench/idle.sh and bench/shuffle.sh: an SDL2 window of the game's size with the
// same renderer flags that presents a cleared frame once a second (or RATE times a second) and
// sleeps for input in between. What a window costs that shows a clock and nothing else, or one
// that presents every frame of an animation and draws nothing.
//   idle_bare_window [WIDTH HEIGHT [RATE]]
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 1280, h = argc > 2 ? std::atoi(argv[2]) : 800;
    const int rate = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!r) {
        std::fprintf(stderr, "idle_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 start = SDL_GetTicks();
    Uint32 next = start;
    Uint32 frames = 0;  // presented so far
    for (int frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        if (SDL_TICKS_PASSED(SDL_GetTicks(), next)) {
            SDL_SetRenderDrawColor(r, 20, 26, 31 + (frame & 1), 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
            ++frames;
            next = start + frames * 1000 / static_cast<Uint32>(rate);
        }
        const Sint32 wait = static_cast<Sint32>(next - SDL_GetTicks());
        if (wait > 0) SDL_WaitEventTimeout(nullptr, wait);
    }
}

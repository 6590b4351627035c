// Writes the page's icons (the window icon's drawing, at the sizes a home screen asks for).
//   write-icons OUTDIR
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "platform/sdl/Icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-icons OUTDIR\n");
        return 2;
    }
    for (int size : {192, 512}) {
        SDL_Surface* s = ts::sdl::MakeIcon(size);
        const std::string file = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
        if (!s || IMG_SavePNG(s, file.c_str()) != 0) {
            std::fprintf(stderr, "write-icons: cannot write %s\n", file.c_str());
            return 1;
        }
        SDL_FreeSurface(s);
    }
    return 0;
}

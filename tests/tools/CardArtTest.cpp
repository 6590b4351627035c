// The menu cards the art generator draws leave their name band empty: the game writes the names
// as text, and a name also baked into the picture would show twice, blurred under the sharp one.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

TEST(CardArt, TheNameBandOfEveryMenuCardIsEmpty) {
    for (const char* card : {"play", "themes", "tiles", "small", "medium", "large", "set1", "set2", "set3", "set4", "theme1",
                             "theme2", "theme3", "theme4", "theme5"}) {
        const std::string file = std::string(TWINSTACK_GENERATED_DIR) + "/Images/UI/thumb_" + card + ".png";
        SDL_Surface* loaded = IMG_Load(file.c_str());
        ASSERT_NE(loaded, nullptr) << file;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr) << file;
        ASSERT_EQ(s->w, 360);
        ASSERT_EQ(s->h, 400);
        // The band spans x 40..320 and y 294..366 (rows from the top); within its rounded ends it
        // is a vertical gradient, so neighbouring pixels of a row differ by a shade at most.
        int jump = 0;
        const auto* px = static_cast<const Uint8*>(s->pixels);
        for (int y = 302; y < 358; ++y)
            for (int x = 62; x < 298; ++x) {
                const Uint8* a = px + y * s->pitch + x * 4;
                for (int c = 0; c < 3; ++c) jump = std::max(jump, std::abs(int(a[c]) - int(a[c + 4])));
            }
        SDL_FreeSurface(s);
        EXPECT_LE(jump, 6) << card << ": the name band holds a picture of letters";
    }
}

}  // namespace

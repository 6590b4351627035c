// With the free-tile highlight on, a blocked tile must read as darker than a free one at a glance,
// on every tile set: the face as drawn beside the same face under the dimmed tint, compared as
// relative luminance (the contrast ratio of the web's accessibility guidelines).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ranges>
#include <string>

#include "play/BoardModel.h"

namespace {

// 2:1 is what tells two neighbouring tiles apart without looking twice on a pale set; it lies
// below the 3:1 asked of controls against their background, because a dimmed tile must still show
// its face well enough to plan the next pairs.
constexpr double kMinContrast = 2.0;

// The face of a tile image: the top-right 179 x 226 pixels (the band of the body lies left and below).
constexpr int kFaceW = 179, kFaceH = 226;

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }

// The mean relative luminance of the face, each channel times `tint` first as the painters do.
double FaceLuminance(SDL_Surface* s, float tint) {
    double sum = 0;
    int n = 0;
    const auto* px = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < kFaceH; ++y)
        for (int x = s->w - kFaceW; x < s->w; ++x) {
            const Uint8* p = px + y * s->pitch + x * 4;
            if (p[3] < 250) continue;  // the rounded corners
            sum += Luminance(p[0] / 255.0 * tint, p[1] / 255.0 * tint, p[2] / 255.0 * tint);
            ++n;
        }
    return n ? sum / n : 0;
}

TEST(TileContrast, EverySetKeepsBlockedTilesClearlyDarkerThanFreeOnes) {
    namespace fs = std::filesystem;
    const float dim = ts::kDimmedColour.r;
    int sets = 0;
    for (int set = 1;; ++set) {
        const fs::path dir = fs::path(TWINSTACK_GENERATED_DIR) / "Images/Bones" / std::to_string(set);
        if (!fs::exists(dir)) break;
        ++sets;
        SCOPED_TRACE("set " + std::to_string(set));
        double worst = 1e9, total = 0;
        std::string worstFace;
        int faces = 0;
        for (const std::string& name : ts::MakeFaceTable() | std::views::values) {
            const std::string file = (dir / (name + ".png")).string();
            SDL_Surface* loaded = IMG_Load(file.c_str());
            ASSERT_NE(loaded, nullptr) << file;
            SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(s, nullptr) << file;
            const double ratio = (FaceLuminance(s, 1) + 0.05) / (FaceLuminance(s, dim) + 0.05);
            SDL_FreeSurface(s);
            total += ratio;
            ++faces;
            if (ratio < worst) {
                worst = ratio;
                worstFace = name;
            }
        }
        std::printf("tile set %d: free against dimmed (x%.2f) contrast %.2f:1 on average, %.2f:1 at worst (%s)\n", set,
                    static_cast<double>(dim), total / faces, worst, worstFace.c_str());
        EXPECT_EQ(faces, 42);
        EXPECT_GE(worst, kMinContrast) << worstFace;
    }
    EXPECT_GE(sets, 3);
}

}  // namespace

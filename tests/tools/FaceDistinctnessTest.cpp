// Every two different faces of the reading set stay apart for players with the common colour-vision
// deficiencies, measured on the generated art; the other sets' figures are printed beside them.
// And the hint's glow is a mark no face carries, on every set and over every table.
//
// Vision: the Machado, Oliveira and Fernandes (2009) matrices at severity 1.0 for protanopia,
// deuteranopia and tritanopia, applied to linear sRGB.
// Distance: each face is averaged (in linear light, as the eye blends small detail) over cells of
// 12 x 12 art pixels, about 3 screen pixels on a large board: the detail a player reads at a
// glance. Per cell the CIELAB difference (1976) is taken; a pair's figure is the mean of the
// quarter of the cells that differ most. Two faces are told apart by where they differ (a count
// of pips, a letter), not by their plain background, so a mean over the whole face would hide a
// clear difference in a small part of it; a quarter of the face is still a patch no one misses.
// Flowers pair with flowers and seasons with seasons, so two of one group may look alike: their
// figures are printed, not required.
//
// The hint is read where it is drawn: the pixels its glow covers at the weakest point of its pulse.
// There every unhinted tile of a set shows the same plain rim and table, so a hinted tile must
// differ from every unhinted one there by far more than unhinted tiles differ from each other;
// and elsewhere it must show its own face unchanged, so that it never takes on another face's
// colours (a tint did: the pale blue of the ivory seasons).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../play/PlayFixture.h"
#include "artgen/Art.h"
#include "platform/SpriteRenderer.h"
#include "play/BoardModel.h"
#include "play/Bone.h"

namespace ts {
namespace {

using Rgb = std::array<float, 3>;
using Matrix = std::array<Rgb, 3>;

struct Vision {
    const char* name;
    Matrix m;
};
constexpr Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia", {{{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia", {{{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}}},
};

constexpr float kReadingMargin = 20;  // CIELAB units: a plain difference, not a just-noticeable one
constexpr int kCell = 12;

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Premultiplied linear RGBA pixels of a PNG.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::array<float, 4>> px;
    [[nodiscard]] const std::array<float, 4>& At(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

Picture Load(const std::string& file) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    p.w = s->w, p.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* a = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            const float al = a[3] / 255.f;
            p.px.push_back({ToLinear(a[0] / 255.f) * al, ToLinear(a[1] / 255.f) * al, ToLinear(a[2] / 255.f) * al, al});
        }
    SDL_FreeSurface(s);
    return p;
}

Rgb Lab(Rgb c, const Matrix& m) {
    Rgb v{};
    for (size_t i = 0; i < 3; ++i) v[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.f, 1.f);
    const float x = (0.4124f * v[0] + 0.3576f * v[1] + 0.1805f * v[2]) / 0.95047f;
    const float y = 0.2126f * v[0] + 0.7152f * v[1] + 0.0722f * v[2];
    const float z = (0.0193f * v[0] + 0.1192f * v[1] + 0.9505f * v[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// A picture as cells of kCell pixels inside `area`, each the mean linear colour over `table`.
using Cells = std::vector<Rgb>;
Cells ToCells(const Picture& p, int x0, int y0, int x1, int y1, Rgb table) {
    Cells out;
    for (int cy = y0; cy + kCell <= y1; cy += kCell)
        for (int cx = x0; cx + kCell <= x1; cx += kCell) {
            Rgb sum{};
            for (int y = cy; y < cy + kCell; ++y)
                for (int x = cx; x < cx + kCell; ++x) {
                    const auto& q = p.At(x, y);
                    for (size_t k = 0; k < 3; ++k) sum[k] += q[k] + (1 - q[3]) * table[k];
                }
            for (float& s : sum) s /= kCell * kCell;
            out.push_back(sum);
        }
    return out;
}

// The mean CIELAB difference over the quarter of the cells that differ most.
float Distance(const Cells& a, const Cells& b, const Matrix& m) {
    std::vector<float> d;
    for (size_t i = 0; i < a.size(); ++i) {
        const Rgb la = Lab(a[i], m), lb = Lab(b[i], m);
        d.push_back(std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]));
    }
    std::sort(d.begin(), d.end(), std::greater<>());
    const size_t n = std::max<size_t>(1, d.size() / 4);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) sum += d[i];
    return sum / static_cast<float>(n);
}

std::string SetDir(int set) { return std::string(TWINSTACK_GENERATED_DIR) + "/Images/Bones/" + std::to_string(set) + "/"; }

std::vector<std::string> FaceNames() {
    const FaceTable table = MakeFaceTable();
    std::vector<std::string> names;
    for (int id = 1; id <= kFaceCount; ++id) names.push_back(FaceImage(table, id));
    return names;
}

TEST(FaceDistinctness, EveryTwoFacesOfTheReadingSetStayApartUnderEachVision) {
    const auto names = FaceNames();
    constexpr Rgb kWhite{1, 1, 1};  // the face is opaque: the table behind it does not matter
    for (int set = 1; set <= kTileSets; ++set) {
        std::vector<Cells> faces;
        for (const std::string& n : names) {
            const Picture p = Load(SetDir(set) + n + ".png");
            ASSERT_EQ(p.w, art::kTileW) << set << " " << n;
            faces.push_back(ToCells(p, static_cast<int>(art::kFaceX) + 6, 6, art::kTileW - 6, static_cast<int>(art::kFaceH) - 6, kWhite));
        }
        for (const Vision& v : kVisions) {
            float least = 1e9f, leastInGroup = 1e9f;
            std::string pair, groupPair;
            for (size_t i = 0; i < names.size(); ++i)
                for (size_t j = i + 1; j < names.size(); ++j) {
                    const float d = Distance(faces[i], faces[j], v.m);
                    const bool sameGroup = GroupOfImage(names[i]) != 0 && GroupOfImage(names[i]) == GroupOfImage(names[j]);
                    float& low = sameGroup ? leastInGroup : least;
                    if (d < low) {
                        low = d;
                        (sameGroup ? groupPair : pair) = names[i] + " / " + names[j];
                    }
                    if (set == art::kReadingSet && !sameGroup) {
                        EXPECT_GE(d, kReadingMargin) << v.name << ": " << names[i] << " and " << names[j] << " look alike";
                    }
                }
            std::printf("tile set %d, %-12s closest faces %5.1f (%s); within a group %5.1f (%s)\n", set, v.name, least,
                        pair.c_str(), leastInGroup, groupPair.c_str());
        }
    }
}

// What the game draws for a hint, read from the game itself: the tile's tint and the glow's picture.
struct HintLook {
    Color tint;
    std::string glow;
};

HintLook GameHint() {
    test::PlayWorld w({{0, 0, 0, 1}, {3, 0, 0, 1}});
    w.Settle();
    w.PressNow("Hint");
    HintLook look{w.ColourOf(0), ""};
    EXPECT_TRUE(w.B(0)->Hinted());
    if (GameObject* g = w.B(0)->HintGlow()) look.glow = g->GetComponent<SpriteRenderer>()->sprite;
    return look;
}

TEST(FaceDistinctness, AHintedTileIsMarkedWhereNoFaceIsAndKeepsItsOwnFace) {
    const HintLook hint = GameHint();
    const Picture glow = Load(std::string(TWINSTACK_GENERATED_DIR) + "/" + hint.glow + ".png");
    ASSERT_EQ(glow.w, art::kTileW + 2 * art::kHintPad) << hint.glow;
    constexpr int kPad = art::kHintPad;
    const auto names = FaceNames();
    for (int theme = 1; theme <= 5; ++theme) {
        // The table: the theme picture's mean colour.
        const Picture bg = Load(std::string(TWINSTACK_GENERATED_DIR) + "/Images/Themes/background" + std::to_string(theme) + ".png");
        ASSERT_GT(bg.w, 0);
        Rgb table{};
        for (const auto& q : bg.px)
            for (size_t k = 0; k < 3; ++k) table[k] += q[k] / static_cast<float>(bg.px.size());
        for (int set = 1; set <= kTileSets; ++set) {
            // Each face over the table, unhinted and hinted, in the glow's frame: the pixels the
            // glow marks, and those it leaves alone (its soft fringe is neither).
            // Every second pixel each way is plenty for means over thousands of pixels.
            std::vector<int> region;  // 1 marked, 0 untouched, -1 fringe
            for (int y = 0; y < glow.h; y += 2)
                for (int x = 0; x < glow.w; x += 2) {
                    const float a = glow.At(x, y)[3] * kHintGlowLow;
                    region.push_back(a >= 0.25f ? 1 : a < 0.004f ? 0 : -1);
                }
            std::vector<std::vector<Rgb>> plain, hinted;
            for (const std::string& n : names) {
                const Picture tile = Load(SetDir(set) + n + ".png");
                ASSERT_EQ(tile.w, art::kTileW);
                std::vector<Rgb> u, h;
                for (int y = 0; y < glow.h; y += 2)
                    for (int x = 0; x < glow.w; x += 2) {
                        const int tx = x - kPad, ty = y - kPad;
                        std::array<float, 4> t{0, 0, 0, 0};
                        if (tx >= 0 && ty >= 0 && tx < tile.w && ty < tile.h) t = tile.At(tx, ty);
                        const float tint[3] = {ToLinear(hint.tint.r), ToLinear(hint.tint.g), ToLinear(hint.tint.b)};
                        const auto& g = glow.At(x, y);
                        const float ga = g[3] * kHintGlowLow;
                        Rgb pu{}, ph{};
                        for (size_t k = 0; k < 3; ++k) {
                            pu[k] = t[k] + (1 - t[3]) * table[k];
                            const float under = t[k] * tint[k] + (1 - t[3]) * table[k];
                            ph[k] = g[k] * kHintGlowLow + (1 - ga) * under;
                        }
                        u.push_back(pu);
                        h.push_back(ph);
                    }
                plain.push_back(std::move(u));
                hinted.push_back(std::move(h));
            }
            for (const Vision& v : kVisions) {
                auto lab = [&](const std::vector<Rgb>& a) {
                    std::vector<Rgb> out(a.size());
                    for (size_t i = 0; i < a.size(); ++i)
                        if (region[i] >= 0) out[i] = Lab(a[i], v.m);
                    return out;
                };
                // Mean CIELAB difference over one region.
                auto mean = [&](const std::vector<Rgb>& la, const std::vector<Rgb>& lb, int where) {
                    float sum = 0;
                    int count = 0;
                    for (size_t i = 0; i < la.size(); ++i) {
                        if (region[i] != where) continue;
                        sum += std::hypot(la[i][0] - lb[i][0], la[i][1] - lb[i][1], la[i][2] - lb[i][2]);
                        ++count;
                    }
                    return sum / static_cast<float>(std::max(count, 1));
                };
                // Against the mean unhinted tile M, by the triangle inequality: every hinted tile
                // differs from every unhinted one by at least d(H, M) - max d(U, M) under the
                // glow, and two unhinted ones differ there by at most 2 max d(U, M).
                std::vector<Rgb> middle(plain[0].size());
                for (const auto& u : plain)
                    for (size_t i = 0; i < u.size(); ++i)
                        for (size_t k = 0; k < 3; ++k) middle[i][k] += u[i][k] / static_cast<float>(plain.size());
                const std::vector<Rgb> m = lab(middle);
                float far = 0, nearest = 1e9f, recolour = 0;
                for (size_t f = 0; f < names.size(); ++f) {
                    const std::vector<Rgb> u = lab(plain[f]), h = lab(hinted[f]);
                    far = std::max(far, mean(u, m, 1));
                    nearest = std::min(nearest, mean(h, m, 1));
                    recolour = std::max(recolour, mean(h, u, 0));
                }
                const float least = nearest - far, spread = 2 * far;
                const std::string where = "theme " + std::to_string(theme) + ", set " + std::to_string(set) + ", " + v.name;
                EXPECT_GE(least, 20.f) << where << ": the glow hardly shows";
                EXPECT_GE(least, 4 * spread) << where << ": unhinted faces differ under the glow nearly as much as the glow shows";
                EXPECT_LE(recolour, 1.f) << where << ": the hint changes the face's own colours";
                if (theme == 1)
                    std::printf("hint on set %d, %-12s glow vs any unhinted tile %5.1f, unhinted tiles there %4.1f, face change %3.1f\n",
                                set, v.name, least, spread, recolour);
            }
        }
    }
}

}  // namespace
}  // namespace ts

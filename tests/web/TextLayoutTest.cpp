// The browser painter's kept text layouts: found again only for the same item, let go when the
// glyph atlas moves its glyphs or when not drawn for a while, and placed in a box as laid out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/TextLayout.h"

namespace ts::web {
namespace {

TextLayout OneLine(float width) {
    TextLayout l;
    l.lines.push_back({width, 0, 0});
    return l;
}

TEST(TextLayoutCache, AKeptLayoutIsFoundOnlyForTheSameFaceSizeWidthAndText) {
    TextLayoutCache cache;
    const int faceA = 0, faceB = 0;
    cache.BeginFrame(0);
    const std::string label = "Shuffle";
    cache.Keep({&faceA, 24, 120, label}, OneLine(7));
    const std::string again = "Shuffle";  // another string with the same letters
    const TextLayout* found = cache.Find({&faceA, 24, 120, again});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->lines[0].width, 7);
    struct Case {
        const char* what;
        TextLayoutCache::Key key;
    };
    for (const Case& c : {Case{"face", {&faceB, 24, 120, "Shuffle"}}, Case{"size", {&faceA, 24.5f, 120, "Shuffle"}},
                          Case{"width", {&faceA, 24, 119, "Shuffle"}}, Case{"text", {&faceA, 24, 120, "Shufflf"}},
                          Case{"shorter text", {&faceA, 24, 120, "Shuffl"}}})
        EXPECT_EQ(cache.Find(c.key), nullptr) << c.what;
}

TEST(TextLayoutCache, ARebuiltAtlasDropsEveryLayoutAndOneNotDrawnForAWhileGoes) {
    TextLayoutCache cache;
    const int face = 0;
    cache.BeginFrame(0);
    cache.Keep({&face, 24, 0, "Hint"}, OneLine(1));
    cache.BeginFrame(0);
    ASSERT_NE(cache.Find({&face, 24, 0, "Hint"}), nullptr);
    cache.BeginFrame(1);  // the atlas was emptied: the glyphs' places are gone
    EXPECT_EQ(cache.Find({&face, 24, 0, "Hint"}), nullptr);
    EXPECT_EQ(cache.Size(), 0u);

    // A clock: the menu's title drawn every frame, the time changing every second.
    cache.Keep({&face, 40, 0, "Twinstack"}, OneLine(2));
    size_t most = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        cache.BeginFrame(1);
        ASSERT_NE(cache.Find({&face, 40, 0, "Twinstack"}), nullptr) << "frame " << frame;
        const std::string clock = "00:" + std::to_string(10 + frame / 60);
        if (!cache.Find({&face, 32, 0, clock})) cache.Keep({&face, 32, 0, clock}, OneLine(3));
        most = std::max(most, cache.Size());
    }
    EXPECT_LE(most, 2 + (TextLayoutCache::kKeepFrames + 64) / 60 + 1);
}

TEST(PlaceText, LinesStackAboutTheBoxsMiddleAndAlignOnWholePixelsAtTheirOwnSize) {
    // Two glyphs with a blank between (it moves the pen, draws nothing), kerned together.
    const PlacedGlyph ink{0, -2, 3, 6, 0, 0, 1, 1, 4, true};
    PlacedGlyph blank;
    blank.advance = 2;
    TextLayout l;
    l.lineHeight = 10;
    l.ascent = 8;
    l.glyphs = {{ink, 0}, {blank, -1}, {ink, 0}};
    l.lines = {{9, 0, 3}, {4, 2, 1}};  // 4 + 2 - 1 + 4; the last glyph alone
    const Rect box{10, 20, 30, 40};
    struct Case {
        TextAlign align;
        float scale;
        std::vector<Vec2> corners;  // bottom-left of each drawn glyph
    };
    // Scale 1: a block of 20 about y = 30, baselines at 32 and 22; centred starts round (15.5 -> 16).
    // Scale 0.5: no rounding, the block is 10 high, baselines at 31 and 26.
    for (const Case& c : {Case{TextAlign::Left, 1, {{10, 30}, {15, 30}, {10, 20}}},
                          Case{TextAlign::Right, 1, {{21, 30}, {26, 30}, {26, 20}}},
                          Case{TextAlign::Center, 1, {{16, 30}, {21, 30}, {18, 20}}},
                          Case{TextAlign::Center, 0.5f, {{17.75f, 30}, {20.25f, 30}, {19, 25}}}}) {
        l.scale = c.scale;
        std::vector<Vec2> got;
        PlaceText(l, box, c.align, [&](const Vec2(&q)[4], const PlacedGlyph& g) {
            EXPECT_FLOAT_EQ(q[2].x - q[0].x, 3 * c.scale);
            EXPECT_FLOAT_EQ(q[2].y - q[0].y, 8 * c.scale);
            EXPECT_EQ(g.u1, 1);
            got.push_back(q[0]);
        });
        ASSERT_EQ(got.size(), c.corners.size()) << static_cast<int>(c.align) << " " << c.scale;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.corners[i].x) << static_cast<int>(c.align) << " " << c.scale << " glyph " << i;
            EXPECT_FLOAT_EQ(got[i].y, c.corners[i].y) << static_cast<int>(c.align) << " " << c.scale << " glyph " << i;
        }
    }
}

}  // namespace
}  // namespace ts::web

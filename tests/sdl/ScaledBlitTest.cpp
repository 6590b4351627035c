// The software blitter draws a picture shown at another size than its own from a copy scaled once
// to that size: the copy is filtered with alpha weighting, lands on whole pixels, is made once and
// reused, and the copies stay within their bound and go with their picture.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/sdl/SoftwarePainter.h"

namespace ts {
namespace {

DrawList OneQuad(const std::string& texture, Rect src, float x, float y, float w, float h) {
    DrawList list;
    list.width = 64;
    list.height = 48;
    list.clear = {0, 0, 1, 1};
    DrawItem item{DrawItem::Kind::Quad, {}, {}};
    item.quad.texture = texture;
    item.quad.src = src;
    item.quad.quad[0] = {x, y};
    item.quad.quad[1] = {x + w, y};
    item.quad.quad[2] = {x + w, y + h};
    item.quad.quad[3] = {x, y + h};
    item.quad.tint = {1, 1, 1, 1};
    list.items.push_back(item);
    return list;
}

// Columns of opaque red and of transparent black, w x h.
DecodedImage Stripes(int w, int h) {
    DecodedImage img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            uint8_t* p = img.rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[3] = 255;
        }
    return img;
}

struct Fixture {
    Log log;
    std::unique_ptr<sdl::SoftwarePainter> p;
    Fixture() {
        log.SetEcho(false);
        p = sdl::SoftwarePainter::Create({64, 48}, {TWINSTACK_ASSET_DIR}, log);
    }
    sdl::Painter& painter() { return p->GetPainter(); }
};

TEST(ScaledBlit, AShrunkPictureMixesOnlyVisibleColourAndLandsOnWholePixels) {
    Fixture f;
    ASSERT_TRUE(f.p);
    f.p->AddImage("runtime:stripes", Stripes(16, 16));
    // Half size: each pixel is half red, half transparent. Transparent black must lend no colour:
    // red at half alpha over the blue clear colour.
    f.p->Paint(OneQuad("runtime:stripes", {0, 0, 16, 16}, 10.3f, 20.2f, 8, 8));
    EXPECT_EQ(f.painter().GetStats().scaledCopies, 1u);
    const sdl::Rgba8 mid = f.p->Pixel(14, 24);
    EXPECT_NEAR(mid.r, 128, 10);
    EXPECT_EQ(mid.g, 0);
    EXPECT_NEAR(mid.b, 127, 10);
    // A fraction of a pixel further on, the picture is the same, on the same whole pixels.
    std::vector<sdl::Rgba8> first;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) first.push_back(f.p->Pixel(x, y));
    f.painter().Invalidate();
    f.p->Paint(OneQuad("runtime:stripes", {0, 0, 16, 16}, 9.8f, 19.9f, 8.2f, 7.9f));
    int differ = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const sdl::Rgba8 a = first[size_t(y) * 64 + size_t(x)], b = f.p->Pixel(x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(f.painter().GetStats().scaledMade, 1u) << "the same size reuses its copy";
    // Enlarged, an opaque picture stays opaque to its edges and keeps its colour.
    DecodedImage green{4, 4, std::vector<uint8_t>(64, 0)};
    for (int i = 0; i < 16; ++i) green.rgba[size_t(i) * 4 + 1] = 200, green.rgba[size_t(i) * 4 + 3] = 255;
    f.p->AddImage("runtime:green", green);
    f.p->Paint(OneQuad("runtime:green", {0, 0, 4, 4}, 4, 4, 20, 20));
    for (auto [x, y] : {std::pair{4, 4}, {23, 23}, {14, 14}}) {
        const sdl::Rgba8 c = f.p->Pixel(x, y);
        EXPECT_EQ(c.g, 200) << x << "," << y;
        EXPECT_EQ(c.b, 0) << x << "," << y;
    }
}

TEST(ScaledBlit, CopiesStayWithinTheirBoundAndGoWithTheirPicture) {
    Fixture f;
    ASSERT_TRUE(f.p);
    f.p->AddImage("runtime:big", Stripes(512, 512));
    // A zoom: a new size every frame, each copy some 400 kB.
    for (int side = 300; side < 360; ++side) {
        f.p->Paint(OneQuad("runtime:big", {0, 0, 512, 512}, 0, 0, static_cast<float>(side), static_cast<float>(side)));
        EXPECT_LE(f.painter().GetStats().scaledBytes, sdl::Painter::kMaxScaledBytes);
    }
    const auto s = f.painter().GetStats();
    EXPECT_EQ(s.scaledMade, 60u);
    EXPECT_GT(s.scaledCopies, 1u);
    EXPECT_LT(s.scaledCopies, 60u);
    // The copies are of a picture that is gone: a new picture that reuses its texture's memory
    // must not be drawn from them.
    f.p->RemoveImage("runtime:big");
    EXPECT_EQ(f.painter().GetStats().scaledCopies, 0u);
    EXPECT_EQ(f.painter().GetStats().scaledBytes, 0u);
}

}  // namespace
}  // namespace ts

// A page with a half-size copy beside it is held at the size its drawing needs: half while it is
// drawn at half size or less, full as soon as a quad shows it larger, and half again once it has
// been drawn small for a while. The two files here differ in colour, so a pixel tells which one
// was drawn. An image that no frame draws any more is let go.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Log.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SoftwarePainter.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

void WritePng(const fs::path& file, int w, int h, SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

struct Levels {
    test::ScratchDir scratch{"levels"};
    Log log;
    std::unique_ptr<sdl::SoftwarePainter> painter;
    explicit Levels(bool blitter = false, int halfSide = 32) {
        log.SetEcho(false);
        fs::create_directories(scratch.Path() / "Images");
        WritePng(scratch.Path() / "Images/page.png", 64, 64, {255, 0, 0, 255});                  // full: red
        WritePng(scratch.Path() / "Images/page.half.png", halfSide, halfSide, {0, 255, 0, 255});  // half: green
        painter = sdl::SoftwarePainter::Create({200, 100}, {scratch.Path().string()}, log);
        painter->GetPainter().UseBlitter(blitter);
    }
    // Draws the page's whole picture as a square of `side` pixels at the bottom left; the colour
    // in its middle.
    sdl::Rgba8 Draw(float side) {
        DrawList list;
        list.clear = {0, 0, 0, 1};
        list.width = 200;
        list.height = 100;
        DrawItem i{DrawItem::Kind::Quad};
        i.quad.texture = "Images/page";
        i.quad.src = {0, 0, 64, 64};
        i.quad.quad[0] = {0, 0};
        i.quad.quad[1] = {side, 0};
        i.quad.quad[2] = {side, side};
        i.quad.quad[3] = {0, side};
        i.quad.tint = {1, 1, 1, 1};
        list.items = {i};
        painter->Paint(list);
        return painter->Pixel(static_cast<int>(side / 2), static_cast<int>(side / 2));  // y up
    }
};

bool Green(sdl::Rgba8 p) { return p.g > 200 && p.r < 50; }
bool Red(sdl::Rgba8 p) { return p.r > 200 && p.g < 50; }

TEST(TextureLevels, APageIsHeldAtTheSizeItsDrawingNeeds) {
    Levels l;
    EXPECT_TRUE(Green(l.Draw(20))) << "drawn at a third of its size: the half copy";
    EXPECT_TRUE(Red(l.Draw(60))) << "drawn near its full size: the full page, at once";
    for (int i = 0; i < sdl::Painter::kHalfFrames - 1; ++i) EXPECT_TRUE(Red(l.Draw(20))) << "frame " << i;
    l.Draw(20);
    EXPECT_TRUE(Green(l.Draw(20))) << "drawn small for a while: back to the half copy";
    EXPECT_TRUE(Red(l.Draw(40))) << "a little over half its size needs the full page";
}

TEST(TextureLevels, TheBlitterAndAHalfCopyOfTheWrongSizeKeepOneSize) {
    Levels blitted(true);
    EXPECT_TRUE(Red(blitted.Draw(20))) << "whole-pixel blits read the picture at its own size";
    Levels odd(false, 20);
    EXPECT_TRUE(Red(odd.Draw(20))) << "a copy that is not half the page is not used";
}

TEST(TextureLevels, AnImageNoFrameDrawsIsLetGoAndComesBackWhenDrawnAgain) {
    Levels l;
    l.Draw(60);
    EXPECT_EQ(l.painter->GetPainter().GetStats().textures, 1u);
    DrawList empty;
    empty.width = 200;
    empty.height = 100;
    for (uint64_t i = 0; i <= sdl::Painter::kKeepTextureFrames + 60; ++i) {
        empty.clear = {0, 0, i % 2 ? 0.1f : 0.f, 1};  // a new frame each time
        l.painter->Paint(empty);
    }
    EXPECT_EQ(l.painter->GetPainter().GetStats().textures, 0u) << "the screen that showed it has gone";
    EXPECT_TRUE(Red(l.Draw(60))) << "loaded again when drawn";
}

}  // namespace
}  // namespace ts

// What the software painter refuses: images that claim more than 4096 pixels on a side, text
// runs and items far larger than the screen. Each is logged, and the rest of the frame is drawn.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/sdl/SoftwarePainter.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

struct Painted {
    test::ScratchDir scratch{"paint"};
    const fs::path dir = scratch.Path();
    Log log;
    std::unique_ptr<sdl::SoftwarePainter> painter;
    Painted() {
        fs::create_directories(dir / "Images");
        log.SetEcho(false);
        painter = sdl::SoftwarePainter::Create({200, 100}, {dir.string(), TWINSTACK_ASSET_DIR}, log);
        SDL_Surface* w = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(w, nullptr, SDL_MapRGBA(w->format, 255, 255, 255, 255));
        IMG_SavePNG(w, (dir / "Images/white.png").c_str());
        SDL_FreeSurface(w);
    }
    static DrawItem Quad(const std::string& texture, Rect r, Color c) {
        DrawItem i{DrawItem::Kind::Quad};
        i.quad.texture = texture;
        i.quad.quad[0] = {r.minX, r.minY};
        i.quad.quad[1] = {r.maxX, r.minY};
        i.quad.quad[2] = {r.maxX, r.maxY};
        i.quad.quad[3] = {r.minX, r.maxY};
        i.quad.tint = c;
        return i;
    }
    static DrawItem Text(const std::string& text, float size) {
        DrawItem i{DrawItem::Kind::Text};
        i.text.text = text;
        i.text.font = "fonts/DejaVuSans";
        i.text.size = size;
        i.text.box = {0, 0, 200, 100};
        i.text.colour = {1, 1, 1, 1};
        return i;
    }
    // Paints `bad`, then a red square in the bottom-left corner that must still show.
    void PaintWith(const DrawItem& bad) {
        DrawList list;
        list.clear = {0, 0, 0, 1};
        list.width = 200;
        list.height = 100;
        list.items = {bad, Quad("Images/white", {0, 0, 10, 10}, {1, 0, 0, 1})};
        painter->Paint(list);
    }
};

TEST(PainterLimits, OutsizedImagesTextAndItemsAreRefusedAndTheFrameGoesOn) {
    // A PNG header that claims 30000 x 30000 pixels: refused before anything is decoded.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0", 29);
    struct Row {
        const char* what;
        DrawItem item;
        const char* logged;
    } rows[] = {
        {"a 30000 x 30000 image", Painted::Quad("Images/huge", {0, 0, 200, 100}, {1, 1, 1, 1}),
         "30000x30000 is larger than 4096 pixels on a side"},
        {"a file that is no PNG", Painted::Quad("Images/fake", {0, 0, 200, 100}, {1, 1, 1, 1}), "is not a PNG file"},
        {"a rectangle a million pixels wide", Painted::Quad("", {-1e6f, 0, 1e6f, 100}, {0, 0, 1, 1}),
         "reaching far beyond the 200x100 screen"},
        {"an image drawn at 1e30 pixels", Painted::Quad("Images/white", {0, 0, 1e30f, 1e30f}, {0, 0, 1, 1}),
         "reaching far beyond"},
        {"text at a size of 1e30", Painted::Text("Big", 1e30f), "reaching far beyond"},
        {"text scaled far past the screen", Painted::Text("Big", 90000.f), "reaching far beyond"},
        {"a text run of a million letters", Painted::Text(std::string(1000000, 'W'), 200.f), "too large to draw"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Painted p;
        ASSERT_NE(p.painter, nullptr);
        std::ofstream(p.dir / "Images/huge.png", std::ios::binary) << header;
        std::ofstream(p.dir / "Images/fake.png") << "GIF89a";
        p.PaintWith(r.item);
        EXPECT_TRUE(p.log.Contains(r.logged)) << (p.log.Lines().empty() ? "(no log)" : p.log.Lines().back());
        auto px = p.painter->Pixel(5, 5);
        EXPECT_EQ(px.r, 255);
        EXPECT_EQ(px.g, 0);
        p.PaintWith(r.item);
        EXPECT_EQ(p.log.Lines().size(), 1u) << "said once";
    }
}

TEST(PainterLimits, TheFirstFrameJudgesItemsByItsOwnScreen) {
    // Before its first frame the painter knows no screen width: items well inside the screen
    // must not be taken for ones far beyond it (which would also keep a real one from the log).
    Painted p;
    DrawItem inside = Painted::Quad("Images/white", {20, 20, 180, 90}, {0, 0, 1, 1});
    inside.quad.src = {0, 0, 4, 4};  // the whole picture, as the game's quads name it
    p.PaintWith(inside);
    EXPECT_FALSE(p.log.Contains("reaching far beyond")) << p.log.Lines().front();
    EXPECT_EQ(p.painter->Pixel(100, 50).b, 255);
    p.PaintWith(Painted::Quad("", {-1e6f, 0, 1e6f, 100}, {0, 0, 1, 1}));
    EXPECT_TRUE(p.log.Contains("reaching far beyond the 200x100 screen"));
}

}  // namespace
}  // namespace ts

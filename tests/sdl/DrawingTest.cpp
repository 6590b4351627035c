// Drawing through SDL's software renderer, read back pixel by pixel: what a player would see.
#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "platform/sdl/SoftwarePainter.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;
using sdl::Rgba8;

// A world drawn every frame into a 400x300 software image. The camera shows 10 x 7.5 world units,
// so one unit is 40 pixels and the world origin is the pixel (200, 150).
struct DrawWorld {
    // Declared before the painter pointer because the constructor needs world.dir and world.log to
    // build the painter. The size here must equal the one passed to SoftwarePainter::Create, since
    // AtWorld and InkBounds both count on 400x300.
    test::TestWorld world{{400, 300}};
    // Non-owning: the backend holds the painter once SetPainter has taken it. The tests use this
    // pointer to read pixels and statistics, so it must not be used after the world is gone.
    sdl::SoftwarePainter* painter = nullptr;

    DrawWorld() {
        auto p = sdl::SoftwarePainter::Create({400, 300},
                                              {world.dir.string(), TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR}, world.log);
        // The raw pointer has to be taken before the move below, which leaves p empty.
        painter = p.get();
        world.backend.SetPainter(std::move(p));
        // One plain white image serves every sprite in these tests: tinting multiplies white, so
        // the pixel read back is the tint itself, and the size field stretches the image to the
        // wanted area.
        WritePng("Images/white", 16, 16, {255, 255, 255, 255});
    }
    void WritePng(const std::string& path, int w, int h, Rgba8 c) {
        auto file = world.dir / (path + ".png");
        // The name may contain a folder, as "Images/white" does, and saving a PNG does not create
        // folders.
        std::filesystem::create_directories(file.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
    }
    // Loads a scene with a fixed camera, then steps one frame so that the pixels can be read as
    // soon as this returns. The orthographic size is half the visible height: 2 * 3.75 = 7.5 units
    // over 300 pixels gives the 40 pixels per unit that AtWorld uses. The load result is returned
    // after the step, so callers assert on it before trusting any pixel.
    bool Scene(const json& objects, Color background = {0, 0, 0, 1}) {
        bool ok = world.Scene("Draw", {{"camera", {{"position", {0, 0, -10}}, {"orthographicSize", 3.75},
                                                   {"background", {background.r, background.g, background.b, background.a}}}},
                                       {"objects", objects}});
        world.Step();
        return ok;
    }
    // Coordinates count from the bottom-left, y upwards, which is why AtWorld adds y without
    // flipping it.
    [[nodiscard]] Rgba8 At(int x, int y) const { return painter->Pixel(x, y); }
    // The pixel under a world point.
    [[nodiscard]] Rgba8 AtWorld(float x, float y) const {
        // Rounds to the nearest pixel, because 40 times a float such as 0.3f may land just beside
        // a whole number and a plain cast would drop to the pixel before. Example: (-0.8, 0) gives
        // -32, so pixel (168, 150). Points must stay inside the view: x = 5 would already be
        // column 400, one past the last.
        return At(200 + static_cast<int>(std::lround(x * 40)), 150 + static_cast<int>(std::lround(y * 40)));
    }
};

// Builds the JSON of one scene object. Rotation is in degrees, counter-clockwise, and size is in
// world units, whatever the pixel size of the image.
json Sprite(const std::string& name, Vec3 pos, Color c, int order = 0, Vec2 size = {1, 1}, float rotation = 0) {
    return {{"name", name},
            {"position", {pos.x, pos.y, pos.z}},
            {"rotation", rotation},
            {"components",
             {{"SpriteRenderer", {{"sprite", "Images/white"}, {"colour", {c.r, c.g, c.b, c.a}}, {"order", order},
                                  {"size", {size.x, size.y}}}}}}};
}

// Compares the three colour channels, each within tol inclusive, so a tolerance of 0 demands an
// exact match. Alpha is left out, and a test that cares about it has to check it separately.
MATCHER_P4(IsRgb, r, g, b, tol, "") {
    return std::abs(arg.r - r) <= tol && std::abs(arg.g - g) <= tol && std::abs(arg.b - b) <= tol;
}

TEST(Drawing, ATintedSpriteShowsItsTintAndAlphaBlendsOverWhatLiesBelow) {
    DrawWorld d;
    // The two sprites do not touch: Red covers the columns from 80 to 160 and HalfGreen those from
    // 240 to 320, so each one is blended with the blue background alone. Half of 255 is 127.5 for
    // both green and blue, and the tolerance of 3 below absorbs the rounding.
    ASSERT_TRUE(d.Scene(json::array({Sprite("Red", {-2, 0, 0}, {1, 0, 0, 1}, 0, {2, 2}),
                                     Sprite("HalfGreen", {2, 0, 0}, {0, 1, 0, 0.5f}, 0, {2, 2})}),
                        {0, 0, 1, 1}));
    EXPECT_THAT(d.AtWorld(-2, 0), IsRgb(255, 0, 0, 2));
    // Half-transparent green over the blue background.
    EXPECT_THAT(d.AtWorld(2, 0), IsRgb(0, 128, 127, 3));
    // Outside both sprites: the camera's background, opaque.
    EXPECT_THAT(d.AtWorld(0, 3), IsRgb(0, 0, 255, 0));
    EXPECT_EQ(d.AtWorld(0, 3).a, 255);
    // The sprite's edges are where its size says: 2 units = 80 pixels around x = -2.
    EXPECT_THAT(d.At(120 + 2, 150), IsRgb(255, 0, 0, 2));
    // Two pixels beyond the edges at 80 and 160: columns 78 and 162 must show background. The
    // margin keeps the check away from the edge pixels themselves.
    EXPECT_THAT(d.At(120 - 42, 150), IsRgb(0, 0, 255, 2));
    EXPECT_THAT(d.At(120 + 42, 150), IsRgb(0, 0, 255, 2));
}

TEST(Drawing, SortingOrderThenNearnessDecidesWhatLiesOnTop) {
    struct Case {
        const char* what;
        int orderA, orderB;
        float zA, zB;
        bool aOnTop;
    };
    // A is listed first in the scene each time, so a row where A wins shows that order or depth
    // beat the listing order. The camera looks from z = -10, which makes the smaller z the nearer
    // one.
    const Case cases[] = {
        {"higher order wins though listed first", 5, 1, 0, 0, true},
        {"higher order wins though farther", 2, 1, 3, -3, true},
        {"same order: nearer (smaller z) wins", 0, 0, -1, 0, true},
        {"same order: farther loses though listed later", 0, 0, 1, 0, false},
        {"same order and z: the later object lies on top", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row, so that no sprite or cached state carries over from the row
        // before.
        DrawWorld d;
        // A spans x from -1 to 1 and B from -0.5 to 1.5. They overlap at 0.3, while -0.8 lies in A
        // only and 1.3 in B only.
        ASSERT_TRUE(d.Scene(json::array({Sprite("A", {0, 0, c.zA}, {1, 0, 0, 1}, c.orderA, {2, 2}),
                                         Sprite("B", {0.5f, 0, c.zB}, {0, 0, 1, 1}, c.orderB, {2, 2})})));
        if (c.aOnTop) EXPECT_THAT(d.AtWorld(0.3f, 0), IsRgb(255, 0, 0, 2));
        else EXPECT_THAT(d.AtWorld(0.3f, 0), IsRgb(0, 0, 255, 2));
        // Where only one of them lies, that one shows either way.
        EXPECT_THAT(d.AtWorld(-0.8f, 0), IsRgb(255, 0, 0, 2));
        EXPECT_THAT(d.AtWorld(1.3f, 0), IsRgb(0, 0, 255, 2));
    }
}

TEST(Drawing, ARotatedSpriteCoversTheRotatedArea) {
    DrawWorld d;
    // A bar 4 units long and 0.5 wide, turned 90 degrees: it now stands upright.
    ASSERT_TRUE(d.Scene(json::array({Sprite("Bar", {0, 0, 0}, {1, 1, 1, 1}, 0, {4, 0.5f}, 90)})));
    // Turned upright, the bar reaches 2 units up and down but only 0.25 to each side. So 1.7 is
    // inside it vertically and far outside horizontally, clear enough of the edges for exact
    // colours.
    EXPECT_THAT(d.AtWorld(0, 1.7f), IsRgb(255, 255, 255, 0));
    EXPECT_THAT(d.AtWorld(0, -1.7f), IsRgb(255, 255, 255, 0));
    EXPECT_THAT(d.AtWorld(1.7f, 0), IsRgb(0, 0, 0, 0));
    EXPECT_THAT(d.AtWorld(-1.7f, 0), IsRgb(0, 0, 0, 0));

    // At 45 degrees the bar lies along the diagonal, and its upright bounding box is mostly empty.
    DrawWorld d45;
    ASSERT_TRUE(d45.Scene(json::array({Sprite("Bar", {0, 0, 0}, {1, 1, 1, 1}, 0, {4, 0.5f}, 45)})));
    // The point (1.2, 1.2) is about 1.7 from the centre along the bar, within its half length of
    // 2. The mirrored points below lie inside the bounding box too, which reaches about 1.59 each
    // way, so they would turn white if the box were filled instead of the rotated shape. They also
    // pin the direction of the turn.
    EXPECT_THAT(d45.AtWorld(1.2f, 1.2f), IsRgb(255, 255, 255, 0));
    EXPECT_THAT(d45.AtWorld(-1.2f, -1.2f), IsRgb(255, 255, 255, 0));
    EXPECT_THAT(d45.AtWorld(1.2f, -1.2f), IsRgb(0, 0, 0, 0));
    EXPECT_THAT(d45.AtWorld(-1.2f, 1.2f), IsRgb(0, 0, 0, 0));
}

// The bounding box of pixels brighter than the dark background, in bottom-left pixels.
Rect InkBounds(const DrawWorld& d) {
    // Starts inside out, so a picture without ink returns minX > maxX. Callers that need ink
    // assert minX < maxX first. Only the red channel is looked at, so this works for white or
    // reddish drawing on a dark background, and faint edge pixels of 128 or less do not count.
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (d.At(x, y).r > 128) {
                r.minX = std::min(r.minX, static_cast<float>(x));
                r.maxX = std::max(r.maxX, static_cast<float>(x));
                r.minY = std::min(r.minY, static_cast<float>(y));
                r.maxY = std::max(r.maxY, static_cast<float>(y));
            }
    return r;
}

// Both anchors sit at the bottom-left corner of the canvas, so the offsets are plain pixel
// positions and min and max can be compared directly with InkBounds.
json TextIn(const std::string& text, Vec2 min, Vec2 max, const std::string& align, float size = 24, bool wrap = false) {
    // A canvas with reference height 300 matches the screen, so canvas units are pixels.
    return {{"name", "Hud"},
            {"components", {{"Canvas", {{"referenceHeight", 300}}}}},
            {"children",
             {{{"name", "Label"},
               {"components",
                {{"RectTransform",
                  {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"offsetMin", {min.x, min.y}}, {"offsetMax", {max.x, max.y}}}},
                 {"Text", {{"text", text}, {"fontSize", size}, {"align", align}, {"colour", {1, 1, 1, 1}}, {"wrap", wrap}}}}}}}}};
}

// The box is much wider than the word, so each alignment puts the ink in a clearly different
// place: it must start before 66 for left, end beyond 334 for right, and have its middle within 3
// pixels of 200 for center.
TEST(Drawing, UiTextLandsInItsRectangleWithItsAlignment) {
    const Rect box{60, 40, 340, 100};
    for (const char* align : {"left", "center", "right"}) {
        SCOPED_TRACE(align);
        DrawWorld d;
        ASSERT_TRUE(d.Scene(json::array({TextIn("Hello", {box.minX, box.minY}, {box.maxX, box.maxY}, align)})));
        Rect ink = InkBounds(d);
        ASSERT_LT(ink.minX, ink.maxX) << "no text drawn";
        EXPECT_GE(ink.minX, box.minX);
        EXPECT_LE(ink.maxX, box.maxX);
        // Centred vertically in the box, whatever the alignment.
        EXPECT_NEAR(ink.Center().y, box.Center().y, 5);
        EXPECT_GT(ink.minY, box.minY);
        EXPECT_LT(ink.maxY, box.maxY);
        std::string a = align;
        if (a == "left") {
            EXPECT_LT(ink.minX, box.minX + 6);
        } else if (a == "right") {
            EXPECT_GT(ink.maxX, box.maxX - 6);
        } else {
            EXPECT_NEAR(ink.Center().x, box.Center().x, 3);
        }
    }
}

// The box is 120 pixels wide and 200 high, too narrow for the sentence at size 20 but with room
// for several lines. Wrapped ink must be more than 40 pixels high. Unwrapped ink must stay below
// 20 pixels in height yet fill more than 96 of the width, so shrinking too far fails as well.
TEST(Drawing, TextTooWideForItsBoxShrinksToItOrWrapsInsideIt) {
    // A label is drawn smaller, on one line; a text that may wrap keeps its size on more lines.
    for (bool wrap : {false, true}) {
        DrawWorld d;
        const Rect box{100, 50, 220, 250};
        ASSERT_TRUE(d.Scene(json::array({TextIn("one two three four five", {box.minX, box.minY}, {box.maxX, box.maxY}, "center", 20, wrap)})));
        Rect ink = InkBounds(d);
        EXPECT_GE(ink.minX, box.minX) << wrap;
        EXPECT_LE(ink.maxX, box.maxX) << wrap;
        if (wrap) {
            EXPECT_GT(ink.Height(), 2 * 20) << "more than one line";
        } else {
            EXPECT_LT(ink.Height(), 20) << "one line, smaller";
            EXPECT_GT(ink.Width(), 0.8f * box.Width()) << "as large as its place allows";
        }
    }
}

TEST(Drawing, TextRunsAreRenderedOnceWhileTheyAreDrawnAndEvictedAfter) {
    DrawWorld d;
    ASSERT_TRUE(d.Scene(json::array({TextIn("00:01", {0, 0}, {200, 60}, "left")})));
    auto& painter = d.painter->GetPainter();
    // runRenders is a running total, whereas runs is the number of runs held at the moment and can
    // fall again.
    uint64_t first = painter.GetStats().runRenders;
    EXPECT_EQ(first, 1u);
    d.world.Step(10);
    EXPECT_EQ(painter.GetStats().runRenders, first) << "an unchanged text is not rendered again";
    // Changing the text needs a new run, but the old one stays cached for a while, hence two runs
    // after a single further render.
    d.world->Find("Label")->GetComponent<Text>()->text = "00:02";
    d.world.Step();
    EXPECT_EQ(painter.GetStats().runRenders, first + 1);
    EXPECT_EQ(painter.GetStats().runs, 2u);
    // Eviction counts painted frames, and an unchanged picture is not painted: keep it changing.
    auto* label = d.world->Find("Label")->GetComponent<Text>();
    // Runs for more than kKeepFrames painted frames, with the green changing on each step, the
    // first included. The final count of one also shows that the colour is not part of what
    // identifies a run: otherwise the two alternating greens would keep two of them alive.
    for (int i = 0; i < static_cast<int>(sdl::Painter::kKeepFrames) + 61; ++i) {
        label->colour.g = (i % 2) ? 1.f : 0.9f;
        d.world.Step();
    }
    EXPECT_EQ(painter.GetStats().runs, 1u) << "the run no longer drawn is dropped";
}

TEST(Drawing, AMissingImageDrawsNothingAndAMissingFontsTextShowsInAnotherFontEachLoggedOnce) {
    DrawWorld d;
    json hud = TextIn("Hi", {0, 0}, {200, 60}, "left");
    // This path follows the nesting that TextIn builds. Indexing a JSON object by a key it lacks
    // adds the key, so if TextIn's layout changes, the font would silently end up where nobody
    // reads it.
    hud["children"][0]["components"]["Text"]["font"] = "fonts/NoSuchFont";
    ASSERT_TRUE(d.Scene(json::array({Sprite("Ghost", {0, 0, 0}, {1, 1, 1, 1}, 0, {2, 2}), hud})));
    // The sprite is loaded with a good image and switched afterwards, so the missing image is
    // first met while drawing. The scene must load and draw Ghost before this, and the three steps
    // that follow give a repeated message the chance to show up.
    d.world->Find("Ghost")->GetComponent<SpriteRenderer>()->sprite = "Images/NoSuchImage";
    d.world.Step(3);
    int imageLines = 0, fontLines = 0;
    for (const auto& l : d.world.log.Lines()) {
        imageLines += l.find("Images/NoSuchImage") != std::string::npos;
        // Counts only the line that also tells which font stands in, so other messages that
        // mention the missing font do not disturb the count.
        fontLines += l.find("fonts/NoSuchFont") != std::string::npos && l.find("drawn in") != std::string::npos;
    }
    EXPECT_EQ(imageLines, 1);
    EXPECT_EQ(fontLines, 1) << "the stand-in is named once";
    EXPECT_THAT(d.AtWorld(0, 0), IsRgb(0, 0, 0, 0));
    // The only ink is the text, in its box.
    Rect ink = InkBounds(d);
    ASSERT_LT(ink.minX, ink.maxX) << "the text is drawn";
    EXPECT_LE(ink.maxX, 200);
    EXPECT_LE(ink.maxY, 60);
}

TEST(Drawing, SameTextureQuadsGoToTheRendererInOneBatch) {
    DrawWorld d;
    json objs = json::array();
    // The quads are 0.16 apart and 0.1 wide, running from x = -4 to 3.84, so all of them are in
    // view. Even turned by 10 degrees they share one texture and one order, and nothing forces a
    // split between them.
    for (int i = 0; i < 50; ++i) objs.push_back(Sprite("S" + std::to_string(i), {-4.f + 0.16f * i, 0, 0}, {1, 1, 1, 1}, 0, {0.1f, 0.1f}, 10));
    ASSERT_TRUE(d.Scene(objs));
    EXPECT_EQ(d.painter->GetPainter().GetStats().batches, 1u);
}

TEST(Drawing, TheHeadlessRunnerWritesAScreenshotOfTheLastFrame) {
    DrawWorld d;
    // This scene is only written to disk, not loaded here: the runner started below reads it,
    // together with the white image, from the same folder. With 4 units over 200 pixels a unit is
    // 50 pixels, so the red square covers about 135 to 185 across and 75 to 125 down, around the
    // pixel (160, 100) that is checked.
    d.world.WriteAsset("scenes/Shot", {{"camera", {{"orthographicSize", 2}, {"background", {0, 0, 0, 1}}}},
                                       {"objects", json::array({Sprite("Red", {0, 0, 0}, {1, 0, 0, 1}, 0, {1, 1})})}});
    auto png = d.world.dir / "shot.png";
    std::string cmd = std::string(TWINSTACK_BINARY) + " --headless --frames 3 --assets " + d.world.dir.string() +
                      " --scene Shot --size 320x200 --screenshot " + png.string() + " > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS means something only after
    // WIFEXITED has confirmed a normal exit, so the order of the two matters.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 200);
    // The loaded PNG may have another pixel layout, such as one without alpha. Converting it fixes
    // four bytes per pixel in the order R, G, B, A, which the lookup below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // Rows are pitch bytes apart, which may be more than width * 4. Unlike DrawWorld::At, y counts
    // from the top here.
    auto px = [&](int x, int y) { return static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4; };
    EXPECT_EQ(px(160, 100)[0], 255);  // the red square in the middle
    EXPECT_EQ(px(160, 100)[1], 0);
    EXPECT_EQ(px(10, 10)[0], 0);      // the black background at a corner
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace ts

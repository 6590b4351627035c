// Pictures that arrive at run time: decoded from memory with their size checked first, and drawn
// by the painter under the path the engine gives them, until removed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ImageDecode.h"
#include "platform/Ui.h"
#include "platform/sdl/SoftwarePainter.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

// Encodes a w x h picture of one colour as PNG or JPEG bytes, through SDL_image.
std::string Encode(int w, int h, SDL_Color c, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    // SDL_image saves to a file here, so the bytes take a detour through the temp folder. The
    // process id keeps test processes running side by side apart, and calls within one process can
    // share the name because each removes its file before returning.
    auto file = std::filesystem::temp_directory_path() / ("twinstack-img-" + std::to_string(::getpid()) + (jpeg ? ".jpg" : ".png"));
    if (jpeg) IMG_SaveJPG(s, file.string().c_str(), 95);
    else IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    std::filesystem::remove(file);
    return out.str();
}

TEST(DecodeImage, APngDecodesToRgbaAndAJpegIsRefused) {
    std::string bytes = Encode(24, 10, {200, 40, 20, 255}, false);
    ASSERT_GT(bytes.size(), 20u);
    std::string error;
    auto img = DecodeImage(bytes, error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 24);
    EXPECT_EQ(img->height, 10);
    // Four bytes per pixel with no row padding: 24 * 10 * 4 = 960. PNG is lossless, so the
    // channels below are compared exactly.
    ASSERT_EQ(img->rgba.size(), 24u * 10 * 4);
    EXPECT_EQ(img->rgba[0], 200);
    EXPECT_EQ(img->rgba[1], 40);
    EXPECT_EQ(img->rgba[3], 255);
    // Downloaded pictures are PNG only: a JPEG, however well made, is not decoded.
    EXPECT_FALSE(DecodeImage(Encode(24, 10, {200, 40, 20, 255}, true), error));
    EXPECT_EQ(error, "a JPEG picture; only PNG pictures are accepted");
}

TEST(DecodeImage, OversizedDamagedAndForeignPicturesAreRefused) {
    std::string png = Encode(64, 16, {1, 2, 3, 255}, false);
    std::string error;
    // With a limit of 32 the width of 64 is too much although the height of 16 would fit; the
    // message has to name the size found.
    EXPECT_FALSE(DecodeImage(png, error, 32));
    EXPECT_NE(error.find("64x16"), std::string::npos) << error;
    // In order: no bytes, another format's signature, a PNG signature with nothing after it, a PNG
    // cut off halfway, and the start of a JPEG.
    const std::string cases[] = {"", "GIF89a....", "\x89PNG\r\n\x1a\n", png.substr(0, png.size() / 2),
                                 Encode(8, 8, {0, 0, 0, 255}, true).substr(0, 40)};
    for (const std::string& bytes : cases) {
        // Cleared each round, so that a message left by the previous case cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(DecodeImage(bytes, error)) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(RuntimeImage, ThePainterDrawsItUnderItsPathUntilRemoved) {
    test::TestWorld w{{200, 100}};
    auto p = sdl::SoftwarePainter::Create({200, 100}, {TWINSTACK_ASSET_DIR}, w.log);
    // The backend takes ownership below; this plain pointer stays for reading pixels.
    sdl::SoftwarePainter* painter = p.get();
    w.backend.SetPainter(std::move(p));

    DecodedImage img{2, 2, std::vector<uint8_t>(16, 0)};
    // Sets red and alpha at byte offsets 0, 4, 8 and 12 onward, giving four opaque red pixels.
    for (int i = 0; i < 4; ++i) img.rgba[i * 4] = 250, img.rgba[i * 4 + 3] = 255;
    std::string path = w->AddImage(img);
    EXPECT_EQ(path.rfind("runtime:", 0), 0u);

    GameObject* canvas = w->CreateObject("Canvas");
    auto* c = canvas->AddComponent<Canvas>();
    c->referenceHeight = 0;
    c->Layout();
    GameObject* o = w->CreateObject("Picture", canvas);
    auto* rt = o->AddComponent<RectTransform>();
    // Corner-to-corner anchors with zero offsets stretch the picture over its parent, so the
    // middle of the 200x100 screen shows it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->offsetMin = rt->offsetMax = {0, 0};
    rt->Layout();
    o->AddComponent<Image>()->sprite = path;
    w.Step();
    EXPECT_GE(painter->Pixel(100, 50).r, 240);

    // The Image component still names this path, so the red can only vanish through the removal
    // itself.
    w->RemoveImage(path);
    w.Step();
    EXPECT_LT(painter->Pixel(100, 50).r, 100) << "a removed picture is no longer drawn";
}

}  // namespace
}  // namespace ts

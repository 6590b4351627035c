#pragma once
// The offscreen painter of headless runs: SDL's software renderer drawing into an RGBA surface,
// with the same drawing code as the window. Needs no display.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OffscreenPainter.h"
#include "platform/sdl/Painter.h"

namespace ts::sdl {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class SoftwarePainter : public OffscreenPainter {
public:
    // nullptr (logged) when the surface or renderer cannot be made.
    static std::unique_ptr<SoftwarePainter> Create(ScreenSize size, std::vector<std::string> assetRoots, Log& log);
    ~SoftwarePainter() override;

    void Paint(const DrawList& list) override;
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override;
    void AddImage(const std::string& path, const DecodedImage& image) override { painter->AddImage(path, image); }
    void RemoveImage(const std::string& path) override { painter->RemoveImage(path); }
    bool SavePng(const std::string& file) override;

    // The pixel at (x, y), origin bottom-left like the draw list; transparent outside the image.
    [[nodiscard]] Rgba8 Pixel(int x, int y) const;
    [[nodiscard]] ScreenSize Size() const { return size; }
    [[nodiscard]] Painter& GetPainter() { return *painter; }

private:
    SoftwarePainter(ScreenSize s, Log& l) : size(s), log(l) {}
    ScreenSize size;
    Log& log;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
};

}  // namespace ts::sdl

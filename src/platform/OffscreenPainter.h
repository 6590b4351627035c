#pragma once
// What the headless backend draws its frames with when a run wants pictures: a painter into an
// offscreen image. The desktop backend provides one (SDL's software renderer); tests provide their
// own. It stands below the backends, so that none of them includes another.
#include <optional>
#include <string>

#include "platform/Backend.h"

namespace ts {

// Draws draw lists into an offscreen image (the desktop backend provides one).
class OffscreenPainter {
public:
    virtual ~OffscreenPainter() = default;
    virtual void Paint(const DrawList& list) = 0;
    [[nodiscard]] virtual std::optional<Vec2> TextureSize(const std::string& path) = 0;
    virtual void AddImage(const std::string& path, const DecodedImage& image) { (void)path; (void)image; }
    virtual void RemoveImage(const std::string& path) { (void)path; }
    virtual bool SavePng(const std::string& file) = 0;
};

}  // namespace ts

// The hint's glow: the tile's outline grown by kHintPad pixels a side, drawn over a hinted tile.
// A bright band on the rim between two dark lines reads on light faces and light tables alike,
// and it lies where every face of every set shows only its plain rim.
#include "Art.h"

namespace art {

namespace {

Canvas glowAround(Col rim, Col light, Col dark) {
    constexpr float p = kHintPad;
    Canvas c(kTileW + 2 * kHintPad, kTileH + 2 * kHintPad);
    // The tile's outline as the body draws it: the face swept down-left by the band.
    auto outline = [](float x, float y) {
        float d = 1e9f;
        for (int i = 0; i <= 12; i++) {
            const float t = static_cast<float>(i) / 12.0f;
            d = std::min(d, sd::box(x, y, p + kFaceX + kFaceW * 0.5f - kBandX * t, p + kFaceY + kFaceH * 0.5f + kBandY * t,
                                    kFaceW * 0.5f, kFaceH * 0.5f, 18));
        }
        return d;
    };
    // The halo outside, fading over the pad; on the rim a wide bright band between dark lines.
    c.fill([&](float x, float y) { return std::abs(outline(x, y) - 9) - 5; },
           [&](float x, float y) { return withAlpha(rim, 0.95f * (1 - clamp01((outline(x, y) - 6) / 8))); }, 2.0f);
    c.fill([&](float x, float y) { return std::abs(outline(x, y) - 3) - 3; }, withAlpha(dark, 0.92f));
    c.fill([&](float x, float y) { return std::abs(outline(x, y) + 3.75f) - 3.75f; }, light);
    c.fill([&](float x, float y) { return std::abs(outline(x, y) + 10) - 2.5f; }, withAlpha(dark, 0.9f));
    return c;
}

}  // namespace

// Cyan, not the gold of the keyboard cursor and the chosen cards.
Canvas makeHintGlow() { return glowAround(hex(0x2FD8F0), hex(0x9CF4FF), hex(0x06243A)); }

// A warm orange around the tiles that hold a tapped tile: not the hint's cyan, whose pair can be taken.
Canvas makeHeldGlow() { return glowAround(hex(0xFF8A1E), hex(0xFFD08A), hex(0x3A1604)); }

}  // namespace art

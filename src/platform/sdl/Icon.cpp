#include "platform/sdl/Icon.h"

#include <algorithm>
#include <cmath>

namespace ts::sdl {

namespace {
struct Rgbaf {
    float r, g, b, a;
};

// Signed distance from (x, y) to a rounded rectangle (negative inside).
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float qx = std::abs(x - cx) - hw + radius, qy = std::abs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

// Paints `c` over `dst` with the coverage of a shape whose signed distance is `d` (1 px soft edge).
void Over(Rgbaf& dst, Rgbaf c, float d) {
    float cov = std::clamp(0.5f - d, 0.f, 1.f) * c.a;
    float a = cov + dst.a * (1 - cov);
    if (a <= 0) return;
    dst.r = (c.r * cov + dst.r * dst.a * (1 - cov)) / a;
    dst.g = (c.g * cov + dst.g * dst.a * (1 - cov)) / a;
    dst.b = (c.b * cov + dst.b * dst.a * (1 - cov)) / a;
    dst.a = a;
}
}  // namespace

SDL_Surface* MakeIcon(int n) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const float u = static_cast<float>(n) / 64.f;  // drawn on a 64-unit grid
    const Rgbaf edge{0.55f, 0.38f, 0.22f, 1}, back{0.93f, 0.86f, 0.72f, 1}, face{0.98f, 0.96f, 0.90f, 1};
    const Rgbaf red{0.80f, 0.16f, 0.14f, 1}, green{0.12f, 0.52f, 0.30f, 1}, blue{0.16f, 0.32f, 0.66f, 1};
    for (int y = 0; y < n; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < n; ++x) {
            float px = (static_cast<float>(x) + 0.5f) / u, py = (static_cast<float>(y) + 0.5f) / u;
            Rgbaf c{0, 0, 0, 0};
            // The tile behind, up and to the right; then the front tile with its thick lower edge.
            Over(c, edge, RoundedBox(px, py, 38, 25, 19, 22, 5) * u);
            Over(c, back, RoundedBox(px, py, 37, 23, 17, 20, 4) * u);
            Over(c, edge, RoundedBox(px, py, 27, 39, 19, 22, 5) * u);
            Over(c, face, RoundedBox(px, py, 25, 37, 17, 20, 4) * u);
            // The face: three dots on a diagonal.
            auto dot = [&](float cx, float cy, Rgbaf col) {
                Over(c, col, (std::hypot(px - cx, py - cy) - 4.5f) * u);
            };
            dot(16, 26, red);
            dot(25, 37, green);
            dot(34, 48, blue);
            uint8_t* p = row + x * 4;
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
        }
    }
    return s;
}

}  // namespace ts::sdl

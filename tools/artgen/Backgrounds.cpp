// Five calm theme backgrounds: smooth gradients with faint patterns, low contrast so
// the tiles stay the brightest thing on screen.
#include "Art.h"

#include <numbers>

namespace art {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Cheap smooth value noise for soft clouds (deterministic).
float hash2(int x, int y, int seed) {
    // The unsigned casts let negative cells and overflowing products wrap in a defined way. The
    // low 16 bits become a value from 0 to 1, both ends included.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashes of the four surrounding grid corners. Flooring keeps the fractions in 0 to 1
// for negative positions too, and the cubic easing flattens the slope at cell borders, where plain
// linear blending would leave creases.
float vnoise(float x, float y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed), c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}
// The weights add up to 1, so the sum stays within 0 to 1. It also uses seed + 1 and seed + 2, so
// patterns that must not share noise need seeds at least 3 apart.
float fbm(float x, float y, int seed) {
    return 0.6f * vnoise(x, y, seed) + 0.3f * vnoise(x * 2.1f, y * 2.1f, seed + 1) + 0.1f * vnoise(x * 4.3f, y * 4.3f, seed + 2);
}
} // namespace

// The chosen case only builds the painter, which the fill at the end runs for each pixel. The
// painters capture by value because they outlive the locals of their case. A theme outside 1 to 4
// gets the default one.
Canvas makeBackground(int theme, int w, int h) {
    Canvas c(w, h, hex(0x000000));
    float s = h / 800.0f; // pattern scale follows the height
    Paint p;
    switch (theme) {
    case 1: { // warm sand with faint diagonal weave
        Col a = hex(0xE9DCC3), b = hex(0xCDB895);
        p = [=](float x, float y) {
            float t = clamp01(0.55f * y / h + 0.45f * x / w);
            Col col = mix(a, b, t);
            float v = 0.5f + 0.5f * std::sin((x + y) * 0.045f / s) * std::sin((x - y) * 0.045f / s);
            float cloud = fbm(x / (260 * s), y / (260 * s), 11);
            return shade(col, 0.975f + 0.03f * v + 0.04f * (cloud - 0.5f));
        };
        break;
    }
    case 2: { // deep teal, lighter in the middle, soft wave lines
        Col centre = hex(0x2E6F6A), edge = hex(0x163A3C);
        p = [=](float x, float y) {
            float dx = (x - w * 0.5f) / w, dy = (y - h * 0.45f) / h;
            float t = clamp01(std::sqrt(dx * dx + dy * dy) * 1.5f);
            Col col = mix(centre, edge, t * t);
            // The inner sine shifts the phase along x and so bends the lines; only crests above
            // 0.94 are lightened.
            float wave = std::sin(y * 0.035f / s + 2.2f * std::sin(x * 0.006f / s));
            float line = smooth(0.94f, 1.0f, wave);
            return mix(col, shade(col, 1.08f), line * 0.6f);
        };
        break;
    }
    case 3: { // slate blue with a faint lattice of rings
        Col a = hex(0x5B6E8C), b = hex(0x34425B);
        p = [=](float x, float y) {
            Col col = mix(a, b, clamp01(y / h * 0.8f + 0.2f * std::abs(x / w - 0.5f)));
            float R = 46 * s;
            // hexagon lattice distance (axial)
            float qx = x / (R * 1.7320508f), qy = y / (R * 1.5f);
            float ry = std::round(qy);
            // Odd rows sit half a spacing to the side, so the half is taken off before rounding
            // and put back after.
            float rx = std::round(qx - (int(ry) & 1) * 0.5f) + (int(ry) & 1) * 0.5f;
            float cx = rx * R * 1.7320508f, cy = ry * R * 1.5f;
            float best = 1e9f;
            // The nearest row need not hold the nearest centre, so the neighbours around the guess
            // are measured too.
            for (int j = -1; j <= 1; j++)
                for (int i = -1; i <= 1; i++) {
                    float yy = cy + j * R * 1.5f;
                    int row = int(std::round(yy / (R * 1.5f)));
                    float xx = cx + i * R * 1.7320508f + ((row & 1) != (int(ry) & 1) ? R * 0.8660254f : 0.0f);
                    best = std::min(best, std::hypot(x - xx, y - yy));
                }
            (void)rx;
            // A cell's edge midpoints lie 0.866 R from its centre and its corners R, so the
            // lightening follows the cell borders and leaves a plain disc inside.
            float edgeK = smooth(R * 0.80f, R * 0.88f, best);
            return mix(col, shade(col, 1.05f), edgeK * 0.35f);
        };
        break;
    }
    case 4: { // dusk plum with soft, blurred light discs
        Col top = hex(0x5A4A6E), bot = hex(0x2E2740);
        struct Disc {
            float x, y, r, a;
        };
        std::vector<Disc> discs;
        for (int i = 0; i < 22; i++)
            discs.push_back({hash2(i, 1, 4) * w, hash2(i, 2, 4) * h, (30 + 90 * hash2(i, 3, 4)) * s, 0.03f + 0.05f * hash2(i, 4, 4)});
        p = [=](float x, float y) {
            Col col = mix(top, bot, clamp01(y / h));
            float add = 0;
            // Overlapping discs add up, hence the clamp before mixing.
            for (auto& d : discs) add += d.a * smooth(d.r, d.r * 0.6f, std::hypot(x - d.x, y - d.y));
            return mix(col, hex(0xE8C9F0), clamp01(add));
        };
        break;
    }
    default: { // sage green with a faint scatter of leaf-like dots
        Col a = hex(0xA9BFA0), b = hex(0x7E9878);
        p = [=](float x, float y) {
            Col col = mix(a, b, clamp01(0.3f * x / w + 0.7f * y / h));
            float cell = 64 * s;
            int ix = int(std::floor(x / cell)), iy = int(std::floor(y / cell));
            // The jitter is at most 0.15 of a cell, 9.6 of 64 pixels, and a leaf fades out about
            // 13 pixels from its middle, so it stays inside its cell. Each pixel can therefore
            // look at its own cell alone; a larger leaf or jitter would be cut at cell borders.
            float ox = (ix + 0.5f + 0.3f * (hash2(ix, iy, 9) - 0.5f)) * cell, oy = (iy + 0.5f + 0.3f * (hash2(ix, iy, 10) - 0.5f)) * cell;
            float ang = hash2(ix, iy, 12) * kPi;
            float u = (x - ox) * std::cos(ang) + (y - oy) * std::sin(ang), v = -(x - ox) * std::sin(ang) + (y - oy) * std::cos(ang);
            float e = (u * u) / (12 * 12 * s * s) + (v * v) / (5 * 5 * s * s);
            float leafK = smooth(1.2f, 0.8f, e);
            float cloud = fbm(x / (300 * s), y / (300 * s), 5);
            return mix(shade(col, 0.97f + 0.06f * cloud), shade(col, 1.07f), leafK * 0.6f);
        };
        break;
    }
    }
    c.fill([](float, float) { return -10.0f; }, p);
    return c;
}

} // namespace art

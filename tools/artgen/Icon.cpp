// The application icon for the desktop: the window icon's picture (two stacked tiles, the front
// one showing three dots on a diagonal), drawn with the tile sets' colours, shading and a soft
// shadow. It is laid out on a 64-unit grid and drawn at each size from the shapes themselves, so
// the small sizes stay crisp.
#include "Art.h"

namespace art {

Canvas makeIcon(int size) {
    Canvas c(size, size);
    const float u = size / 64.0f;
    auto box = [u](float cx, float cy, float hw, float hh, float r) {
        return [=](float x, float y) { return sd::box(x, y, cx * u, cy * u, hw * u, hh * u, r * u); };
    };
    auto circle = [u](float cx, float cy, float r) {
        return [=](float x, float y) { return sd::circle(x, y, cx * u, cy * u, r * u); };
    };
    const Col edge = hex(0x7A5A32), bandFar = hex(0xB07A3E), faceTop = hex(0xFFFBF0), faceBottom = hex(0xEFE3C6);
    const float soft = size < 32 ? 1.0f : 1.2f;

    // Shadow under both tiles (left out at the smallest sizes, where it would only blur the edge).
    if (size >= 32) c.fill(box(29, 41, 20, 22, 6), hex(0x000000, 0.28f), 3.0f * u);
    // The tile behind, up and to the right.
    c.fill(box(38, 25, 19, 22, 5), edge, soft);
    c.fill(box(37, 23, 17, 20, 4), linear(hex(0xE6D5B0), bandFar, 0, 3 * u, 0, 43 * u), soft);
    // The front tile: its body shows as a band on the left and bottom, then the face.
    c.fill(box(27, 39, 19, 22, 5), edge, soft);
    c.fill(box(26, 38.5f, 18, 21, 4.5f), bandFar, soft);
    c.fill(box(25, 37, 17, 20, 4), linear(faceTop, faceBottom, 0, 17 * u, 0, 57 * u), soft);
    // Three dots, each a ring with a light centre as on the dot tiles.
    struct Dot {
        float x, y;
        Col col;
    };
    for (const Dot& d : {Dot{16, 26, hex(0xD0382C)}, Dot{25, 37, hex(0x2E8B57)}, Dot{34, 48, hex(0x2A5DA8)}}) {
        c.fill(circle(d.x, d.y, 5), d.col, soft);
        if (size >= 48) c.fill(circle(d.x, d.y, 2), hex(0xFFF6E4), soft);
    }
    return c;
}

} // namespace art

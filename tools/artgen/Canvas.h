// A small anti-aliased rasteriser: shapes are signed distance functions in pixel units
// (y down, pixel centres at +0.5), filled with a paint; text comes from SDL_ttf.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Col {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha.
Col hex(uint32_t rgb, float a = 1.0f);
Col mix(Col x, Col y, float t);
Col withAlpha(Col c, float a);
Col shade(Col c, float k); // k < 1 darkens, k > 1 lightens towards white

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

using Sdf = std::function<float(float, float)>;
using Paint = std::function<Col(float, float)>;

Paint solid(Col c);
// Linear gradient from c0 at (x0,y0) to c1 at (x1,y1).
Paint linear(Col c0, Col c1, float x0, float y0, float x1, float y1);
Paint radial(Col c0, Col c1, float cx, float cy, float r);

// Distance functions.
namespace sd {
float circle(float x, float y, float cx, float cy, float r);
float box(float x, float y, float cx, float cy, float hw, float hh, float radius);
float segment(float x, float y, float ax, float ay, float bx, float by, float r);
float polygon(float x, float y, const std::vector<std::pair<float, float>>& pts);
float ellipse(float x, float y, float cx, float cy, float rx, float ry); // approximate
} // namespace sd

struct Rect {
    float x0, y0, x1, y1;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h, Col fill = {});

    int width() const { return w_; }
    int height() const { return h_; }

    // Fill where sdf < 0; edges are smoothed over `soft` pixels (1 = crisp anti-aliasing,
    // larger for glows and shadows). `clip` limits the pixels visited.
    void fill(const Sdf& sdf, const Paint& paint, float soft = 1.0f, const Rect* clip = nullptr);
    void fill(const Sdf& sdf, Col c, float soft = 1.0f, const Rect* clip = nullptr) {
        fill(sdf, solid(c), soft, clip);
    }
    // Outline of width `w` centred on the sdf's zero line.
    void stroke(const Sdf& sdf, Col c, float w, float soft = 1.0f);

    // Text centred on its ink at (cx, cy), font size in pixels.
    void text(const std::string& s, float cx, float cy, float size, Col c, bool bold = true,
              int outline = 0, Col outlineCol = {});
    // Draws another canvas scaled (area-filtered) with its top-left at (x, y).
    void draw(const Canvas& src, float x, float y, float scale = 1.0f, float opacity = 1.0f);
    // Multiplies alpha by an sdf mask (inside = kept).
    void mask(const Sdf& sdf, float soft = 1.0f);

    bool savePng(const std::string& path, bool alpha = true) const;

    Col at(int x, int y) const; // premultiplied
    static Canvas loadPng(const std::string& path);

private:
    void blend(int x, int y, Col c, float cov);
    int w_ = 0, h_ = 0;
    std::vector<float> px_; // premultiplied RGBA
};

void initText(const std::string& fontDir);
void quitText();

} // namespace art

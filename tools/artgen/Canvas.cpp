/*
 * Draws antialiased shapes, text and scaled pictures in memory and reads and writes them as PNG.
 * Shapes are signed distance functions, negative inside, which are sampled at pixel centres and
 * turned into coverage; a paint gives the colour there. Pixels are floats with colour already
 * multiplied by alpha, while colours passed in are not, so blending and loading multiply and
 * saving divides again. Text goes through a shared cache of open fonts, so initText must run
 * before any text is drawn and quitText after the last.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace art {

// Takes 0xRRGGBB and ignores the top byte; opacity comes only from the second argument.
Col hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
// Does not clamp t, so the gradients below clamp it first; a value outside 0 to 1 would overshoot
// both colours.
Col mix(Col x, Col y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Col withAlpha(Col c, float a) { return {c.r, c.g, c.b, a}; }
// Up to 1 the factor multiplies towards black; above 1 the excess is the share of the way to
// white. So 1.08 takes a channel of 0.5 to 0.54, and 2 or more gives white. Alpha is kept.
Col shade(Col c, float k) {
    if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
    float t = std::min(1.0f, k - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Paint solid(Col c) {
    return [c](float, float) { return c; };
}
// Projects the point onto the line between the two ends: 0 at the first, 1 at the second, and the
// end colours continue beyond them. The ends must differ, since their squared distance is the
// divisor.
Paint linear(Col c0, Col c1, float x0, float y0, float x1, float y1) {
    float dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    return [=](float x, float y) { return mix(c0, c1, clamp01(((x - x0) * dx + (y - y0) * dy) / l2)); };
}
Paint radial(Col c0, Col c1, float cx, float cy, float r) {
    return [=](float x, float y) { return mix(c0, c1, clamp01(std::hypot(x - cx, y - cy) / r)); };
}

namespace sd {
float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// Takes half sizes. The box is shrunk by the corner radius and the radius is subtracted at the
// end, which rounds the corners without growing the box. The first term measures outside, the
// second inside: at the centre of a 20 x 20 box with radius 2 the result is 0 - 8 - 2 = -10.
float box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float qx = std::abs(x - cx) - hw + radius, qy = std::abs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
// The nearest point of the segment is found by clamping the projection, which gives round ends.
// With both ends equal it becomes a circle instead of dividing by zero.
float segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    float l2 = bax * bax + bay * bay;
    float h = l2 > 0 ? clamp01((pax * bax + pay * bay) / l2) : 0;
    return std::hypot(pax - bax * h, pay - bay * h) - r;
}
// Keeps the smallest squared distance to an edge and flips the sign for each edge that a
// horizontal ray from the point crosses, so either winding works. The list must not be empty, and
// neighbouring vertices must differ because the edge length is a divisor.
float polygon(float x, float y, const std::vector<std::pair<float, float>>& v) {
    size_t n = v.size();
    float d = (x - v[0].first) * (x - v[0].first) + (y - v[0].second) * (y - v[0].second);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
        float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
        float wx = x - v[i].first, wy = y - v[i].second;
        float h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // One comparison includes equality and the other does not, so a ray through a shared
        // vertex is not counted twice.
        bool c1 = y >= v[i].second, c2 = y < v[j].second, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// An estimate, exact on the outline and for circles, that scales the normalised distance by its
// gradient. At the centre the gradient vanishes, so the smaller radius is returned instead.
float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float px = (x - cx) / rx, py = (y - cy) / ry;
    float k0 = std::hypot(px, py);
    float k1 = std::hypot(px / rx, py / ry);
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
}
} // namespace sd

Canvas::Canvas(int w, int h, Col fill) : w_(w), h_(h), px_(size_t(w) * h * 4) {
    for (size_t i = 0; i < size_t(w) * h; i++) {
        px_[i * 4 + 0] = fill.r * fill.a;
        px_[i * 4 + 1] = fill.g * fill.a;
        px_[i * 4 + 2] = fill.b * fill.a;
        px_[i * 4 + 3] = fill.a;
    }
}

// Returns the stored colour, already multiplied by alpha, and checks no bounds. Passing it on to
// blend would apply alpha twice.
Col Canvas::at(int x, int y) const {
    const float* p = &px_[(size_t(y) * w_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Puts a colour over the pixel, its alpha scaled by coverage. White at half coverage on opaque
// black gives 0.5 grey, still opaque. Bounds are not checked, so callers clip first.
void Canvas::blend(int x, int y, Col c, float cov) {
    float a = c.a * cov;
    if (a <= 0) return;
    float* p = &px_[(size_t(y) * w_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Canvas::fill(const Sdf& sdf, const Paint& paint, float soft, const Rect* clip) {
    int x0 = 0, y0 = 0, x1 = w_, y1 = h_;
    if (clip) {
        // The clip is rounded outwards to whole pixels and then cut to the canvas, which keeps
        // blend within the buffer.
        x0 = std::max(0, int(std::floor(clip->x0)));
        y0 = std::max(0, int(std::floor(clip->y0)));
        x1 = std::min(w_, int(std::ceil(clip->x1)));
        y1 = std::min(h_, int(std::ceil(clip->y1)));
    }
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = sdf(fx, fy);
            if (d >= soft * 0.5f + 0.5f) continue;
            // A hard edge fades over one pixel: full at -0.5, half at 0, none at 0.5. A larger
            // soft spreads the fade evenly about the outline, so 8 runs from 4 pixels outside to 4
            // inside.
            float cov = soft <= 1.0f ? clamp01(0.5f - d) : smooth(soft * 0.5f, -soft * 0.5f, d);
            if (cov > 0) blend(x, y, paint(fx, fy), cov);
        }
}

void Canvas::stroke(const Sdf& sdf, Col c, float w, float soft) {
    // The absolute distance turns the outline into the middle of a band that reaches half the
    // width to each side.
    fill([&](float x, float y) { return std::abs(sdf(x, y)) - w * 0.5f; }, c, soft);
}

void Canvas::mask(const Sdf& sdf, float soft) {
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            float d = sdf(x + 0.5f, y + 0.5f);
            float cov = soft <= 1.0f ? clamp01(0.5f - d) : smooth(soft * 0.5f, -soft * 0.5f, d);
            float* p = &px_[(size_t(y) * w_ + x) * 4];
            // Alpha and colour shrink together, as the stored form requires; what lies outside the
            // shape becomes transparent.
            for (int k = 0; k < 4; k++) p[k] *= cov;
        }
}

// Position and size are rounded to whole pixels, and scale must be above zero. The source must be
// another canvas, since it is read while this one is written.
void Canvas::draw(const Canvas& src, float x, float y, float scale, float opacity) {
    int dw = int(std::round(src.w_ * scale)), dh = int(std::round(src.h_ * scale));
    int ox = int(std::round(x)), oy = int(std::round(y));
    float inv = 1.0f / scale;
    // Shrinking takes more samples per pixel so that no source pixels are skipped: a scale of 0.4
    // steps 2.5 source pixels and takes 3 x 3 samples. Enlarging takes one.
    int n = std::max(1, int(std::ceil(inv)));
    for (int j = 0; j < dh; j++) {
        int ty = oy + j;
        if (ty < 0 || ty >= h_) continue;
        for (int i = 0; i < dw; i++) {
            int tx = ox + i;
            if (tx < 0 || tx >= w_) continue;
            float acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < n; sy++)
                for (int sx = 0; sx < n; sx++) {
                    // bilinear sample at sub-positions of the destination pixel
                    float u = (i + (sx + 0.5f) / n) * inv - 0.5f, v = (j + (sy + 0.5f) / n) * inv - 0.5f;
                    // Samples beyond the border repeat the edge pixel, and clamping the fractions
                    // below keeps them from extrapolating there.
                    int u0 = std::clamp(int(std::floor(u)), 0, src.w_ - 1), v0 = std::clamp(int(std::floor(v)), 0, src.h_ - 1);
                    int u1 = std::min(u0 + 1, src.w_ - 1), v1 = std::min(v0 + 1, src.h_ - 1);
                    float fu = clamp01(u - u0), fv = clamp01(v - v0);
                    for (int k = 0; k < 4; k++) {
                        float a = src.px_[(size_t(v0) * src.w_ + u0) * 4 + k], b = src.px_[(size_t(v0) * src.w_ + u1) * 4 + k];
                        float c = src.px_[(size_t(v1) * src.w_ + u0) * 4 + k], d = src.px_[(size_t(v1) * src.w_ + u1) * 4 + k];
                        acc[k] += (a + (b - a) * fu) * (1 - fv) + (c + (d - c) * fu) * fv;
                    }
                }
            // Averages the samples and applies opacity. They already carry their alpha, so the
            // colour is added without another multiplication.
            float s = opacity / float(n * n);
            float* p = &px_[(size_t(ty) * w_ + tx) * 4];
            float a = acc[3] * s;
            for (int k = 0; k < 3; k++) p[k] = acc[k] * s + p[k] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
    }
}

// --- text

namespace {
std::string g_fontDir;
// Keyed by weight, size and outline because size and outline belong to the open font itself;
// sharing one would change the text of other callers.
std::map<std::tuple<bool, int, int>, TTF_Font*> g_fonts;

// The cache owns the returned font, so callers must not close it. A font that cannot be opened
// throws and is not cached.
TTF_Font* font(bool bold, int size, int outline) {
    auto key = std::make_tuple(bold, size, outline);
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    std::string path = g_fontDir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline) TTF_SetFontOutline(f, outline);
    g_fonts[key] = f;
    return f;
}

// Renders text to a coverage map and returns it with its ink bounding box.
struct Ink {
    std::vector<float> cov;
    // The box includes its last column and row; x1 stays -1 when there is no ink.
    int w = 0, h = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
Ink renderInk(const std::string& s, int size, bool bold, int outline) {
    Ink ink;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font(bold, size, outline), s.c_str(), white);
    if (!surf) throw std::runtime_error(std::string("text render failed: ") + TTF_GetError());
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    ink.w = conv->w;
    ink.h = conv->h;
    ink.cov.resize(size_t(ink.w) * ink.h);
    ink.x0 = ink.w;
    ink.y0 = ink.h;
    for (int y = 0; y < ink.h; y++) {
        auto* row = static_cast<uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < ink.w; x++) {
            // The text is rendered in white, so its alpha alone is the coverage and any colour can
            // be applied later.
            float a = row[x * 4 + 3] / 255.0f;
            ink.cov[size_t(y) * ink.w + x] = a;
            // Fainter edge pixels are still drawn but do not widen the box, which would shift the
            // centring.
            if (a > 0.1f) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
        }
    }
    SDL_FreeSurface(conv);
    return ink;
}
} // namespace

void initText(const std::string& fontDir) {
    g_fontDir = fontDir;
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
}
void quitText() {
    // Fonts must be closed before the library shuts down, and clearing the map keeps a later
    // initText from finding closed ones.
    for (auto& [k, f] : g_fonts) TTF_CloseFont(f);
    g_fonts.clear();
    TTF_Quit();
}

// Centres the visible ink, not the font's line box, on the given point. Ink in columns 2 to 11 has
// its middle at 7, so a centre of 100 puts the run at 93.
void Canvas::text(const std::string& s, float cx, float cy, float size, Col c, bool bold, int outline, Col outlineCol) {
    Ink body = renderInk(s, int(std::round(size)), bold, 0);
    // Text without ink, such as spaces, has no box to centre and draws nothing.
    if (body.x1 < 0) return;
    float icx = (body.x0 + body.x1 + 1) * 0.5f, icy = (body.y0 + body.y1 + 1) * 0.5f;
    int ox = int(std::round(cx - icx)), oy = int(std::round(cy - icy));
    if (outline > 0) {
        // The outline goes down first so that the body covers it where they overlap.
        Ink o = renderInk(s, int(std::round(size)), bold, outline);
        int oox = ox - outline, ooy = oy - outline; // SDL_ttf grows the outlined run by `outline` on each side
        for (int y = 0; y < o.h; y++)
            for (int x = 0; x < o.w; x++) {
                int tx = oox + x, ty = ooy + y;
                if (tx >= 0 && ty >= 0 && tx < w_ && ty < h_) blend(tx, ty, outlineCol, o.cov[size_t(y) * o.w + x]);
            }
    }
    for (int y = 0; y < body.h; y++)
        for (int x = 0; x < body.w; x++) {
            int tx = ox + x, ty = oy + y;
            if (tx >= 0 && ty >= 0 && tx < w_ && ty < h_) blend(tx, ty, c, body.cov[size_t(y) * body.w + x]);
        }
}

Canvas Canvas::loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) throw std::runtime_error("cannot read " + path);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    Canvas c(s->w, s->h);
    for (int y = 0; y < s->h; y++) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; x++) {
            float a = row[x * 4 + 3] / 255.0f;
            float* p = &c.px_[(size_t(y) * c.w_ + x) * 4];
            // PNG stores colour apart from alpha, so it is multiplied in here.
            for (int k = 0; k < 3; k++) p[k] = row[x * 4 + k] / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_FreeSurface(s);
    return c;
}

// With alpha the colour is divided back out: a stored 0.25 at alpha 0.5 is written as 128. Without
// it the stored 0.25 goes out as 64. Failure returns false and does not throw, unlike loading.
bool Canvas::savePng(const std::string& path, bool alpha) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, alpha ? 32 : 24,
                                                    alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    int bpp = alpha ? 4 : 3;
    for (int y = 0; y < h_; y++) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; x++) {
            const float* p = &px_[(size_t(y) * w_ + x) * 4];
            float a = p[3];
            // A fully transparent pixel has no colour to recover and is written as black, avoiding
            // a division by zero.
            float inv = a > 1e-6f ? 1.0f / a : 0.0f;
            if (!alpha) inv = 1.0f; // composited on black
            for (int k = 0; k < 3; k++) row[x * bpp + k] = uint8_t(std::lround(clamp01(p[k] * inv) * 255));
            if (alpha) row[x * 4 + 3] = uint8_t(std::lround(clamp01(a) * 255));
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "artgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

} // namespace art

// The three tile sets: body, face and the seven suits, all drawn from distance shapes.
#include "Art.h"
#include "play/BoardGeometry.h"

#include <numbers>
#include <stdexcept>

namespace art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Everything that differs between the sets as data; the motif functions read it through Ctx.
// outline doubles as a switch: above zero it also turns the corner indices to the index colour,
// outlines the simbol number, and shrinks and lowers the flowers and seasons.
struct Style {
    Col faceTop, faceBottom, edge, bandNear, bandFar;
    Col bamboo, bambooDark, bambooLight;
    Col dot, dotCentre, dotHole;
    Col simbol, simbolFrame;
    Col wind, windAccent, windMuted;
    Col dragon[3];
    Col flower[4], flowerCentre, flowerStem, flowerPanel, flowerBadge;
    Col season[4], seasonPanel, seasonBadge;
    Col index;       // corner numerals of bamboo and dots
    float indexSize; // pixels
    float outline;   // dark outline around every motif (0 = none)
    Col outlineCol;
    float motifTop; // top of the motif box below the corner index, from the face top
};

// The reading set leaves early with body colours alone, because makeTile hands its face to
// drawReadingFace and the motif fields stay at their initial values. Sets 1 and 2 have their own
// palettes, and any other number falls to the high-contrast one.
Style styleFor(int set) {
    Style s{};
    if (set == kReadingSet) {
        const BodyColours b = readingBody();
        s.faceTop = b.faceTop, s.faceBottom = b.faceBottom, s.edge = b.edge, s.bandNear = b.bandNear, s.bandFar = b.bandFar;
        return s;
    }
    if (set == 1) { // classic ivory with a caramel back
        s.faceTop = hex(0xFFFBF0);
        s.faceBottom = hex(0xEFE3C6);
        s.edge = hex(0x7A5A32);
        s.bandNear = hex(0xE6D5B0);
        s.bandFar = hex(0xB07A3E);
        s.bamboo = hex(0x2F8F4E);
        s.bambooDark = hex(0x1C5E33);
        s.bambooLight = hex(0x6CC384);
        s.dot = hex(0x2A5DA8);
        s.dotCentre = hex(0xD64545);
        s.dotHole = hex(0xFFF6E4);
        s.simbol = hex(0xB3262E);
        s.simbolFrame = hex(0xE9B7A8);
        s.wind = hex(0x27313D);
        s.windAccent = hex(0xC53030);
        s.windMuted = hex(0xB9AE98);
        s.dragon[0] = hex(0xD0382C);
        s.dragon[1] = hex(0x2E8B57);
        s.dragon[2] = hex(0x2B63B0);
        s.flower[0] = hex(0xE0528F);
        s.flower[1] = hex(0x8E5BD8);
        s.flower[2] = hex(0xE8743B);
        s.flower[3] = hex(0xC7254E);
        s.flowerCentre = hex(0xF2C230);
        s.flowerStem = hex(0x4E9A47);
        s.flowerPanel = hex(0xFBE1EB);
        s.flowerBadge = hex(0xD2457F);
        s.season[0] = hex(0x4FA045);
        s.season[1] = hex(0xEE9A12);
        s.season[2] = hex(0xC2571F);
        s.season[3] = hex(0x3E86C4);
        s.seasonPanel = hex(0xDDEBF6);
        s.seasonBadge = hex(0x2F76B5);
        s.index = hex(0x3A2E22);
        s.indexSize = 40;
        s.motifTop = 48;
    } else if (set == 2) { // dark jade with pale, warm motifs
        s.faceTop = hex(0x46A487);
        s.faceBottom = hex(0x2A6C58);
        s.edge = hex(0x0A211B);
        s.bandNear = hex(0x1A4A3D);
        s.bandFar = hex(0x0C2620);
        s.bamboo = hex(0x9FE6B4);
        s.bambooDark = hex(0x4FAE7A);
        s.bambooLight = hex(0xD9FBE3);
        s.dot = hex(0xF2D06B);
        s.dotCentre = hex(0xF07E62);
        s.dotHole = hex(0x2B715C);
        s.simbol = hex(0xFFB3A1);
        s.simbolFrame = hex(0x4C8E78);
        s.wind = hex(0xF5EEDF);
        s.windAccent = hex(0xF6AD55);
        s.windMuted = hex(0x5E9C88);
        s.dragon[0] = hex(0xFF8A78);
        s.dragon[1] = hex(0xA6EDB9);
        s.dragon[2] = hex(0x8CC8FF);
        s.flower[0] = hex(0xFF9CC4);
        s.flower[1] = hex(0xD5AAFF);
        s.flower[2] = hex(0xFFB487);
        s.flower[3] = hex(0xFF7E9E);
        s.flowerCentre = hex(0xFFE08A);
        s.flowerStem = hex(0x8FD98F);
        s.flowerPanel = hex(0x4A8576);
        s.flowerBadge = hex(0xE86C9D);
        s.season[0] = hex(0xB2EC84);
        s.season[1] = hex(0xFFD45E);
        s.season[2] = hex(0xF7A561);
        s.season[3] = hex(0xC2E3FF);
        s.seasonPanel = hex(0x3A8292);
        s.seasonBadge = hex(0x4EA3D8);
        s.index = hex(0xF5EEDF);
        s.indexSize = 40;
        s.motifTop = 48;
    } else { // high contrast: white face, black body, outlined Okabe-Ito colours, big indices
        s.faceTop = hex(0xFFFFFF);
        s.faceBottom = hex(0xF1F1F1);
        s.edge = hex(0x000000);
        s.bandNear = hex(0x4A4A4A);
        s.bandFar = hex(0x121212);
        s.bamboo = hex(0x009E73);
        s.bambooDark = hex(0x00563F);
        s.bambooLight = hex(0x3CC79E);
        s.dot = hex(0x0072B2);
        s.dotCentre = hex(0xE69F00);
        s.dotHole = hex(0xFFFFFF);
        s.simbol = hex(0xC24E00);
        s.simbolFrame = hex(0xF2C9AE);
        s.wind = hex(0x000000);
        s.windAccent = hex(0xD55E00);
        s.windMuted = hex(0xBBBBBB);
        s.dragon[0] = hex(0xD55E00);
        s.dragon[1] = hex(0x009E73);
        s.dragon[2] = hex(0x0072B2);
        s.flower[0] = hex(0xCC79A7);
        s.flower[1] = hex(0x9E4F9B);
        s.flower[2] = hex(0xD55E00);
        s.flower[3] = hex(0xB8336A);
        s.flowerCentre = hex(0xF0E442);
        s.flowerStem = hex(0x009E73);
        s.flowerPanel = hex(0xF9E4F0);
        s.flowerBadge = hex(0x8E2F68);
        s.season[0] = hex(0x009E73);
        s.season[1] = hex(0xE69F00);
        s.season[2] = hex(0xD55E00);
        s.season[3] = hex(0x56B4E9);
        s.seasonPanel = hex(0xDDEFFA);
        s.seasonBadge = hex(0x005A8C);
        s.index = hex(0x000000);
        // indexSize and motifTop belong together: cornerIndex puts the number at 10 + 0.4 * 62 =
        // 34.8 pixels below the face top, and half its size more reaches 65.8, so the motif box
        // starts at 66. With size 40 the same sum gives 46, under the 48 of the other sets.
        s.indexSize = 62;
        s.outline = 3.0f;
        s.outlineCol = hex(0x000000);
        s.motifTop = 66;
    }
    return s;
}

struct Ctx {
    Canvas& c;
    const Style& s;
    // Fills a motif shape, with the set's dark outline first when it has one.
    void shape(const Sdf& sdf, const Paint& p) const {
        // Distances are negative inside a shape, so taking 3 off grows it by 3 pixels. The grown
        // copy goes first and the fill then covers all but its rim.
        if (s.outline > 0) c.fill([&](float x, float y) { return sdf(x, y) - s.outline; }, s.outlineCol);
        c.fill(sdf, p);
    }
    void shape(const Sdf& sdf, Col col) const { shape(sdf, solid(col)); }
};

constexpr float kFcx = kFaceX + kFaceW * 0.5f, kFcy = kFaceY + kFaceH * 0.5f;
constexpr float kFaceR = 18;

float faceSdf(float x, float y, float dx = 0, float dy = 0) {
    return sd::box(x, y, kFcx + dx, kFcy + dy, kFaceW * 0.5f, kFaceH * 0.5f, kFaceR);
}

// The union, by minimum, of 17 face outlines shifted from no offset to the full band, left and
// down. makeTileBand cuts its overlay from this; drawBody holds the same sweep in its own lambda,
// so both must change together or the overlay stops matching the tile.
float bodySdf(float x, float y) {
    float d = 1e9f;
    for (int i = 0; i <= 16; i++) {
        float t = i / 16.0f;
        d = std::min(d, faceSdf(x, y, -kBandX * t, kBandY * t));
    }
    return d;
}

// Paints from back to front: the swept body and its edge, then the face over it, then the bevel
// and the face edge. The body also fills the area under the face, which the later face fill hides.
void drawBody(Canvas& c, const Style& s) {
    // The body: the face outline swept down-left by the band, the tile's thickness.
    auto body = [](float x, float y) {
        float d = 1e9f;
        for (int i = 0; i <= 16; i++) {
            float t = i / 16.0f;
            d = std::min(d, faceSdf(x, y, -kBandX * t, kBandY * t));
        }
        return d;
    };
    // The light comes from the top left: the left side is lit, the bottom one in shade. Beside the
    // face runs a thin rim of its own colour, then the back; a dark line marks the foot.
    Paint band = [&](float x, float y) {
        // 0 at the face edge and 1 at a distance of kBandX, so the colour change and the dark foot
        // line keep their relative place when the band's width changes.
        float depth = clamp01(faceSdf(x, y) / float(kBandX));
        Col col = mix(s.bandNear, s.bandFar, smooth(0.18f, 0.42f, depth));
        // Splits the corner on a diagonal: a point 10 pixels below the face and 4 to the left of
        // it counts as bottom, one 4 below and 10 to the left as side.
        bool bottom = (y - (kFaceY + kFaceH)) > (kFaceX - x);
        col = bottom ? shade(col, 0.72f) : shade(col, 1.06f);
        return mix(col, shade(col, 0.6f), smooth(0.8f, 1.0f, depth));
    };
    c.fill(body, band);
    c.stroke(body, withAlpha(s.edge, 0.9f), 1.8f);
    // Face with a soft diagonal gradient and a bevel (light from the top right).
    c.fill([](float x, float y) { return faceSdf(x, y); },
           linear(s.faceTop, s.faceBottom, kFaceX + kFaceW, kFaceY, kFaceX, kFaceY + kFaceH));
    Paint bevel = [&](float x, float y) {
        float t = 0.5f * ((x - kFaceX) / kFaceW) + 0.5f * (1 - (y - kFaceY) / kFaceH);
        return mix(withAlpha(shade(s.faceBottom, 0.8f), 0.55f), withAlpha(hex(0xFFFFFF), 0.55f), t);
    };
    // Turns the face outline into a ring centred 3.5 pixels inside the edge and 1.6 to either
    // side, so it covers depths 1.9 to 5.1.
    c.fill([](float x, float y) { return std::abs(faceSdf(x, y) + 3.5f) - 1.6f; }, bevel);
    c.stroke([](float x, float y) { return faceSdf(x, y); }, withAlpha(s.edge, 0.9f), 1.4f);
}

struct P {
    float x, y;
};

// Item centres in rows (top to bottom) inside a box; all rows use the widest row's pitch.
std::vector<P> rows(const std::vector<int>& counts, Rect b, float& pitchX, float& pitchY) {
    // counts needs at least one row and one item, as the widest row divides the box width.
    int maxc = *std::max_element(counts.begin(), counts.end());
    pitchX = (b.x1 - b.x0) / maxc;
    pitchY = (b.y1 - b.y0) / counts.size();
    std::vector<P> out;
    for (size_t r = 0; r < counts.size(); r++) {
        float y = b.y0 + (r + 0.5f) * pitchY;
        // Centres each row: with {2, 1, 2} in a box 100 wide the pitch is 50, so the pairs sit 25
        // to either side of the middle and the single item right on it.
        float x0 = (b.x0 + b.x1) * 0.5f - (counts[r] - 1) * 0.5f * pitchX;
        for (int i = 0; i < counts[r]; i++) out.push_back({x0 + i * pitchX, y});
    }
    return out;
}

Rect motifBox(const Style& s) {
    return {kFaceX + 16, kFaceY + s.motifTop, kFaceX + kFaceW - 16, kFaceY + kFaceH - 16};
}

void cornerIndex(const Ctx& k, int n, Col col) {
    float sz = k.s.indexSize;
    if (k.s.outline > 0) col = k.s.index; // the high-contrast set keeps its indices black
    k.c.text(std::to_string(n), kFaceX + 12 + sz * 0.32f, kFaceY + 10 + sz * 0.40f, sz, col, true);
}

// A lens, the overlap of two equal circles. The radius follows from half length a and half width
// b: for 50 by 20, a = 25 and b = 10 give r = 36.25, and centres moved 26.25 off the axis leave
// exactly 10 on each side.
Sdf leaf(float cx, float cy, float len, float wid, float ang) {
    float a = len * 0.5f, b = wid * 0.5f, r = (a * a + b * b) / (2 * b);
    float ca = std::cos(ang), sa = std::sin(ang);
    return [=](float x, float y) {
        // Turns the point into the leaf's own axes, u along its length and v across; the maximum
        // of both distances keeps what lies in both circles.
        float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
        return std::max(sd::circle(u, v, 0, -(r - b), r), sd::circle(u, v, 0, r - b, r));
    };
}

void stalk(const Ctx& k, float cx, float cy, float len, float w) {
    // The segment's round caps add w / 2 at each end, so its end points move in by that much: len
    // 100 and w 20 give an 80 pixel segment and a stalk of 100.
    float top = cy - len * 0.5f + w * 0.5f, bot = cy + len * 0.5f - w * 0.5f;
    auto body = [=](float x, float y) { return sd::segment(x, y, cx, top, cx, bot, w * 0.5f); };
    k.shape(body, linear(k.s.bambooLight, k.s.bambooDark, cx - w * 0.5f, 0, cx + w * 0.5f, 0));
    std::vector<float> nodes = len > 90 ? std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 1.0f} : std::vector<float>{0.0f, 0.5f, 1.0f};
    for (float t : nodes) {
        float ny = top + (bot - top) * t;
        k.c.fill([=](float x, float y) { return sd::box(x, y, cx, ny, w * 0.5f + 1.5f, 2.0f, 1.5f); }, k.s.bambooDark);
    }
    k.c.fill([=](float x, float y) { return sd::segment(x, y, cx - w * 0.2f, top + 4, cx - w * 0.2f, bot - 4, w * 0.09f); },
             withAlpha(hex(0xFFFFFF), 0.35f));
}

void drawBamboo(const Ctx& k, int n) {
    const Style& s = k.s;
    cornerIndex(k, n, s.bambooDark);
    Rect b = motifBox(s);
    if (n == 1) {
        float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f, h = b.y1 - b.y0;
        k.shape(leaf(cx - 24, cy - h * 0.30f, 50, 20, -0.7f), s.bamboo);
        k.shape(leaf(cx + 24, cy - h * 0.22f, 50, 20, 0.7f), s.bambooLight);
        stalk(k, cx, cy + 6, h * 0.88f, 30);
        return;
    }
    // Indexed by the tile number, hence the empty entry 0; each inner list holds the stalks per
    // row from the top, and its sum is the number: {1, 3, 3} for 7.
    static const std::vector<std::vector<int>> layouts = {
        {}, {1}, {2}, {1, 2}, {2, 2}, {2, 1, 2}, {3, 3}, {1, 3, 3}, {4, 4}, {3, 3, 3}};
    float px, py;
    auto pts = rows(layouts[n], b, px, py);
    float w = std::min(24.0f, px * 0.5f);
    for (auto p : pts) stalk(k, p.x, p.y, py * 0.86f, w);
}

// Three discs, each over the last: full radius, then 0.66 and 0.42 of it. Only the largest goes
// through shape, so the set's outline runs round the rim and not inside the pip.
void dotPip(const Ctx& k, float cx, float cy, float r) {
    const Style& s = k.s;
    k.shape([=](float x, float y) { return sd::circle(x, y, cx, cy, r); },
            radial(shade(s.dot, 1.25f), s.dot, cx - r * 0.3f, cy - r * 0.3f, r * 1.3f));
    k.c.fill([=](float x, float y) { return sd::circle(x, y, cx, cy, r * 0.66f); }, s.dotHole);
    k.c.fill([=](float x, float y) { return sd::circle(x, y, cx, cy, r * 0.42f); }, s.dotCentre);
}

void drawDot(const Ctx& k, int n) {
    const Style& s = k.s;
    cornerIndex(k, n, s.dot);
    Rect b = motifBox(s);
    float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
    float bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    if (n == 1) {
        float r = std::min(bw, bh) * 0.40f;
        k.shape([=](float x, float y) { return sd::circle(x, y, cx, cy, r); }, s.dot);
        k.c.stroke([=](float x, float y) { return sd::circle(x, y, cx, cy, r * 0.80f); }, s.dotHole, 4);
        dotPip(k, cx, cy, r * 0.58f);
        return;
    }
    if (n == 3) {
        float r = std::min(bw, bh) * 0.17f;
        for (int i = -1; i <= 1; i++) dotPip(k, cx + i * bw * 0.30f, cy + i * bh * 0.32f, r);
        return;
    }
    // Entry 3 must stay unreached: it is empty, and rows takes the maximum of its list. The branch
    // above draws three on a diagonal and returns first.
    static const std::vector<std::vector<int>> layouts = {
        {}, {1}, {1, 1}, {}, {2, 2}, {2, 1, 2}, {2, 2, 2}, {3, 1, 3}, {3, 2, 3}, {3, 3, 3}};
    float px, py;
    auto pts = rows(layouts[n], b, px, py);
    // 0.42 of the smaller pitch keeps the diameter at 0.84 of it, so neighbours do not touch; the
    // cap of 30 holds back layouts with few dots.
    float r = std::min({px, py}) * 0.42f;
    r = std::min(r, 30.0f);
    for (auto p : pts) dotPip(k, p.x, p.y, r);
}

void drawSimbol(const Ctx& k, int n) {
    const Style& s = k.s;
    float cx = kFcx, cy = kFcy - 4;
    // A diamond frame with four small lozenges: the glyph suit's mark.
    std::vector<std::pair<float, float>> dia = {{cx, cy - 92}, {cx + 74, cy}, {cx, cy + 92}, {cx - 74, cy}};
    k.c.fill([&](float x, float y) { return sd::polygon(x, y, dia); }, withAlpha(s.simbolFrame, 0.55f));
    k.c.stroke([&](float x, float y) { return sd::polygon(x, y, dia) + 7; }, s.simbol, 3);
    for (auto [dx, dy] : std::vector<std::pair<float, float>>{{0, -92}, {74, 0}, {0, 92}, {-74, 0}}) {
        float lx = cx + dx, ly = cy + dy;
        k.shape([=](float x, float y) {
            return sd::polygon(x, y, {{lx, ly - 9}, {lx + 7, ly}, {lx, ly + 9}, {lx - 7, ly}});
        }, s.simbol);
    }
    int outline = s.outline > 0 ? 3 : 0;
    k.c.text(std::to_string(n), cx, cy, 118, s.simbol, true, outline, s.outlineCol);
}

void drawDragon(const Ctx& k, int n) {
    const Style& s = k.s;
    Col col = s.dragon[n - 1];
    float cx = kFcx, cy = kFcy;
    Col dark = shade(col, 0.7f);
    if (n == 1) { // circle with an eight-point star
        k.shape([=](float x, float y) { return std::abs(sd::circle(x, y, cx, cy, 60)) - 7; }, col);
        std::vector<std::pair<float, float>> star;
        for (int i = 0; i < 16; i++) {
            // Sixteen corners, alternating between radius 44 and 19, make eight points; the -pi/2
            // puts the first straight up.
            float a = i * kPi / 8 - kPi / 2, r = (i % 2) ? 19 : 44;
            star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        k.shape([&](float x, float y) { return sd::polygon(x, y, star); }, radial(shade(col, 1.3f), dark, cx, cy, 44));
    } else if (n == 2) { // hexagon with a smaller turned hexagon
        auto hexagon = [](float cx, float cy, float r, float rot) {
            std::vector<std::pair<float, float>> v;
            for (int i = 0; i < 6; i++) v.push_back({cx + r * std::cos(rot + i * kPi / 3), cy + r * std::sin(rot + i * kPi / 3)});
            return v;
        };
        auto outer = hexagon(cx, cy, 66, kPi / 6), inner = hexagon(cx, cy, 34, 0);
        // Adding 7 before the absolute value lays the whole 14 pixel band inside the outline, so
        // the hexagon keeps its radius of 66. The circle above has no such shift and spreads 7 to
        // both sides, from 53 to 67.
        k.shape([&](float x, float y) { return std::abs(sd::polygon(x, y, outer) + 7) - 7; }, col);
        k.shape([&](float x, float y) { return sd::polygon(x, y, inner); }, radial(shade(col, 1.3f), dark, cx, cy, 36));
    } else { // rounded square with a diamond
        k.shape([=](float x, float y) { return std::abs(sd::box(x, y, cx, cy, 54, 54, 10) + 7) - 7; }, col);
        k.shape([=](float x, float y) {
            return sd::polygon(x, y, {{cx, cy - 34}, {cx + 34, cy}, {cx, cy + 34}, {cx - 34, cy}});
        }, radial(shade(col, 1.3f), dark, cx, cy, 36));
    }
}

void drawWind(const Ctx& k, int n) {
    const Style& s = k.s;
    static const char* letters[] = {"N", "E", "S", "W"};
    float cx = kFcx, cy = kFcy;
    // Four compass pointers; the wind's own is large and in the accent colour.
    for (int d = 0; d < 4; d++) {
        // y grows downwards, so quarter turns from straight up run clockwise: 0 north, 1 east, 2
        // south, 3 west. That is the order of letters, which is why d is compared with n - 1.
        float a = -kPi / 2 + d * kPi / 2;
        float ux = std::cos(a), uy = std::sin(a), vx = -uy, vy = ux;
        bool own = d == n - 1;
        float r0 = d % 2 ? 56 : 70, len = own ? 30 : 16, half = own ? 20 : 11;
        float bx = cx + ux * r0, by = cy + uy * r0;
        // Tip at r0 + len along u, base corners at half to either side along v: the north pointer
        // reaches 100 pixels from the centre on its own tile and 86 on the others.
        std::vector<std::pair<float, float>> tri = {
            {bx + ux * len, by + uy * len}, {bx + vx * half, by + vy * half}, {bx - vx * half, by - vy * half}};
        if (own) k.shape([&](float x, float y) { return sd::polygon(x, y, tri); }, s.windAccent);
        else k.c.fill([&](float x, float y) { return sd::polygon(x, y, tri); }, s.windMuted);
    }
    k.c.stroke([=](float x, float y) { return sd::circle(x, y, cx, cy, 50); }, withAlpha(s.windMuted, 0.8f), 3);
    k.c.text(letters[n - 1], cx, cy, 80, s.wind, true);
}

void groupPanel(const Ctx& k, Col panel) {
    k.c.fill([](float x, float y) { return sd::box(x, y, kFcx, kFcy, kFaceW * 0.5f - 9, kFaceH * 0.5f - 9, 12); }, panel);
}

void badge(const Ctx& k, int n, Col col, bool diamond) {
    // The centre moves with the radius, so a circle stays 12 pixels off the face's left and top:
    // size 40 gives r = 22.8 and a centre at 34.8.
    float r = k.s.indexSize * 0.52f + 2;
    float bx = kFaceX + 12 + r, by = kFaceY + 12 + r;
    if (diamond) k.shape([=](float x, float y) { return sd::polygon(x, y, {{bx, by - r * 1.15f}, {bx + r * 1.15f, by}, {bx, by + r * 1.15f}, {bx - r * 1.15f, by}}); }, col);
    else k.shape([=](float x, float y) { return sd::circle(x, y, bx, by, r); }, col);
    k.c.text(std::to_string(n), bx, by, k.s.indexSize * 0.72f, hex(0xFFFFFF), true);
}

void drawFlower(const Ctx& k, int n) {
    const Style& s = k.s;
    groupPanel(k, s.flowerPanel);
    // The high-contrast set has a larger badge, so the flower moves 10 pixels down and shrinks to
    // 0.86.
    float cx = kFcx + 4, cy = kFcy + 8 + (s.outline > 0 ? 10 : 0);
    float scale = s.outline > 0 ? 0.86f : 1.0f;
    // stem and leaf
    k.shape([=](float x, float y) { return sd::segment(x, y, cx, cy, cx - 4, kFaceY + kFaceH - 22, 4); }, s.flowerStem);
    k.shape(leaf(cx + 18, kFaceY + kFaceH - 44, 38, 15, -0.5f), s.flowerStem);
    static const int petals[] = {4, 5, 6, 8};
    int np = petals[n - 1];
    // Flowers with more petals get thinner ones, so that they fit round the centre. Their ends sit
    // at R - pw, and the round cap brings the tip to R: 36 + 16 = 52 for four petals.
    float R = 52 * scale, pw = (np == 8 ? 10 : np == 6 ? 13 : 16) * scale;
    Col col = s.flower[n - 1];
    for (int i = 0; i < np; i++) {
        // A half step turns the ring, so four petals form a diagonal cross; the five-petalled
        // flower is not turned and has a petal straight up.
        float a = -kPi / 2 + i * 2 * kPi / np + (n == 2 ? 0.0f : kPi / np);
        float ex = cx + std::cos(a) * (R - pw), ey = cy + std::sin(a) * (R - pw);
        float sx = cx + std::cos(a) * 10, sy = cy + std::sin(a) * 10;
        k.shape([=](float x, float y) { return sd::segment(x, y, sx, sy, ex, ey, pw); },
                radial(shade(col, 1.35f), col, cx, cy, R));
    }
    k.shape([=](float x, float y) { return sd::circle(x, y, cx, cy, 14 * scale); }, s.flowerCentre);
    badge(k, n, s.flowerBadge, false);
}

void drawSeason(const Ctx& k, int n) {
    const Style& s = k.s;
    groupPanel(k, s.seasonPanel);
    float cx = kFcx + 4, cy = kFcy + 12 + (s.outline > 0 ? 8 : 0);
    Col col = s.season[n - 1];
    float sc = s.outline > 0 ? 0.85f : 1.0f;
    if (n == 1) { // spring: a sprout
        k.shape([=](float x, float y) { return sd::segment(x, y, cx, cy + 62 * sc, cx, cy - 14 * sc, 5); }, shade(col, 0.8f));
        k.shape(leaf(cx - 27 * sc, cy - 18 * sc, 58 * sc, 26 * sc, -0.55f), col);
        k.shape(leaf(cx + 27 * sc, cy - 34 * sc, 58 * sc, 26 * sc, 0.55f), shade(col, 1.25f));
        k.shape([=](float x, float y) { return sd::box(x, y, cx, cy + 64 * sc, 42 * sc, 7, 7); }, shade(col, 0.55f));
    } else if (n == 2) { // summer: the sun
        for (int i = 0; i < 12; i++) {
            float a = i * kPi / 6;
            // Twelve rays 30 degrees apart, long and short by turns; their round ends begin at 35
            // at full scale, which leaves 3 pixels free around the disc of 32.
            float r0 = 40 * sc, r1 = (i % 2 ? 56 : 64) * sc;
            k.shape([=](float x, float y) {
                return sd::segment(x, y, cx + r0 * std::cos(a), cy + r0 * std::sin(a), cx + r1 * std::cos(a), cy + r1 * std::sin(a), 5);
            }, col);
        }
        k.shape([=](float x, float y) { return sd::circle(x, y, cx, cy, 32 * sc); }, radial(shade(col, 1.4f), col, cx - 8, cy - 8, 40));
    } else if (n == 3) { // autumn: a falling leaf with its vein
        k.shape(leaf(cx, cy, 120 * sc, 62 * sc, -kPi / 4), linear(shade(col, 1.3f), shade(col, 0.85f), cx + 40, cy - 40, cx - 40, cy + 40));
        float d = 44 * sc;
        k.c.fill([=](float x, float y) { return sd::segment(x, y, cx - d, cy + d, cx + d * 0.9f, cy - d * 0.9f, 2.2f); }, shade(col, 0.6f));
        k.shape([=](float x, float y) { return sd::segment(x, y, cx - d, cy + d, cx - d - 14, cy + d + 14, 3); }, shade(col, 0.6f));
    } else { // winter: a snowflake
        for (int i = 0; i < 6; i++) {
            float a = i * kPi / 3 - kPi / 2, ux = std::cos(a), uy = std::sin(a);
            float R = 62 * sc;
            // One arm with its four twigs is a single shape joined by minimum, so the set's
            // outline goes round the whole and not across the joints. Twigs leave at 0.45 and 0.72
            // of the arm, 45 degrees to either side, the outer pair shorter.
            auto arm = [=](float x, float y) {
                float d = sd::segment(x, y, cx, cy, cx + ux * R, cy + uy * R, 4.5f);
                for (float t : {0.45f, 0.72f}) {
                    float bx = cx + ux * R * t, by = cy + uy * R * t, l = R * (t < 0.5f ? 0.30f : 0.22f);
                    for (float sgn : {-1.0f, 1.0f}) {
                        float ba = a + sgn * kPi / 4;
                        d = std::min(d, sd::segment(x, y, bx, by, bx + std::cos(ba) * l, by + std::sin(ba) * l, 3.5f));
                    }
                }
                return d;
            };
            k.shape(arm, col);
        }
        k.shape([=](float x, float y) { return sd::circle(x, y, cx, cy, 9); }, shade(col, 0.8f));
    }
    badge(k, n, s.seasonBadge, true);
}

} // namespace

// Built once, on the first call: 42 names such as dot_3, in the form makeTile takes apart.
// makeMiniBoard picks by position, so a new order or length changes its boards.
const std::vector<std::string>& faceNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        auto fam = [&](const char* f, int n) {
            for (int i = 1; i <= n; i++) v.push_back(std::string(f) + "_" + std::to_string(i));
        };
        fam("bamboo", 9);
        fam("dot", 9);
        fam("dragon", 3);
        fam("flower", 4);
        fam("season", 4);
        fam("simbol", 9);
        fam("wind", 4);
        return v;
    }();
    return names;
}

Canvas makeTile(int set, const std::string& name) {
    const Style s = styleFor(set);
    Canvas c(kTileW, kTileH);
    drawBody(c, s);
    if (name.empty()) return c;
    auto us = name.find('_');
    std::string fam = name.substr(0, us);
    // dragon_2 splits into dragon and 2. std::stoi throws when no number follows, and drawing
    // functions use n as a table index, so it must stay within its suit's range in faceNames.
    int n = std::stoi(name.substr(us + 1));
    // Must come before the Ctx part: this set's style has no motif colours.
    if (set == kReadingSet) {
        drawReadingFace(c, fam, n);
        return c;
    }
    Ctx k{c, s};
    if (fam == "bamboo") drawBamboo(k, n);
    else if (fam == "dot") drawDot(k, n);
    else if (fam == "simbol") drawSimbol(k, n);
    else if (fam == "dragon") drawDragon(k, n);
    else if (fam == "wind") drawWind(k, n);
    else if (fam == "flower") drawFlower(k, n);
    else if (fam == "season") drawSeason(k, n);
    else throw std::runtime_error("unknown face " + name);
    return c;
}

Canvas makeTileShadow() {
    // constexpr lets the lambda below use m without a capture. The box is m / 2 smaller than the
    // face on each side, which leaves 1.5 * m between it and the canvas edge.
    constexpr float m = kShadowMargin;
    Canvas c(int(kFaceW + 2 * m), int(kFaceH + 2 * m));
    c.fill([](float x, float y) { return sd::box(x, y, m + kFaceW * 0.5f, m + kFaceH * 0.5f, kFaceW * 0.5f - m * 0.5f, kFaceH * 0.5f - m * 0.5f, kFaceR); },
           withAlpha(hex(0x000000), 0.5f), 2 * m);
    return c;
}

Canvas makeMiniBoard(int set, float scale, int seed) {
    // A 4x2 base, three on the second layer and one on top, offsets as in the forms.
    const float u = 256 * scale; // pixels per world unit
    struct T {
        float x, y;
        int layer;
    };
    std::vector<T> tiles;
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 4; i++) tiles.push_back({i * ts::kTileWidth, j * ts::kTileHeight, 0});
    for (int i = 0; i < 3; i++) tiles.push_back({ts::kGridStep.x + i * ts::kTileWidth, ts::kGridStep.y, 1});
    tiles.push_back({3 * ts::kGridStep.x, ts::kGridStep.y, 2});
    const auto& names = faceNames();
    // Draw order as in the forms: layer by layer, and inside a layer from the top right
    // so that the body band of each tile shows only on the outside of the group.
    std::stable_sort(tiles.begin(), tiles.end(), [](const T& a, const T& b) {
        // In the base layer the right tile of the upper row comes first and the one at the world
        // origin last; y points up here.
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.x + a.y > b.x + b.y;
    });
    // Image left/top of a tile whose face centre is at world (wx, wy), before the offset.
    auto place = [&](const T& t, float& left, float& top) {
        // 256 tile pixels make one world unit. Each layer moves a tile right and up by one band,
        // so its foot lies where its face would be one layer lower.
        float wx = t.x + float(kBandX) / 256 * t.layer, wy = t.y + float(kBandY) / 256 * t.layer;
        left = wx * u - (kFaceX + kFaceW * 0.5f) * scale;
        top = -wy * u - (kFaceY + kFaceH * 0.5f) * scale;
    };
    // The first pass over the tiles finds the bounds, so the canvas can be sized before drawing;
    // the 2 extra pixels make room for the 1 pixel offset used below.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto& t : tiles) {
        float l, tp;
        place(t, l, tp);
        minX = std::min(minX, l);
        minY = std::min(minY, tp);
        maxX = std::max(maxX, l + kTileW * scale);
        maxY = std::max(maxY, tp + kTileH * scale);
    }
    Canvas out(int(std::ceil(maxX - minX)) + 2, int(std::ceil(maxY - minY)) + 2);
    unsigned r = unsigned(seed) * 2654435761u + 1;
    for (auto& t : tiles) {
        // The same seed gives the same faces, and each is picked on its own, so repeats are
        // possible. The shift skips the low bits, which repeat after short periods in a generator
        // of this kind.
        r = r * 1103515245u + 12345u;
        const std::string& nm = names[(r >> 8) % names.size()];
        float l, tp;
        place(t, l, tp);
        out.draw(makeTile(set, nm), l - minX + 1, tp - minY + 1, scale);
    }
    return out;
}

// The body's band alone (the tile's thickness beside the face), white: laid over a tile in a
// layer's light colour, it shows the layer without touching the face.
Canvas makeTileBand() {
    Canvas c(kTileW, kTileH);
    // Shape subtraction: the maximum with the negated face distance keeps points inside the body
    // and outside the face.
    c.fill([](float x, float y) { return std::max(bodySdf(x, y), -faceSdf(x, y)); }, hex(0xFFFFFF));
    return c;
}

} // namespace art

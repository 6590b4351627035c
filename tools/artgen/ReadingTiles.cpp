// The reading set: large, flat symbols and a big index in the top-left corner of every face, in
// colours picked to stay apart under the common colour-vision deficiencies (each family has its
// own hue and lightness, and no face relies on red against green alone).
#include "Art.h"

#include <numbers>
#include <stdexcept>

namespace art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using Pts = std::vector<std::pair<float, float>>;

// Family colours: a dark bluish green, a strong blue, vermillion and near-black, each at its own
// lightness; flowers in magenta, seasons in a deep sky blue.
const Col kBamboo = hex(0x00704F), kBambooLight = hex(0x43B58A);
const Col kDot = hex(0x1452B8), kDotCentre = hex(0xF0B400);
const Col kSimbol = hex(0xC8370A);
const Col kInk = hex(0x161A24);
// Indexed by n - 1. The second and third repeat the bamboo green and the dot blue, so the dragons
// depend on their shapes as well as their colours to stay apart from those families.
const Col kDragon[3] = {hex(0xD9480F), hex(0x00704F), hex(0x1452B8)};
const Col kFlower[4] = {hex(0xC2185B), hex(0x6A3DB8), hex(0xE87F00), hex(0x8E1F4F)};
const Col kFlowerMark = hex(0xA31C64), kFlowerPanel = hex(0xFBE7F1);
const Col kSeason[4] = {hex(0x2E8B3A), hex(0xE8A200), hex(0xB5470F), hex(0x2C7FD1)};
const Col kSeasonMark = hex(0x0F4F8A), kSeasonPanel = hex(0xE3F0E0);

constexpr float kCx = kFaceX + kFaceW * 0.5f;
constexpr float kIndexSize = 66;  // pixels: the index reads on a tile 40 pixels wide
// The motif's box, below and right of the index.
constexpr Rect kMotif{kFaceX + 14, 70, kFaceX + kFaceW - 12, kFaceH - 12};

void flat(Canvas& c, const Sdf& sdf, Col col) { c.fill(sdf, col); }

// Canvas::text centres on the ink, so the fractions of the size turn a corner margin of 10 and 8
// pixels into a centre point: 19.8 further right and 23.76 further down.
void index(Canvas& c, const std::string& text, Col col) {
    c.text(text, kFaceX + 10 + kIndexSize * 0.30f, 8 + kIndexSize * 0.36f, kIndexSize, col, true);
}

// A badge holding a digit, for the groups whose faces pair with each other.
void badge(Canvas& c, int n, Col col, bool diamond) {
    // The circle spans y 8 to 68. The diamond's points reach 12 percent further, 33.6 from the
    // centre, so it spans y 4.4 to 71.6.
    const float r = 30, bx = kFaceX + 8 + r, by = 8 + r;
    if (diamond)
        flat(c, [=](float x, float y) { return sd::polygon(x, y, {{bx, by - r * 1.12f}, {bx + r * 1.12f, by}, {bx, by + r * 1.12f}, {bx - r * 1.12f, by}}); }, col);
    else flat(c, [=](float x, float y) { return sd::circle(x, y, bx, by, r); }, col);
    c.text(std::to_string(n), bx, by, 44, hex(0xFFFFFF), true);
}

// Returns the centres of the items, row by row, and hands back the column and row pitch in px and
// py so the caller can size what it draws. The widest row sets the column pitch and the others are
// centred with it: for counts 2, 3, 2 the outer rows' items fall midway between the middle row's.
// The list must hold at least one row, and the largest count must be above zero.
std::vector<std::pair<float, float>> rowsIn(const std::vector<int>& counts, Rect b, float& px, float& py) {
    int maxc = *std::max_element(counts.begin(), counts.end());
    px = (b.x1 - b.x0) / static_cast<float>(maxc);
    py = (b.y1 - b.y0) / static_cast<float>(counts.size());
    std::vector<std::pair<float, float>> out;
    for (size_t r = 0; r < counts.size(); r++) {
        float y = b.y0 + (static_cast<float>(r) + 0.5f) * py;
        float x0 = (b.x0 + b.x1) * 0.5f - static_cast<float>(counts[r] - 1) * 0.5f * px;
        for (int i = 0; i < counts[r]; i++) out.push_back({x0 + static_cast<float>(i) * px, y});
    }
    return out;
}

void stick(Canvas& c, float cx, float cy, float len, float w) {
    // The segment has round caps of radius w / 2, so its ends are pulled in by that much and the
    // stick measures exactly len. With len 136 and w 34 the cap centres lie 51 above and below cy.
    const float top = cy - len * 0.5f + w * 0.5f, bot = cy + len * 0.5f - w * 0.5f;
    flat(c, [=](float x, float y) { return sd::segment(x, y, cx, top, cx, bot, w * 0.5f); }, kBamboo);
    // The white joint is 2 pixels wider than the stick on each side, so it cuts the green all the
    // way across.
    flat(c, [=](float x, float y) { return sd::box(x, y, cx, (top + bot) * 0.5f, w * 0.5f + 2, 2.5f, 1.5f); }, hex(0xFFFFFF));
    // The highlight stops 6 pixels above the middle, clear of the joint, and stays left of the
    // stick's centre line.
    flat(c, [=](float x, float y) { return sd::segment(x, y, cx - w * 0.18f, top + 3, cx - w * 0.18f, (top + bot) * 0.5f - 6, w * 0.1f); },
         kBambooLight);
}

void bamboo(Canvas& c, int n) {
    index(c, std::to_string(n), kBamboo);
    if (n == 1) {
        const float cx = kCx + 10, cy = (kMotif.y0 + kMotif.y1) * 0.5f;
        // The single stick spans cy - 60 to cy + 76. The leaves, drawn after it, start 8 pixels
        // from its centre line and so overlap it, looking attached.
        stick(c, cx, cy + 8, 136, 34);
        for (float s : {-1.0f, 1.0f})
            flat(c, [=](float x, float y) { return sd::ellipse(x, y, cx + s * 30, cy - 42, 22, 10); }, kBambooLight);
        return;
    }
    // The empty first entry lets n index the table directly; n must be 1 to 9, and 1 has already
    // returned.
    static const std::vector<std::vector<int>> layouts = {
        // Two stand one above the other and seven in rows of 2, 3, 2, so that neither shares
        // most of its sticks' places with four or nine.
        {}, {1}, {1, 1}, {1, 2}, {2, 2}, {2, 1, 2}, {3, 3}, {2, 3, 2}, {4, 4}, {3, 3, 3}};
    float px, py;
    auto pts = rowsIn(layouts[static_cast<size_t>(n)], kMotif, px, py);
    // Width is capped at 58 percent of the column pitch so that neighbours never touch, and at a
    // fixed limit so that faces with few columns don't get overly fat sticks. The length of 86
    // percent of the row pitch leaves the gap between rows.
    const float w = std::min(n == 2 ? 34.0f : 28.0f, px * 0.58f);
    for (auto [x, y] : pts) stick(c, x, y, py * 0.86f, w);
}

void pip(Canvas& c, float cx, float cy, float r) {
    flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, r); }, kDot);
    flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, r * 0.5f); }, kDotCentre);
}

void dot(Canvas& c, int n) {
    index(c, std::to_string(n), kDot);
    const float cx = (kMotif.x0 + kMotif.x1) * 0.5f, cy = (kMotif.y0 + kMotif.y1) * 0.5f;
    if (n == 1) {
        // Painted from the outside in, each disc covering the middle of the last: a blue ring 18
        // wide, a white one 12 wide, then the centre.
        flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, 64); }, kDot);
        flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, 46); }, hex(0xFFFFFF));
        flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, 34); }, kDotCentre);
        return;
    }
    static const std::vector<std::vector<int>> layouts = {
        {}, {1}, {1, 1}, {1, 1, 1}, {2, 2}, {2, 1, 2}, {2, 2, 2}, {2, 3, 2}, {3, 2, 3}, {3, 3, 3}};
    float px, py;
    auto pts = rowsIn(layouts[static_cast<size_t>(n)], kMotif, px, py);
    // At 44 percent of the smaller pitch, two neighbours fill 88 percent of the space between
    // their centres and keep a gap. The limit of 34 applies when there are few dots.
    const float r = std::min({px * 0.44f, py * 0.44f, 34.0f});
    // The layout gives one dot per row, all in one column, so the points from rowsIn are replaced
    // here: the row pitch is kept and each dot moves 50 pixels further right, from (cx - 50, cy -
    // py) to (cx + 50, cy + py).
    if (n == 3) {  // a diagonal, as the dice show it
        for (int i = 0; i < 3; i++)
            pip(c, cx + static_cast<float>(i - 1) * 50, cy + static_cast<float>(i - 1) * py, r);
        return;
    }
    for (auto [x, y] : pts) pip(c, x, y, r);
}

void simbol(Canvas& c, int n) {
    index(c, std::to_string(n), kSimbol);
    const float cx = (kMotif.x0 + kMotif.x1) * 0.5f, cy = (kMotif.y0 + kMotif.y1) * 0.5f;
    // The numeral itself, as large as the face allows: numerals share much of their shape, and
    // only size gives the strokes where they differ room to show.
    c.text(std::to_string(n), cx, cy + 2, 178, kSimbol, true);
}

void wind(Canvas& c, int n) {
    static const char* letters[] = {"N", "E", "S", "W"};
    index(c, letters[n - 1], kInk);
    const float cx = (kMotif.x0 + kMotif.x1) * 0.5f, cy = (kMotif.y0 + kMotif.y1) * 0.5f;
    c.text(letters[n - 1], cx, cy, 100, kInk, true);
    // A bold bar on the wind's own side of the face, with a point towards the edge.
    const float a = -kPi / 2 + static_cast<float>(n - 1) * kPi / 2;
    // u points from the centre to the wind's side and v runs along the bar. As y grows downwards,
    // n 1 gives u (0, -1), which is up, then 2 is right, 3 down and 4 left, matching N, E, S, W.
    const float ux = std::cos(a), uy = std::sin(a), vx = -uy, vy = ux;
    // Odd n are the bars above and below, even n the ones at the sides, which sit further out and
    // are longer.
    const float reach = n % 2 ? 54.0f : 62.0f, half = n % 2 ? 50.0f : 56.0f;
    const float bx = cx + ux * reach, by = cy + uy * reach;
    // The corners go round the bar in order: the outer edge rises to shoulders 14 out and a tip 22
    // out, and the inner edge lies 9 towards the centre. For north the tip is at cy - 76 and the
    // inner edge at cy - 45.
    Pts bar = {{bx + vx * half, by + vy * half}, {bx + ux * 14 + vx * 10, by + uy * 14 + vy * 10}, {bx + ux * 22, by + uy * 22},
               {bx + ux * 14 - vx * 10, by + uy * 14 - vy * 10}, {bx - vx * half, by - vy * half},
               {bx - ux * 9 - vx * half, by - uy * 9 - vy * half}, {bx - ux * 9 + vx * half, by - uy * 9 + vy * half}};
    flat(c, [&](float x, float y) { return sd::polygon(x, y, bar); }, kSimbol);
}

// Gives 2 * points corners, alternating between r0 and r1 and starting with an outer one straight
// up. Eight points make 16 corners 22.5 degrees apart.
Pts star(float cx, float cy, float r0, float r1, int points) {
    Pts v;
    for (int i = 0; i < points * 2; i++) {
        const float a = static_cast<float>(i) * kPi / static_cast<float>(points) - kPi / 2;
        const float r = i % 2 ? r1 : r0;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// Starting at 30 degrees puts corners straight up and down, with upright sides at left and right.
Pts hexagon(float cx, float cy, float r) {
    Pts v;
    for (int i = 0; i < 6; i++)
        v.push_back({cx + r * std::cos(kPi / 6 + static_cast<float>(i) * kPi / 3), cy + r * std::sin(kPi / 6 + static_cast<float>(i) * kPi / 3)});
    return v;
}

// The three dragons' shapes; `small` draws the corner mark.
void dragonShape(Canvas& c, int n, float cx, float cy, float r) {
    const Col col = kDragon[n - 1];
    if (n == 1) {
        auto s = star(cx, cy, r, r * 0.45f, 8);
        flat(c, [&](float x, float y) { return sd::polygon(x, y, s); }, col);
    } else if (n == 2) {
        auto h = hexagon(cx, cy, r);
        auto in = hexagon(cx, cy, r * 0.48f);
        // The larger of one distance and the negative of another subtracts the second shape,
        // leaving a real hole through which the face shows. The square below paints its centre
        // white instead.
        flat(c, [&](float x, float y) { return std::max(sd::polygon(x, y, h), -sd::polygon(x, y, in)); }, col);
    } else {
        flat(c, [=](float x, float y) { return sd::box(x, y, cx, cy, r * 0.86f, r * 0.86f, r * 0.12f); }, col);
        flat(c, [=](float x, float y) { return sd::box(x, y, cx, cy, r * 0.40f, r * 0.40f, 0); }, hex(0xFFFFFF));
    }
}

void dragon(Canvas& c, int n) {
    // Dragons have no letter or digit as an index, so a small copy of the shape takes that corner,
    // spanning y 10 to 58.
    dragonShape(c, n, kFaceX + 10 + 26, 8 + 26, 24);
    dragonShape(c, n, (kMotif.x0 + kMotif.x1) * 0.5f, (kMotif.y0 + kMotif.y1) * 0.5f, 66);
}

void flower(Canvas& c, int n) {
    // The panel covers nearly the whole face, so it has to be painted before the badge and the
    // flower.
    flat(c, [](float x, float y) { return sd::box(x, y, kCx, kFaceH * 0.5f, kFaceW * 0.5f - 7, kFaceH * 0.5f - 7, 12); }, kFlowerPanel);
    badge(c, n, kFlowerMark, false);
    const float cx = (kMotif.x0 + kMotif.x1) * 0.5f, cy = (kMotif.y0 + kMotif.y1) * 0.5f - 6;
    // The stem goes first, so the petals and the centre cover its upper end.
    flat(c, [=](float x, float y) { return sd::segment(x, y, cx, cy, cx, kMotif.y1, 5); }, kBamboo);
    static const int petals[] = {4, 5, 6, 8};
    const int np = petals[n - 1];
    // Petals end at R - pw and their round caps add pw back, so every flower reaches 60 pixels
    // whatever its petal width. Eight petals need the narrow 11: their ends are about 37 apart and
    // 22 wide, which keeps them countable.
    const float R = 60, pw = np == 8 ? 11.0f : np == 6 ? 14.0f : 18.0f;
    for (int i = 0; i < np; i++) {
        const float a = -kPi / 2 + static_cast<float>(i) * 2 * kPi / static_cast<float>(np);
        const float ex = cx + std::cos(a) * (R - pw), ey = cy + std::sin(a) * (R - pw);
        flat(c, [=](float x, float y) { return sd::segment(x, y, cx, cy, ex, ey, pw); }, kFlower[n - 1]);
    }
    flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, 15); }, hex(0xFFE24A));
}

void season(Canvas& c, int n) {
    flat(c, [](float x, float y) { return sd::box(x, y, kCx, kFaceH * 0.5f, kFaceW * 0.5f - 7, kFaceH * 0.5f - 7, 12); }, kSeasonPanel);
    // The diamond badge sets the seasons apart from the flowers, whose badge is round, even where
    // the digits are the same.
    badge(c, n, kSeasonMark, true);
    const float cx = (kMotif.x0 + kMotif.x1) * 0.5f, cy = (kMotif.y0 + kMotif.y1) * 0.5f;
    const Col col = kSeason[n - 1];
    if (n == 1) {  // a sprout
        flat(c, [=](float x, float y) { return sd::segment(x, y, cx, cy + 62, cx, cy - 10, 6); }, col);
        flat(c, [=](float x, float y) { return sd::ellipse(x, y, cx - 30, cy - 20, 30, 15); }, col);
        flat(c, [=](float x, float y) { return sd::ellipse(x, y, cx + 30, cy - 38, 30, 15); }, col);
        // The ground is drawn last and hides the rounded foot of the stem.
        flat(c, [=](float x, float y) { return sd::box(x, y, cx, cy + 64, 46, 8, 8); }, kInk);
    } else if (n == 2) {  // the sun
        // Twelve rays 30 degrees apart. With their caps they run from 38 to 72 pixels out, leaving
        // a 2 pixel gap around the disc of radius 36.
        for (int i = 0; i < 12; i++) {
            const float a = static_cast<float>(i) * kPi / 6;
            flat(c, [=](float x, float y) {
                return sd::segment(x, y, cx + 44 * std::cos(a), cy + 44 * std::sin(a), cx + 66 * std::cos(a), cy + 66 * std::sin(a), 6);
            }, col);
        }
        flat(c, [=](float x, float y) { return sd::circle(x, y, cx, cy, 36); }, col);
    } else if (n == 3) {  // a leaf with its vein
        const float ca = std::cos(-kPi / 4), sa = std::sin(-kPi / 4);
        flat(c, [=](float x, float y) {
            // Instead of turning the ellipse, each pixel is turned into the leaf's own axes: u
            // runs along it, up and to the right, and v across it. A pixel 10 right and 10 up of
            // the centre gets u of about 14 and v 0.
            const float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
            return sd::ellipse(u, v, 0, 0, 70, 34);
        }, col);
        // The vein follows the same diagonal. It stops about 62 pixels from the centre at the
        // upper end, inside the leaf's 70, and runs past the tip at the lower end.
        flat(c, [=](float x, float y) { return sd::segment(x, y, cx - 56, cy + 56, cx + 44, cy - 44, 3.5f); }, hex(0xFFFFFF));
    } else {  // a snowflake
        // Six arms 60 degrees apart, the first pointing up. Each one joins its arm and two twigs,
        // which leave it 40 pixels out at 45 degrees to either side, into one distance, so a
        // single fill draws them together.
        for (int i = 0; i < 6; i++) {
            const float a = static_cast<float>(i) * kPi / 3 - kPi / 2, ux = std::cos(a), uy = std::sin(a);
            flat(c, [=](float x, float y) {
                float d = sd::segment(x, y, cx, cy, cx + ux * 68, cy + uy * 68, 6);
                const float bx = cx + ux * 40, by = cy + uy * 40;
                for (float s : {-1.0f, 1.0f}) {
                    const float ba = a + s * kPi / 4;
                    d = std::min(d, sd::segment(x, y, bx, by, bx + std::cos(ba) * 22, by + std::sin(ba) * 22, 5));
                }
                return d;
            }, col);
        }
    }
}

}  // namespace

BodyColours readingBody() {
    // A warm white face on a deep blue body: the brightest face and the darkest edge of the sets.
    return {hex(0xFFFEFA), hex(0xF4EFE3), hex(0x0B1430), hex(0x3A4E7A), hex(0x16224A)};
}

// The face number counts from 1 and isn't checked here, while the drawing functions use it to
// index their tables. The caller has to keep it within 1 to 9 for bamboo and dot, 1 to 4 for wind,
// flower and season, and 1 to 3 for dragon. An unknown family throws before anything is drawn.
void drawReadingFace(Canvas& c, const std::string& family, int n) {
    if (family == "bamboo") bamboo(c, n);
    else if (family == "dot") dot(c, n);
    else if (family == "simbol") simbol(c, n);
    else if (family == "dragon") dragon(c, n);
    else if (family == "wind") wind(c, n);
    else if (family == "flower") flower(c, n);
    else if (family == "season") season(c, n);
    else throw std::runtime_error("unknown face " + family);
}

}  // namespace art

// Screen art in one style: cream cards with a caramel rim (the ivory tile's colours),
// teal round buttons with cream pictograms, soft shadows.
#include "Art.h"

#include <filesystem>
#include <numbers>

namespace art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Col kCream = hex(0xFFF7E6), kCreamDark = hex(0xF0E2C4), kRim = hex(0xB07A3E), kRimDark = hex(0x7A5A32);
const Col kTeal = hex(0x2E8A7A), kTealDark = hex(0x1C5C52), kTealLight = hex(0x4FB3A0), kInk = hex(0x2E4A45);

void shadow(Canvas& c, const Sdf& sdf, float dy = 5, float soft = 14, float a = 0.35f) {
    c.fill([&](float x, float y) { return sdf(x, y - dy) + soft * 0.25f; }, withAlpha(hex(0x000000), a), soft);
}

// A cream card with a caramel rim.
void card(Canvas& c, float cx, float cy, float hw, float hh, float r, float rim = 6) {
    auto outer = [=](float x, float y) { return sd::box(x, y, cx, cy, hw, hh, r); };
    shadow(c, outer);
    c.fill(outer, linear(kRim, kRimDark, cx, cy - hh, cx, cy + hh));
    c.fill([=](float x, float y) { return sd::box(x, y, cx, cy, hw - rim, hh - rim, r - rim * 0.6f); },
           linear(kCream, kCreamDark, cx, cy - hh, cx, cy + hh));
    c.stroke([=](float x, float y) { return sd::box(x, y, cx, cy, hw - rim - 3, hh - rim - 3, r - rim); },
             withAlpha(hex(0xFFFFFF), 0.6f), 1.5f);
}

// A round teal button filling a size x size image (with room for its shadow).
Canvas roundButton(int size) {
    Canvas c(size, size);
    float cx = size * 0.5f, cy = size * 0.47f, r = size * 0.40f;
    auto disc = [=](float x, float y) { return sd::circle(x, y, cx, cy, r); };
    shadow(c, disc, size * 0.04f, size * 0.09f);
    c.fill([=](float x, float y) { return sd::circle(x, y, cx, cy, r); }, kRimDark);
    c.fill([=](float x, float y) { return sd::circle(x, y, cx, cy, r - size * 0.03f); },
           linear(kTealLight, kTealDark, cx, cy - r, cx, cy + r));
    // glossy top
    c.fill([=](float x, float y) { return sd::ellipse(x, y, cx, cy - r * 0.45f, r * 0.62f, r * 0.36f); },
           linear(withAlpha(hex(0xFFFFFF), 0.28f), withAlpha(hex(0xFFFFFF), 0.0f), cx, cy - r * 0.8f, cx, cy - r * 0.1f));
    return c;
}

using Glyph = std::function<float(float, float)>; // in unit coordinates, centre (0,0), radius 1

void glyph(Canvas& c, const Glyph& g, float cx, float cy, float r, Col col) {
    // dark under-shadow for depth, then the cream glyph
    c.fill([&](float x, float y) { return g((x - cx) / r, (y - cy - r * 0.05f) / r) * r; }, withAlpha(kTealDark, 0.7f), 3);
    c.fill([&](float x, float y) { return g((x - cx) / r, (y - cy) / r) * r; }, col);
}

float poly(float x, float y, std::vector<std::pair<float, float>> v) { return sd::polygon(x, y, v); }

float houseGlyph(float x, float y) {
    float roof = poly(x, y, {{0, -0.78f}, {0.78f, 0.0f}, {0.56f, 0.0f}, {0, -0.5f}, {-0.56f, 0.0f}, {-0.78f, 0.0f}});
    float body = sd::box(x, y, 0, 0.28f, 0.46f, 0.38f, 0.06f);
    body = std::min(body, poly(x, y, {{0, -0.52f}, {0.5f, -0.06f}, {-0.5f, -0.06f}}));
    float door = sd::box(x, y, 0, 0.44f, 0.13f, 0.24f, 0.05f);
    float chimney = sd::box(x, y, 0.42f, -0.5f, 0.08f, 0.18f, 0.02f);
    return std::min({roof, std::max(body, -door), chimney});
}
float bulbGlyph(float x, float y) {
    float glass = sd::circle(x, y, 0, -0.22f, 0.42f);
    glass = std::min(glass, poly(x, y, {{-0.3f, 0.05f}, {0.3f, 0.05f}, {0.18f, 0.34f}, {-0.18f, 0.34f}}));
    float base = std::min(sd::box(x, y, 0, 0.44f, 0.2f, 0.06f, 0.04f), sd::box(x, y, 0, 0.6f, 0.15f, 0.05f, 0.04f));
    float shine = sd::segment(x, y, -0.16f, -0.36f, -0.24f, -0.18f, 0.06f);
    float d = std::min(std::max(glass, -shine), base);
    for (float a : {-kPi * 0.5f, -kPi * 0.85f, -kPi * 0.15f, -kPi * 1.1f, kPi * 0.1f}) {
        float ux = std::cos(a), uy = std::sin(a);
        d = std::min(d, sd::segment(x, y, ux * 0.6f, -0.22f + uy * 0.6f, ux * 0.8f, -0.22f + uy * 0.8f, 0.05f));
    }
    return d;
}
float arrowHead(float x, float y, float tx, float ty, float ang, float s) {
    float ux = std::cos(ang), uy = std::sin(ang), vx = -uy, vy = ux;
    return poly(x, y, {{tx + ux * s, ty + uy * s}, {tx - ux * s * 0.4f + vx * s, ty - uy * s * 0.4f + vy * s},
                       {tx - ux * s * 0.4f - vx * s, ty - uy * s * 0.4f - vy * s}});
}
float shuffleGlyph(float x, float y) {
    float a = sd::segment(x, y, -0.65f, 0.4f, 0.35f, -0.4f, 0.09f);
    float b = sd::segment(x, y, -0.65f, -0.4f, 0.35f, 0.4f, 0.09f);
    float ha = arrowHead(x, y, 0.5f, -0.4f, 0, 0.24f);
    float hb = arrowHead(x, y, 0.5f, 0.4f, 0, 0.24f);
    float ta = sd::segment(x, y, 0.3f, -0.4f, 0.4f, -0.4f, 0.09f), tb = sd::segment(x, y, 0.3f, 0.4f, 0.4f, 0.4f, 0.09f);
    return std::min({a, b, ha, hb, ta, tb});
}
float backlightGlyph(float x, float y) {
    // a tile outline, half of it lit
    float outer = sd::box(x, y, 0, 0, 0.48f, 0.62f, 0.12f);
    float ring = std::abs(outer + 0.05f) - 0.05f;
    float half = std::max(sd::box(x, y, 0, 0, 0.36f, 0.5f, 0.06f), x);
    float d = std::min(ring, half);
    // sparkle at the top right
    float s = std::min(poly(x, y, {{0.62f, -0.9f}, {0.68f, -0.68f}, {0.9f, -0.62f}, {0.68f, -0.56f}, {0.62f, -0.34f}, {0.56f, -0.56f}, {0.34f, -0.62f}, {0.56f, -0.68f}}), 10.0f);
    return std::min(d, s);
}
float magnifier(float x, float y) {
    float lens = std::abs(sd::circle(x, y, -0.12f, -0.12f, 0.46f)) - 0.09f;
    float handle = sd::segment(x, y, 0.24f, 0.24f, 0.62f, 0.62f, 0.12f);
    return std::min(lens, handle);
}
float minusGlyph(float x, float y) {
    return std::min(magnifier(x, y), sd::box(x, y, -0.12f, -0.12f, 0.24f, 0.065f, 0.04f));
}
float plusGlyph(float x, float y) {
    return std::min({magnifier(x, y), sd::box(x, y, -0.12f, -0.12f, 0.24f, 0.065f, 0.04f), sd::box(x, y, -0.12f, -0.12f, 0.065f, 0.24f, 0.04f)});
}
float soundGlyph(float x, float y) {
    float spk = poly(x, y, {{-0.7f, -0.2f}, {-0.38f, -0.2f}, {0.0f, -0.55f}, {0.0f, 0.55f}, {-0.38f, 0.2f}, {-0.7f, 0.2f}});
    float d = spk;
    for (float r : {0.34f, 0.62f}) {
        float arc = std::abs(sd::circle(x, y, 0.0f, 0, r)) - 0.065f;
        float wedge = std::max(-(x - 0.05f), std::abs(y) - (x - 0.05f) * 1.1f);
        d = std::min(d, std::max(arc, wedge));
    }
    return d;
}
// The switched-off states: the highlight's tile without its light, crossed out; the speaker silent.
float backlightOffGlyph(float x, float y) {
    float outer = sd::box(x, y, 0, 0, 0.48f, 0.62f, 0.12f);
    float ring = std::abs(outer + 0.05f) - 0.05f;
    return std::min(ring, sd::segment(x, y, -0.66f, -0.78f, 0.66f, 0.78f, 0.09f));
}
float soundOffGlyph(float x, float y) {
    float spk = poly(x, y, {{-0.7f, -0.2f}, {-0.38f, -0.2f}, {0.0f, -0.55f}, {0.0f, 0.55f}, {-0.38f, 0.2f}, {-0.7f, 0.2f}});
    float cross = std::min(sd::segment(x, y, 0.2f, -0.3f, 0.72f, 0.3f, 0.085f), sd::segment(x, y, 0.2f, 0.3f, 0.72f, -0.3f, 0.085f));
    return std::min(spk, cross);
}
float backGlyph(float x, float y) {
    float shaft = sd::segment(x, y, -0.35f, 0, 0.55f, 0, 0.12f);
    float head = poly(x, y, {{-0.7f, 0}, {-0.2f, -0.48f}, {-0.2f, 0.48f}});
    return std::min(shaft, head);
}
// The form lists' page arrows: a chevron pointing left, and its mirror image.
float pagePrevGlyph(float x, float y) {
    return std::min(sd::segment(x, y, 0.16f, -0.46f, -0.24f, 0, 0.12f), sd::segment(x, y, -0.24f, 0, 0.16f, 0.46f, 0.12f));
}
float pageNextGlyph(float x, float y) { return pagePrevGlyph(-x, y); }

float undoGlyph(float x, float y) {
    // an arrow turning back: three quarters of a ring, open at the lower left, the head pointing down
    float ring = std::abs(sd::circle(x, y, 0.08f, 0.08f, 0.46f)) - 0.12f;
    ring = std::max(ring, -std::max(0.08f - x, y - 0.08f));
    return std::min(ring, arrowHead(x, y, -0.38f, 0.16f, kPi * 0.5f, 0.34f));
}
// A gear: a ring with eight teeth round a hole.
float gearGlyph(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float a = std::atan2(y, x);
    // Eight teeth: the rim swells where the angle lies near a tooth's middle.
    const float tooth = std::cos(a * 8) > 0.25f ? 0.62f : 0.47f;
    return std::max(r - tooth, 0.2f - r);
}
float pauseGlyph(float x, float y) {
    return std::min(sd::box(x, y, -0.22f, 0, 0.12f, 0.46f, 0.05f), sd::box(x, y, 0.22f, 0, 0.12f, 0.46f, 0.05f));
}

Canvas iconButton(const Glyph& g) {
    Canvas c = roundButton(128);
    glyph(c, g, 64, 60, 34, kCream);
    return c;
}

// A menu card with an empty name band near its foot: the game writes the name on the band as
// text, so that it stays sharp and readable at any window size.
Canvas thumbCard() {
    Canvas c(360, 400);
    card(c, 180, 196, 165, 185, 30, 7);
    c.fill([](float x, float y) { return sd::box(x, y, 180, 330, 140, 36, 18); }, linear(kTealLight, kTealDark, 0, 294, 0, 366));
    return c;
}

void drawTileAt(Canvas& c, int set, const std::string& name, float cx, float cy, float scale) {
    Canvas t = makeTile(set, name);
    c.draw(t, cx - kTileW * scale * 0.5f, cy - kTileH * scale * 0.5f, scale);
}

// Silhouette of a board: w x h tiles of a plain body, `layers` stacked.
void boardSilhouette(Canvas& c, float cx, float cy, int cols, int rowsN, int layers, float tile) {
    Canvas clean = makeTile(1, "");
    float scale = tile / kFaceW;
    for (int k = 0; k < layers; k++) {
        int cc = cols - 2 * k, rr = rowsN - 2 * k;
        if (cc <= 0 || rr <= 0) break;
        for (int j = rr - 1; j >= 0; j--)
            for (int i = cc - 1; i >= 0; i--) {
                float fx = cx + (i - (cc - 1) * 0.5f) * kFaceW * scale - k * 4, fy = cy + (j - (rr - 1) * 0.5f) * kFaceH * scale - k * 5;
                c.draw(clean, fx - (kFaceX + kFaceW * 0.5f) * scale, fy - (kFaceY + kFaceH * 0.5f) * scale, scale);
            }
    }
}

} // namespace

bool writeUi(const std::string& dirS) {
    namespace fs = std::filesystem;
    fs::path dir = dirS;
    fs::create_directories(dir);
    bool ok = true;
    auto save = [&](const Canvas& c, const std::string& name) { ok &= c.savePng((dir / (name + ".png")).string()); };

    // The tray: 1.6 x 0.96 world units at 256 px per unit, a recessed wooden box.
    {
        Canvas c(410, 246);
        auto outer = [](float x, float y) { return sd::box(x, y, 205, 120, 196, 110, 26); };
        shadow(c, outer, 4, 12);
        c.fill(outer, linear(hex(0xC28B4C), hex(0x7E5530), 0, 10, 0, 230));
        c.fill([](float x, float y) { return sd::box(x, y, 205, 122, 178, 92, 18); }, linear(hex(0x5E3F24), hex(0x8A6038), 0, 30, 0, 214));
        c.fill([](float x, float y) { return sd::box(x, y, 205, 126, 170, 84, 14); }, linear(hex(0x2F6E63), hex(0x1F4E46), 0, 40, 0, 210));
        // felt texture: faint diagonal lines
        c.fill([](float x, float y) {
            float d = sd::box(x, y, 205, 126, 170, 84, 14);
            float l = std::abs(std::fmod(x + y, 14.0f) - 7) - 0.6f;
            return std::max(d, l);
        }, withAlpha(hex(0xFFFFFF), 0.05f));
        c.stroke([](float x, float y) { return sd::box(x, y, 205, 120, 190, 104, 22); }, withAlpha(hex(0xFFE2B0), 0.5f), 2);
        save(c, "tray");
    }
    // Particle: soft round glow with a four-point sparkle.
    {
        Canvas c(64, 64);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 10); }, withAlpha(hex(0xFFF3C4), 0.55f), 36);
        c.fill([](float x, float y) {
            float h = sd::box(x, y, 32, 32, 28, 2.2f, 2.2f), v = sd::box(x, y, 32, 32, 2.2f, 28, 2.2f);
            return std::min(h, v);
        }, withAlpha(hex(0xFFFFFF), 0.9f), 3);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 6); }, hex(0xFFFFFF), 4);
        save(c, "spark");
    }
    // The still finish under reduced motion: a soft warm glow, brighter at its heart.
    {
        Canvas c(64, 64);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 15); }, withAlpha(hex(0xFFE2A0), 0.55f), 30);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 5); }, withAlpha(hex(0xFFF6DC), 0.8f), 15);
        save(c, "glow");
    }
    save(iconButton(houseGlyph), "btn_main");
    save(iconButton(bulbGlyph), "btn_hint");
    save(iconButton(shuffleGlyph), "btn_shuffle");
    save(iconButton(backlightGlyph), "btn_backlight");
    save(iconButton(minusGlyph), "btn_minus");
    save(iconButton(plusGlyph), "btn_plus");
    save(iconButton(soundGlyph), "btn_sound");
    save(iconButton(backlightOffGlyph), "btn_backlight_off");
    save(iconButton(soundOffGlyph), "btn_sound_off");
    // Form list marks: a cleared form's check, a form with an unfinished game's play sign.
    {
        Canvas c(64, 64);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 29); }, kTealDark);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 26); }, linear(kTealLight, kTeal, 0, 8, 0, 56));
        c.fill([](float x, float y) {
            return std::min(sd::segment(x, y, 18, 33, 28, 43, 4.2f), sd::segment(x, y, 28, 43, 46, 22, 4.2f));
        }, kCream);
        save(c, "form_done");
    }
    {
        Canvas c(64, 64);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 29); }, kRimDark);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 26); }, linear(hex(0xE8A85A), kRim, 0, 8, 0, 56));
        c.fill([](float x, float y) { return poly(x, y, {{24, 18}, {46, 32}, {24, 46}}); }, kCream);
        save(c, "form_waiting");
    }
    // The finish dialog's mark for a board won without hints or undos: a gold star on a teal seal.
    {
        Canvas c(64, 64);
        std::vector<std::pair<float, float>> star;
        for (int k = 0; k < 10; k++) {
            const float a = -kPi / 2 + kPi * float(k) / 5, r = k % 2 ? 8.5f : 19.0f;
            star.push_back({32 + r * std::cos(a), 33 + r * std::sin(a)});
        }
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 29); }, kTealDark);
        c.fill([](float x, float y) { return sd::circle(x, y, 32, 32, 26); }, linear(kTealLight, kTeal, 0, 8, 0, 56));
        c.stroke([](float x, float y) { return sd::circle(x, y, 32, 32, 22); }, withAlpha(kCream, 0.6f), 1.5f);
        c.fill([&](float x, float y) { return poly(x, y, star); }, linear(hex(0xFFE58A), hex(0xE8A030), 0, 14, 0, 52));
        save(c, "clean_mark");
    }
    // The keyboard cursor: a warm glowing frame drawn over a tile (tile-sized, 0.84 x 1.02 units).
    {
        Canvas c(168, 204);
        auto frame = [](float x, float y) { return sd::box(x, y, 84, 102, 74, 92, 16); };
        c.stroke(frame, withAlpha(hex(0xFFD45A), 0.45f), 20, 8);
        c.stroke(frame, hex(0xFFB020), 9);
        c.stroke(frame, withAlpha(hex(0xFFFFFF), 0.8f), 1.5f);
        save(c, "cursor");
    }
    save(iconButton(undoGlyph), "btn_undo");
    save(iconButton(pauseGlyph), "btn_pause");
    save(iconButton(gearGlyph), "btn_settings");
    save(iconButton(backGlyph), "back");
    save(iconButton(pagePrevGlyph), "page_prev");
    save(iconButton(pageNextGlyph), "page_next");

    // Dialog panel with a teal header band (the game draws the texts).
    {
        Canvas c(720, 500);
        card(c, 360, 245, 340, 225, 36, 9);
        c.fill([](float x, float y) { return std::max(sd::box(x, y, 360, 245, 331, 216, 28), y - 120); },
               linear(kTealLight, kTeal, 0, 30, 0, 120));
        c.fill([](float x, float y) { return sd::box(x, y, 360, 121, 331, 2, 1); }, kRimDark);
        // The game's mark on either side of the title: a tile lying on another, a little offset.
        for (float dx : {-262.0f, 262.0f}) {
            const float cx = 360 + dx, cy = 72;
            c.fill([=](float x, float y) { return sd::box(x, y, cx + 5, cy + 6, 15, 19, 5); }, withAlpha(kTealDark, 0.7f));
            c.fill([=](float x, float y) { return sd::box(x, y, cx + 4, cy + 5, 15, 19, 5); }, kCreamDark);
            c.fill([=](float x, float y) { return sd::box(x, y, cx - 2, cy - 1, 15, 19, 5); }, kRimDark);
            c.fill([=](float x, float y) { return sd::box(x, y, cx - 4, cy - 3, 15, 19, 5); }, linear(kCream, kCreamDark, 0, cy - 22, 0, cy + 16));
            c.fill([=](float x, float y) { return sd::circle(x, y, cx - 4, cy - 3, 8); }, hex(0x2F5FA8));
            c.fill([=](float x, float y) { return sd::circle(x, y, cx - 4, cy - 3, 5); }, kCream);
            c.fill([=](float x, float y) { return sd::circle(x, y, cx - 4, cy - 3, 3); }, hex(0xC8323C));
        }
        save(c, "dialog");
    }
    // Dialog button: a teal pill.
    {
        Canvas c(300, 96);
        auto pill = [](float x, float y) { return sd::box(x, y, 150, 45, 140, 36, 36); };
        shadow(c, pill, 4, 10);
        c.fill(pill, kTealDark);
        c.fill([](float x, float y) { return sd::box(x, y, 150, 44, 136, 32, 32); }, linear(kTealLight, kTeal, 0, 12, 0, 76));
        c.fill([](float x, float y) { return sd::box(x, y, 150, 30, 120, 12, 12); }, withAlpha(hex(0xFFFFFF), 0.14f));
        save(c, "button");
    }
    // Form-list button: a tall tile-like card; the game writes the number, the form's name and its
    // record on it.
    {
        Canvas c(160, 200);
        auto body = [](float x, float y) { return sd::box(x, y, 80, 96, 72, 88, 22); };
        shadow(c, body, 5, 12);
        c.fill([](float x, float y) { return sd::box(x, y, 76, 102, 70, 86, 22); }, linear(kRim, kRimDark, 0, 10, 0, 194));
        c.fill([](float x, float y) { return sd::box(x, y, 82, 94, 70, 86, 22); }, linear(kCream, kCreamDark, 150, 10, 10, 184));
        c.stroke([](float x, float y) { return sd::box(x, y, 82, 94, 62, 78, 16); }, withAlpha(kRim, 0.5f), 2);
        save(c, "form_button");
    }
    // Title.
    {
        Canvas c(1000, 240);
        // two stacked tiles as the mark
        drawTileAt(c, 1, "", 92, 132, 0.62f);
        drawTileAt(c, 1, "dot_1", 84, 118, 0.62f);
        c.text("Twinstack", 580, 128, 150, withAlpha(hex(0x000000), 0.28f), true); // shadow
        c.text("Twinstack", 572, 118, 150, kCream, true, 7, kTealDark);
        save(c, "title");
    }
    // Main-menu thumbnails.
    {
        Canvas c = thumbCard();
        Canvas mini = makeMiniBoard(1, 0.28f, 3);
        c.draw(mini, 180 - mini.width() * 0.5f, 160 - mini.height() * 0.5f);
        save(c, "thumb_play");
    }
    {
        Canvas c = thumbCard();
        drawTileAt(c, 3, "wind_1", 250, 150, 0.72f);
        drawTileAt(c, 2, "bamboo_5", 180, 140, 0.72f);
        drawTileAt(c, 1, "flower_1", 110, 150, 0.72f);
        save(c, "thumb_tiles");
    }
    {
        Canvas c = thumbCard();
        for (int t = 1; t <= 5; t++) {
            Canvas bg = makeBackground(t, 120, 150);
            bg.mask([](float x, float y) { return sd::box(x, y, 60, 75, 58, 73, 14); });
            float ang = (t - 3) * 0.35f;
            float cx = 180 + std::sin(ang) * 120, cy = 190 - std::cos(ang) * 80;
            c.draw(bg, cx - 60, cy - 75);
        }
        save(c, "thumb_themes");
    }
    // Size thumbnails: boards that grow.
    {
        struct S {
            const char* name;
            int cols, rows, layers;
            float tile;
        } sizes[] = {{"Small", 4, 3, 2, 40}, {"Medium", 5, 4, 3, 34}, {"Large", 7, 5, 4, 28}};
        for (auto& s : sizes) {
            Canvas c = thumbCard();
            boardSilhouette(c, 180, 160, s.cols, s.rows, s.layers, s.tile);
            std::string n = s.name;
            for (auto& ch : n) ch = char(std::tolower(ch));
            save(c, "thumb_" + n);
        }
    }
    // Tile-set previews (the scenes name them Ivory, Jade, Contrast and Clear).
    {
        for (int set = 1; set <= kTileSets; set++) {
            Canvas c = thumbCard();
            drawTileAt(c, set, "dragon_1", 250, 150, 0.68f);
            drawTileAt(c, set, "dot_5", 180, 140, 0.68f);
            drawTileAt(c, set, "bamboo_3", 110, 150, 0.68f);
            save(c, "thumb_set" + std::to_string(set));
        }
    }
    // Theme previews: the background in a window of the card (Sand, Lagoon, Slate, Dusk, Sage).
    {
        for (int t = 1; t <= 5; t++) {
            Canvas c = thumbCard();
            Canvas bg = makeBackground(t, 300, 250);
            Canvas mini = makeMiniBoard(((t + 1) % 3) + 1, 0.2f, t + 10);
            bg.draw(mini, 150 - mini.width() * 0.5f, 125 - mini.height() * 0.5f);
            bg.mask([](float x, float y) { return sd::box(x, y, 150, 125, 148, 123, 18); });
            c.draw(bg, 30, 30);
            c.stroke([](float x, float y) { return sd::box(x, y, 180, 155, 149, 124, 18); }, kRim, 3);
            save(c, "thumb_theme" + std::to_string(t));
        }
    }
    return ok;
}

} // namespace art

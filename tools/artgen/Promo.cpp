// The house network's full-screen cards, the promotion panel's art, and the pictures of the
// demonstration promotion feed: all drawn from the game's own tiles, boards and themes.
#include "Art.h"

#include <filesystem>

namespace art {
namespace {

namespace fs = std::filesystem;
const Col kCream = hex(0xFFF7E6), kRim = hex(0xB07A3E), kRimDark = hex(0x7A5A32);
const Col kTeal = hex(0x2E8A7A), kTealDark = hex(0x1C5C52), kTealLight = hex(0x4FB3A0);
const Col kNight = hex(0x1B2233), kNightLight = hex(0x2B3650);

// Sampling the shape at y - dy moves the shadow down by dy, and the added soft * 0.25 pulls its
// edge inwards, so a soft of 12 shrinks it by 3 pixels before the blur spreads it. The shadow is
// also painted underneath the shape, so callers draw it before the body.
void softShadow(Canvas& c, const Sdf& sdf, float dy, float soft, float a) {
    c.fill([&](float x, float y) { return sdf(x, y - dy) + soft * 0.25f; }, withAlpha(hex(0x000000), a), soft);
}

// A band of text over a dark translucent ribbon, for the cards' headlines.
void headline(Canvas& c, const std::string& big, const std::string& small, float cy) {
    float w = static_cast<float>(c.width());
    // The ribbon runs 40 pixels past each side of the canvas, which keeps its blurred ends out of
    // view and leaves only the top and bottom edges to fade. With cy at 590 it spans y 518 to 702,
    // and the cards' pill at 735 with half height 34 starts at 701.
    c.fill([=](float x, float y) { return sd::box(x, y, w * 0.5f, cy + 20, w * 0.5f + 40, 92, 0); },
           withAlpha(hex(0x0B0F16), 0.55f), 30);
    // The drop shadow is the same text 4 pixels down and right; it has to come before the outlined
    // copy that covers most of it.
    c.text(big, w * 0.5f + 4, cy + 4, 78, withAlpha(hex(0x000000), 0.35f), true);
    c.text(big, w * 0.5f, cy, 78, kCream, true, 5, kTealDark);
    c.text(small, w * 0.5f, cy + 78, 34, withAlpha(kCream, 0.92f), false);
}

// A teal pill with a label, the cards' call to play.
void pill(Canvas& c, float cx, float cy, float hw, float hh, const std::string& label, float size) {
    // A corner radius equal to the half height rounds the ends into half circles. The face below
    // is inset by 4 and the gloss by 22, so hw must stay well above 22 and hh above 4.
    auto body = [=](float x, float y) { return sd::box(x, y, cx, cy, hw, hh, hh); };
    softShadow(c, body, 5, 12, 0.4f);
    c.fill(body, kTealDark);
    c.fill([=](float x, float y) { return sd::box(x, y, cx, cy - 1, hw - 4, hh - 4, hh - 4); },
           linear(kTealLight, kTeal, 0, cy - hh, 0, cy + hh));
    // The gloss stays in the upper half: for hh 40 its centre is 16 above cy and its half height
    // 11.2, so it ends 4.8 above the middle.
    c.fill([=](float x, float y) { return sd::box(x, y, cx, cy - hh * 0.4f, hw - 22, hh * 0.28f, hh * 0.28f); },
           withAlpha(hex(0xFFFFFF), 0.14f));
    c.text(label, cx, cy, size, kCream, true);
}

Canvas boardCard() {
    Canvas c = makeBackground(2, 1280, 800);
    Canvas big = makeMiniBoard(1, 0.72f, 4);
    c.draw(big, 640 - big.width() * 0.5f, 300 - big.height() * 0.5f);
    // The side boards are centred on x 190 and 1090, each 450 from the card's middle, and are
    // drawn after the big board so that they lie over it where they meet.
    Canvas left = makeMiniBoard(2, 0.36f, 9), right = makeMiniBoard(3, 0.36f, 12);
    c.draw(left, 150 - left.width() * 0.5f + 40, 420 - left.height() * 0.5f, 1, 0.95f);
    c.draw(right, 1130 - right.width() * 0.5f - 40, 420 - right.height() * 0.5f, 1, 0.95f);
    headline(c, "Twinstack", "Small, Medium and Large boards, each with its own layouts", 590);
    pill(c, 640, 735, 170, 34, "Play a board", 30);
    return c;
}

Canvas tileSetCard() {
    Canvas c = makeBackground(3, 1280, 800);
    const std::vector<std::string> faces = {"dot_5", "bamboo_3", "simbol_7", "dragon_1", "flower_2"};
    const auto& names = faceNames();
    for (int set = 1; set <= kTileSets; set++) {
        // Rows are 128 pixels apart, at y 40, 168, 296 and 424 for sets 1 to 4.
        float y = 40 + (set - 1) * 128.0f;
        for (size_t i = 0; i < faces.size(); i++) {
            std::string face = faces[i];
            // A name that faceNames() doesn't list is replaced by one picked from the column
            // number, 3, 10, 17, 24 or 31 wrapped to the list's length, so the columns get
            // spread-out faces. The list must not be empty.
            if (std::find(names.begin(), names.end(), face) == names.end()) face = names[(i * 7 + 3) % names.size()];
            Canvas t = makeTile(set, face);
            float s = 0.5f;
            // Five columns of 110 are centred on 640, then each row is shifted by 30 more than the
            // one above: -45, -15, 15 and 45. The first tile of set 1 therefore starts at x 320.
            c.draw(t, 640 - 2.5f * 110 + i * 110.0f + (set - 2.5f) * 30, y, s);
        }
    }
    headline(c, "Four tile sets", "Pick the faces you like best, from the main menu", 590);
    pill(c, 640, 735, 170, 34, "Choose a set", 30);
    return c;
}

Canvas themeCard() {
    Canvas c(1280, 800, kNight);
    // The box is larger than the canvas on every side, so the gradient reaches all the corners.
    c.fill([](float x, float y) { return sd::box(x, y, 640, 400, 700, 460, 0); }, linear(kNightLight, kNight, 0, 0, 0, 800));
    const float w = 360, h = 225;
    for (int t = 1; t <= 5; t++) {
        Canvas bg = makeBackground(t, static_cast<int>(w), static_cast<int>(h));
        // Themes 1 to 5 show tile sets 1, 2, 3, 1, 2. The board is drawn into the small background
        // first, so the two are placed on the card as one picture.
        Canvas mini = makeMiniBoard(((t - 1) % 3) + 1, 0.22f, t + 3);
        bg.draw(mini, (w - mini.width()) * 0.5f, (h - mini.height()) * 0.5f);
        int row = t <= 3 ? 0 : 1, col = t <= 3 ? t - 1 : t - 4;
        // Three pictures go in the top row, starting at x 64, 448 and 832, and two below at 256
        // and 640. The rows start at y 40 and 289, and the second ends at 514, just above the
        // headline's ribbon.
        float x0 = row == 0 ? 640 - 1.5f * (w + 24) + col * (w + 24) : 640 - (w + 24) + col * (w + 24);
        float y0 = 40 + row * (h + 24);
        auto frame = [=](float x, float y) { return sd::box(x, y, x0 + w * 0.5f, y0 + h * 0.5f, w * 0.5f + 6, h * 0.5f + 6, 14); };
        softShadow(c, frame, 6, 16, 0.5f);
        // The frame is a filled box 6 pixels larger on each side; the picture drawn over it leaves
        // only the rim showing.
        c.fill(frame, linear(kRim, kRimDark, 0, y0, 0, y0 + h));
        c.draw(bg, x0, y0);
    }
    headline(c, "Five themes", "A new table for every mood", 590);
    pill(c, 640, 735, 170, 34, "See the themes", 30);
    return c;
}

} // namespace

bool writeHouseAds(const std::string& dirS) {
    fs::path dir = dirS;
    fs::create_directories(dir);
    bool ok = true;
    // The &= still runs every save after a failed one, so one bad file doesn't stop the rest, and
    // the result is false if any failed. A directory that can't be created throws instead.
    ok &= boardCard().savePng((dir / "card1.png").string(), false);
    ok &= tileSetCard().savePng((dir / "card2.png").string(), false);
    ok &= themeCard().savePng((dir / "card3.png").string(), false);
    return ok;
}

bool writePromoUi(const std::string& dirS) {
    fs::path dir = dirS;
    fs::create_directories(dir);
    bool ok = true;
    // Keeps the alpha channel, since these pieces have transparent surroundings, and gathers
    // failures in ok by reference.
    auto save = [&](const Canvas& c, const std::string& name) { ok &= c.savePng((dir / (name + ".png")).string()); };
    // The panel: a dark card with a caramel rim.
    {
        Canvas c(640, 720);
        auto outer = [](float x, float y) { return sd::box(x, y, 320, 356, 306, 342, 34); };
        softShadow(c, outer, 6, 18, 0.5f);
        c.fill(outer, linear(kRim, kRimDark, 0, 14, 0, 700));
        c.fill([](float x, float y) { return sd::box(x, y, 320, 356, 298, 334, 28); }, linear(kNightLight, kNight, 0, 20, 0, 700));
        c.stroke([](float x, float y) { return sd::box(x, y, 320, 356, 292, 328, 24); }, withAlpha(hex(0xFFE2B0), 0.35f), 1.5f);
        save(c, "panel");
    }
    // Close: a round caramel button with a cream cross.
    {
        Canvas c(96, 96);
        auto disc = [](float x, float y) { return sd::circle(x, y, 48, 46, 40); };
        softShadow(c, disc, 3, 10, 0.45f);
        c.fill(disc, kRimDark);
        // The face sits 1 pixel higher than the disc, so the dark rim is 3 pixels at the top and 5
        // at the bottom, which gives the button some thickness.
        c.fill([](float x, float y) { return sd::circle(x, y, 48, 45, 36); }, linear(hex(0xD09A5C), kRim, 0, 10, 0, 84));
        // Taking the smaller of two distances joins the shapes; the two strokes cross at (48, 45),
        // the centre of the face.
        c.fill([](float x, float y) {
            return std::min(sd::segment(x, y, 34, 31, 62, 59, 5), sd::segment(x, y, 62, 31, 34, 59, 5));
        }, kCream);
        save(c, "close");
    }
    // Download: a teal pill.
    {
        Canvas c(420, 110);
        pill(c, 210, 52, 196, 40, "Download", 40);
        save(c, "download");
    }
    // The store badge: a dark pill with a small bag.
    {
        Canvas c(420, 110);
        auto body = [](float x, float y) { return sd::box(x, y, 210, 52, 196, 40, 14); };
        softShadow(c, body, 5, 12, 0.4f);
        c.fill(body, hex(0x0C0F14));
        c.stroke([](float x, float y) { return sd::box(x, y, 210, 52, 192, 36, 12); }, withAlpha(kCream, 0.55f), 2);
        c.fill([](float x, float y) { return sd::box(x, y, 58, 58, 16, 15, 4); }, kTealLight);
        // The handle is a whole ring, but its lower part falls on the bag in the same colour, so
        // only an arch shows above it.
        c.stroke([](float x, float y) { return sd::circle(x, y, 58, 42, 8); }, kTealLight, 3);
        c.text("Get it from the store", 240, 52, 24, kCream, true);
        save(c, "storebadge");
    }
    // The "Ad" tag on a house card.
    {
        Canvas c(80, 34);
        c.fill([](float x, float y) { return sd::box(x, y, 40, 17, 38, 15, 8); }, withAlpha(hex(0x0B0F16), 0.7f));
        c.text("Ad", 40, 17, 22, kCream, true);
        save(c, "adtag");
    }
    return ok;
}

bool writePromoFeedPictures(const std::string& dirS) {
    fs::path dir = dirS;
    fs::create_directories(dir);
    bool ok = true;
    // Icon: a season tile of the third set on a rounded night square.
    {
        Canvas c(256, 256);
        auto sq = [](float x, float y) { return sd::box(x, y, 128, 128, 120, 120, 44); };
        c.fill(sq, linear(kNightLight, kNight, 0, 8, 0, 248));
        const auto& names = faceNames();
        // The face is chosen by position, so the list needs at least 26 names, and reordering
        // faceNames() changes the icon.
        Canvas t = makeTile(3, names[25]);
        float s = 0.78f;
        c.draw(t, 128 - kTileW * s * 0.5f, 128 - kTileH * s * 0.5f + 4, s);
        // Masking comes after the tile is drawn, so anything reaching past the rounded square is
        // cut off with it.
        c.mask(sq);
        ok &= c.savePng((dir / "icon.png").string());
    }
    // Picture: an evening table with a board of the third tile set.
    {
        Canvas c = makeBackground(4, 960, 560);
        // This dims the whole background; the lanterns and the board come later and keep their
        // full brightness.
        c.fill([](float x, float y) { return sd::box(x, y, 480, 280, 500, 300, 0); },
               withAlpha(hex(0x0B1020), 0.35f));
        for (int i = 0; i < 9; i++) { // lanterns
            // The lanterns hang at x 70 to 886, their heights cycling through 46, 60 and 74. Each
            // has a wide blurred glow first and a crisp body over it.
            float lx = 70 + i * 102.0f, ly = 46 + (i % 3) * 14.0f;
            c.fill([=](float x, float y) { return sd::circle(x, y, lx, ly, 14); }, withAlpha(hex(0xFFD27A), 0.5f), 26);
            c.fill([=](float x, float y) { return sd::ellipse(x, y, lx, ly, 9, 12); }, hex(0xFFC45A));
        }
        Canvas board = makeMiniBoard(3, 0.62f, 21);
        c.draw(board, 480 - board.width() * 0.5f, 300 - board.height() * 0.5f);
        c.text("Night Garden", 484, 494, 64, withAlpha(hex(0x000000), 0.4f), true);
        c.text("Night Garden", 480, 490, 64, kCream, true, 4, kTealDark);
        ok &= c.savePng((dir / "image.png").string(), false);
    }
    return ok;
}

} // namespace art

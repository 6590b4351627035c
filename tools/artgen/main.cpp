// twinstack-artgen OUTDIR            writes every generated image and sound under OUTDIR
// twinstack-artgen --only PART OUTDIR   one part of that: tiles, backgrounds, ui, promo or sounds (the
//                                       build runs the parts side by side)
// twinstack-artgen --contact-sheet OUTDIR   writes review sheets (tile sets, themes, UI)
// twinstack-artgen --board FORM.json SET THEME OUT.png   a form as seen on a 1280x800 window
// twinstack-artgen --icons OUTDIR ID        the application icon, OUTDIR/<N>x<N>/apps/ID.png
// twinstack-artgen --promo-feed DIR  writes the demonstration promotion feed's pictures into DIR
#include "Art.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace art;

namespace {

bool writeTiles(const fs::path& root) {
    bool ok = true;
    for (int set = 1; set <= kTileSets; set++) {
        fs::path dir = root / "Images/Bones" / std::to_string(set);
        fs::create_directories(dir);
        for (const auto& name : faceNames()) ok &= makeTile(set, name).savePng((dir / (name + ".png")).string());
        // In each set's folder, so that it lies on the set's atlas page beside the tiles.
        ok &= makeTileShadow().savePng((dir / "shadow.png").string());
        ok &= makeTileBand().savePng((dir / "band.png").string());
    }
    ok &= makeTile(1, "").savePng((root / "Images/Bones/bone_clean.png").string());
    // Left off the atlas pages: it shows only on a hinted pair, and the board's page stays one.
    ok &= makeHintGlow().savePng((root / "Images/Bones/hint_glow.png").string());
    ok &= makeHeldGlow().savePng((root / "Images/Bones/held_glow.png").string());
    return ok;
}

bool writeBackgrounds(const fs::path& root) {
    fs::path dir = root / "Images/Themes";
    fs::create_directories(dir);
    bool ok = true;
    for (int t = 1; t <= 5; t++)
        ok &= makeBackground(t).savePng((dir / ("background" + std::to_string(t) + ".png")).string(), false);
    return ok;
}

bool contactSheets(const fs::path& out) {
    fs::create_directories(out);
    bool ok = true;
    for (int set = 1; set <= kTileSets; set++) {
        // 42 faces in 7 rows of 9 (one family per row), at full size, over a theme.
        const int cols = 9, rowsN = 7, pad = 10;
        int W = cols * (kTileW + pad) + pad, H = rowsN * (kTileH + pad) + pad + 560;
        Canvas sheet = makeBackground(set == 3 ? 4 : set, W, H);
        const auto& names = faceNames();
        // family rows: bamboo, dot, simbol, dragon+wind, flower+season
        std::vector<std::vector<std::string>> rowsV;
        auto fam = [&](size_t a, size_t n) { return std::vector<std::string>(names.begin() + a, names.begin() + a + n); };
        rowsV.push_back(fam(0, 9));
        rowsV.push_back(fam(9, 9));
        rowsV.push_back(fam(29, 9));
        auto dw = fam(18, 3);
        for (auto& w : fam(38, 4)) dw.push_back(w);
        rowsV.push_back(dw);
        auto fs4 = fam(21, 4);
        for (auto& w : fam(25, 4)) fs4.push_back(w);
        rowsV.push_back(fs4);
        rowsV.push_back({""});
        for (size_t r = 0; r < rowsV.size(); r++)
            for (size_t i = 0; i < rowsV[r].size(); i++)
                sheet.draw(makeTile(set, rowsV[r][i]), pad + i * (kTileW + pad), pad + r * (kTileH + pad));
        // the same faces small, as on a zoomed-out Large board (about 65 pixels wide)
        float small = 0.36f;
        int y0 = pad + 6 * (kTileH + pad);
        int x = pad;
        for (size_t r = 0; r < 5; r++)
            for (auto& n : rowsV[r]) {
                sheet.draw(makeTile(set, n), x, y0 + (r % 2) * 90, small);
                x += int(kTileW * small) + 2;
                if (x > W - 80) break;
            }
        Canvas mini = makeMiniBoard(set, 0.5f, set);
        sheet.draw(mini, W - mini.width() - 20, H - mini.height() - 20);
        Canvas mini2 = makeMiniBoard(set, 0.3f, set + 7);
        sheet.draw(mini2, pad, H - mini2.height() - 20);
        ok &= sheet.savePng((out / ("sheet_set" + std::to_string(set) + ".png")).string(), false);
    }
    // themes, each with a mini board on top
    {
        int w = 640, h = 400;
        Canvas sheet(w * 3 + 40, h * 2 + 30, hex(0x222222));
        for (int t = 1; t <= 5; t++) {
            Canvas bg = makeBackground(t, w, h);
            Canvas mini = makeMiniBoard(((t - 1) % 3) + 1, 0.35f, t);
            bg.draw(mini, (w - mini.width()) / 2.0f, (h - mini.height()) / 2.0f);
            sheet.draw(bg, 10 + ((t - 1) % 3) * (w + 10), 10 + ((t - 1) / 3) * (h + 10));
        }
        ok &= sheet.savePng((out / "sheet_themes.png").string(), false);
    }
    return ok;
}

// A form as the game would show it on a 1280x800 window (camera half-height 4.3).
bool renderBoard(const std::string& form, int set, int theme, const std::string& out) {
    std::ifstream in(form);
    if (!in) return false;
    auto j = nlohmann::json::parse(in);
    struct T {
        float x, y;
        int order, type;
    };
    std::vector<T> tiles;
    for (auto& layer : j["children"])
        for (auto& t : layer["children"])
            // Each layer raised from the file's thin step to the band's depth, as the game draws it.
            tiles.push_back({t["position"][0].get<float>() - (float(kBandX) / 256 + 0.05f) * t["position"][2].get<float>(),
                             t["position"][1].get<float>() - (float(kBandY) / 256 - 0.055f) * t["position"][2].get<float>(),
                             t["components"]["SpriteRenderer"]["order"].get<int>(), t["components"]["Bone"]["type"].get<int>()});
    std::stable_sort(tiles.begin(), tiles.end(), [](const T& a, const T& b) { return a.order < b.order; });
    const int W = 1280, H = 800;
    const float ppu = H / 8.6f, s = ppu / 256.0f;
    Canvas c = makeBackground(theme, W, H);
    std::vector<Canvas> faces;
    for (auto& n : faceNames()) faces.push_back(makeTile(set, n));
    for (auto& t : tiles) {
        float px = W * 0.5f + t.x * ppu, py = H * 0.5f - t.y * ppu;
        const Canvas& img = faces[std::clamp(t.type, 1, 42) - 1];
        c.draw(img, px - (kFaceX + kFaceW * 0.5f) * s, py - (kFaceY + kFaceH * 0.5f) * s, s);
    }
    return c.savePng(out, false);
}

// The icon theme sizes desktops ask for.
bool writeIcons(const fs::path& root, const std::string& id) {
    bool ok = true;
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        fs::path dir = root / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        fs::create_directories(dir);
        ok &= makeIcon(n).savePng((dir / (id + ".png")).string());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: twinstack-artgen OUTDIR | --contact-sheet OUTDIR\n");
        return 2;
    }
    SDL_SetMainReady();
    try {
        initText(TWINSTACK_FONT_DIR);
        bool ok = true;
        std::string a1 = argv[1];
        if (a1 == "--board") { // --board FORM.json SET THEME OUT.png
            if (argc < 6) return 2;
            ok &= renderBoard(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
        } else if (a1 == "--icons") { // --icons OUTDIR ID
            if (argc < 4) return 2;
            ok &= writeIcons(argv[2], argv[3]);
        } else if (a1 == "--promo-feed") {
            if (argc < 3) return 2;
            ok &= writePromoFeedPictures(argv[2]);
        } else if (a1 == "--contact-sheet") {
            if (argc < 3) return 2;
            fs::path out = argv[2];
            ok &= contactSheets(out);
            fs::path ui = out / "ui";
            ok &= writeUi((ui / "Images/UI").string());
            // one sheet of all screen art over theme 1
            Canvas sheet = makeBackground(1, 2000, 1400);
            float x = 20, y = 20, rowH = 0;
            std::vector<fs::path> files;
            for (auto& e : fs::directory_iterator(ui / "Images/UI")) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (auto& f : files) {
                Canvas img = Canvas::loadPng(f.string());
                float sc = img.width() > 500 ? 0.6f : 1.0f;
                if (x + img.width() * sc > 1980) {
                    x = 20;
                    y += rowH + 20;
                    rowH = 0;
                }
                sheet.draw(img, x, y, sc);
                x += img.width() * sc + 20;
                rowH = std::max(rowH, img.height() * sc);
            }
            ok &= sheet.savePng((out / "sheet_ui.png").string(), false);
        } else {
            std::string part;
            if (a1 == "--only") {
                if (argc < 4) return 2;
                part = argv[2];
                a1 = argv[3];
            }
            fs::path root = a1;
            bool known = false;
            auto wants = [&](const char* p) {
                bool w = part.empty() || part == p;
                known |= w;
                return w;
            };
            if (wants("tiles")) ok &= writeTiles(root);
            if (wants("backgrounds")) ok &= writeBackgrounds(root);
            if (wants("ui")) ok &= writeUi((root / "Images/UI").string());
            if (wants("promo")) {
                ok &= writeHouseAds((root / "Images/HouseAds").string());
                ok &= writePromoUi((root / "Images/Promo").string());
            }
            // The atlas pages are packed from the tiles and the screen art already written.
            if (wants("atlases")) ok &= writeAtlases(root.string());
            if (wants("sounds")) ok &= writeSounds((root / "Sounds").string());
            if (!known) {
                std::fprintf(stderr, "twinstack-artgen: unknown part '%s' (tiles, backgrounds, ui, promo, atlases, sounds)\n", part.c_str());
                return 2;
            }
        }
        quitText();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twinstack-artgen: %s\n", e.what());
        return 1;
    }
}

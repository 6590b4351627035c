// Packs the generated tile faces, tile bodies and screen pictures into a few atlas images, so that
// a frame draws a whole board from one texture. The pictures stay as files too (the editor, the
// contact sheets and anything outside the atlases use them); the engine reads
// Images/Atlas/index.json and draws atlas regions instead where it can.
#include "Art.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace art {

namespace {

constexpr int kPageSize = 2048;
// Each picture is surrounded by copies of its own edge pixels, so that linear filtering at a
// region's border reads what it would read at the border of the picture alone.
constexpr int kPad = 2;

struct Picture {
    std::string path;  // asset path without extension
    SDL_Surface* pixels = nullptr;
    int page = 0, x = 0, y = 0;  // top-left of the picture (not of its padding), y down
};

SDL_Surface* loadRgba(const fs::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

uint32_t* row(SDL_Surface* s, int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch); }

// Copies `src` to (x, y) of `dst` and repeats its edges into the padding around it.
void place(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    const int w = src->w, h = src->h;
    for (int yy = -kPad; yy < h + kPad; ++yy) {
        const int sy = std::clamp(yy, 0, h - 1);
        const uint32_t* s = row(src, sy);
        uint32_t* d = row(dst, y + yy);
        for (int xx = -kPad; xx < w + kPad; ++xx) d[x + xx] = s[std::clamp(xx, 0, w - 1)];
    }
}

// Shelf packing, tallest first; a picture that does not fit a page opens the next one.
// Returns the number of pages and each page's used height.
std::vector<int> pack(std::vector<Picture>& pics) {
    std::vector<Picture*> order;
    for (auto& p : pics) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](Picture* a, Picture* b) { return a->pixels->h > b->pixels->h; });
    std::vector<int> heights{0};
    int x = 0, shelfY = 0, shelfH = 0;
    for (Picture* p : order) {
        const int w = p->pixels->w + 2 * kPad, h = p->pixels->h + 2 * kPad;
        if (x + w > kPageSize) {
            shelfY += shelfH;
            x = 0;
            shelfH = 0;
        }
        if (shelfY + h > kPageSize) {
            heights.push_back(0);
            shelfY = 0;
            x = 0;
            shelfH = 0;
        }
        p->page = static_cast<int>(heights.size()) - 1;
        p->x = x + kPad;
        p->y = shelfY + kPad;
        x += w;
        shelfH = std::max(shelfH, h);
        heights.back() = std::max(heights.back(), shelfY + shelfH);
    }
    return heights;
}

// The page at half its size, each pixel the mean of four with their colours weighted by alpha, so
// that edges against transparency keep their colour. A window that draws the page's pictures at
// half their size or less reads this one (the same regions, the same texture coordinates): a
// quarter of the memory, and less shimmer than the full page sampled down.
SDL_Surface* halve(SDL_Surface* full) {
    const int w = (full->w + 1) / 2, h = (full->h + 1) / 2;
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!half) return nullptr;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = reinterpret_cast<uint8_t*>(row(half, y));
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const auto* s = reinterpret_cast<const uint8_t*>(row(full, std::min(2 * y + dy, full->h - 1))) +
                                    4 * std::min(2 * x + dx, full->w - 1);
                    for (int c = 0; c < 3; ++c) sum[c] += uint32_t(s[c]) * s[3];
                    sum[3] += s[3];
                }
            for (int c = 0; c < 3; ++c) d[4 * x + c] = sum[3] ? static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]) : 0;
            d[4 * x + 3] = static_cast<uint8_t>((sum[3] + 2) / 4);
        }
    }
    return half;
}

// Packs the PNG files `files` (asset paths under `root`) into the atlas `name` (one page, or
// name1, name2, ... when they need more) and adds their regions to `index`. With `withHalf`, each
// page also gets a copy at half its size beside it ("<page>.half.png").
bool packGroup(const fs::path& root, const std::string& name, const std::vector<std::string>& files,
               nlohmann::ordered_json& index, bool withHalf = false) {
    std::vector<Picture> pics;
    bool ok = true;
    for (const auto& f : files) {
        SDL_Surface* s = loadRgba(root / (f + ".png"));
        if (!s || s->w + 2 * kPad > kPageSize || s->h + 2 * kPad > kPageSize) {
            std::fprintf(stderr, "artgen: %s cannot go into an atlas\n", f.c_str());
            if (s) SDL_FreeSurface(s);
            ok = false;
            continue;
        }
        pics.push_back({f, s});
    }
    std::vector<int> heights = pack(pics);
    for (size_t page = 0; page < heights.size() && ok; ++page) {
        const std::string atlas = "Images/Atlas/" + name + (heights.size() > 1 ? std::to_string(page + 1) : "");
        const int h = heights[page];
        SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, kPageSize, std::max(h, 1), 32, SDL_PIXELFORMAT_RGBA32);
        if (!img) {
            ok = false;
            break;
        }
        std::memset(img->pixels, 0, static_cast<size_t>(img->pitch) * static_cast<size_t>(img->h));
        for (auto& p : pics) {
            if (p.page != static_cast<int>(page)) continue;
            place(img, p.pixels, p.x, p.y);
            // Regions are in atlas pixels with y up from the atlas's bottom edge, as source
            // rectangles of the draw list are.
            const int minY = h - (p.y + p.pixels->h);
            index[p.path] = {{"atlas", atlas}, {"rect", {p.x, minY, p.x + p.pixels->w, minY + p.pixels->h}}};
        }
        const fs::path out = root / (atlas + ".png");
        fs::create_directories(out.parent_path());
        if (IMG_SavePNG(img, out.string().c_str()) != 0) {
            std::fprintf(stderr, "artgen: cannot write %s: %s\n", out.string().c_str(), IMG_GetError());
            ok = false;
        }
        if (withHalf) {
            SDL_Surface* half = halve(img);
            const fs::path halfOut = root / (atlas + ".half.png");
            if (!half || IMG_SavePNG(half, halfOut.string().c_str()) != 0) {
                std::fprintf(stderr, "artgen: cannot write %s\n", halfOut.string().c_str());
                ok = false;
            }
            if (half) SDL_FreeSurface(half);
        }
        SDL_FreeSurface(img);
    }
    for (auto& p : pics) SDL_FreeSurface(p.pixels);
    return ok;
}

std::vector<std::string> pngsIn(const fs::path& root, const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".png") out.push_back(dir + "/" + e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

bool writeAtlases(const std::string& rootDir) {
    const fs::path root = rootDir;
    nlohmann::ordered_json regions = nlohmann::ordered_json::object();
    bool ok = true;
    for (int set = 1; set <= kTileSets; ++set) {
        auto files = pngsIn(root, "Images/Bones/" + std::to_string(set));
        if (set == 1) files.push_back("Images/Bones/bone_clean");
        ok &= packGroup(root, "tiles" + std::to_string(set), files, regions, true);
    }
    // Three pages of screen art, so that a screen loads only what it shows: "ui" holds what the
    // game screen draws (its bar, the tray, the dialogs, the glows), "menus" the menus' own art
    // (the menu cards, the title, the form-list buttons), and "cards" the cards of the tile-set and
    // theme screens. The browser fetches the first two before the main menu.
    std::vector<std::string> ui, menus, cards;
    for (const std::string& f : pngsIn(root, "Images/UI")) {
        const std::string name = f.substr(std::string("Images/UI/").size());
        const bool card = (name.rfind("thumb_set", 0) == 0 || name.rfind("thumb_theme", 0) == 0) &&
                          std::isdigit(static_cast<unsigned char>(name.back()));
        const bool menu = name.rfind("thumb_", 0) == 0 || name == "title" || name.rfind("form_", 0) == 0;
        (card ? cards : menu ? menus : ui).push_back(f);
    }
    ok &= packGroup(root, "ui", ui, regions);
    ok &= packGroup(root, "menus", menus, regions);
    ok &= packGroup(root, "cards", cards, regions);
    std::ofstream out(root / "Images/Atlas/index.json");
    out << nlohmann::ordered_json{{"regions", regions}}.dump(1) << "\n";
    return ok && static_cast<bool>(out);
}

}  // namespace art

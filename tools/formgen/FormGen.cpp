// twinstack-formgen OUTDIR   writes Small/ Medium/ Large/ form templates under OUTDIR
// (the committed assets/Prefabs/Forms). Shapes are our own, described below as
// implicit figures on the half-tile grid or as height maps (Pictures.h); face ids are dealt by
// playing the layout with random free pairs from a fixed seed, so every form is clearable.
// A form already in OUTDIR with the same places keeps its face ids: the faces of a shipped form
// never change under its players' records, whatever the dealing rules become.
#include "play/Solver.h"
#include "formgen/Pictures.h"
#include "play/BoardGeometry.h"
#include "play/BoardModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using formcheck::Tile;
using formgen::Picture;

namespace {

// Layer-0 grid: x = kGridOrigin.x + i * kGridStep.x (i 0..23), y = kGridOrigin.y + j * kGridStep.y (j 0..13).
constexpr int kCols = ts::kGridColumns, kRows = ts::kGridRows;

// Shape test in centred world units of the unshifted grid.
using Inside = std::function<bool(float X, float Y)>;

struct LayerSpec {
    int pi, pj; // parity of grid indices used on this layer (0 or 1); rows may alternate
    Inside in;
    bool brick = false; // odd tile rows shift half a tile in x
};

struct FormSpec {
    std::string name;
    std::string title;  // shown under the form's picture on the form list
    std::vector<LayerSpec> layers;
};

// Centred so that odd indices give a symmetric lattice: x = +-0.35, +-1.05, ...; y = 0, +-0.88, ...
float X(int i) { return (i - kCols / 2) * ts::kGridStep.x; }
float Y(int j) { return (j - kRows / 2) * ts::kGridStep.y; }

// figures
Inside rect(float a, float b, float cx = 0, float cy = 0) {
    return [=](float x, float y) { return std::abs(x - cx) <= a && std::abs(y - cy) <= b; };
}
Inside diamond(float a, float b, float cx = 0, float cy = 0) {
    return [=](float x, float y) { return std::abs(x - cx) / a + std::abs(y - cy) / b <= 1.0f; };
}
Inside ellipse(float a, float b, float cx = 0, float cy = 0) {
    return [=](float x, float y) { return (x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) <= 1.0f; };
}
Inside any(std::vector<Inside> v) {
    return [=](float x, float y) {
        for (auto& p : v)
            if (p(x, y)) return true;
        return false;
    };
}
Inside minus(Inside p, Inside q) {
    return [=](float x, float y) { return p(x, y) && !q(x, y); };
}

// A thick line from (x1, y1) to (x2, y2): the points within `w` of the segment.
Inside band(float x1, float y1, float x2, float y2, float w) {
    return [=](float x, float y) {
        const float dx = x2 - x1, dy = y2 - y1;
        const float t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
        return std::hypot(x - x1 - t * dx, y - y1 - t * dy) <= w;
    };
}
// An elliptic ring `t` thick.
Inside ring(float a, float b, float t, float cx = 0, float cy = 0) {
    return minus(ellipse(a, b, cx, cy), ellipse(a - t, b - t, cx, cy));
}
// Only the part of `p` with y at least `y0` (a half ring, a bowl).
Inside above(Inside p, float y0) {
    return [=](float x, float y) { return y >= y0 && p(x, y); };
}

// The height of a picture's place (0 for '.'), or -1 for a character that is not a height.
int heightOf(char c) { return c == '.' ? 0 : c >= '1' && c <= '5' ? c - '0' : -1; }

// The places of picture `p` (centred on the board) stacked at least `level` tiles high. Only
// the centres of its places count, so the picture picks its own lattice.
Inside art(const Picture& p, int level) {
    const float cols = float(p.front().size()), rows = float(p.size());
    return [=, &p](float x, float y) {
        const float c = x / ts::kTileWidth + (cols - 1) * 0.5f, r = (rows - 1) * 0.5f - y / ts::kTileHeight;
        const int ci = int(std::lround(c)), ri = int(std::lround(r));
        if (std::abs(c - ci) > 0.25f || std::abs(r - ri) > 0.25f) return false;
        if (ci < 0 || ri < 0 || ci >= int(cols) || ri >= int(rows)) return false;
        return heightOf(p[ri][ci]) >= level;
    };
}

// A picture's fault (rows of unequal length, a character that is not a height), or empty.
std::string pictureFault(const Picture& p) {
    if (p.empty() || p.size() > size_t(kRows / 2) || p.front().empty() || p.front().size() > size_t(kCols / 2))
        return "a picture is empty or larger than 12 x 7";
    for (const std::string& row : p) {
        if (row.size() != p.front().size()) return "rows of unequal length";
        for (char c : row)
            if (heightOf(c) < 0) return std::string("the character '") + c + "' is not a height";
    }
    return {};
}

// The layers of a height map, each stacked straight on the one below.
std::vector<LayerSpec> stack(const Picture& p) {
    if (std::string fault = pictureFault(p); !fault.empty()) {
        std::fprintf(stderr, "a picture cannot be read: %s\n", fault.c_str());
        std::exit(1);
    }
    int top = 0;
    for (const std::string& row : p)
        for (char c : row) top = std::max(top, heightOf(c));
    // Centred: an even number of places across uses the odd grid columns, an odd one the even.
    const int pi = p.front().size() % 2 == 0 ? 1 : 0, pj = p.size() % 2 == 1 ? 1 : 0;
    std::vector<LayerSpec> layers;
    for (int level = 1; level <= top; level++) layers.push_back({pi, pj, art(p, level)});
    return layers;
}

struct Placed {
    int i, j, k;
};

// Places each layer's lattice points that lie inside its figure and rest fully on the
// layer below (each quarter of the tile over a lower tile).
std::vector<Placed> build(const FormSpec& f) {
    std::vector<Placed> out;
    for (int k = 0; k < int(f.layers.size()); k++) {
        const LayerSpec& L = f.layers[k];
        for (int j = 0; j < kRows; j++) {
            if ((j & 1) != L.pj) continue;
            for (int i = 0; i < kCols; i++) {
                int pi = L.pi;
                if (L.brick && ((j >> 1) & 1)) pi ^= 1;
                if ((i & 1) != pi) continue;
                if (!L.in(X(i), Y(j))) continue;
                bool ok = true;
                if (k > 0)
                    for (int dx : {-1, 1})
                        for (int dy : {-1, 1}) {
                            float qx = i + dx * 0.5f, qy = j + dy * 0.5f;
                            bool held = false;
                            for (auto& p : out)
                                if (p.k == k - 1 && std::abs(qx - p.i) < 1 && std::abs(qy - p.j) < 1) held = true;
                            ok &= held;
                        }
                // no overlap on the layer (brick rows can collide with their neighbours)
                for (auto& p : out)
                    if (p.k == k && std::abs(p.i - i) < 2 && std::abs(p.j - j) < 2) ok = false;
                if (ok) out.push_back({i, j, k});
            }
        }
    }
    // even count: drop the last tile of the highest layer (nothing rests on it)
    if (out.size() % 2) out.pop_back();
    return out;
}

Tile toTile(const Placed& p) {
    Tile t;
    t.x = ts::kGridOrigin.x + p.i * ts::kGridStep.x + ts::kFormLayerShift.x * p.k;
    t.y = ts::kGridOrigin.y + p.j * ts::kGridStep.y + ts::kFormLayerShift.y * p.k;
    t.z = float(-p.k);
    return t;
}

// Face ids by play: repeatedly take a random pair of free tiles and give it the next id
// of a shuffled sequence of 1..42 (each id thus on 2 or 4 tiles). Retries on a dead end.
std::vector<int> dealIds(const std::vector<Placed>& placed, uint32_t seed) {
    std::vector<Tile> tiles;
    for (auto& p : placed) tiles.push_back(formcheck::Drawn(toTile(p)));
    const ts::Board dealt = formcheck::BoardOf(tiles);
    std::mt19937 rng(seed);
    for (int attempt = 0; attempt < 10000; attempt++) {
        std::vector<int> ids(tiles.size(), 0);
        std::vector<int> seq;
        while (seq.size() < tiles.size() / 2) {
            std::vector<int> s(42);
            for (int n = 0; n < 42; n++) s[n] = n + 1;
            std::shuffle(s.begin(), s.end(), rng);
            seq.insert(seq.end(), s.begin(), s.end());
        }
        ts::Board board = dealt;
        size_t pairIndex = 0;
        bool stuck = false;
        while (pairIndex < tiles.size() / 2) {
            auto fr = ts::FreeTiles(board);
            if (fr.size() < 2) {
                stuck = true;
                break;
            }
            std::shuffle(fr.begin(), fr.end(), rng);
            // prefer pairs that are not side by side, so the board does not give itself away
            size_t a = fr[0], b = fr[1];
            for (size_t n = 1; n < fr.size(); n++) {
                const Tile &ta = tiles[a], &tb = tiles[fr[n]];
                if (std::hypot(ta.x - tb.x, ta.y - tb.y) > 1.2f || n + 1 == fr.size()) {
                    b = fr[n];
                    break;
                }
            }
            ids[a] = ids[b] = seq[pairIndex++];
            // No faces yet, so no Take: the pair just leaves the board.
            board.SetInPlay(a, false);
            board.SetInPlay(b, false);
        }
        if (!stuck) return ids;
    }
    return {};
}

// The face ids of the form already at `file` when it holds exactly the places of `placed`
// (matched by position), in the order of `placed`; empty otherwise.
std::vector<int> keptIds(const fs::path& file, const std::vector<Placed>& placed) {
    std::ifstream in(file);
    if (!in) return {};
    const nlohmann::json old = nlohmann::json::parse(in, nullptr, false);
    if (old.is_discarded() || !old.is_object()) return {};
    auto key = [](double x, double y, double z) {
        return std::make_tuple(std::lround(x * 1000), std::lround(y * 1000), std::lround(z));
    };
    std::map<std::tuple<long, long, long>, int> ids;
    for (const auto& layer : old.value("children", nlohmann::json::array()))
        for (const auto& t : layer.value("children", nlohmann::json::array())) {
            const auto& p = t.value("position", nlohmann::json::array());
            if (p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) return {};
            const auto bone = t.value("components", nlohmann::json::object()).value("Bone", nlohmann::json::object());
            ids[key(p[0].get<double>(), p[1].get<double>(), p[2].get<double>())] = bone.value("type", 0);
        }
    if (ids.size() != placed.size()) return {};
    std::vector<int> out;
    for (const Placed& p : placed) {
        const Tile t = toTile(p);
        auto it = ids.find(key(t.x, t.y, t.z));
        if (it == ids.end()) return {};
        out.push_back(it->second);
    }
    return out;
}

nlohmann::json object(const std::string& name) {
    return {{"name", name}, {"tag", "Untagged"}, {"active", true}, {"position", {0, 0, 0}}, {"scale", {1, 1, 1}},
            {"rotation", 0}, {"components", nlohmann::json::object()}, {"children", nlohmann::json::array()}};
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

bool writeForm(const FormSpec& f, const fs::path& dir, uint32_t seed, size_t lo, size_t hi) {
    if (f.title.empty()) {
        std::fprintf(stderr, "%s: no title\n", f.name.c_str());
        return false;
    }
    auto placed = build(f);
    if (placed.size() < lo || placed.size() > hi) {
        std::vector<int> per(f.layers.size(), 0);
        for (auto& p : placed) per[p.k]++;
        std::fprintf(stderr, "%s: %zu tiles, outside %zu..%zu; layers:", f.name.c_str(), placed.size(), lo, hi);
        for (int c : per) std::fprintf(stderr, " %d", c);
        std::fprintf(stderr, "\n");
        return false;
    }
    auto ids = keptIds(dir / (f.name + ".json"), placed);
    if (ids.empty()) ids = dealIds(placed, seed);
    if (ids.empty()) {
        std::fprintf(stderr, "%s: could not deal ids\n", f.name.c_str());
        return false;
    }
    nlohmann::json root = object(f.name);
    root["tag"] = "Form";
    int layers = 0;
    for (auto& p : placed) layers = std::max(layers, p.k + 1);
    std::vector<int> perLayer(layers, 0);
    for (int k = 0; k < layers; k++) {
        nlohmann::json layer = object("Layer" + std::to_string(k));
        // Draw order inside a layer from the top right to the bottom left, so each tile's
        // body band (left and bottom) is hidden under its neighbours and shows only at the
        // outline of the group.
        std::vector<size_t> idx;
        for (size_t n = 0; n < placed.size(); n++)
            if (placed[n].k == k) idx.push_back(n);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return placed[a].i * ts::kGridStep.x + placed[a].j * ts::kGridStep.y > placed[b].i * ts::kGridStep.x + placed[b].j * ts::kGridStep.y;
        });
        int count = 0;
        for (size_t n : idx) {
            Tile t = toTile(placed[n]);
            nlohmann::json tile = {
                {"prefab", "Prefabs/Bone"},
                {"position", {round4(t.x), round4(t.y), -k}},
                {"components", {{"SpriteRenderer", {{"order", k * ts::kLayerOrderStep + count}}}, {"Bone", {{"type", ids[n]}, {"layer", k}}}}}};
            layer["children"].push_back(tile);
            count++;
        }
        perLayer[k] = count;
        root["children"].push_back(layer);
    }
    fs::create_directories(dir);
    std::ofstream out(dir / (f.name + ".json"));
    // one tile per line keeps the files short and diffable
    out << "{\n";
    out << "  \"name\": " << nlohmann::json(f.name).dump() << ", \"title\": " << nlohmann::json(f.title).dump()
        << ", \"tag\": \"Form\", \"active\": true,\n";
    out << "  \"position\": [0, 0, 0], \"scale\": [1, 1, 1], \"rotation\": 0, \"components\": {},\n";
    out << "  \"children\": [\n";
    for (size_t k = 0; k < root["children"].size(); k++) {
        auto& L = root["children"][k];
        out << "    { \"name\": " << L["name"].dump() << ", \"tag\": \"Untagged\", \"active\": true, \"position\": [0, 0, 0], "
            << "\"scale\": [1, 1, 1], \"rotation\": 0, \"components\": {},\n      \"children\": [\n";
        for (size_t n = 0; n < L["children"].size(); n++)
            out << "        " << L["children"][n].dump() << (n + 1 < L["children"].size() ? ",\n" : "\n");
        out << "      ] }" << (k + 1 < root["children"].size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    std::printf("%-8s %-16s %3zu tiles  layers:", f.name.c_str(), f.title.c_str(), placed.size());
    for (int c : perLayer) std::printf(" %d", c);
    std::printf("\n");
    return bool(out);
}

// --- the shapes. Units: world units of the layer-0 grid, centred; the usable area is
// about |X| <= 4.0, |Y| <= 2.86. Tiles are 0.7 x 0.88.

std::vector<FormSpec> smallForms() {
    return {
        {"Small1", "Cushion", {{1, 1, rect(2.5f, 1.8f)}, {1, 1, rect(1.8f, 0.9f)}, {0, 0, rect(0.8f, 0.5f)}}}, // cushion
        {"Small2", "Gem", {{1, 1, diamond(4.3f, 3.0f)}, {1, 1, diamond(2.6f, 1.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // gem
        {"Small3", "Ring", {{1, 1, minus(ellipse(3.9f, 2.8f), ellipse(1.6f, 1.0f))}, {1, 1, any({rect(0.4f, 0.1f, 0, 1.76f), rect(0.4f, 0.1f, 0, -1.76f), rect(0.4f, 0.1f, 2.8f, 0), rect(0.4f, 0.1f, -2.8f, 0)})}}}, // ring with four studs
        {"Small4", "Plus", {{1, 1, any({rect(3.9f, 0.9f), rect(1.1f, 2.7f)})}, {1, 1, any({rect(3.2f, 0.1f), rect(0.4f, 1.8f)})}}}, // plus
        {"Small5", "Towers", {{1, 1, any({rect(1.1f, 2.7f, -2.45f), rect(1.1f, 2.7f, 2.45f), rect(1.8f, 0.1f)})}, {1, 1, any({rect(0.4f, 1.8f, -2.45f), rect(0.4f, 1.8f, 2.45f)})}, {1, 1, any({rect(0.4f, 0.1f, -2.45f), rect(0.4f, 0.1f, 2.45f)})}}}, // twin towers
        {"Small6", "Arch", {{1, 1, minus(rect(3.2f, 2.7f), rect(1.1f, 1.8f, 0, -1.3f))}, {1, 1, rect(2.5f, 0.1f, 0, 2.64f)}, {0, 1, rect(1.5f, 0.1f, 0, 2.64f)}}}, // arch
        {"Small7", "Kites", {{1, 1, any({diamond(2.4f, 3.0f, -2.1f), diamond(2.4f, 3.0f, 2.1f)})}, {1, 1, any({rect(0.4f, 0.9f, -2.1f), rect(0.4f, 0.9f, 2.1f)})}, {1, 1, any({rect(0.4f, 0.1f, -2.1f), rect(0.4f, 0.1f, 2.1f)})}}}, // twin kites
        {"Small8", "Frame", {{1, 1, minus(rect(3.9f, 2.7f), rect(2.5f, 1.8f))}, {1, 1, minus(rect(3.2f, 2.7f), rect(3.3f, 1.8f))}}}, // frame
        {"Small9", "Letter T", stack(formgen::kLetterT)},          // a capital T, its bar raised
        {"Small10", "Letter H", stack(formgen::kLetterH)},         // a capital H with raised posts
        {"Small11", "Fish", stack(formgen::kFish)},                // a fish swimming left, with an eye
        {"Small12", "Table", stack(formgen::kTable)},              // a table seen from the side
        {"Small13", "Tower", stack(formgen::kWatchtower)},    // a narrow tower five tiles high
        {"Small14", "Cat", stack(formgen::kCat)},                  // a cat's face: ears, eyes, nose
        {"Small15", "Hourglass", stack(formgen::kHourglass)},      // two funnels between raised frames
        {"Small16", "Chequers", stack(formgen::kChequers)},        // an open board: no tile touches a neighbour
        {"Small17", "Arrow", stack(formgen::kArrow)},              // an arrow flying right
        {"Small18", "Crescent", {{1, 1, minus(ellipse(4.0f, 3.2f, -0.6f), ellipse(3.3f, 3.0f, 1.5f, 0.4f))}, {1, 1, minus(ellipse(3.6f, 2.7f, -0.6f), ellipse(3.3f, 3.0f, 1.1f, 0.4f))}, {1, 1, minus(ellipse(3.0f, 1.2f, -0.6f), ellipse(3.3f, 3.0f, 0.7f, 0.4f))}}}, // a waxing moon
        {"Small19", "Staircase", stack(formgen::kStaircase)},      // steps climbing to the top right
        {"Small20", "Crown", stack(formgen::kCrown)},              // a crown with three points and jewels
        {"Small21", "Pine", stack(formgen::kPine)},                // a pine tree on its trunk
        {"Small22", "Snake", stack(formgen::kSnake)},              // a snake winding down the board
        {"Small23", "Sailboat", stack(formgen::kSailboat)},        // a hull under a mast and two sails
        {"Small24", "Letter X", stack(formgen::kLetterX)},         // a capital X with a raised middle
    };
}

std::vector<FormSpec> mediumForms() {
    return {
        {"Medium1", "Pyramid", {{1, 1, rect(2.5f, 2.7f)}, {1, 1, rect(1.8f, 1.8f)}, {1, 1, rect(1.1f, 0.9f)}, {0, 0, rect(0.1f, 0.5f)}}}, // pyramid
        {"Medium2", "Dome", {{1, 1, ellipse(4.3f, 3.1f)}, {1, 1, ellipse(2.9f, 2.0f)}, {1, 1, ellipse(1.6f, 1.0f)}, {0, 1, rect(0.1f, 0.1f)}}}, // dome
        {"Medium3", "Star", {{1, 1, any({rect(3.9f, 0.9f), rect(1.1f, 2.7f), diamond(3.6f, 3.3f)})}, {1, 1, any({rect(3.2f, 0.1f), rect(0.4f, 1.8f), diamond(2.4f, 2.2f)})}, {1, 1, diamond(1.2f, 1.0f)}, {0, 1, rect(0.1f, 0.1f)}}}, // star
        {"Medium4", "Courtyard", {{1, 1, minus(rect(3.9f, 2.7f), rect(0.4f, 0.1f))}, {1, 1, minus(rect(2.5f, 1.8f), rect(1.1f, 0.9f))}}}, // walled court
        {"Medium5", "Heart", {{1, 1, any({ellipse(2.1f, 2.0f, -1.75f, 0.9f), ellipse(2.1f, 2.0f, 1.75f, 0.9f), diamond(3.9f, 3.6f, 0, 0.6f)})},
                     {1, 1, any({ellipse(1.2f, 1.0f, -1.75f, 0.9f), ellipse(1.2f, 1.0f, 1.75f, 0.9f), diamond(1.6f, 1.8f, 0, 0.2f)})},
                     {1, 1, any({rect(0.4f, 0.1f, -1.75f, 0.88f), rect(0.4f, 0.1f, 1.75f, 0.88f)})}}}, // heart
        {"Medium6", "Wall", {{1, 1, rect(3.2f, 2.7f), true}, {1, 1, rect(1.8f, 0.9f), true}, {1, 1, rect(0.8f, 0.1f), true}}}, // brick wall
        {"Medium7", "I-beam", {{1, 1, any({rect(3.9f, 0.9f, 0, 1.76f), rect(3.9f, 0.9f, 0, -1.76f), rect(1.1f, 2.7f)})},
                     {1, 1, any({rect(3.2f, 0.1f, 0, 1.76f), rect(3.2f, 0.1f, 0, -1.76f), rect(0.4f, 1.8f)})},
                     {0, 1, any({rect(1.5f, 0.1f, 0, 1.76f), rect(1.5f, 0.1f, 0, -1.76f)})}}}, // I-beam
        {"Medium8", "Butterfly", {{1, 1, any({diamond(2.6f, 3.2f, -1.75f), diamond(2.6f, 3.2f, 1.75f)})}, {1, 1, any({diamond(1.5f, 2.0f, -1.75f), diamond(1.5f, 2.0f, 1.75f)})}, {1, 1, any({rect(0.4f, 0.9f, -1.75f), rect(0.4f, 0.9f, 1.75f)})}, {0, 1, rect(1.5f, 0.1f)}}}, // butterfly
        {"Medium9", "Owl", stack(formgen::kOwl)},                 // an owl: ear tufts, big eyes, beak, feet
        {"Medium10", "Turtle", stack(formgen::kTurtle)},          // a turtle's domed shell, head to the right
        {"Medium11", "Castle", stack(formgen::kCastle)},          // two towers, a wall with a gate
        {"Medium12", "Viaduct", stack(formgen::kViaduct)},        // a bridge deck on two arches
        {"Medium13", "Rocket", stack(formgen::kRocket)},          // a rocket flying right, fins behind
        {"Medium14", "Target", {{1, 1, any({ring(4.3f, 3.1f, 1.3f), ring(2.4f, 1.8f, 1.0f), ellipse(0.4f, 0.2f)})}, {1, 1, any({ring(4.3f, 3.1f, 1.3f), ellipse(0.4f, 0.2f)})}, {1, 1, ellipse(0.4f, 0.2f)}, {1, 1, ellipse(0.4f, 0.2f)}}}, // rings round a bull's eye
        {"Medium15", "Lattice", stack(formgen::kLattice)},        // an open board of lone stacks
        {"Medium16", "Spiral", stack(formgen::kSpiral)},          // a square spiral winding inwards
        {"Medium17", "Crab", stack(formgen::kCrab)},              // a crab with raised claws
        {"Medium18", "Tulip", stack(formgen::kTulip)},            // a tulip on its stem, two leaves
        {"Medium19", "Anvil", stack(formgen::kAnvil)},            // an anvil, its horn to the left
        {"Medium20", "Peaks", stack(formgen::kTwinPeaks)},   // two mountains side by side
        {"Medium21", "Terraces", stack(formgen::kTerraces)},      // fields stepping up a hillside
        {"Medium22", "Letter M", stack(formgen::kLetterM)},       // a capital M
        {"Medium23", "Ship", stack(formgen::kShip)},              // a hull under three sails
        {"Medium24", "Hexagon", stack(formgen::kHexagon)},        // a tight hexagon rising to its middle
    };
}

std::vector<FormSpec> largeForms() {
    return {
        {"Large1", "Ziggurat", {{1, 1, rect(3.9f, 2.7f)}, {1, 1, rect(2.5f, 1.8f)}, {1, 1, rect(1.8f, 0.9f)}, {1, 1, rect(0.4f, 0.1f)}}}, // ziggurat
        {"Large2", "Mound", {{1, 1, ellipse(4.6f, 3.4f)}, {1, 1, ellipse(3.5f, 2.5f)}, {1, 1, ellipse(2.4f, 1.7f)}, {1, 1, ellipse(1.2f, 0.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // mound
        {"Large3", "Fortress", {{1, 1, rect(3.9f, 2.7f)}, {1, 1, minus(rect(3.2f, 2.7f), rect(1.8f, 1.8f))},
                    {1, 1, any({rect(0.4f, 0.1f, -2.8f, 2.64f), rect(0.4f, 0.1f, 2.8f, 2.64f), rect(0.4f, 0.1f, -2.8f, -2.64f), rect(0.4f, 0.1f, 2.8f, -2.64f)})},
                    {0, 1, any({rect(0.1f, 0.1f, -2.8f, 2.64f), rect(0.1f, 0.1f, 2.8f, 2.64f), rect(0.1f, 0.1f, -2.8f, -2.64f), rect(0.1f, 0.1f, 2.8f, -2.64f)})}}}, // fortress
        {"Large4", "Keep", {{1, 1, rect(3.9f, 2.7f), true}, {1, 1, rect(2.5f, 1.8f), true}, {1, 1, rect(1.1f, 0.9f), true}, {1, 1, rect(0.4f, 0.1f), true}}}, // brick keep
        {"Large5", "Cross", {{1, 1, any({rect(3.9f, 0.9f), rect(1.8f, 2.7f)})}, {1, 1, any({rect(3.2f, 0.9f), rect(1.1f, 1.8f)})}, {1, 1, any({rect(2.5f, 0.1f), rect(0.4f, 0.9f)})}, {0, 1, rect(1.5f, 0.1f)}, {1, 1, rect(0.4f, 0.1f)}}}, // great cross
        {"Large6", "Gateway", {{1, 1, minus(rect(3.9f, 2.7f), rect(1.1f, 1.8f, 0, -1.76f))}, {1, 1, minus(rect(3.2f, 2.7f), rect(1.8f, 2.0f, 0, -1.76f))},
                    {1, 1, any({rect(0.4f, 2.7f, -2.8f), rect(0.4f, 2.7f, 2.8f)})}}}, // gateway
        {"Large7", "Diamond", {{1, 1, diamond(5.2f, 3.7f)}, {1, 1, diamond(3.9f, 2.7f)}, {1, 1, diamond(2.6f, 1.8f)}, {1, 1, diamond(1.3f, 0.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // step diamond
        {"Large8", "Crater", {{1, 1, ellipse(4.4f, 3.2f)}, {1, 1, minus(ellipse(3.4f, 2.4f), ellipse(1.2f, 0.8f))}, {1, 1, minus(ellipse(2.7f, 1.9f), ellipse(1.6f, 1.0f))}, {0, 1, minus(ellipse(2.2f, 1.5f), ellipse(1.6f, 1.2f))}}}, // crater
        {"Large9", "Elephant", stack(formgen::kElephant)},        // an elephant, trunk down on the left
        {"Large10", "Temple", stack(formgen::kTemple)},           // a roof on columns over steps
        {"Large11", "Bridge", stack(formgen::kGreatBridge)}, // a deck hung from two tall towers
        {"Large12", "Spire", stack(formgen::kSpire)},             // a stepped spire five tiles high
        {"Large13", "Stones", stack(formgen::kSteppingStones)}, // an open board of separate stacks
        {"Large14", "Beetle", stack(formgen::kBeetle)},           // a beetle's shell, legs and feelers
        {"Large15", "Volcano", stack(formgen::kVolcano)},         // a cone with a crater, lava down one side
        {"Large16", "Pagoda", stack(formgen::kPagoda)},           // roofs stacked over narrow storeys
        {"Large17", "Whale", stack(formgen::kWhale)},             // a whale blowing, its tail raised
        {"Large18", "Rings", {{1, 1, any({ring(2.6f, 3.0f, 1.1f, -1.4f), ring(2.6f, 3.0f, 1.1f, 1.4f)})}, {1, 1, any({ring(2.6f, 3.0f, 1.1f, -1.4f), ring(2.6f, 3.0f, 1.1f, 1.4f)})}, {1, 1, ring(2.6f, 3.0f, 1.1f, -1.4f)}}}, // two rings, the left one over the right
        {"Large19", "Maze", stack(formgen::kMaze)},               // walls of a maze with a way in
        {"Large20", "Windmill", stack(formgen::kWindmill)},       // a mill with its four sails
        {"Large21", "Arena", {{1, 1, above(minus(ellipse(4.3f, 5.9f, 0, -2.9f), ellipse(1.2f, 1.4f, 0, -2.9f)), -2.9f)}, {1, 1, above(minus(ellipse(4.3f, 5.9f, 0, -2.9f), ellipse(2.4f, 3.0f, 0, -2.9f)), -2.9f)}, {1, 1, above(minus(ellipse(4.3f, 5.9f, 0, -2.9f), ellipse(3.3f, 4.4f, 0, -2.9f)), -2.9f)}}}, // tiers of seats round a stage
        {"Large22", "Compass", {{1, 1, any({diamond(4.6f, 2.2f), diamond(2.0f, 3.6f), band(-3.2f, -2.4f, 3.2f, 2.4f, 0.7f), band(-3.2f, 2.4f, 3.2f, -2.4f, 0.7f), ellipse(2.2f, 1.6f)})}, {1, 1, any({diamond(3.8f, 1.2f), diamond(1.2f, 2.9f), band(-2.5f, -1.8f, 2.5f, 1.8f, 0.5f), band(-2.5f, 1.8f, 2.5f, -1.8f, 0.5f)})}, {1, 1, any({diamond(3.0f, 0.9f), diamond(1.0f, 2.2f)})}, {1, 1, any({diamond(1.9f, 0.5f), diamond(0.5f, 1.1f)})}, {1, 1, rect(0.4f, 0.1f)}}}, // an eight-pointed star
        {"Large23", "Train", stack(formgen::kLocomotive)},   // an engine: cab, boiler, funnel, wheels
        {"Large24", "Letter A", stack(formgen::kLetterA)},        // a capital A
    };
}

// Each form deals its face ids from a seed of its own. The first eight of a size keep the seeds
// they were first dealt with (one count across the sizes); later forms take a range of their own,
// so adding a form never moves another's seed.
uint32_t seedOf(size_t sizeIndex, size_t n) {
    return n <= 8 ? uint32_t(20240611 + sizeIndex * 8 + (n - 1)) : uint32_t(20261225 + sizeIndex * 1000 + n);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: twinstack-formgen OUTDIR\n");
        return 2;
    }
    fs::path out = argv[1];
    bool ok = true;
    const std::vector<FormSpec> forms[] = {smallForms(), mediumForms(), largeForms()};
    size_t lo = 36;  // the fewest tiles a form may hold
    for (size_t s = 0; s < ts::kBoardSizes.size(); s++) {
        const ts::BoardSize& size = ts::kBoardSizes[s];
        const size_t hi = std::min<size_t>(size.maxTiles, 144);
        for (size_t n = 1; n <= forms[s].size(); n++) {
            const FormSpec& f = forms[s][n - 1];
            if (f.name != size.name + std::to_string(n)) {
                std::fprintf(stderr, "%s: expected the name %s%zu\n", f.name.c_str(), size.name, n);
                ok = false;
                continue;
            }
            // Heart (Medium5, 72 tiles) was shipped before the sizes' ranges were settled; it keeps
            // its shape, and so its players' records.
            const size_t least = n <= 8 && s > 0 ? lo - 1 : lo;
            ok &= writeForm(f, out / size.name, seedOf(s, n), least, hi);
        }
        lo = hi + 1;
    }
    return ok ? 0 : 1;
}

// twinstack-formgen OUTDIR   writes Small/ Medium/ Large/ form templates under OUTDIR
// (the committed assets/Prefabs/Forms). Shapes are our own, described below as
// implicit figures on the half-tile grid; face ids are dealt by playing the layout with
// random free pairs from a fixed seed, so every form is clearable and the output is
// reproducible.
#include "formcheck/Solver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using formcheck::Board;
using formcheck::Tile;

namespace {

// Layer-0 grid: x = -4.2 + i * 0.35 (i 0..23), y = -2.64 + j * 0.44 (j 0..13).
constexpr int kCols = 24, kRows = 14;

// Shape test in centred world units of the unshifted grid.
using Inside = std::function<bool(float X, float Y)>;

struct LayerSpec {
    int pi, pj; // parity of grid indices used on this layer (0 or 1); rows may alternate
    Inside in;
    bool brick = false; // odd tile rows shift half a tile in x
};

struct FormSpec {
    std::string name;
    std::vector<LayerSpec> layers;
};

// Centred so that odd indices give a symmetric lattice: x = +-0.35, +-1.05, ...; y = 0, +-0.88, ...
float X(int i) { return (i - 12) * 0.35f; }
float Y(int j) { return (j - 7) * 0.44f; }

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
    t.x = -4.2f + p.i * 0.35f - 0.05f * p.k;
    t.y = -2.64f + p.j * 0.44f + 0.055f * p.k;
    t.z = float(-p.k);
    return t;
}

// Face ids by play: repeatedly take a random pair of free tiles and give it the next id
// of a shuffled sequence of 1..42 (each id thus on 2 or 4 tiles). Retries on a dead end.
std::vector<int> dealIds(const std::vector<Placed>& placed, uint32_t seed) {
    std::vector<Tile> tiles;
    for (auto& p : placed) tiles.push_back(toTile(p));
    Board board(tiles);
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
        auto removed = board.None();
        size_t pairIndex = 0;
        bool stuck = false;
        while (pairIndex < tiles.size() / 2) {
            auto fr = board.FreeTiles(removed);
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
            Board::Remove(removed, a);
            Board::Remove(removed, b);
        }
        if (!stuck) return ids;
    }
    return {};
}

nlohmann::json object(const std::string& name) {
    return {{"name", name}, {"tag", "Untagged"}, {"active", true}, {"position", {0, 0, 0}}, {"scale", {1, 1, 1}},
            {"rotation", 0}, {"components", nlohmann::json::object()}, {"children", nlohmann::json::array()}};
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

bool writeForm(const FormSpec& f, const fs::path& dir, uint32_t seed, size_t lo, size_t hi) {
    auto placed = build(f);
    if (placed.size() < lo || placed.size() > hi) {
        std::vector<int> per(f.layers.size(), 0);
        for (auto& p : placed) per[p.k]++;
        std::fprintf(stderr, "%s: %zu tiles, outside %zu..%zu; layers:", f.name.c_str(), placed.size(), lo, hi);
        for (int c : per) std::fprintf(stderr, " %d", c);
        std::fprintf(stderr, "\n");
        return false;
    }
    auto ids = dealIds(placed, seed);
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
            return placed[a].i * 0.35f + placed[a].j * 0.44f > placed[b].i * 0.35f + placed[b].j * 0.44f;
        });
        int count = 0;
        for (size_t n : idx) {
            Tile t = toTile(placed[n]);
            nlohmann::json tile = {
                {"prefab", "Prefabs/Bone"},
                {"position", {round4(t.x), round4(t.y), -k}},
                {"components", {{"SpriteRenderer", {{"order", k * 90 + count}}}, {"Bone", {{"type", ids[n]}, {"layer", k}}}}}};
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
    out << "  \"name\": " << nlohmann::json(f.name).dump() << ", \"tag\": \"Form\", \"active\": true,\n";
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
    std::printf("%-8s %3zu tiles  layers:", f.name.c_str(), placed.size());
    for (int c : perLayer) std::printf(" %d", c);
    std::printf("\n");
    return bool(out);
}

// --- the shapes. Units: world units of the layer-0 grid, centred; the usable area is
// about |X| <= 4.0, |Y| <= 2.86. Tiles are 0.7 x 0.88.

std::vector<FormSpec> smallForms() {
    return {
        {"Small1", {{1, 1, rect(2.5f, 1.8f)}, {1, 1, rect(1.8f, 0.9f)}, {0, 0, rect(0.8f, 0.5f)}}}, // cushion
        {"Small2", {{1, 1, diamond(4.3f, 3.0f)}, {1, 1, diamond(2.6f, 1.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // gem
        {"Small3", {{1, 1, minus(ellipse(3.9f, 2.8f), ellipse(1.6f, 1.0f))}, {1, 1, any({rect(0.4f, 0.1f, 0, 1.76f), rect(0.4f, 0.1f, 0, -1.76f), rect(0.4f, 0.1f, 2.8f, 0), rect(0.4f, 0.1f, -2.8f, 0)})}}}, // ring with four studs
        {"Small4", {{1, 1, any({rect(3.9f, 0.9f), rect(1.1f, 2.7f)})}, {1, 1, any({rect(3.2f, 0.1f), rect(0.4f, 1.8f)})}}}, // plus
        {"Small5", {{1, 1, any({rect(1.1f, 2.7f, -2.45f), rect(1.1f, 2.7f, 2.45f), rect(1.8f, 0.1f)})}, {1, 1, any({rect(0.4f, 1.8f, -2.45f), rect(0.4f, 1.8f, 2.45f)})}, {1, 1, any({rect(0.4f, 0.1f, -2.45f), rect(0.4f, 0.1f, 2.45f)})}}}, // twin towers
        {"Small6", {{1, 1, minus(rect(3.2f, 2.7f), rect(1.1f, 1.8f, 0, -1.3f))}, {1, 1, rect(2.5f, 0.1f, 0, 2.64f)}, {0, 1, rect(1.5f, 0.1f, 0, 2.64f)}}}, // arch
        {"Small7", {{1, 1, any({diamond(2.4f, 3.0f, -2.1f), diamond(2.4f, 3.0f, 2.1f)})}, {1, 1, any({rect(0.4f, 0.9f, -2.1f), rect(0.4f, 0.9f, 2.1f)})}, {1, 1, any({rect(0.4f, 0.1f, -2.1f), rect(0.4f, 0.1f, 2.1f)})}}}, // twin kites
        {"Small8", {{1, 1, minus(rect(3.9f, 2.7f), rect(2.5f, 1.8f))}, {1, 1, minus(rect(3.2f, 2.7f), rect(3.3f, 1.8f))}}}, // frame
    };
}

std::vector<FormSpec> mediumForms() {
    return {
        {"Medium1", {{1, 1, rect(2.5f, 2.7f)}, {1, 1, rect(1.8f, 1.8f)}, {1, 1, rect(1.1f, 0.9f)}, {0, 0, rect(0.1f, 0.5f)}}}, // pyramid
        {"Medium2", {{1, 1, ellipse(4.3f, 3.1f)}, {1, 1, ellipse(2.9f, 2.0f)}, {1, 1, ellipse(1.6f, 1.0f)}, {0, 1, rect(0.1f, 0.1f)}}}, // dome
        {"Medium3", {{1, 1, any({rect(3.9f, 0.9f), rect(1.1f, 2.7f), diamond(3.6f, 3.3f)})}, {1, 1, any({rect(3.2f, 0.1f), rect(0.4f, 1.8f), diamond(2.4f, 2.2f)})}, {1, 1, diamond(1.2f, 1.0f)}, {0, 1, rect(0.1f, 0.1f)}}}, // star
        {"Medium4", {{1, 1, minus(rect(3.9f, 2.7f), rect(0.4f, 0.1f))}, {1, 1, minus(rect(2.5f, 1.8f), rect(1.1f, 0.9f))}}}, // walled court
        {"Medium5", {{1, 1, any({ellipse(2.1f, 2.0f, -1.75f, 0.9f), ellipse(2.1f, 2.0f, 1.75f, 0.9f), diamond(3.9f, 3.6f, 0, 0.6f)})},
                     {1, 1, any({ellipse(1.2f, 1.0f, -1.75f, 0.9f), ellipse(1.2f, 1.0f, 1.75f, 0.9f), diamond(1.6f, 1.8f, 0, 0.2f)})},
                     {1, 1, any({rect(0.4f, 0.1f, -1.75f, 0.88f), rect(0.4f, 0.1f, 1.75f, 0.88f)})}}}, // heart
        {"Medium6", {{1, 1, rect(3.2f, 2.7f), true}, {1, 1, rect(1.8f, 0.9f), true}, {1, 1, rect(0.8f, 0.1f), true}}}, // brick wall
        {"Medium7", {{1, 1, any({rect(3.9f, 0.9f, 0, 1.76f), rect(3.9f, 0.9f, 0, -1.76f), rect(1.1f, 2.7f)})},
                     {1, 1, any({rect(3.2f, 0.1f, 0, 1.76f), rect(3.2f, 0.1f, 0, -1.76f), rect(0.4f, 1.8f)})},
                     {0, 1, any({rect(1.5f, 0.1f, 0, 1.76f), rect(1.5f, 0.1f, 0, -1.76f)})}}}, // I-beam
        {"Medium8", {{1, 1, any({diamond(2.6f, 3.2f, -1.75f), diamond(2.6f, 3.2f, 1.75f)})}, {1, 1, any({diamond(1.5f, 2.0f, -1.75f), diamond(1.5f, 2.0f, 1.75f)})}, {1, 1, any({rect(0.4f, 0.9f, -1.75f), rect(0.4f, 0.9f, 1.75f)})}, {0, 1, rect(1.5f, 0.1f)}}}, // butterfly
    };
}

std::vector<FormSpec> largeForms() {
    return {
        {"Large1", {{1, 1, rect(3.9f, 2.7f)}, {1, 1, rect(2.5f, 1.8f)}, {1, 1, rect(1.8f, 0.9f)}, {1, 1, rect(0.4f, 0.1f)}}}, // ziggurat
        {"Large2", {{1, 1, ellipse(4.6f, 3.4f)}, {1, 1, ellipse(3.5f, 2.5f)}, {1, 1, ellipse(2.4f, 1.7f)}, {1, 1, ellipse(1.2f, 0.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // mound
        {"Large3", {{1, 1, rect(3.9f, 2.7f)}, {1, 1, minus(rect(3.2f, 2.7f), rect(1.8f, 1.8f))},
                    {1, 1, any({rect(0.4f, 0.1f, -2.8f, 2.64f), rect(0.4f, 0.1f, 2.8f, 2.64f), rect(0.4f, 0.1f, -2.8f, -2.64f), rect(0.4f, 0.1f, 2.8f, -2.64f)})},
                    {0, 1, any({rect(0.1f, 0.1f, -2.8f, 2.64f), rect(0.1f, 0.1f, 2.8f, 2.64f), rect(0.1f, 0.1f, -2.8f, -2.64f), rect(0.1f, 0.1f, 2.8f, -2.64f)})}}}, // fortress
        {"Large4", {{1, 1, rect(3.9f, 2.7f), true}, {1, 1, rect(2.5f, 1.8f), true}, {1, 1, rect(1.1f, 0.9f), true}, {1, 1, rect(0.4f, 0.1f), true}}}, // brick keep
        {"Large5", {{1, 1, any({rect(3.9f, 0.9f), rect(1.8f, 2.7f)})}, {1, 1, any({rect(3.2f, 0.9f), rect(1.1f, 1.8f)})}, {1, 1, any({rect(2.5f, 0.1f), rect(0.4f, 0.9f)})}, {0, 1, rect(1.5f, 0.1f)}, {1, 1, rect(0.4f, 0.1f)}}}, // great cross
        {"Large6", {{1, 1, minus(rect(3.9f, 2.7f), rect(1.1f, 1.8f, 0, -1.76f))}, {1, 1, minus(rect(3.2f, 2.7f), rect(1.8f, 2.0f, 0, -1.76f))},
                    {1, 1, any({rect(0.4f, 2.7f, -2.8f), rect(0.4f, 2.7f, 2.8f)})}}}, // gateway
        {"Large7", {{1, 1, diamond(5.2f, 3.7f)}, {1, 1, diamond(3.9f, 2.7f)}, {1, 1, diamond(2.6f, 1.8f)}, {1, 1, diamond(1.3f, 0.9f)}, {0, 1, rect(0.1f, 0.1f)}}}, // step diamond
        {"Large8", {{1, 1, ellipse(4.4f, 3.2f)}, {1, 1, minus(ellipse(3.4f, 2.4f), ellipse(1.2f, 0.8f))}, {1, 1, minus(ellipse(2.7f, 1.9f), ellipse(1.6f, 1.0f))}, {0, 1, minus(ellipse(2.2f, 1.5f), ellipse(1.6f, 1.2f))}}}, // crater
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: twinstack-formgen OUTDIR\n");
        return 2;
    }
    fs::path out = argv[1];
    bool ok = true;
    uint32_t seed = 20240611;
    for (auto& f : smallForms()) ok &= writeForm(f, out / "Small", seed++, 36, 72);
    for (auto& f : mediumForms()) ok &= writeForm(f, out / "Medium", seed++, 72, 112);
    for (auto& f : largeForms()) ok &= writeForm(f, out / "Large", seed++, 112, 144);
    return ok ? 0 : 1;
}

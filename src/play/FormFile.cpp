#include "play/FormFile.h"

#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/JsonFields.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "platform/UrlOpener.h"
#include "platform/headless/HeadlessBackend.h"
#include "play/BoardGeometry.h"
#include "play/BoardModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace formcheck {
namespace {

using nlohmann::json;

constexpr uintmax_t kMaxFormBytes = 16u << 20;  // a large form is some 60 KB

// The layer a z stands for, without overflow for any z (NaN and huge values give -1).
int LayerOf(float z) {
    float k = -z;
    if (!(k > -1000.f && k < 1000.f)) return -1;
    return int(std::lround(k));
}

} // namespace

Form LoadForm(const std::string& path, const std::string& assetRoot, const ts::ComponentRegistry& registry) {
    // Only a regular file of a sane size: a FIFO or a device would block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + " is not a regular file");
    if (std::filesystem::file_size(path, ec) > kMaxFormBytes)
        throw std::runtime_error(path + " is larger than " + std::to_string(kMaxFormBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    auto desc = nlohmann::ordered_json::parse(in, nullptr, false);
    if (desc.is_discarded() || !desc.is_object()) throw std::runtime_error(path + " is not a JSON object");

    // The game's own loader, in a headless engine of its own: templates, overrides and
    // component fields are read exactly as the game screen reads them.
    ts::Log log;
    log.SetEcho(false);
    ts::HeadlessBackend backend({1280, 800}, 1.0 / 60.0);
    ts::MemoryPreferences prefs;
    ts::FakeDevice device;
    ts::NullAudio audio;
    ts::RecordingUrlOpener opener(log);
    Form f;
    {
        ts::Engine engine({backend, prefs, device, log, audio, opener, registry}, {assetRoot});
        ts::GameObject* root = engine.InstantiateJson(desc, nullptr, path);
        if (!root) throw std::runtime_error("the loader could not make the form: " +
                                            (log.Lines().empty() ? std::string("no root") : log.Lines().back()));
        f.name = root->name;
        if (auto t = desc.find("title"); t != desc.end() && t->is_string()) f.title = t->get<std::string>();
        for (ts::GameObject* o : engine.FindAllWithTag(ts::kTileTag)) {
            FormTile t;
            ts::Vec3 p = o->Position();
            t.tile.z = p.z;
            t.tile.scaleX = o->WorldScale().x;
            t.tile.scaleY = o->WorldScale().y;
            if (auto* col = o->GetComponent<ts::BoxCollider>()) {
                ts::Rect b = col->WorldBounds();
                t.tile.x = b.Center().x;
                t.tile.y = b.Center().y;
                t.tile.w = b.Width();
                t.tile.h = b.Height();
            } else {
                t.tile.x = p.x;
                t.tile.y = p.y;
                f.loaderFaults.push_back("tile at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                         ") has no collider");
            }
            if (ts::Component* bone = o->GetComponent(std::string("Bone"))) {
                nlohmann::ordered_json fields;
                ts::JsonFieldWriter w(fields);
                bone->Fields(w);
                t.tile.type = fields.value("type", 0);
                t.layer = fields.value("layer", 0);
            } else {
                f.loaderFaults.push_back("a tile tagged Bone has no Bone component");
            }
            if (auto* sr = o->GetComponent<ts::SpriteRenderer>()) t.order = sr->order;
            f.tiles.push_back(t);
        }
    }
    for (const auto& line : log.Lines()) f.loaderFaults.push_back("loader: " + line);
    return f;
}

namespace {

// Where each tile lies on the grid the forms are written on.
struct GridTiles {
    std::vector<Tile> tiles;
    std::vector<std::pair<int, int>> grid;  // half-grid indices of each tile, for the overlap and support checks
    std::vector<int> layers;                // each tile's layer, clamped to 0..4
};

// Each tile on its own: a layer, the grid, a face id, its draw order and its collider.
GridTiles CheckTiles(const Form& form, Report& r) {
    auto fault = [&](const std::string& s) { r.faults.push_back(s); };
    GridTiles g;
    g.grid.resize(form.tiles.size());
    g.layers.resize(form.tiles.size());
    for (size_t n = 0; n < form.tiles.size(); n++) {
        const FormTile& ft = form.tiles[n];
        const Tile& t = ft.tile;
        g.tiles.push_back(t);
        std::string at = "tile #" + std::to_string(n);
        float k = -t.z;
        int layer = LayerOf(t.z);
        if (!(std::abs(k - float(layer)) <= 1e-4f) || layer < 0 || layer > ts::kLastLayer) {
            fault(at + ": z " + std::to_string(t.z) + " is not a layer 0..4");
            layer = std::clamp(layer, 0, ts::kLastLayer);
        }
        if (ft.layer != layer) fault(at + ": layer field " + std::to_string(ft.layer) + " but z says " + std::to_string(layer));
        if (int(r.tilesPerLayer.size()) <= layer) r.tilesPerLayer.resize(layer + 1, 0);
        r.tilesPerLayer[layer]++;
        g.layers[n] = layer;
        // Clamped before rounding, so a wild coordinate is a grid fault and not an overflow.
        float fi = std::clamp((t.x - ts::kFormLayerShift.x * layer - ts::kGridOrigin.x) / ts::kGridStep.x, -1000.f, 1000.f);
        float fj = std::clamp((t.y - ts::kFormLayerShift.y * layer - ts::kGridOrigin.y) / ts::kGridStep.y, -1000.f, 1000.f);
        if (!std::isfinite(fi)) fi = -1000.f;
        if (!std::isfinite(fj)) fj = -1000.f;
        int i = int(std::lround(fi)), j = int(std::lround(fj));
        g.grid[n] = {i, j};
        if (std::abs(fi - i) > 1e-3f || std::abs(fj - j) > 1e-3f || i < 0 || i >= ts::kGridColumns || j < 0 || j >= ts::kGridRows) {
            std::ostringstream s;
            s << at << ": (" << t.x << ", " << t.y << ") is off the layer-" << layer << " grid";
            fault(s.str());
        }
        if (t.type < 1 || t.type > 42) fault(at + ": bad face id " + std::to_string(t.type));
        r.idCounts[t.type]++;
        if (ft.order < layer * ts::kLayerOrderStep || ft.order >= (layer + 1) * ts::kLayerOrderStep)
            fault(at + ": draw order " + std::to_string(ft.order) + " outside layer " + std::to_string(layer) + "'s range");
        if (std::abs(t.w - kTileWidth) > 1e-3f || std::abs(t.h - kTileHeight) > 1e-3f)
            fault(at + ": collider is not 0.7 x 0.88");
    }
    return g;
}

// The tiles together: no two overlap on one layer, and each of a higher layer rests on the one below.
void CheckStacking(const GridTiles& g, Report& r) {
    auto fault = [&](const std::string& s) { r.faults.push_back(s); };
    const auto& tiles = g.tiles;
    const auto& grid = g.grid;
    const auto& layers = g.layers;
    for (size_t a = 0; a < tiles.size(); a++) {
        int la = layers[a];
        for (size_t b = a + 1; b < tiles.size(); b++) {
            if (std::abs(tiles[a].z - tiles[b].z) > 1e-4f) continue;
            if (std::abs(grid[a].first - grid[b].first) < 2 && std::abs(grid[a].second - grid[b].second) < 2)
                fault("tiles #" + std::to_string(a) + " and #" + std::to_string(b) + " overlap on one layer");
        }
        if (la == 0) continue;
        // each quarter of the tile must lie on a tile of the layer below (same grid index space)
        auto held = [&](int dx, int dy) {
            const float qx = grid[a].first + dx * 0.5f, qy = grid[a].second + dy * 0.5f;
            for (size_t b = 0; b < tiles.size(); b++)
                if (layers[b] == la - 1 && std::abs(qx - grid[b].first) < 1 && std::abs(qy - grid[b].second) < 1)
                    return true;
            return false;
        };
        if (!held(-1, -1) || !held(-1, 1) || !held(1, -1) || !held(1, 1))
            fault("tile #" + std::to_string(a) + " on layer " + std::to_string(la) + " does not rest on the layer below");
    }
}

}  // namespace

Report CheckForm(const Form& form, const std::atomic<bool>* stop) {
    Report r;
    r.name = form.name;
    r.title = form.title;
    r.tiles = form.tiles.size();
    auto fault = [&](const std::string& s) { r.faults.push_back(s); };
    for (const auto& f : form.loaderFaults) fault(f);
    if (form.name.empty()) fault("root has no name");
    if (form.tiles.empty()) fault("the form has no tiles");
    GridTiles g = CheckTiles(form, r);
    for (auto& [id, c] : r.idCounts)
        if (c % 2) fault("face id " + std::to_string(id) + " is used " + std::to_string(c) + " times (odd)");
    if (r.tiles % 2) fault("odd tile count");
    CheckStacking(g, r);
    if (!r.faults.empty()) {
        // Nothing to solve, a form the game could not make as written, or one whose tiles break
        // the grid: its faults say what to mend, and a search over a broken board would only
        // spend the solver's whole budget.
        r.solveSkipped = true;
        return r;
    }
    // Solved as the game deals it: each layer raised to the drawn step.
    for (Tile& t : g.tiles) t = Drawn(t);
    const ts::Board board = BoardOf(g.tiles);
    r.freeAtStart = ts::FreeTiles(board).size();
    auto t0 = std::chrono::steady_clock::now();
    r.solution = Solve(board, 4'000'000, stop);
    r.solveMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.solution.solvable)
        fault(r.solution.gaveUp ? "solver gave up (state budget exhausted)" : "not solvable by equal face ids");
    return r;
}

Places PlacesOf(const Form& form) {
    Places places;
    for (const FormTile& t : form.tiles)
        places.push_back({std::lround(t.tile.x * 1000.f), std::lround(t.tile.y * 1000.f), std::lround(t.tile.z * 1000.f)});
    std::sort(places.begin(), places.end());
    return places;
}

std::string FormatReport(const Report& r, bool withSolution) {
    std::ostringstream s;
    s << r.name;
    if (!r.title.empty()) s << " (" << r.title << ")";
    s << ": " << r.tiles << " tiles, " << r.tilesPerLayer.size() << " layers (";
    for (size_t k = 0; k < r.tilesPerLayer.size(); k++) s << (k ? "/" : "") << r.tilesPerLayer[k];
    s << "), ";
    if (!r.solveSkipped) s << r.freeAtStart << " free at start, ";  // not counted on a broken board
    s << r.idCounts.size() << " face ids\n  ids:";
    for (auto& [id, c] : r.idCounts) s << " " << id << "x" << c;
    if (r.solveSkipped) {
        s << "\n  solvable: not checked (mend the faults first)\n";
    } else {
        s << "\n  solvable: " << (r.solution.solvable ? "yes" : "no") << " (" << r.solution.states << " states, ";
        s.precision(1);
        s << std::fixed << r.solveMs << " ms)\n";
    }
    if (withSolution && r.solution.solvable) {
        s << "  solution (tile indices in file order):";
        for (size_t k = 0; k < r.solution.pairs.size(); k++)
            s << (k % 12 == 0 ? "\n   " : "") << " " << r.solution.pairs[k].first << "+" << r.solution.pairs[k].second;
        s << "\n";
    }
    for (auto& f : r.faults) s << "  FAULT: " << f << "\n";
    return s.str();
}

} // namespace formcheck

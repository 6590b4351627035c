#include "editor/Design.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

#include "play/BoardModel.h"
#include "play/Board.h"
#include "play/FreeTileRules.h"

namespace ts {

namespace {

constexpr float kSnap = 1e-3f;  // a position this close to a point stands on it

bool Near(Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < kSnap && std::abs(a.y - b.y) < kSnap; }

// Keeps the tiles grouped by layer, each group in the order it had.
void SortByLayer(Design& d) {
    std::stable_sort(d.tiles.begin(), d.tiles.end(), [](const DesignTile& a, const DesignTile& b) { return a.layer < b.layer; });
}

// The placement counter has reached the top of the layer's range: the layer's tiles are numbered
// again from the bottom of the range, in the order they draw now (ties in placement order), and
// the counter goes on above them. A layer of more than 90 tiles shares the top number among its
// last ones, which then draw in placement order.
void RenumberLayer(Design& d, int layer) {
    std::vector<DesignTile*> tiles;
    for (DesignTile& t : d.tiles)
        if (t.layer == layer) tiles.push_back(&t);
    std::stable_sort(tiles.begin(), tiles.end(), [](const DesignTile* x, const DesignTile* y) { return x->order < y->order; });
    const int top = kLayerOrderStep - 1;
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i]->order = layer * kLayerOrderStep + std::min(static_cast<int>(i), top);
    d.counter = std::min(static_cast<int>(tiles.size()), top);
}

std::optional<Cell> CellOf(const Design& d, const Grid& g, int id) {
    const DesignTile* t = d.Find(id);
    return t ? g.CellAt(t->layer, {t->position.x, t->position.y}) : std::nullopt;
}

// The design as a board: its places as the game draws them, each showing its face (a blank none).
Board BoardOf(const Design& d) {
    std::vector<BoardPlace> places(d.tiles.size());
    std::vector<Face> faces(d.tiles.size());
    for (size_t i = 0; i < d.tiles.size(); ++i) {
        const Vec3 p = d.tiles[i].position;
        const Vec2 up = FormRaise(p.z);
        places[i] = PlaceAt({p.x + up.x, p.y + up.y, p.z}, {kTileWidth, kTileHeight}, {1, 1}, d.tiles[i].order);
        faces[i] = {IsBlank(d.tiles[i]) ? 0 : d.tiles[i].type, 0};
    }
    return Board(std::move(places), std::move(faces));
}

}  // namespace

std::vector<int> FreeAtStart(const Design& d) {
    std::vector<int> out;
    for (const size_t i : FreeTiles(BoardOf(d))) out.push_back(d.tiles[i].id);
    return out;
}

Vec3 Grid::Point(int layer, Cell cell) const {
    // As the grid has always been laid: the layer-0 point, then one thin step per layer.
    float x = (width * -12) * 0.5f + (width * static_cast<float>(cell.column)) * 0.5f;
    float y = (height * 7) * 0.5f - (height * static_cast<float>(cell.row)) * 0.5f;
    for (int k = 0; k < layer; ++k) {
        x += kFormLayerShift.x;
        y += kFormLayerShift.y;
    }
    return {x, y, static_cast<float>(-layer)};
}

std::optional<Cell> Grid::CellAt(int layer, Vec2 at) const {
    const Vec3 origin = Point(layer, {0, 0});
    const Cell c{static_cast<int>(std::lround((at.x - origin.x) / (width * 0.5f))),
                 static_cast<int>(std::lround((origin.y - at.y) / (height * 0.5f)))};
    if (!Inside(c) || !Near(Point(layer, c), {at.x, at.y, 0})) return std::nullopt;
    return c;
}

const DesignTile* Design::Find(int id) const {
    const int i = IndexOf(id);
    return i < 0 ? nullptr : &tiles[static_cast<size_t>(i)];
}

int Design::IndexOf(int id) const {
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].id == id) return static_cast<int>(i);
    return -1;
}

int Design::TileOn(const Grid& g, int layer, Cell cell) const {
    const Vec3 p = g.Point(layer, cell);
    for (const DesignTile& t : tiles)
        if (Near(t.position, p)) return t.id;
    return 0;
}

std::vector<Cell> MirrorCells(Cell cell, Mirror m) {
    std::vector<Cell> out{cell};
    auto add = [&](Cell c) {
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    const Cell lr{kGridColumns - 1 - cell.column, cell.row}, tb{cell.column, kGridRows - 1 - cell.row};
    if (m.leftRight) add(lr);
    if (m.topBottom) add(tb);
    if (m.leftRight && m.topBottom) add({lr.column, tb.row});
    return out;
}

bool IsBlank(const DesignTile& t) { return t.type < 1 || t.type > kFaceCount; }

Design StartingLayout(const Grid& g) {
    Design d;
    int n = 0;
    for (int r = 1; r < kGridRows; r += 2)
        for (int i = 1; i < kGridColumns; i += 2, ++n)
            d.tiles.push_back({0, g.Point(0, {i, r}), 0, n, kBlankSprite, d.nextId++});
    return d;
}

bool Place(Design& d, const Grid& g, int layer, Cell cell, int* placedId) {
    if (layer < 0 || layer > kLastLayer || !Grid::Inside(cell) || d.TileOn(g, layer, cell)) return false;
    d.counter += 1;
    if (d.counter >= kLayerOrderStep) RenumberLayer(d, layer);
    const int id = d.nextId++;
    d.tiles.push_back({layer, g.Point(layer, cell), 0, d.counter + layer * kLayerOrderStep, kBlankSprite, id});
    d.layers = std::max(d.layers, layer + 1);
    SortByLayer(d);
    if (placedId) *placedId = id;
    return true;
}

bool Remove(Design& d, int id) {
    const int i = d.IndexOf(id);
    if (i < 0) return false;
    d.tiles.erase(d.tiles.begin() + i);
    return true;
}

bool Paint(Design& d, int id, int face) {
    const int i = d.IndexOf(id);
    if (i < 0 || face < 1 || face > kFaceCount) return false;
    DesignTile& t = d.tiles[static_cast<size_t>(i)];
    static const FaceTable faces = MakeFaceTable();
    const std::string sprite = kFaceSprites + FaceImage(faces, face);
    if (t.type == face && t.sprite == sprite) return false;
    t.type = face;
    t.sprite = sprite;
    return true;
}

bool Reorder(Design& d, int id, int step) {
    const int i = d.IndexOf(id);
    if (i < 0) return false;
    DesignTile& t = d.tiles[static_cast<size_t>(i)];
    const int lowest = t.layer * kLayerOrderStep, highest = lowest + kLayerOrderStep - 1;
    const int order = std::clamp(t.order + step, lowest, highest);
    if (order == t.order) return false;
    t.order = order;
    return true;
}

bool Move(Design& d, const Grid& g, int id, Cell to) {
    const int i = d.IndexOf(id);
    if (i < 0 || !Grid::Inside(to)) return false;
    DesignTile& t = d.tiles[static_cast<size_t>(i)];
    if (d.TileOn(g, t.layer, to)) return false;
    t.position = g.Point(t.layer, to);
    return true;
}

bool PlaceMirrored(Design& d, const Grid& g, int layer, Cell cell, Mirror m, int* placedId) {
    if (!Place(d, g, layer, cell, placedId)) return false;
    const std::vector<Cell> cells = MirrorCells(cell, m);
    for (size_t k = 1; k < cells.size(); ++k) Place(d, g, layer, cells[k]);
    return true;
}

bool RemoveMirrored(Design& d, const Grid& g, int id, Mirror m) {
    const DesignTile* t = d.Find(id);
    if (!t) return false;
    const int layer = t->layer;
    const std::optional<Cell> cell = CellOf(d, g, id);
    Remove(d, id);
    if (cell) {
        const std::vector<Cell> cells = MirrorCells(*cell, m);
        for (size_t k = 1; k < cells.size(); ++k)
            if (const int other = d.TileOn(g, layer, cells[k])) Remove(d, other);
    }
    return true;
}

bool MoveMirrored(Design& d, const Grid& g, int id, Cell to, Mirror m) {
    const DesignTile* t = d.Find(id);
    const std::optional<Cell> from = CellOf(d, g, id);
    if (!t || !from) return Move(d, g, id, to);
    const int layer = t->layer;
    // The images are found before anything moves, so that a move onto an image's old place works.
    const std::vector<Cell> froms = MirrorCells(*from, m), tos = MirrorCells(to, m);
    std::vector<std::pair<int, Cell>> images;
    auto image = [&](Cell c, bool lr, bool tb) {
        return Cell{lr ? kGridColumns - 1 - c.column : c.column, tb ? kGridRows - 1 - c.row : c.row};
    };
    for (auto [lr, tb] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        if ((lr && !m.leftRight) || (tb && !m.topBottom)) continue;
        const Cell f = image(*from, lr, tb);
        if (f == *from) continue;
        if (const int other = d.TileOn(g, layer, f); other && other != id) images.emplace_back(other, image(to, lr, tb));
    }
    if (!Move(d, g, id, to)) return false;
    for (const auto& [other, dest] : images) Move(d, g, other, dest);
    return true;
}

bool Clear(Design& d) {
    if (d.tiles.empty() && d.layers == 1) return false;
    d.tiles.clear();
    d.layers = 1;
    d.counter = 1;
    return true;
}

bool DeleteLayer(Design& d, int layer) {
    const size_t before = d.tiles.size();
    std::erase_if(d.tiles, [&](const DesignTile& t) { return t.layer == layer; });
    return d.tiles.size() != before;
}

bool CopyLayerUp(Design& d, const Grid& g, int layer) {
    if (layer < 0 || layer >= kLastLayer) return false;
    std::vector<Cell> cells;
    for (const DesignTile& t : d.tiles)
        if (t.layer == layer)
            if (const std::optional<Cell> c = g.CellAt(layer, {t.position.x, t.position.y})) cells.push_back(*c);
    bool changed = false;
    for (const Cell c : cells) changed |= Place(d, g, layer + 1, c);
    return changed;
}

namespace {
// One attempt at giving the blank tiles faces: the board is played backwards from its full state,
// a free pair at a time, each pair two painted tiles of a face, a painted one and a blank, or two
// blanks as a new pair; a board played to its end this way can be cleared in the reverse order.
class FaceFill {
public:
    FaceFill(const Design& d, const FreeTileGraph& g, const std::map<int, int>& painted, size_t blanks, std::mt19937& r)
        : graph(g), random(r), left(painted), blanksLeft(blanks), remaining(d.tiles.size()) {
        const size_t n = d.tiles.size();
        for (const auto& [f, c] : painted) used[static_cast<size_t>(f)] = c;
        present.assign(n, 1);
        face.resize(n);
        for (size_t i = 0; i < n; ++i) face[i] = IsBlank(d.tiles[i]) ? 0 : d.tiles[i].type;
        isFree.resize(n);
        for (size_t i = 0; i < n; ++i) isFree[i] = graph.IsFree(i, present);
    }
    // Takes pairs until the board is empty (true) or no move is open (false).
    bool Run() {
        while (remaining > 0) {
            const std::vector<Take> moves = openMoves();
            if (moves.empty()) return false;
            take(moves[pick(moves.size())]);
        }
        return true;
    }
    // Every tile's face once Run has ended well.
    [[nodiscard]] const std::vector<int>& Faces() const { return face; }

private:
    struct Take {
        size_t a, b;
        int face;  // the blanks' new face; 0 for two painted
    };
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }
    // Two different members of `from`, at random.
    std::pair<size_t, size_t> pickTwo(const std::vector<size_t>& from) {
        const size_t x = pick(from.size());
        size_t y = pick(from.size() - 1);
        if (y >= x) ++y;
        return {from[x], from[y]};
    }
    // The moves open now: two painted of a face, a painted one and a blank (while the blanks left
    // still cover every face that needs one), or two blanks as a new pair.
    std::vector<Take> openMoves() {
        std::map<int, std::vector<size_t>> freePainted;
        std::vector<size_t> freeBlank;
        for (size_t i = 0; i < face.size(); ++i)
            if (present[i] && isFree[i]) {
                if (face[i] == 0) freeBlank.push_back(i);
                else freePainted[face[i]].push_back(i);
            }
        size_t oddNeed = 0;  // faces whose painted tiles left are odd: each needs a blank
        for (const auto& [f, c] : left) oddNeed += static_cast<size_t>(c % 2);
        std::vector<Take> moves;
        for (auto& [f, members] : freePainted) {
            if (members.size() >= 2) {
                const auto [a, b] = pickTwo(members);
                moves.push_back({a, b, 0});
            }
            const size_t needAfter = left[f] % 2 ? oddNeed - 1 : oddNeed + 1;
            if (!freeBlank.empty() && blanksLeft >= 1 + needAfter)
                moves.push_back({members[pick(members.size())], freeBlank[pick(freeBlank.size())], f});
        }
        if (freeBlank.size() >= 2 && blanksLeft >= 2 + oddNeed) {
            // A new pair takes one of the faces used least so far, so that the faces spread.
            const int fewest = *std::min_element(used.begin() + 1, used.end());
            std::vector<int> rare;
            for (int f = 1; f <= kFaceCount; ++f)
                if (used[static_cast<size_t>(f)] == fewest) rare.push_back(f);
            const auto [a, b] = pickTwo(freeBlank);
            moves.push_back({a, b, rare[pick(rare.size())]});
        }
        return moves;
    }
    void take(const Take& m) {
        for (const size_t i : {m.a, m.b}) {
            if (face[i] == 0) {
                face[i] = m.face;
                ++used[static_cast<size_t>(m.face)];
                --blanksLeft;
            } else {
                --left[face[i]];
            }
            present[i] = 0;
        }
        remaining -= 2;
        for (const size_t gone : {m.a, m.b})
            for (const uint32_t k : graph.Dependents(gone))
                if (present[k]) isFree[k] = graph.IsFree(k, present);
    }

    const FreeTileGraph& graph;
    std::mt19937& random;
    std::map<int, int> left;  // painted tiles still on the board, by face
    std::array<int, kFaceCount + 1> used{};  // tiles of each face, painted or given
    size_t blanksLeft, remaining;
    std::vector<uint8_t> present, isFree;
    std::vector<int> face;
};
}  // namespace

bool FillFaces(Design& d, uint32_t seed, int attempts) {
    const size_t n = d.tiles.size();
    std::vector<size_t> blanks;
    for (size_t i = 0; i < n; ++i)
        if (IsBlank(d.tiles[i])) blanks.push_back(i);
    if (blanks.empty() || n % 2) return false;

    // The places as the game draws them, under the game's own free-tile rules.
    const Board board = BoardOf(d);
    std::map<int, int> painted;  // face -> painted tiles
    for (const DesignTile& t : d.tiles)
        if (!IsBlank(t)) ++painted[t.type];
    std::mt19937 random(seed);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        FaceFill fill(d, board.Layout().Graph(), painted, blanks.size(), random);
        if (!fill.Run()) continue;
        for (const size_t i : blanks) Paint(d, d.tiles[i].id, fill.Faces()[i]);
        return true;
    }
    return false;
}

}  // namespace ts

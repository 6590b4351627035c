/*
 * Decides which tiles are free, which pairs may be taken and what board a move leaves. The
 * layout's graph is built once with every place active; each query hands it the board's present
 * bytes, so taking a tile changes only bytes and a count. FreeTiles, CanTake and both pair checks
 * rest on IsFree, and Take answers with a changed copy. The shuffle functions number the tiles in
 * play by place order, and that numbering links their results to the board.
 */
#include "play/Board.h"

#include <algorithm>

namespace ts {

namespace {

FreeTileGraph GraphOf(const std::vector<BoardPlace>& places, float probe) {
    std::vector<TileGeometry> geometry(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        const BoardPlace& p = places[i];
        TileGeometry& g = geometry[i];
        g.position = p.at;
        g.scaleX = p.scale.x;
        g.scaleY = p.scale.y;
        g.bounds = p.bounds;
        g.hasCollider = true;
        g.active = true;
    }
    return FreeTileGraph(std::span<const TileGeometry>(geometry), probe);
}

}  // namespace

BoardPlace PlaceAt(Vec3 at, Vec2 size, Vec2 scale, int order) {
    // The size is used as given and not multiplied by the scale: a 4 by 6 tile at (10, 5) gets the
    // rectangle 8, 2, 12, 8 at any scale.
    return {at, {at.x - size.x * 0.5f, at.y - size.y * 0.5f, at.x + size.x * 0.5f, at.y + size.y * 0.5f}, scale, order};
}

// The graph is built from the member, not from the moved-out parameter, so places must stay
// declared before graph in the class.
BoardLayout::BoardLayout(std::vector<BoardPlace> p, float probe) : places(std::move(p)), graph(GraphOf(places, probe)) {}

Board::Board(std::shared_ptr<const BoardLayout> l, std::vector<Face> f)
    : layout(std::move(l)), faces(std::move(f)) {
    // A face list that does not fit the layout is a caller's fault; the board keeps to the layout.
    faces.resize(layout ? layout->Size() : 0);
    present.assign(faces.size(), 1);
    left = faces.size();
}

Board::Board(std::vector<BoardPlace> places, std::vector<Face> f)
    : Board(std::make_shared<const BoardLayout>(std::move(places)), std::move(f)) {}

void Board::SetInPlay(size_t i, bool inPlay) {
    // Setting the state a place already has must not touch the count, or left would drift from the
    // number of non-zero bytes.
    if ((present[i] != 0) == inPlay) return;
    present[i] = inPlay;
    inPlay ? ++left : --left;
}

Openness OpennessOf(const Board& b, size_t i) { return b.Layout().Graph().Open(i, b.Present()); }

bool IsFree(const Board& b, size_t i) { return b.InPlay(i) && b.Layout().Graph().IsFree(i, b.Present()); }

std::vector<size_t> FreeTiles(const Board& b) {
    std::vector<size_t> out;
    for (size_t i = 0; i < b.Size(); ++i)
        if (IsFree(b, i)) out.push_back(i);
    return out;
}

bool TilesMatch(const Face& a, const Face& b) { return TilesMatch(a.type, a.group, b.type, b.group); }

bool CanTake(const Board& b, size_t x, size_t y) {
    // The range checks come before IsFree, which indexes the board without checking.
    return x != y && x < b.Size() && y < b.Size() && IsFree(b, x) && IsFree(b, y) && TilesMatch(b.FaceAt(x), b.FaceAt(y));
}

std::optional<Board> Take(const Board& b, size_t x, size_t y) {
    if (!CanTake(b, x, y)) return std::nullopt;
    // The copy shares the layout by pointer and owns its faces and present bytes, so b stays
    // usable as the undo state.
    Board next = b;
    next.SetInPlay(x, false);
    next.SetInPlay(y, false);
    return next;
}

std::optional<std::pair<size_t, size_t>> FirstFreePair(const Board& b) {
    const std::vector<size_t> free = FreeTiles(b);
    for (size_t m = 0; m < free.size(); ++m)
        for (size_t k = m + 1; k < free.size(); ++k)
            if (TilesMatch(b.FaceAt(free[m]), b.FaceAt(free[k]))) return std::pair{free[m], free[k]};
    return std::nullopt;
}

bool HasFreePair(const Board& b) {
    // Free tiles by match class: a second of one class is a pair.
    std::vector<int> seen;
    for (size_t i = 0; i < b.Size(); ++i) {
        if (!IsFree(b, i)) continue;
        const int key = MatchClass(b.FaceAt(i).type, b.FaceAt(i).group);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return true;
        seen.push_back(key);
    }
    return false;
}

std::vector<size_t> Holders(const Board& b, size_t i) {
    const FreeTileGraph& g = b.Layout().Graph();
    std::vector<size_t> out;
    for (const uint32_t j : g.Above(i))
        if (b.InPlay(j)) out.push_back(j);
    std::sort(out.begin(), out.end());
    if (!out.empty()) return out;
    // Uncovered: held only when both sides are blocked, and then by one tile on each side.
    for (const auto side : {g.Left(i), g.Right(i)}) {
        size_t by = SIZE_MAX;
        for (const uint32_t j : side)
            if (b.InPlay(j) && j != i) by = std::min<size_t>(by, j);
        // One open side is enough to free the tile, so a blocker already found on the other side
        // is dropped too.
        if (by == SIZE_MAX) return {};
        out.push_back(by);
    }
    return out;
}

std::optional<std::vector<size_t>> ShuffleArrangement(const Board& b, Device& random, ArrangementBudget budget) {
    std::vector<ShuffleTile> tiles;
    tiles.reserve(b.TilesLeft());
    // Tile k here is the k-th place in play; WinnableFaces counts in the same order, so the two
    // loops must change together.
    for (size_t i = 0; i < b.Size(); ++i)
        if (b.InPlay(i)) tiles.push_back({b.FaceAt(i).type, b.FaceAt(i).group});
    return SolvableArrangement(b.Layout().Graph(), b.Present(), tiles, random, budget);
}

std::optional<std::vector<Face>> WinnableFaces(const Board& b, Device& random, ArrangementBudget budget) {
    const auto placeOf = ShuffleArrangement(b, random, budget);
    if (!placeOf) return std::nullopt;
    std::vector<Face> faces(b.Size());
    for (size_t i = 0; i < b.Size(); ++i) faces[i] = b.FaceAt(i);
    size_t k = 0;
    // With places 0, 2 and 5 in play and placeOf {5, 0, 2}, the face of 0 goes to 5, that of 2 to
    // 0 and that of 5 to 2. Faces are read from b because the copy is being overwritten.
    for (size_t i = 0; i < b.Size(); ++i)
        if (b.InPlay(i)) faces[(*placeOf)[k++]] = b.FaceAt(i);
    return faces;
}

std::vector<int> MatchClasses(const Board& b) {
    std::vector<int> classes(b.Size());
    for (size_t i = 0; i < b.Size(); ++i) classes[i] = MatchClass(b.FaceAt(i).type, b.FaceAt(i).group);
    return classes;
}

std::unique_ptr<ClearSearch> ClearSearchOf(const Board& b, size_t maxStates, bool listOrderFirst) {
    return std::make_unique<ClearSearch>(b.Layout().Graph(), MatchClasses(b), b.Present(), maxStates, listOrderFirst);
}

}  // namespace ts

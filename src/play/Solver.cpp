#include "play/Solver.h"

#include "play/ClearSearch.h"

namespace formcheck {
namespace {

ts::Rect rectOf(const Tile& t) {
    return {t.x - t.w * 0.5f, t.y - t.h * 0.5f, t.x + t.w * 0.5f, t.y + t.h * 0.5f};
}

bool allRemoved(std::span<const uint32_t> list, const Removed& r) {
    for (uint32_t j : list)
        if (!Board::IsRemoved(r, j)) return false;
    return true;
}

} // namespace

Tile Drawn(Tile fileTile) {
    const ts::Vec2 up = ts::FormRaise(fileTile.z);
    fileTile.x += up.x * fileTile.scaleX;
    fileTile.y += up.y * fileTile.scaleY;
    return fileTile;
}

namespace {
ts::FreeTileGraph GraphOf(const std::vector<Tile>& tiles) {
    std::vector<ts::TileGeometry> geometry(tiles.size());
    for (size_t i = 0; i < tiles.size(); i++) {
        const Tile& t = tiles[i];
        ts::TileGeometry& g = geometry[i];
        g.position = {t.x, t.y, t.z};
        g.scaleX = t.scaleX;
        g.scaleY = t.scaleY;
        g.bounds = rectOf(t);
        g.hasCollider = true;
        g.active = true;
    }
    return ts::FreeTileGraph(std::span<const ts::TileGeometry>(geometry), kTileWidth);
}
} // namespace

Board::Board(std::vector<Tile> boardTiles) : tiles(std::move(boardTiles)), graph(GraphOf(tiles)) {}

bool Board::IsOpenAbove(size_t i, const Removed& r) const { return allRemoved(graph.Above(i), r); }
bool Board::IsOpenLeft(size_t i, const Removed& r) const { return allRemoved(graph.Left(i), r); }
bool Board::IsOpenRight(size_t i, const Removed& r) const { return allRemoved(graph.Right(i), r); }

std::vector<size_t> Board::FreeTiles(const Removed& r) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < tiles.size(); i++)
        if (!IsRemoved(r, i) && IsFree(i, r)) out.push_back(i);
    return out;
}

Solution Solve(const Board& board, size_t maxStates, const std::atomic<bool>* stop) {
    Solution s;
    std::vector<int> classes(board.Size());
    for (size_t i = 0; i < board.Size(); i++) classes[i] = ts::MatchClass(board.TileAt(i).type, board.TileAt(i).group);
    ts::ClearSearch search(board.Graph(), std::move(classes), std::vector<uint8_t>(board.Size(), 1), maxStates);
    const ts::ClearVerdict v = search.Run(SIZE_MAX, std::chrono::steady_clock::time_point::max(), stop);
    s.solvable = v == ts::ClearVerdict::Clearable;
    s.gaveUp = v == ts::ClearVerdict::Unknown;
    for (const auto& [a, b] : search.Line()) s.pairs.emplace_back(a, b);
    s.states = search.States();
    return s;
}

} // namespace formcheck

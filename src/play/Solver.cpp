#include "play/Solver.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "play/FreeTileRules.h"

namespace formcheck {
namespace {

ts::Rect rectOf(const Tile& t) {
    return {t.x - t.w * 0.5f, t.y - t.h * 0.5f, t.x + t.w * 0.5f, t.y + t.h * 0.5f};
}

bool allRemoved(const std::vector<uint32_t>& list, const Removed& r) {
    for (uint32_t j : list)
        if (!Board::IsRemoved(r, j)) return false;
    return true;
}

struct RemovedHash {
    size_t operator()(const Removed& r) const {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t w : r) h = (h ^ w) * 1099511628211ull ^ (h >> 29);
        return size_t(h);
    }
};

} // namespace

Tile Drawn(Tile fileTile) {
    const ts::Vec2 up = ts::FormRaise(fileTile.z);
    fileTile.x += up.x * fileTile.scaleX;
    fileTile.y += up.y * fileTile.scaleY;
    return fileTile;
}

Board::Board(std::vector<Tile> boardTiles) : tiles(std::move(boardTiles)) {
    size_t n = tiles.size();
    above.resize(n);
    left.resize(n);
    right.resize(n);
    for (size_t i = 0; i < n; i++) {
        // The game's own rules, on the tiles as the loader placed them.
        const Tile& t = tiles[i];
        const ts::Rect rt = rectOf(t);
        const ts::Vec3 pos{t.x, t.y, t.z};
        const ts::Vec3 leftProbe = ts::SideProbe(pos, t.scaleX, kTileWidth, -1);
        const ts::Vec3 rightProbe = ts::SideProbe(pos, t.scaleX, kTileWidth, +1);
        for (size_t j = 0; j < n; j++) {
            if (j == i) continue;
            const Tile& u = tiles[j];
            const ts::Rect ru = rectOf(u);
            if (ts::LiesOn(ru, u.z, rt, t.z, {t.scaleX, t.scaleY})) above[i].push_back(uint32_t(j));
            if (ts::BlocksSide(ru, u.z, leftProbe)) left[i].push_back(uint32_t(j));
            if (ts::BlocksSide(ru, u.z, rightProbe)) right[i].push_back(uint32_t(j));
        }
    }
}

bool Board::IsOpenAbove(size_t i, const Removed& r) const { return allRemoved(above[i], r); }
bool Board::IsOpenLeft(size_t i, const Removed& r) const { return allRemoved(left[i], r); }
bool Board::IsOpenRight(size_t i, const Removed& r) const { return allRemoved(right[i], r); }

std::vector<size_t> Board::FreeTiles(const Removed& r) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < tiles.size(); i++)
        if (!IsRemoved(r, i) && IsFree(i, r)) out.push_back(i);
    return out;
}

namespace {

struct Search {
    const Board& b;
    size_t maxStates;
    const std::atomic<bool>* stop;
    std::unordered_set<Removed, RemovedHash> failed;
    std::vector<std::pair<size_t, size_t>> path;
    size_t states = 0;
    bool gaveUp = false;

    bool dfs(Removed& r, size_t left) {
        if (left == 0) return true;
        if (failed.count(r)) return false;
        if (++states > maxStates || (stop && stop->load(std::memory_order_relaxed))) {
            gaveUp = true;
            return false;
        }
        auto fr = b.FreeTiles(r);
        std::map<int, std::vector<size_t>> freeByType;
        for (size_t i : fr) freeByType[b.TileAt(i).type].push_back(i);
        std::map<int, int> remainingByType;
        for (size_t i = 0; i < b.Size(); i++)
            if (!Board::IsRemoved(r, i)) remainingByType[b.TileAt(i).type]++;

        // Safe move: every remaining tile of an id is free. Removing tiles only ever frees
        // others, so taking them all now cannot spoil a solution.
        for (auto& [type, v] : freeByType) {
            if (int(v.size()) == remainingByType[type] && v.size() % 2 == 0) {
                Removed next = r;
                size_t mark = path.size();
                for (size_t k = 0; k + 1 < v.size(); k += 2) {
                    Board::Remove(next, v[k]);
                    Board::Remove(next, v[k + 1]);
                    path.push_back({v[k], v[k + 1]});
                }
                if (dfs(next, left - v.size())) return true;
                path.resize(mark);
                if (!gaveUp) failed.insert(r);
                return false;
            }
        }
        for (auto& [type, v] : freeByType) {
            if (v.size() < 2) continue;
            for (size_t a = 0; a < v.size(); a++)
                for (size_t c = a + 1; c < v.size(); c++) {
                    Removed next = r;
                    Board::Remove(next, v[a]);
                    Board::Remove(next, v[c]);
                    path.push_back({v[a], v[c]});
                    if (dfs(next, left - 2)) return true;
                    path.pop_back();
                    if (gaveUp) return false;
                }
        }
        failed.insert(r);
        return false;
    }
};

} // namespace

Solution Solve(const Board& board, size_t maxStates, const std::atomic<bool>* stop) {
    Solution s;
    std::map<int, int> counts;
    for (size_t i = 0; i < board.Size(); i++) counts[board.TileAt(i).type]++;
    for (auto& [t, c] : counts)
        if (c % 2) return s; // an odd id can never be cleared
    Search search{board, maxStates, stop, {}, {}, 0, false};
    Removed r = board.None();
    s.solvable = search.dfs(r, board.Size());
    s.gaveUp = !s.solvable && search.gaveUp;
    s.pairs = std::move(search.path);
    s.states = search.states;
    return s;
}

} // namespace formcheck

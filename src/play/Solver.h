// The form checker's view of a board: plain tile records, with the game's own free-tile relations
// (play/FreeTileRules.h: FreeTileGraph) and the game's own search (play/ClearSearch.h) over them,
// so the checker, the form generator, the editor and the game agree on every verdict.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/FreeTileRules.h"

namespace formcheck {

using ts::kTileHeight;
using ts::kTileWidth;

struct Tile {
    float x = 0, y = 0, z = 0; // world position of the centre, as the board draws it
    float w = kTileWidth, h = kTileHeight; // collider rectangle size (world units)
    float scaleX = 1, scaleY = 1;          // world scale (the side probe's distance, the layer shift)
    int type = 0;              // face id
    int group = 0;             // 0: matches its own face id only; 2 flowers, 3 seasons (the game's groups)
};

// A tile record of a form file (its layers at the file's thin step) where the board draws it.
[[nodiscard]] Tile Drawn(Tile fileTile);

// A set of removed tiles, one bit per tile.
using Removed = std::vector<uint64_t>;

class Board {
public:
    explicit Board(std::vector<Tile> boardTiles);

    [[nodiscard]] size_t Size() const { return tiles.size(); }
    [[nodiscard]] const Tile& TileAt(size_t i) const { return tiles[i]; }
    // The set with no tile removed.
    [[nodiscard]] Removed None() const { return Removed((tiles.size() + 63) / 64, 0); }

    [[nodiscard]] bool IsOpenAbove(size_t i, const Removed& r) const;
    [[nodiscard]] bool IsOpenLeft(size_t i, const Removed& r) const;
    [[nodiscard]] bool IsOpenRight(size_t i, const Removed& r) const;
    [[nodiscard]] bool IsFree(size_t i, const Removed& r) const {
        return IsOpenAbove(i, r) && (IsOpenLeft(i, r) || IsOpenRight(i, r));
    }
    // Indices of the tiles not removed and free.
    [[nodiscard]] std::vector<size_t> FreeTiles(const Removed& r) const;

    static bool IsRemoved(const Removed& r, size_t i) { return (r[i >> 6] >> (i & 63)) & 1u; }
    static void Remove(Removed& r, size_t i) { r[i >> 6] |= uint64_t(1) << (i & 63); }

    [[nodiscard]] const ts::FreeTileGraph& Graph() const { return graph; }

private:
    std::vector<Tile> tiles;
    ts::FreeTileGraph graph;  // tiles that cover i, and tiles that contain its side probes
};

struct Solution {
    bool solvable = false;
    bool gaveUp = false;          // the state budget ran out before an answer
    std::vector<std::pair<size_t, size_t>> pairs; // removal order when solvable
    size_t states = 0;            // distinct states explored
};

// Can every tile be removed by taking free pairs of equal face id (or of one group)? The game's
// exact search (ClearSearch). `maxStates` bounds the work; setting `*stop` (from another thread)
// ends it early, as a give-up.
Solution Solve(const Board& board, size_t maxStates = 4'000'000, const std::atomic<bool>* stop = nullptr);

} // namespace formcheck

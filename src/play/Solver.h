// The form checker's view of a board: plain tile records, made into the game's own board model
// (play/Board.h) and searched by the game's own search (play/ClearSearch.h), so the checker, the
// form generator, the editor and the game agree on every verdict.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/Board.h"
#include "play/BoardGeometry.h"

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

// The board of these records, every one in play: each record a place (its rectangle and scale,
// where it is drawn) showing its face, so the checker asks the game's own rules (play/Board.h).
[[nodiscard]] ts::Board BoardOf(const std::vector<Tile>& tiles);

struct Solution {
    bool solvable = false;
    bool gaveUp = false;          // the state budget ran out before an answer
    std::vector<std::pair<size_t, size_t>> pairs; // removal order when solvable
    size_t states = 0;            // distinct states explored
};

// Can every tile in play be removed by taking free pairs of equal face id (or of one group)? The game's
// exact search (ClearSearch). `maxStates` bounds the work; setting `*stop` (from another thread)
// ends it early, as a give-up.
Solution Solve(const ts::Board& board, size_t maxStates = 4'000'000, const std::atomic<bool>* stop = nullptr);

} // namespace formcheck

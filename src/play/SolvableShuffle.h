#pragma once
// Which tile goes to which place in a shuffle, chosen so that the board stays winnable. The
// places are played backwards: two places that would be free get a pair of matching tiles and
// are taken away, again and again, so the order of the choices is itself a solution. A random
// choice can run into a dead end (fewer than two free places); then the search starts over, within
// a bounded number of attempts and time.
#include <cstddef>
#include <optional>
#include <vector>

#include "play/FreeTileRules.h"

namespace ts {

class Device;

// The face of a tile to be placed.
struct ShuffleTile {
    int type = 0;
    int group = 0;
};

struct ArrangementBudget {
    int attempts = 200;      // fresh starts after a dead end
    double milliseconds = 4;  // wall time over all attempts
};

// `places`: the free-tile rules over the places (one per tile); `tiles`: the faces to put on them.
// Returns placeOf[tile], or nothing when the tiles can't be paired (a class with an odd count) or no
// winnable arrangement turned up within the budget. Draws its choices from `random`.
[[nodiscard]] std::optional<std::vector<size_t>> SolvableArrangement(const FreeTileGraph& places,
                                                                     const std::vector<ShuffleTile>& tiles, Device& random,
                                                                     ArrangementBudget budget = {});
// The same over the places with inPlay[i] != 0 only (one tile per such place); the others neither
// block nor take a tile. placeOf[tile] is a place index of `places`.
[[nodiscard]] std::optional<std::vector<size_t>> SolvableArrangement(const FreeTileGraph& places, const std::vector<uint8_t>& inPlay,
                                                                     const std::vector<ShuffleTile>& tiles, Device& random,
                                                                     ArrangementBudget budget = {});

}  // namespace ts

#pragma once
// Whether the tiles in play can all be cleared, with full knowledge of the faces: an exact
// depth-first search over the sets of tiles left, with a memo of the sets known to fail, the safe
// reductions (when every tile left of a class is free, taking two of them never spoils a clearing)
// and a cheap proof of a dead end (the last two tiles of classes lying over each other in a ring). It runs
// in slices, so a frame gives it a few milliseconds and the browser, which has no threads, behaves
// as the desktop does. It is exact where it answers and says Unknown when its budget runs out.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "play/FreeTileRules.h"

namespace ts {

enum class ClearVerdict {
    Searching,     // not decided yet: Run again
    Clearable,     // Line() clears the board
    NotClearable,  // proved: no order of moves clears it
    Unknown,       // the state budget ran out, or the search was stopped
};

// Which tiles may be taken together: one class per face, one for all flowers, one for all seasons.
[[nodiscard]] inline int MatchClass(int type, int group) { return group >= 1 ? -group : type; }

class ClearSearch {
public:
    using Pair = std::pair<uint32_t, uint32_t>;
    // `graph`: the free-tile relations of the tiles; `classes[i]`: tile i's match class;
    // `present[i]`: tile i is in play (the others count as taken). `maxStates` bounds the work
    // (each state is one set of tiles left, expanded once; a 144-tile deal needs some hundreds).
    // With `listOrderFirst`, the pairs of the start are tried in list order (the first free tile,
    // its first free partner), so the line begins with the rules' own hint whenever that pair keeps
    // the board clearable.
    ClearSearch(FreeTileGraph graph, std::vector<int> classes, std::vector<uint8_t> present, size_t maxStates = 400'000,
                bool listOrderFirst = false);

    // Searches until decided, or `slice` more states are spent, or the clock passes `until`, or
    // `*stop` is set (then Unknown). Returns the verdict so far.
    ClearVerdict Run(size_t slice = SIZE_MAX, std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
                     const std::atomic<bool>* stop = nullptr);
    [[nodiscard]] ClearVerdict Verdict() const { return verdict; }
    // The pairs, in order, that clear the board (Clearable only); tile indices of the input.
    [[nodiscard]] const std::vector<Pair>& Line() const { return line; }
    // States expanded so far.
    [[nodiscard]] size_t States() const { return states; }
    [[nodiscard]] const FreeTileGraph& Graph() const { return graph; }

private:
    using Bits = std::vector<uint64_t>;  // one bit per tile in play
    // The sets known to fail, kept whole (so the search stays exact) in one flat pool of words
    // with an open-addressed table of their numbers: some 30 bytes a set on a 144-tile board.
    class LostSets {
    public:
        void Reset(size_t wordsPerSet);
        [[nodiscard]] bool Contains(const Bits& b) const;
        void Insert(const Bits& b);
        void Clear();

    private:
        [[nodiscard]] static uint64_t Hash(const Bits& b);
        [[nodiscard]] bool Equal(uint32_t set, const Bits& b) const;
        size_t words = 1;
        std::vector<uint64_t> pool;
        std::vector<uint32_t> table;  // 0: empty, else set number + 1
        size_t count = 0;
    };
    struct Frame {
        Bits present;
        size_t left = 0;
        std::vector<Pair> moves;  // best first
        size_t next = 0;
    };
    [[nodiscard]] bool has(const Bits& b, size_t i) const { return (b[i >> 6] >> (i & 63)) & 1u; }
    [[nodiscard]] bool isFree(const Bits& b, size_t i) const;
    // The moves worth trying from `f.present` (empty: a dead end).
    void expand(Frame& f, bool inListOrder = false);
    // Proves a dead end from the classes with two tiles left (needs leftOf of `present`).
    [[nodiscard]] bool deadlocked(const Bits& present);

    FreeTileGraph graph;
    std::vector<int> classOf;  // dense class number per tile
    size_t classCount = 0;
    size_t maxStates;
    size_t states = 0;
    ClearVerdict verdict = ClearVerdict::Searching;
    std::vector<Frame> stack;
    bool listOrderFirst = false;
    bool rootExpanded = false;
    // Restarts: a line that wanders into a large lost region is given up after its share of states
    // and the search begins again with other tie-breaks, the memo of lost sets kept (so it stays
    // exact). The shares double each time.
    Bits rootPresent;
    size_t rootLeft = 0;
    size_t attempt = 0, attemptStates = 0, attemptBudget = 2000;
    uint64_t noise = 0x2545f4914f6cdd1dull;  // the first Run expands the start, so a stop flag set before wins
    LostSets failed;
    std::vector<Pair> line;
    // Scratch of expand().
    std::vector<std::vector<uint32_t>> freeOf;
    std::vector<uint32_t> leftOf;
    std::vector<std::vector<uint32_t>> tilesOf;
    std::vector<Pair> edges;
    std::vector<uint32_t> walk, stamp;
    uint32_t stampNow = 0;
    std::vector<uint8_t> colour;
    std::vector<std::pair<uint32_t, size_t>> ringPath;
};

}  // namespace ts

/*
 * Settles whether a board can be cleared by a depth-first search over bitmasks of the tiles left.
 * The constructor renumbers the classes, decides empty boards and odd classes at once, and
 * otherwise pushes a root frame. Run takes the next move of the top frame, clears two bits, skips
 * the result if it is in the lost sets, and has expand list its moves. Expand refills leftOf
 * before it calls deadlocked, which reads it. A frame with no moves left is recorded as lost and
 * popped, so an empty stack proves that nothing clears the board.
 */
#include "play/ClearSearch.h"

#include <algorithm>
#include <unordered_map>

namespace ts {

// Only picks the first slot to probe: Equal compares whole sets, so a collision costs a step and
// never a wrong answer. The last shift folds high bits into the low ones, which are all the mask
// keeps.
uint64_t ClearSearch::LostSets::Hash(const Bits& b) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint64_t w : b) {
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    return h ^ (h >> 33);
}

void ClearSearch::LostSets::Reset(size_t wordsPerSet) {
    words = std::max<size_t>(1, wordsPerSet);
    Clear();
}

void ClearSearch::LostSets::Clear() {
    pool = {};
    table = {};
    count = 0;
}

// `set` counts from 0, one less than the table's entry. `b` must have exactly `words` words, or
// the offset would point into the wrong set.
bool ClearSearch::LostSets::Equal(uint32_t set, const Bits& b) const {
    return std::equal(b.begin(), b.end(), pool.begin() + static_cast<std::ptrdiff_t>(set * words));
}

bool ClearSearch::LostSets::Contains(const Bits& b) const {
    if (table.empty()) return false;
    const size_t mask = table.size() - 1;
    // The table's size is 1024 times a power of two, so the mask wraps the index. At most half the
    // slots are filled, so the probe always meets an empty one and ends.
    for (size_t at = Hash(b) & mask;; at = (at + 1) & mask) {
        if (table[at] == 0) return false;
        if (Equal(table[at] - 1, b)) return true;
    }
}

void ClearSearch::LostSets::Insert(const Bits& b) {
    // Grows before the table is more than half full: with 512 sets in 1024 slots, 513 * 2 = 1026
    // exceeds 1024 and the table doubles to 2048.
    if ((count + 1) * 2 > table.size()) {
        // Twice as many slots, the sets placed again.
        std::vector<uint32_t> old = std::move(table);
        table.assign(std::max<size_t>(1024, old.size() * 2), 0);
        const size_t mask = table.size() - 1;
        for (uint32_t e : old) {
            if (!e) continue;
            const Bits set(pool.begin() + static_cast<std::ptrdiff_t>((e - 1) * words),
                           pool.begin() + static_cast<std::ptrdiff_t>(e * words));
            // The mask has changed, so each set must be hashed again. The stored sets are all
            // different, so any empty slot will do without comparing.
            size_t at = Hash(set) & mask;
            while (table[at]) at = (at + 1) & mask;
            table[at] = e;
        }
    }
    const size_t mask = table.size() - 1;
    size_t at = Hash(b) & mask;
    while (table[at]) {
        if (Equal(table[at] - 1, b)) return;
        at = (at + 1) & mask;
    }
    pool.insert(pool.end(), b.begin(), b.end());
    // Counting up first keeps 0 free to mean empty: the first set is stored as 1 and read back as
    // set 0.
    table[at] = static_cast<uint32_t>(++count);
}

ClearSearch::ClearSearch(FreeTileGraph relations, std::vector<int> classes, std::vector<uint8_t> present, size_t budget,
                         bool listOrder)
    : graph(std::move(relations)), maxStates(budget), listOrderFirst(listOrder) {
    const size_t n = graph.Size();
    std::unordered_map<int, int> dense;
    classOf.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int key = i < classes.size() ? classes[i] : 0;
        // The size is read before the insertion, and a known key keeps its number: classes 7, -1,
        // 7 become 0, 1, 0.
        classOf[i] = dense.emplace(key, static_cast<int>(dense.size())).first->second;
    }
    classCount = dense.size();
    freeOf.resize(classCount);
    tilesOf.resize(classCount);
    leftOf.assign(classCount, 0);
    colour.assign(classCount, 0);
    stamp.assign(n, 0);

    Frame root;
    root.present.assign((n + 63) / 64, 0);
    std::vector<size_t> count(classCount, 0);
    for (size_t i = 0; i < n; ++i)
        if (i < present.size() && present[i]) {
            // The upper bits of the index choose the word and the low six the bit: tile 70 is bit
            // 6 of word 1.
            root.present[i >> 6] |= uint64_t{1} << (i & 63);
            ++root.left;
            ++count[static_cast<size_t>(classOf[i])];
        }
    // An empty board counts as cleared with an empty line, and Run returns this verdict without
    // searching.
    if (root.left == 0) {
        verdict = ClearVerdict::Clearable;
        return;
    }
    // A class with an odd number of tiles can never be cleared.
    for (size_t c : count)
        if (c % 2) {
            verdict = ClearVerdict::NotClearable;
            return;
        }
    failed.Reset(root.present.size());
    // Copied before the root is moved onto the stack, since each restart rebuilds its root from
    // these two fields.
    rootPresent = root.present;
    rootLeft = root.left;
    stack.push_back(std::move(root));
}

// A tile is free when nothing in play lies above it and at least one side is open. An empty
// blocker list counts as open.
bool ClearSearch::isFree(const Bits& b, size_t i) const {
    auto clear = [&](std::span<const uint32_t> blockers) {
        for (uint32_t j : blockers)
            if (has(b, j)) return false;
        return true;
    };
    return clear(graph.Above(i)) && (clear(graph.Left(i)) || clear(graph.Right(i)));
}

// True is a proof. False only means that no such order was found, and the set may still be lost.
bool ClearSearch::deadlocked(const Bits& present) {
    // A class with two tiles left is taken in one move, after every tile that lies on either of
    // them (through tiles still in play). So "the pair of class d lies over a tile of class c"
    // orders d before c; a class over itself, or a ring of such orders, can never be cleared.
    const size_t n = graph.Size();
    for (auto& v : tilesOf) v.clear();
    for (size_t w = 0; w < present.size(); ++w)
        for (uint64_t bits = present[w]; bits; bits &= bits - 1) {
            // The loop runs only while `bits` is not zero, as counting trailing zeros of zero is
            // undefined. Each round drops the lowest set bit.
            const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            if (i >= n) break;
            const auto c = static_cast<size_t>(classOf[i]);
            if (leftOf[c] == 2) tilesOf[c].push_back(static_cast<uint32_t>(i));
        }
    edges.clear();
    ++stampNow;
    for (size_t c = 0; c < classCount; ++c) {
        if (tilesOf[c].size() != 2) continue;
        ++stampNow;  // one walk per class: the tiles over either of its two
        walk.assign(tilesOf[c].begin(), tilesOf[c].end());
        while (!walk.empty()) {
            const uint32_t x = walk.back();
            walk.pop_back();
            for (uint32_t u : graph.Above(x)) {
                // The two starting tiles are not stamped, so if one lies over the other the walk
                // reaches it and the class test below proves the dead end.
                if (!has(present, u) || stamp[u] == stampNow) continue;
                stamp[u] = stampNow;
                const auto d = static_cast<size_t>(classOf[u]);
                if (d == c) return true;
                // The edge says d goes before c. A class with more tiles left gets no edge, as its
                // tiles may go in separate moves, but the walk continues through it because
                // whatever covers it must go earlier too.
                if (leftOf[d] == 2) edges.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(d)});
                walk.push_back(u);
            }
        }
    }
    if (edges.empty()) return false;
    // A ring among the orders: depth-first, marking the classes on the current path.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::fill(colour.begin(), colour.end(), uint8_t{0});
    // Sorting put the edges of a class side by side, and this finds the first. With (1,4), (3,1),
    // (3,5) class 3 gets 1; class 2 also gets 1, but that edge starts with 3, so class 2 has none.
    auto firstEdge = [&](uint32_t c) {
        return static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), Pair{c, 0}) - edges.begin());
    };
    std::vector<std::pair<uint32_t, size_t>>& path = ringPath;
    for (const auto& [start, unused] : edges) {
        if (colour[start]) continue;
        path.clear();
        path.push_back({start, firstEdge(start)});
        colour[start] = 1;
        while (!path.empty()) {
            auto& [c, e] = path.back();
            if (e < edges.size() && edges[e].first == c) {
                // `c` and `e` refer into `path`, so `e` must advance before the push_back below,
                // which may move the elements.
                const uint32_t d = edges[e++].second;
                // Colour 1 is on the current path, so meeting it closes a ring. Colour 2 is
                // finished without a ring and is skipped.
                if (colour[d] == 1) return true;
                if (colour[d] == 0) {
                    colour[d] = 1;
                    path.push_back({d, firstEdge(d)});
                }
            } else {
                colour[c] = 2;
                path.pop_back();
            }
        }
    }
    return false;
}

void ClearSearch::expand(Frame& f, bool inListOrder) {
    f.moves.clear();
    f.next = 0;
    const size_t n = graph.Size();
    for (auto& v : freeOf) v.clear();
    std::fill(leftOf.begin(), leftOf.end(), 0u);
    for (size_t w = 0; w < f.present.size(); ++w)
        for (uint64_t bits = f.present[w]; bits; bits &= bits - 1) {
            const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            if (i >= n) break;
            const auto c = static_cast<size_t>(classOf[i]);
            ++leftOf[c];
            if (isFree(f.present, i)) freeOf[c].push_back(static_cast<uint32_t>(i));
        }
    // Leaving `moves` empty is how a dead end is reported; Run then records the set as lost.
    if (deadlocked(f.present)) return;
    // Safe: every tile left of a class is free. They stay free whatever else is taken, so any two
    // of them can go first without spoiling a clearing.
    for (size_t c = 0; c < classCount && !inListOrder; ++c)
        if (leftOf[c] >= 2 && freeOf[c].size() == leftOf[c]) {
            // One move is enough here: if it fails, the whole set is lost. List order skips this
            // shortcut so that the first pair in tile order is really tried first.
            f.moves.push_back({freeOf[c][0], freeOf[c][1]});
            return;
        }
    // Every free pair, those that unblock the most tiles in play first.
    auto opens = [&](uint32_t i) {
        int k = 0;
        for (uint32_t d : graph.Dependents(i)) k += has(f.present, d);
        return k;
    };
    std::vector<std::pair<int, Pair>> scored;
    for (size_t c = 0; c < classCount; ++c) {
        const auto& v = freeOf[c];
        for (size_t a = 0; a < v.size(); ++a)
            for (size_t b = a + 1; b < v.size(); ++b) {
                // The factor 4 against noise of 0 to 6 lets a restart swap pairs whose counts
                // differ by one, but never by two, as 8 is more than 6.
                int score = 4 * (opens(v[a]) + opens(v[b]));
                if (attempt > 0) {  // a restart breaks ties, and near-ties, another way
                    // This xorshift never reaches zero from a start that is not zero, and its
                    // state carries on from call to call, so later attempts draw other noise.
                    noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
                    score += static_cast<int>(noise % 7);
                }
                scored.push_back({score, {v[a], v[b]}});
            }
    }
    // Tiles were collected in rising order, so sorting by pair puts the lowest tile with its
    // lowest partner first. The stable sort keeps ties in class order, so the first attempt is
    // repeatable.
    if (inListOrder) std::sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    else std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    f.moves.reserve(scored.size());
    for (const auto& s : scored) f.moves.push_back(s.second);
}

ClearVerdict ClearSearch::Run(size_t slice, std::chrono::steady_clock::time_point until, const std::atomic<bool>* stop) {
    size_t spent = 0, clockedAt = 0;
    while (verdict == ClearVerdict::Searching) {
        // Tested before the budget, so a search that has just run out of moves reports its proof
        // and not Unknown.
        if (stack.empty()) {
            verdict = ClearVerdict::NotClearable;
            break;
        }
        if (states >= maxStates || (stop && stop->load(std::memory_order_relaxed))) {
            verdict = ClearVerdict::Unknown;
            break;
        }
        // Running out of slice or time leaves the verdict at Searching with the stack intact, so
        // the next call goes on from here.
        if (spent >= slice) break;
        if (attemptStates >= attemptBudget) {
            // The dropped frames are not added to `failed`, which may hold only proved losses.
            // Those losses do not depend on the order of moves, so they stay valid for the next
            // attempt.
            stack.clear();
            Frame root;
            root.present = rootPresent;
            root.left = rootLeft;
            stack.push_back(std::move(root));
            rootExpanded = false;
            ++attempt;
            attemptStates = 0;
            attemptBudget *= 2;
        }
        if (!rootExpanded) {
            rootExpanded = true;
            ++states;
            ++spent;
            expand(stack.back(), listOrderFirst);
            if (stack.back().moves.empty()) {
                failed.Insert(stack.back().present);
                stack.pop_back();
            }
            continue;
        }
        // Every fourth new state: on a slow phone a few dozen states ran well past a slice of a
        // millisecond, and in the browser a look at the clock costs a third of a state.
        if (spent - clockedAt >= 4) {
            clockedAt = spent;
            if (std::chrono::steady_clock::now() >= until) break;
        }
        Frame& f = stack.back();
        if (f.next == f.moves.size()) {
            failed.Insert(f.present);
            stack.pop_back();
            continue;
        }
        // Advancing `next` at once leaves the move being tried at `next - 1`, where the finished
        // line is read from.
        const Pair m = f.moves[f.next++];
        Frame child;
        child.present = f.present;
        child.present[m.first >> 6] &= ~(uint64_t{1} << (m.first & 63));
        child.present[m.second >> 6] &= ~(uint64_t{1} << (m.second & 63));
        // Every class starts even and loses two tiles at a time, so the count reaches exactly 0.
        child.left = f.left - 2;
        if (child.left == 0) {
            for (const Frame& g : stack) line.push_back(g.moves[g.next - 1]);
            verdict = ClearVerdict::Clearable;
            break;
        }
        // Taking the same pairs in another order leads to the same set, so this check saves
        // repeating whole subtrees. A hit costs no state.
        if (failed.Contains(child.present)) continue;
        ++states;
        ++spent;
        ++attemptStates;
        expand(child);
        if (child.moves.empty()) {
            failed.Insert(child.present);
            continue;
        }
        stack.push_back(std::move(child));
    }
    if (verdict != ClearVerdict::Searching) {
        stack.clear();
        stack.shrink_to_fit();
        failed.Clear();
    }
    return verdict;
}

}  // namespace ts

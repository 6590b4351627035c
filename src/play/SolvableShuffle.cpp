/*
 * Deals the faces by playing a removal of the whole board on flags: each pair drawn goes to two
 * places free at that moment, so the pair order is itself a way to clear it. The first overload
 * marks every place as in play and hands over to the second, which rejects counts that can't pair
 * up and then retries random placements. Each attempt rebuilds the pairs and the flags from
 * scratch.
 */
#include "play/SolvableShuffle.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "platform/Device.h"

namespace ts {

namespace {
template <class T>
void Shuffled(std::vector<T>& v, Device& random) {
    // The draw's upper end is exclusive: with i = 3 it gives 0 to 2, so an element may also stay
    // where it is.
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(random.RandomRange(0, static_cast<int>(i)))]);
}
}  // namespace

std::optional<std::vector<size_t>> SolvableArrangement(const FreeTileGraph& places, const std::vector<ShuffleTile>& tiles,
                                                       Device& random, ArrangementBudget budget) {
    return SolvableArrangement(places, std::vector<uint8_t>(places.Size(), 1), tiles, random, budget);
}

std::optional<std::vector<size_t>> SolvableArrangement(const FreeTileGraph& places, const std::vector<uint8_t>& inPlay,
                                                       const std::vector<ShuffleTile>& tiles, Device& random,
                                                       ArrangementBudget budget) {
    const size_t n = places.Size();
    if (inPlay.size() != n) return std::nullopt;
    const auto tileCount = static_cast<size_t>(std::count_if(inPlay.begin(), inPlay.end(), [](uint8_t p) { return p != 0; }));
    if (tiles.size() != tileCount || tileCount % 2) return std::nullopt;
    // Tiles that may be taken together: one class per face, one for all flowers, one for all seasons.
    std::map<int, std::vector<size_t>> classes;
    // Groups are negated to keep them apart from face ids: group 2 gets key -2, while an ungrouped
    // face 2 keeps key 2.
    for (size_t k = 0; k < tileCount; ++k) classes[tiles[k].group >= 1 ? -tiles[k].group : tiles[k].type].push_back(k);
    for (const auto& [key, members] : classes)
        if (members.size() % 2) return std::nullopt;

    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> present(n), isFree(n);
    std::vector<size_t> placeOf(tileCount), free;
    std::vector<std::pair<size_t, size_t>> pairs;
    for (int attempt = 0; attempt < budget.attempts; ++attempt) {
        pairs.clear();
        for (auto& [key, members] : classes) {
            Shuffled(members, random);
            for (size_t m = 0; m + 1 < members.size(); m += 2) pairs.emplace_back(members[m], members[m + 1]);
        }
        // Without this the pairs would be laid in key order, putting the same classes on the first
        // free places every time.
        Shuffled(pairs, random);
        for (size_t i = 0; i < n; ++i) present[i] = inPlay[i] != 0;
        for (size_t i = 0; i < n; ++i) isFree[i] = present[i] && places.IsFree(i, present);
        bool stuck = false;
        for (const auto& [a, b] : pairs) {
            free.clear();
            for (size_t i = 0; i < n; ++i)
                if (present[i] && isFree[i]) free.push_back(i);
            if (free.size() < 2) {
                stuck = true;
                break;
            }
            const auto f = static_cast<int>(free.size());
            const int pa = random.RandomRange(0, f);
            // Drawn from one fewer and stepped past pa, so the two places differ: with f = 4 and
            // pa = 1, draws 0, 1, 2 become 0, 2, 3.
            int pb = random.RandomRange(0, f - 1);
            if (pb >= pa) ++pb;
            placeOf[a] = free[static_cast<size_t>(pa)];
            placeOf[b] = free[static_cast<size_t>(pb)];
            // Both go before any place is tested again, so one blocked by the two together is seen
            // as free.
            present[placeOf[a]] = present[placeOf[b]] = 0;
            // Only the places beside or under the two taken can have come free.
            for (const size_t gone : {placeOf[a], placeOf[b]})
                for (const uint32_t d : places.Dependents(gone))
                    if (present[d]) isFree[d] = places.IsFree(d, present);
        }
        if (!stuck) return placeOf;
        // The clock is read only after a dead end, so an attempt under way is never cut short.
        const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (spent > budget.milliseconds) break;
    }
    return std::nullopt;
}

}  // namespace ts

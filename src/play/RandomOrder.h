#pragma once
// A merge sort driven by a three-way comparison that may contradict itself (the shuffle's coin
// flips). Every step reads and writes inside the list, and the number of comparisons is bounded
// by n log2 n whatever the comparison answers, so it always ends with a permutation of the input.
// (std::sort needs a strict weak ordering; an inconsistent one is undefined behaviour there.)
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ts {

// `compare(a, b)` < 0 puts a first; >= 0 lets b go first (ties keep the earlier element first).
template <class T, class Compare>
void MergeSortBy(std::vector<T>& items, Compare compare) {
    const size_t n = items.size();
    if (n < 2) return;
    std::vector<T> buffer(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) (*to)[k++] = compare((*from)[j], (*from)[i]) < 0 ? std::move((*from)[j++]) : std::move((*from)[i++]);
            while (i < mid) (*to)[k++] = std::move((*from)[i++]);
            while (j < hi) (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &items) items = std::move(*from);
}

}  // namespace ts

/*
 * Finds the screen areas that differ between two draw lists and reduces them to a few rectangles
 * worth repainting. FrameDamage collects the bounds of changed items, MergeDamage then rounds,
 * clips and joins them in place, and DamageArea sums what is left. The functions share no state;
 * each bounds vector must be as long as its item list.
 */
#include "platform/Damage.h"

#include <algorithm>
#include <cmath>

namespace ts {

namespace {
// Only a negative size is empty; a rectangle of zero width still passes here and gets its margin
// in MergeDamage.
bool IsEmpty(const Rect& r) { return r.Width() < 0 || r.Height() < 0; }
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}
float Area(const Rect& r) { return IsEmpty(r) ? 0.f : r.Width() * r.Height(); }
}  // namespace

std::vector<Rect> FrameDamage(const std::vector<DrawItem>& before, const std::vector<Rect>& beforeBounds,
                              const std::vector<DrawItem>& after, const std::vector<Rect>& afterBounds) {
    std::vector<Rect> out;
    auto add = [&](const Rect& r) {
        if (!IsEmpty(r)) out.push_back(r);
    };
    const size_t nb = before.size(), na = after.size();
    size_t head = 0;
    while (head < nb && head < na && before[head] == after[head]) ++head;
    // The tail may not reach into the head, or an item would count twice: for A B against A B B
    // the head takes 2 and the tail 0, so just the last B is reported.
    size_t tail = 0;
    while (tail < nb - head && tail < na - head && before[nb - 1 - tail] == after[na - 1 - tail]) ++tail;
    if (nb == na) {
        // Same length: items changed in place (moved, tinted, new text); the others stay.
        for (size_t i = head; i < nb - tail; ++i)
            if (!(before[i] == after[i])) {
                // The old place needs repainting too, to show again what the item covered.
                add(beforeBounds[i]);
                add(afterBounds[i]);
            }
    } else {
        // Items came or went: everything between the common head and tail counts.
        for (size_t i = head; i < nb - tail; ++i) add(beforeBounds[i]);
        for (size_t i = head; i < na - tail; ++i) add(afterBounds[i]);
    }
    return out;
}

void MergeDamage(std::vector<Rect>& rects, int width, int height, float margin, size_t maxRects) {
    const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    std::vector<Rect> work;
    work.reserve(rects.size());
    for (const Rect& r : rects) {
        // Rounds outwards so that partly covered pixels are included: with margin 1, 10.2 to 20.5
        // becomes 9 to 22.
        Rect w{std::floor(r.minX - margin), std::floor(r.minY - margin), std::ceil(r.maxX + margin),
               std::ceil(r.maxY + margin)};
        w = {std::max(w.minX, screen.minX), std::max(w.minY, screen.minY), std::min(w.maxX, screen.maxX),
             std::min(w.maxY, screen.maxY)};
        // Clipping a rectangle that lies off the screen turns its size negative. It must go before
        // any Union, which would stretch over it.
        if (w.Width() > 0 && w.Height() > 0) work.push_back(w);
    }
    // Many small changes (a highlight refresh over the whole board): one rectangle around them.
    constexpr size_t kManyRects = 32;
    if (work.size() > kManyRects) {
        Rect all = work.front();
        for (const Rect& r : work) all = Union(all, r);
        work.assign(1, all);
    }
    // Strict comparisons: rectangles that merely share an edge stay apart.
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
    };
    // Starts over after each merge, because the grown rectangle may now overlap one it was already
    // compared with. Each merge removes a rectangle, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < work.size() && !merged; ++i)
            for (size_t j = i + 1; j < work.size() && !merged; ++j)
                if (overlaps(work[i], work[j])) {
                    work[i] = Union(work[i], work[j]);
                    work.erase(work.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    // At least one rectangle is kept even when maxRects is 0, as a merge needs a pair.
    while (work.size() > std::max<size_t>(1, maxRects)) {
        size_t bi = 0, bj = 1;
        float best = -1;
        for (size_t i = 0; i < work.size(); ++i)
            for (size_t j = i + 1; j < work.size(); ++j) {
                // The area the union adds beyond the two: 0 to 10 and 20 to 30, both 10 high, give
                // 300 - 100 - 100 = 100.
                float growth = Area(Union(work[i], work[j])) - Area(work[i]) - Area(work[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        work[bi] = Union(work[bi], work[bj]);
        work.erase(work.begin() + static_cast<long>(bj));
    }
    rects = std::move(work);
}

float DamageArea(const std::vector<Rect>& rects) {
    float a = 0;
    for (const Rect& r : rects) a += Area(r);
    return a;
}

}  // namespace ts

#pragma once
// Which parts of the screen a new frame changes, so that a backend keeping its last picture
// repaints only those. Works on the draw list alone; a backend supplies each item's screen bounds
// (it alone knows how large a text run comes out).
#include <cstddef>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Math.h"

namespace ts {

// An item that draws nothing has empty bounds (Width() < 0).
inline constexpr Rect kNoBounds{0, 0, -1, -1};

// The screen rectangles (list pixels, y up) whose pixels can differ between `before` and `after`:
// the old and the new bounds of every item that changed, appeared or went. The lists are compared
// in order; what lies outside every rectangle is drawn by the same items in the same order in
// both frames. `*Bounds[i]` belongs to item i.
[[nodiscard]] std::vector<Rect> FrameDamage(const std::vector<DrawItem>& before, const std::vector<Rect>& beforeBounds,
                                            const std::vector<DrawItem>& after, const std::vector<Rect>& afterBounds);

// Widens each rectangle to whole pixels plus `margin`, clips it to the screen, drops empty ones
// and merges overlapping ones; when more than `maxRects` remain, the closest are merged until
// `maxRects` are left.
void MergeDamage(std::vector<Rect>& rects, int width, int height, float margin, size_t maxRects);

// Total area of the rectangles, in pixels.
[[nodiscard]] float DamageArea(const std::vector<Rect>& rects);

}  // namespace ts

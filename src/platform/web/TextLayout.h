#pragma once
// Text laid out once and placed every frame: the browser painter breaks a text item into lines of
// glyphs (measuring, wrapping, kerning) only when the item is new, and keeps the result while the
// same item comes again; where its box lies on the screen is applied when it is drawn. A menu shows
// a dozen short labels that rarely change, and a slow phone feels laying them out sixty times a
// second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DrawList.h"

namespace ts::web {

// A glyph in the glyph atlas at one pixel size: its box around the pen at the baseline (pixels,
// y up), its place in the atlas texture, and how far it moves the pen.
struct PlacedGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool drawn = false;  // false: blank (a space) or did not fit
};

// A text run laid out at a whole pixel size `px`, drawn at `scale` times it; in layout pixels.
struct TextLayout {
    struct Glyph {
        PlacedGlyph glyph;
        float kern = 0;  // to the next glyph of the line
    };
    struct Line {
        float width = 0;
        uint32_t first = 0, count = 0;  // in `glyphs`
    };
    std::vector<Line> lines;
    std::vector<Glyph> glyphs;
    float scale = 1;
    float lineHeight = 0;
    float ascent = 0;
};

// Calls `emit(corners, glyph)` for each drawn glyph of `layout` placed in `box` (lines stacked
// about its middle, each aligned by `align`); corners run bottom-left, bottom-right, top-right,
// top-left. The sums are the ones a fresh layout would make, so a kept layout draws the same pixels.
template <class Emit>
void PlaceText(const TextLayout& layout, const Rect& box, TextAlign align, Emit&& emit) {
    const float scale = layout.scale;
    const float blockHeight = layout.lineHeight * static_cast<float>(layout.lines.size()) * scale;
    float top = box.Center().y + blockHeight * 0.5f;
    for (const TextLayout::Line& line : layout.lines) {
        const float w = line.width * scale;
        float x = align == TextAlign::Left    ? box.minX
                  : align == TextAlign::Right ? box.maxX - w
                                              : box.Center().x - w * 0.5f;
        float baseline = top - layout.ascent * scale;
        if (scale == 1.f) {  // whole pixels keep unscaled glyphs sharp
            x = std::round(x);
            baseline = std::round(baseline);
        }
        float pen = x;
        for (uint32_t i = 0; i < line.count; ++i) {
            const TextLayout::Glyph& laid = layout.glyphs[line.first + i];
            const PlacedGlyph& g = laid.glyph;
            if (g.drawn) {
                const Vec2 q[4] = {{pen + g.x0 * scale, baseline + g.y0 * scale},
                                   {pen + g.x1 * scale, baseline + g.y0 * scale},
                                   {pen + g.x1 * scale, baseline + g.y1 * scale},
                                   {pen + g.x0 * scale, baseline + g.y1 * scale}};
                emit(q, g);
            }
            pen += g.advance * scale;
            if (i + 1 < line.count) pen += laid.kern * scale;
        }
        top -= layout.lineHeight * scale;
    }
}

// The layouts of the last frames, by what shapes them: the face, the size asked for, the box's
// width (where lines wrap) and the text. The box's place, the alignment and the colour are
// applied when drawn, so a label that moves or fades keeps its layout.
class TextLayoutCache {
public:
    struct Key {
        const void* face;
        float size;
        float width;
        std::string_view text;
    };
    // Layouts not drawn for this many frames are let go (a clock label leaves one behind a second).
    static constexpr uint64_t kKeepFrames = 120;

    // Once a frame, before any Find: everything is dropped when the atlas's glyphs moved since the
    // last frame (`atlasGeneration` differs), and now and then what was not drawn for a while.
    void BeginFrame(uint64_t atlasGeneration);
    // The layout kept for `key`, marked as drawn this frame; nullptr when there is none.
    [[nodiscard]] const TextLayout* Find(const Key& key);
    // Keeps `layout` for `key` (the text is copied) and returns the kept one.
    const TextLayout& Keep(const Key& key, TextLayout layout);
    [[nodiscard]] size_t Size() const { return entries.size(); }

private:
    struct Entry {
        const void* face;
        uint32_t size, width;  // the floats' bits: a key is the same item only when they match exactly
        std::string text;
        TextLayout layout;
        uint64_t lastUsed;
    };
    static size_t Hash(const Key& key);
    static bool Matches(const Entry& e, const Key& key);

    std::unordered_multimap<size_t, Entry> entries;
    uint64_t frame = 0;
    uint64_t generation = 0;
};

}  // namespace ts::web

#pragma once
// The ordered list of draw commands the engine builds each frame and a backend draws.
#include <string>
#include <vector>

#include "platform/AssetName.h"
#include "platform/Math.h"

namespace ts {

// One textured quad: `texture` is a sprite asset path (an atlas page's once remapped); `src` is in texture pixels (empty = whole
// texture); `quad` is bottom-left, bottom-right, top-right, top-left in screen pixels (origin
// bottom-left, y up).
struct DrawQuad {
    AssetName texture;
    Rect src{};
    Vec2 quad[4];
    Color tint{};
    bool operator==(const DrawQuad&) const = default;
};

enum class TextAlign { Left, Center, Right };

// A run of text laid out inside `box` (screen pixels), centred vertically.
struct DrawText {
    std::string text;
    AssetName font;     // asset path of a TTF font, e.g. "fonts/DejaVuSans-Bold"
    float size = 24;    // pixel height
    Rect box{};
    Color colour{};
    TextAlign align = TextAlign::Center;
    bool operator==(const DrawText&) const = default;
};

struct DrawItem {
    enum class Kind { Quad, Text } kind;
    DrawQuad quad;
    DrawText text;
    bool operator==(const DrawItem&) const = default;
};

struct DrawList {
    Color clear{0.08f, 0.1f, 0.12f, 1};
    int width = 0, height = 0;
    std::vector<DrawItem> items;
    bool operator==(const DrawList&) const = default;
};

}  // namespace ts

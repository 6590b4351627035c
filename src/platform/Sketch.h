#pragma once
// A small drawing made of rectangles inside a UI element: each rectangle is given in fractions of
// the element's rectangle (0..1, origin bottom-left) with its own tint, drawn in list order with
// one sprite. Code fills it (a form button's picture of its layout); it has no fields of its own
// in data beyond the sprite.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class Sketch final : public Component {
    TS_COMPONENT(Sketch)
public:
    struct Piece {
        Rect rect;  // fractions of the element's rectangle
        Color colour;
    };
    std::string sprite = "Images/UI/plain";
    std::vector<Piece> pieces;

    void Fields(FieldVisitor& v) override { v.Field("sprite", sprite); }
    void Render(RenderQueue& q) override;
};

}  // namespace ts

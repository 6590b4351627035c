#pragma once
// A small drawing made of rectangles inside a UI element: rectangles in any units of the drawing's
// own (y up), each with its tint, drawn in list order with one sprite, the whole drawing scaled
// to fit the element's rectangle and centred in it (so it keeps its shape when the element is
// laid out anew). Code fills it (a form button's picture of its layout).
#include <string>
#include <vector>

#include "platform/AtlasMemo.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class Sketch final : public Component {
    TS_COMPONENT(Sketch)
public:
    struct Piece {
        Rect rect;  // in the drawing's units
        Color colour;
    };
    std::string sprite = "Images/UI/plain";
    std::vector<Piece> pieces;

    void Fields(FieldVisitor& v) override { v.Field("sprite", sprite); }
    void Render(RenderQueue& q) override;
    // Where piece `i` is drawn, in the element's own units (around its pivot).
    [[nodiscard]] Rect Placed(size_t i) const;

private:
    AtlasMemo memo;
};

}  // namespace ts

#pragma once
// Tooltips for buttons: when the pointer has rested for `delay` seconds on an active button with a
// `tooltip`, the child object `box` (with a Text on its child `textChild`) shows that text beside
// the pointer, kept on the screen; any move of the pointer or a press hides it. Only a mouse
// hovers: after a finger's touch no tooltip shows. Put it on a canvas root above the buttons.
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

// Where a tooltip box of `size` (canvas units, `scale` pixels each) stands beside the pointer (in
// pixels) on a screen of `screenW` x `screenH` pixels: `gap` right of it and below it, above it
// where the screen ends below, and always 4 units inside the screen.
[[nodiscard]] Vec2 PlaceBesidePointer(Vec2 pointer, Vec2 size, float scale, float screenW, float screenH, float gap);

class Tooltips final : public Component {
    TS_COMPONENT(Tooltips)
public:
    std::string box = "Tooltip";
    std::string textChild = "TooltipText";
    float delay = 0.45f;  // seconds of rest before the tooltip shows

    void Fields(FieldVisitor& v) override {
        v.Field("box", box);
        v.Field("textChild", textChild);
        v.Field("delay", delay);
    }
    void Start() override;
    void Update() override;
    // At rest the tooltip has work only once, when the pointer's rest reaches `delay`.
    [[nodiscard]] double NextUpdate() const override { return settled ? kOnInput : restSince + delay; }
    // The tooltip on show, or empty.
    [[nodiscard]] std::string Showing() const;

private:
    [[nodiscard]] std::string tooltipAt(Vec2 pixel) const;
    Vec2 lastPointer{-1e9f, -1e9f};
    double restSince = 0;  // game clock when the pointer last moved or pressed
    bool settled = true;   // nothing left to do until the pointer moves again
};

}  // namespace ts

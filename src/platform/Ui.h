#pragma once
// UI widgets in screen pixels (origin bottom-left, y up). A Canvas root scales its children by
// screen height / referenceHeight, so layouts made for one height fit any window. RectTransform
// places an element in its parent's rectangle with anchors (fractions of the parent) and corner
// offsets (canvas units); the element's object position is its pivot point.
#include <string>

#include "platform/Backend.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class RenderQueue;

class Canvas final : public Component {
    TS_COMPONENT(Canvas)
public:
    int order = 0;               // negative: drawn behind the world
    float referenceHeight = 800;

    void Fields(FieldVisitor& v) override {
        v.Field("order", order);
        v.Field("referenceHeight", referenceHeight);
    }
    void Awake() override { Layout(); }
    // Fits the canvas to the current screen and lays out its elements again.
    void Layout();
    [[nodiscard]] float ScaleFactor() const;
    // The canvas rectangle in its own units.
    [[nodiscard]] Rect LocalRect() const;
};

class RectTransform final : public Component {
    TS_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -50};
    Vec2 offsetMax{50, 50};
    Vec2 pivot{0.5f, 0.5f};

    void Fields(FieldVisitor& v) override {
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("offsetMin", offsetMin);
        v.Field("offsetMax", offsetMax);
        v.Field("pivot", pivot);
    }
    void Awake() override { Layout(); }
    // Places the object from its anchors and offsets in the parent's rectangle.
    void Layout();
    // Size in canvas units, as the last layout found it.
    [[nodiscard]] Vec2 Size() const { return size; }
    // The rectangle in the element's own units, around its pivot.
    [[nodiscard]] Rect LocalRect() const;
    // The rectangle on screen, in pixels (rotation ignored).
    [[nodiscard]] Rect ScreenRect() const;
    // Position of the pivot relative to the anchor reference point, in canvas units.
    [[nodiscard]] Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

private:
    [[nodiscard]] Vec2 AnchorReference() const;
    Vec2 size{100, 100};
};

class Image final : public Component {
    TS_COMPONENT(Image)
public:
    std::string sprite;
    Color colour{1, 1, 1, 1};
    bool raycastTarget = false;  // blocks presses and taps on what lies below it

    void Fields(FieldVisitor& v) override {
        v.Field("sprite", sprite);
        v.Field("colour", colour);
        v.Field("raycastTarget", raycastTarget);
    }
    void Render(RenderQueue& q) override;
};

class Text final : public Component {
    TS_COMPONENT(Text)
public:
    std::string text;
    std::string font = "fonts/DejaVuSans-Bold";
    float fontSize = 32;  // canvas units
    Color colour{1, 1, 1, 1};
    std::string align = "center";  // "left", "center" or "right"

    void Fields(FieldVisitor& v) override {
        v.Field("text", text);
        v.Field("font", font);
        v.Field("fontSize", fontSize);
        v.Field("colour", colour);
        v.Field("align", align);
    }
    void Render(RenderQueue& q) override;
};

// A press calls `ButtonsCallback(object name)` on the screen controller, or, when `command` is
// set, `Command(command)` on the components of the object named `target`.
class Button final : public Component {
    TS_COMPONENT(Button)
public:
    std::string target;
    std::string command;
    bool interactable = true;
    std::string tooltip;  // shown by a Tooltips object while the pointer rests on the button

    void Fields(FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("command", command);
        v.Field("interactable", interactable);
        v.Field("tooltip", tooltip);
    }
    void Press();
};

}  // namespace ts

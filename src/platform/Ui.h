#pragma once
// UI widgets in screen pixels (origin bottom-left, y up). A Canvas root scales its children by
// screen height / referenceHeight, so layouts made for one height fit any window. RectTransform
// places an element in its parent's rectangle with anchors (fractions of the parent) and corner
// offsets (canvas units); the element's object position is its pivot point.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AtlasMemo.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Translate.h"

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

// A layout pass keeps what screens and routines did to an element: an element moved away from
// its laid-out place stays moved by the same share of its parent's rectangle, so a resized window
// shows it at the same place of the new layout (a title parked above the screen stays above it).
class RectTransform final : public Component {
    TS_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -50};
    Vec2 offsetMax{50, 50};
    Vec2 pivot{0.5f, 0.5f};
    // Shrinks the element about its pivot (its local scale, children and text included) when it
    // would reach past its parent's rectangle less a small margin; never enlarges it.
    bool fitParent = false;

    void Fields(FieldVisitor& v) override {
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("offsetMin", offsetMin);
        v.Field("offsetMax", offsetMax);
        v.Field("pivot", pivot);
        v.Field("fitParent", fitParent);
    }
    void Awake() override { Layout(); }
    // Places the object from its anchors and offsets in the parent's rectangle, keeping the
    // offset from its laid-out place that something else gave it since the last layout.
    void Layout();
    // The world position the layout gives the element (without any offset given to it).
    [[nodiscard]] Vec3 LaidOutPosition() const;
    // A world position as an offset from the laid-out place in shares of the parent's rectangle
    // (z kept as it is), and back: the same placement means the same place after a re-layout.
    [[nodiscard]] Vec3 PlacementOf(Vec3 world) const;
    [[nodiscard]] Vec3 WorldOf(Vec3 placement) const;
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
    [[nodiscard]] Vec2 ParentWorldSize() const;
    Vec2 size{100, 100};
    bool laidOut = false;
    Vec3 laidOutLocal{};  // the local position the last layout gave
    Vec2 laidOutParent{};  // the parent's rectangle size then, in its own units
};

// Other anchors and offsets for the element while the screen is taller than wide (a phone held
// upright): the button bar that runs down the side becomes a row along the bottom edge.
class PortraitRect final : public Component {
    TS_COMPONENT(PortraitRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -50};
    Vec2 offsetMax{50, 50};

    void Fields(FieldVisitor& v) override {
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("offsetMin", offsetMin);
        v.Field("offsetMax", offsetMax);
    }
    // Puts the rectangle for the current screen shape into `rt` (called by its layout).
    void Apply(RectTransform& rt);
    // Mirrors the element's wide-screen rectangle left to right (a bar on the other side); a
    // second call puts it back. Takes effect at the next layout.
    void MirrorWide(RectTransform& rt);

private:
    bool saved = false;
    Vec2 wideMin, wideMax, wideOffsetMin, wideOffsetMax;  // the element's own, for wide screens
};

// Arranges its children (design size `cell` each, in canvas units) in the grid of rows and
// columns that shows them largest inside this element's rectangle: a row on a wide screen, a
// column or a grid on a tall one. Children keep their order, reading left to right, top to
// bottom; a short last row is centred. Each child is placed by its anchors and offsets and scaled
// by its local scale (at most `maxScale`), so a screen animating its children's positions still
// finds them on their cells. With `slots` set, the grid is chosen as for that many children even
// when fewer are active, so grids side by side (or pages of one) keep one cell size.
class GridLayout final : public Component {
    TS_COMPONENT(GridLayout)
public:
    Vec2 cell{300, 333};
    float spacing = 70;   // between cells, canvas units at scale 1
    float maxScale = 1;
    int maxColumns = 0;   // 0: no limit
    int slots = 0;        // arrange as for at least this many children; 0: as many as there are

    void Fields(FieldVisitor& v) override {
        v.Field("cell", cell);
        v.Field("spacing", spacing);
        v.Field("maxScale", maxScale);
        v.Field("maxColumns", maxColumns);
        v.Field("slots", slots);
    }
    // Called by the canvas before the children are laid out.
    void Arrange();
    [[nodiscard]] int Columns() const { return columns; }
    // The scale `count` cells would get in the element's rectangle as it is laid out now.
    [[nodiscard]] float ScaleFor(int count) const;

private:
    struct Choice {
        int columns;
        float scale;
    };
    [[nodiscard]] Choice choose(int count) const;
    int columns = 0;
};

// A world position of a UI element that follows re-layouts: while the screen keeps its layout it
// is the position given, exactly; after a re-layout (a resized window) it is the same placement
// in the new layout. Moves hold their ends in these, so a move in flight ends where the new
// layout puts its target.
class LayoutPoint {
public:
    LayoutPoint(const GameObject& element, Vec3 world);
    [[nodiscard]] Vec3 World(const GameObject& element);

private:
    Vec3 world;
    Vec3 placement;
    uint64_t generation;
    bool laidOut;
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

private:
    AtlasMemo memo;
};

class Text final : public Component {
    TS_COMPONENT(Text)
public:
    std::string text;
    std::string font = "fonts/DejaVuSans-Bold";
    float fontSize = 32;  // canvas units
    Color colour{1, 1, 1, 1};
    std::string align = "center";  // "left", "center" or "right"
    // A floor for small windows: the text is never drawn smaller than this many pixels per 400
    // pixels of the window's shorter side (14 keeps a card's name readable); 0 for none.
    float minSize = 0;
    // Grows with the player's larger text (Engine::TextScale); false for text the game screen
    // keeps at its own size (the timer, the plates over the board).
    bool followsTextScale = true;
    // A text wider than its place is drawn smaller until each of its lines fits (a translation may
    // run longer than the English it was laid out for), down to the floor; with `wrap` it keeps
    // its size and breaks into lines instead (a message of many words).
    bool wrap = false;

    void Fields(FieldVisitor& v) override {
        v.Field("text", text);
        v.Field("font", font);
        v.Field("fontSize", fontSize);
        v.Field("colour", colour);
        v.Field("align", align);
        v.Field("minSize", minSize);
        v.Field("followsTextScale", followsTextScale);
        v.Field("wrap", wrap);
    }
    // A text written in a scene or template is English, the catalogues' source: it is shown in
    // the player's language from the start.
    void Awake() override { text = Tr(text); }
    void Render(RenderQueue& q) override;
    // The pixel height the text is drawn at: its size at the element's scale, made smaller to fit
    // its place, or the floor.
    [[nodiscard]] float DrawnSize() const;

private:
    // DrawnSize for a place `width` pixels wide (0: none).
    [[nodiscard]] float drawnSize(float width) const;
    // The last answer and what it came from, kept while they stay the same: fitting measures the
    // text in its font, and a screen draws its texts every frame.
    struct Sized {
        std::string text, font;
        float size = -1;  // pixels, before fitting: font size, scale and text scale together
        float width = -1, minSize = -1;
        int shortSide = -1;
        bool wrap = false;
        float drawn = 0;
    };
    mutable Sized sized;
    AssetName drawnFont;  // `font` as the draw list names it, followed each frame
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
    void Awake() override { tooltip = Tr(tooltip); }
    void Press();
};

// A horizontal slider over its element's rectangle: a track, its filled part and a knob. A press
// on it (mouse or finger) sets the value under the pointer and drags the knob until the pointer
// is let go; while `focused`, the left and right keys move it by `step`. Its object carries a
// Button with the command "grab", which brings it the press.
class Slider final : public Component {
    TS_COMPONENT(Slider)
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 100;
    float step = 5;          // of the keys; drags and presses land on whole steps too
    bool focused = false;    // shown with a ring round the knob
    Color trackColour{0.1f, 0.16f, 0.17f, 0.85f};
    Color fillColour{0.16f, 0.62f, 0.58f, 1};
    Color knobColour{1, 0.97f, 0.9f, 1};
    // Every change of `value` by the player, with the new value.
    std::function<void(float)> onChange;

    void Fields(FieldVisitor& v) override {
        v.Field("value", value);
        v.Field("minValue", minValue);
        v.Field("maxValue", maxValue);
        v.Field("step", step);
        v.Field("focused", focused);
        v.Field("trackColour", trackColour);
        v.Field("fillColour", fillColour);
        v.Field("knobColour", knobColour);
    }
    void Update() override;
    // While dragged, every frame; at rest, only input moves it.
    [[nodiscard]] double NextUpdate() const override { return dragging ? 0 : kOnInput; }
    // "grab", sent by its button: the press lands on the slider.
    bool Command(const std::string& command) override;
    void Render(RenderQueue& q) override;
    // Sets the value (kept within the range, on a whole step) and tells `onChange` when it moved.
    void SetValue(float v);
    [[nodiscard]] bool Dragging() const { return dragging; }

private:
    [[nodiscard]] float valueAt(float pixelX) const;
    bool dragging = false;
};

}  // namespace ts

#pragma once
// What a backend does for the engine: deliver input events, report the screen size and frame
// time, and draw the ordered list of draw commands the engine builds each frame. SDL types stay
// inside platform/sdl; another backend can draw the same list.
#include <optional>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"
#include "platform/Math.h"

namespace ts {

struct InputEvent {
    enum class Type {
        PointerDown,   // primary pointer (left button or first finger) went down at `position`
        PointerUp,
        PointerMove,
        RightDown,     // right mouse button went down at `position`
        RightUp,       // right mouse button let go at `position`
        Wheel,         // scroll wheel moved by `delta` (positive away from the player)
        BackKey,       // Escape or the system back key
        PressButton,   // press the UI button object named `name` (scripted input)
        Quit,          // the window was closed
        Key,           // a key other than the back key went down: `name` ("p", "z", "left", "ctrl+z")
        Hidden,        // the window was minimised or hidden
        Shown,         // the window can be seen again
    };
    Type type;
    Vec2 position{};   // screen pixels, origin bottom-left, y up
    float delta = 0;
    std::string name;
    bool touch = false;  // a pointer event made by a finger, not a mouse
};

// One textured quad: `texture` is a sprite asset path; `src` is in texture pixels (empty = whole
// texture); `quad` is bottom-left, bottom-right, top-right, top-left in screen pixels (origin
// bottom-left, y up).
struct DrawQuad {
    std::string texture;
    Rect src{};
    Vec2 quad[4];
    Color tint{};
    bool operator==(const DrawQuad&) const = default;
};

enum class TextAlign { Left, Center, Right };

// A run of text laid out inside `box` (screen pixels), centred vertically.
struct DrawText {
    std::string text;
    std::string font;   // asset path of a TTF font, e.g. "fonts/DejaVuSans-Bold"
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

struct ScreenSize {
    int width = 1280;
    int height = 800;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The frame's pacing, first in every frame: waits until the frame is due (the rest asked for
    // with RestFor, the display's rate or the frame cap) and measures FrameTime. The headless
    // backend steps at once.
    virtual void Pace() {}
    // Appends the input events since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    [[nodiscard]] virtual ScreenSize Screen() const = 0;
    // Seconds since the previous frame (fixed for the headless backend).
    [[nodiscard]] virtual double FrameTime() = 0;
    // Whether drawing is wanted this frame; the engine skips building the list otherwise.
    [[nodiscard]] virtual bool WantsDrawing() const = 0;
    // Shows a frame. The engine presents only lists that differ from the last one it presented; a
    // backend that keeps what it showed (a persistent target) can repaint only what changed, and
    // must restore the picture itself when the window is exposed.
    virtual void Present(const DrawList& list) = 0;
    // Nothing needs a frame for `seconds` of game time (infinity: until input). A backend may
    // sleep that long before its next frame, waking at once for input; the frame time it reports
    // next then covers the whole sleep. The headless backend steps every frame regardless.
    virtual void RestFor(double seconds) { (void)seconds; }
    // Pixel size of a texture asset, if the backend can load it.
    [[nodiscard]] virtual std::optional<Vec2> TextureSize(const std::string& path) = 0;
    // Pixels made at run time (a downloaded picture): drawn wherever a draw command names
    // `path`, until removed. A backend that draws nothing may ignore them.
    virtual void AddImage(const std::string& path, const DecodedImage& image) { (void)path; (void)image; }
    virtual void RemoveImage(const std::string& path) { (void)path; }
    // Puts `text` on the system's clipboard; false when this backend has none.
    virtual bool CopyText(const std::string& text) {
        (void)text;
        return false;
    }
    // The text on the system's clipboard, if there is one to read at once.
    [[nodiscard]] virtual std::optional<std::string> ClipboardText() { return std::nullopt; }
    // Asks the player for a line of text in the system's own way (the browser's prompt, with the
    // on-screen keyboard a phone brings up): the answer, an empty one when cancelled, or nothing
    // when this backend has no such way and the game must take the keys itself.
    [[nodiscard]] virtual std::optional<std::string> AskText(const std::string& question) {
        (void)question;
        return std::nullopt;
    }
};

}  // namespace ts

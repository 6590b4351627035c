#pragma once
// What a backend does for the engine: deliver input events, report the screen size and frame
// time, and draw the ordered list of draw commands the engine builds each frame. SDL types stay
// inside platform/sdl; another backend can draw the same list.
#include <optional>
#include <string>
#include <vector>

#include "platform/DrawList.h"
#include "platform/ImageDecode.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace ts {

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
    // Whether RestFor is acted on: working out how long nothing needs a frame asks every object,
    // so the engine does it only for a backend that sleeps.
    [[nodiscard]] virtual bool Sleeps() const { return false; }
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

#pragma once
// The game in a browser page: a full-page canvas drawn with WebGL 2, input from the page's
// pointer, touch and key events (html5.h), the canvas kept at the device's pixel resolution, and
// nothing drawn while the page is hidden. The frame loop itself is the browser's animation frame.
#include <emscripten/html5.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/web/TouchGestures.h"

namespace ts {
class Log;
}

namespace ts::web {

class GlPainter;

class WebBackend : public Backend {
public:
    // nullptr (logged) when the page's canvas has no WebGL 2.
    static std::unique_ptr<WebBackend> Create(const std::string& canvasSelector, std::vector<std::string> assetRoots, Log& log);
    ~WebBackend() override;

    void PollEvents(std::vector<InputEvent>& out) override;
    bool CopyText(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& question) override;
    [[nodiscard]] ScreenSize Screen() const override { return screen; }
    [[nodiscard]] double FrameTime() override { return frameTime; }
    [[nodiscard]] bool WantsDrawing() const override { return visible && screen.width > 0 && screen.height > 0; }
    void Present(const DrawList& list) override;
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override;

    // Whether the page is shown; false while it is in the background.
    [[nodiscard]] bool Visible() const { return visible; }
    // Called by the page when the browser's back gesture or button was used.
    void QueueBack() { queued.push_back(InputEvent{InputEvent::Type::BackKey}); }
    // Called each time the visibility changes (e.g. to save the preferences when hidden).
    void OnVisibility(std::function<void(bool visible)> f) { visibilityChanged = std::move(f); }
    [[nodiscard]] uint64_t Presented() const { return presented; }
    // Frames drawn with every picture they name (none was still being decoded by the browser).
    [[nodiscard]] uint64_t CompletePresented() const { return completePresented; }
    // Whether a picture the browser decoded arrived since the last call (the frame is drawn again).
    [[nodiscard]] static bool PicturesArrived();
    // Pictures the browser is still decoding for the frames drawn so far.
    [[nodiscard]] int Decoding() const;

    // The longest frame time handed to the engine: coming back from a hidden page or a stall
    // must not make every animation jump (the game clock does not run while hidden).
    static constexpr double kMaxFrameTime = 0.1;

private:
    explicit WebBackend(std::string selector);
    void UpdateSize();
    [[nodiscard]] Vec2 ToPixels(double cssX, double cssY) const;
    static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static int OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static int OnVisibilityChange(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static int OnResize(int type, const EmscriptenUiEvent* e, void* self);

    std::string canvas;
    std::unique_ptr<GlPainter> painter;
    std::vector<InputEvent> queued;
    TouchGestures touch;
    ScreenSize screen{};
    double cssWidth = 1, cssHeight = 1;
    // Reading the canvas's size asks the page's layout, a good part of a slow phone's frame: it
    // is read when the page tells of a change to the canvas's size or the pixel ratio, and in a
    // browser that cannot tell, twice a second.
    bool sizeDue = true;
    volatile uint8_t sizeChanged = 0;  // set by the page's watch (ts_canvas_watch)
    bool sizeWatched = false;
    double sizeRead = 0;
    double lastFrame = 0;
    double frameTime = 1.0 / 60;
    bool visible = true;
    uint64_t presented = 0;
    uint64_t completePresented = 0;
    std::function<void(bool)> visibilityChanged;
};

}  // namespace ts::web

#pragma once
// The game in a resizable SDL2 window: SDL's renderer, vsync or a sleeping frame cap, input from
// mouse, touch and keys. F11 toggles fullscreen. Frames are painted into a texture that keeps the
// picture, so a frame repaints only what changed and an exposed window is restored by a copy;
// with nothing due the loop sleeps until input or the engine's next due time.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/EventConvert.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SubBufferPresenter.h"

namespace ts::sdl {

class WindowBackend : public Backend {
public:
    // nullptr (logged) when no window can be opened.
    static std::unique_ptr<WindowBackend> Create(const DesktopOptions& options, Log& log);
    ~WindowBackend() override;

    void Pace() override;
    void PollEvents(std::vector<InputEvent>& out) override;
    [[nodiscard]] ScreenSize Screen() const override { return screen; }
    [[nodiscard]] double FrameTime() override { return frameTime; }
    [[nodiscard]] bool WantsDrawing() const override { return visible && screen.width > 0 && screen.height > 0; }
    void Present(const DrawList& list) override;
    void RestFor(double seconds) override { rest = seconds; }
    [[nodiscard]] bool Sleeps() const override { return true; }
    bool CopyText(const std::string& text) override;
    std::optional<std::string> ClipboardText() override;
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override { return painter->TextureSize(path); }
    void AddImage(const std::string& path, const DecodedImage& image) override { painter->AddImage(path, image); }
    void RemoveImage(const std::string& path) override { painter->RemoveImage(path); }

    // The longest frame time handed to the engine: a stall (a dragged window, a breakpoint)
    // must not make every animation jump.
    static constexpr double kMaxFrameTime = 0.1;

private:
    explicit WindowBackend(Log& l) : log(l) {}
    // The steps of Create: the window where it opens (false when SDL cannot make one), its
    // renderer, and how its frames are presented.
    bool openWindow(const DesktopOptions& o);
    void chooseRenderer();
    void choosePresenting();
    void UpdateSizes();
    // Makes sure the picture texture matches the output size; false when the renderer has none.
    bool EnsureTarget();
    // Shows the kept picture again (the window was exposed).
    void ShowAgain();
    // Software GL: true when the output size changed since the back buffer was last drawn. The
    // driver sizes its back buffer anew only on a swap, so this swaps once and forgets the kept
    // picture; copying rectangles of the new size out of the old buffer would show a torn
    // picture, or make the X server refuse the copy, which ends the program.
    bool RefitSubBuffer();
    // Software GL: the X server refused a copy of rectangles out of the back buffer (see Copy).
    void CopyRefused();
    void ToggleFullscreen();
    // Replaces the renderer (if any) with SDL's software one drawing into the window's surface;
    // `why` goes into the log line.
    void UseSoftware(const std::string& why);
    // Reads the window's place and tells `placeChanged` when it differs from the last one told.
    void NotePlace();

    Log& log;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    bool software = false;           // SDL's software renderer into the window's surface
    std::vector<SDL_Rect> rects;     // the rectangles presented of the last frame (software)
    std::unique_ptr<SubBufferPresenter> subBuffer;  // software GL: the back buffer keeps the picture
    ScreenSize subBufferSize{0, 0};                 // the output size it was last drawn at
    SDL_Texture* target = nullptr;   // the kept picture elsewhere
    int targetW = 0, targetH = 0;
    bool targets = false;            // the renderer can draw into textures
    bool painted = false;            // something was presented since the picture was made
    double rest = 0;                 // seconds the engine needs no frame (infinity: until input)
    bool catchUp = false;            // this frame only catches the clock up after a rest
    bool presentedLast = false;      // the previous frame was presented (vsync waited on it)
    ScreenSize screen{};
    PointerSpace space;
    TouchState touch;
    bool visible = true;
    bool vsync = false;
    bool capFrames = false;     // sleep to the display rate (no vsync, or vsync that does not hold)
    double period = 1.0 / 60;   // the display's frame period
    Uint64 lastFrame = 0;
    Uint64 nextBeat = 0;       // when the next capped frame is due (performance counter)
    bool beatRunning = false;  // capped frames have been following the beat since the last rest
    double frameTime = 1.0 / 60;
    int fastFrames = 0;         // frames of the current window that came much faster than the display rate
    int judgedFrames = 0;
    bool reportRate = false;
    Uint64 reportStart = 0;
    int reportFrames = 0;
    double drawSeconds = 0;
    double restSeconds = 0;     // of the report's span, spent resting
    std::function<void(const WindowPlace&)> placeChanged;
    WindowPlace place;  // as last told; its rect is the last windowed (not fullscreen) one
};

}  // namespace ts::sdl

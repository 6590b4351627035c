#pragma once
// The game in a resizable SDL2 window: SDL's renderer, vsync or a sleeping frame cap, input from
// mouse, touch and keys. F11 toggles fullscreen.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/EventConvert.h"
#include "platform/sdl/Painter.h"

namespace ts::sdl {

class WindowBackend : public Backend {
public:
    // nullptr (logged) when no window can be opened.
    static std::unique_ptr<WindowBackend> Create(const DesktopOptions& options, Log& log);
    ~WindowBackend() override;

    void PollEvents(std::vector<InputEvent>& out) override;
    [[nodiscard]] ScreenSize Screen() const override { return screen; }
    [[nodiscard]] double FrameTime() override { return frameTime; }
    [[nodiscard]] bool WantsDrawing() const override { return visible && screen.width > 0 && screen.height > 0; }
    void Present(const DrawList& list) override;
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override { return painter->TextureSize(path); }
    void AddImage(const std::string& path, const DecodedImage& image) override { painter->AddImage(path, image); }
    void RemoveImage(const std::string& path) override { painter->RemoveImage(path); }

    // The longest frame time handed to the engine: a stall (a dragged window, a breakpoint)
    // must not make every animation jump.
    static constexpr double kMaxFrameTime = 0.1;

private:
    explicit WindowBackend(Log& l) : log(l) {}
    void Pace();
    void UpdateSizes();
    void ToggleFullscreen();
    // Reads the window's place and tells `placeChanged` when it differs from the last one told.
    void NotePlace();

    Log& log;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    ScreenSize screen{};
    PointerSpace space;
    TouchState touch;
    bool visible = true;
    bool vsync = false;
    bool capFrames = false;     // sleep to the display rate (no vsync, or vsync that does not hold)
    double period = 1.0 / 60;   // the display's frame period
    Uint64 lastFrame = 0;
    double frameTime = 1.0 / 60;
    int fastFrames = 0;         // frames of the current window that came much faster than the display rate
    int judgedFrames = 0;
    bool reportRate = false;
    Uint64 reportStart = 0;
    int reportFrames = 0;
    double drawSeconds = 0;
    std::function<void(const WindowPlace&)> placeChanged;
    WindowPlace place;  // as last told; its rect is the last windowed (not fullscreen) one
};

}  // namespace ts::sdl

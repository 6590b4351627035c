#pragma once
// The headless backend: no display or audio device, a fixed frame time, scripted input, and
// optional drawing into an offscreen painter for screenshots.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/OffscreenPainter.h"

namespace ts {

class Log;

// The key names an input script may use after "key" besides escape and back: a-z, 0-9, ctrl+a ..
// ctrl+z, left, right, up, down, enter, space, plus, minus, home (the names the desktop backend sends).
[[nodiscard]] bool IsKeyName(const std::string& name);

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(ScreenSize size, double frameTime) : size(size), dt(frameTime) {}
    static constexpr int kDragFrames = 10;

    // Queues `e` for delivery in frame `frame` (frames count from 1).
    void Schedule(uint64_t frame, InputEvent e) { script[frame].push_back(std::move(e)); }
    // Reads an input script: one event a line, "FRAME tap X Y", "FRAME rtap X Y",
    // "FRAME key escape" (or any key name, "FRAME key ctrl+z"), "FRAME press NAME",
    // "FRAME wheel DELTA", "FRAME hide" / "FRAME show" (the window minimised and shown again),
    // "FRAME drag X1 Y1 X2 Y2" (down at the first point, kDragFrames frames of moving, up at the second;
    // "rdrag" with the right button), "FRAME move X Y", "FRAME quit" (the window's close button);
    // '#' starts a comment.
    // Bad lines are logged and skipped; false when the file cannot be read.
    bool LoadScript(const std::string& file, Log& log);
    // Parses one script line into the schedule; an error text, empty on success.
    std::string ParseLine(const std::string& line);

    void SetScreen(ScreenSize s) { size = s; }
    void SetFrameTime(double seconds) { dt = seconds; }
    void SetPainter(std::unique_ptr<OffscreenPainter> p) { painter = std::move(p); }
    [[nodiscard]] OffscreenPainter* Painter() const { return painter.get(); }
    // Draw only in the frames for which this says so (e.g. the last one, for a screenshot).
    void SetDrawFrame(uint64_t frame) { drawFrame = frame; }
    [[nodiscard]] uint64_t Frame() const { return frame; }

    void PollEvents(std::vector<InputEvent>& out) override;
    [[nodiscard]] ScreenSize Screen() const override { return size; }
    [[nodiscard]] double FrameTime() override { return dt; }
    // A scripted close may end the run before the frame chosen for the picture: its frame is drawn too.
    [[nodiscard]] bool WantsDrawing() const override {
        return painter && (drawFrame == 0 || drawFrame == frame || quitFrame == frame);
    }
    void Present(const DrawList& list) override {
        if (painter) painter->Paint(list);
    }
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override {
        return painter ? painter->TextureSize(path) : std::nullopt;
    }
    // Keeps the text, as a clipboard would: tests read it back.
    bool CopyText(const std::string& text) override {
        clipboard = text;
        return true;
    }
    std::string clipboard;
    std::optional<std::string> ClipboardText() override { return clipboard; }
    void AddImage(const std::string& path, const DecodedImage& image) override {
        if (painter) painter->AddImage(path, image);
    }
    void RemoveImage(const std::string& path) override {
        if (painter) painter->RemoveImage(path);
    }

private:
    ScreenSize size;
    double dt;
    uint64_t frame = 0;
    uint64_t drawFrame = 0;
    uint64_t quitFrame = 0;  // the last frame that delivered a close
    std::map<uint64_t, std::vector<InputEvent>> script;
    std::unique_ptr<OffscreenPainter> painter;
};

}  // namespace ts

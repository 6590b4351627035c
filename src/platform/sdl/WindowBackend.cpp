#include "platform/sdl/WindowBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/sdl/Icon.h"

namespace ts::sdl {

std::unique_ptr<WindowBackend> WindowBackend::Create(const DesktopOptions& o, Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.Write(std::string("Window: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend(log));
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    b->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.width,
                                 o.size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window) {
        log.Write(std::string("Window: cannot be opened (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(b->window, 320, 240);
    if (SDL_Surface* icon = MakeIcon(64)) {
        SDL_SetWindowIcon(b->window, icon);
        SDL_FreeSurface(icon);
    }
    b->renderer = SDL_CreateRenderer(b->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!b->renderer) b->renderer = SDL_CreateRenderer(b->window, -1, 0);
    if (!b->renderer) {
        log.Write(std::string("Window: no renderer (") + SDL_GetError() + ")");
        return nullptr;  // the destructor closes the window
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b->renderer, &info);
    b->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    b->capFrames = !b->vsync;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(b->window);
    if (SDL_GetCurrentDisplayMode(std::max(0, display), &mode) == 0 && mode.refresh_rate > 0)
        b->period = 1.0 / mode.refresh_rate;
    log.Write(std::string("Window: ") + (info.name ? info.name : "?") + " renderer, " +
              (b->vsync ? "vsync" : "frame cap") + " at " + std::to_string(static_cast<int>(std::lround(1.0 / b->period))) +
              " Hz");
    b->painter = std::make_unique<Painter>(b->renderer, o.assetRoots, log);
    b->UpdateSizes();
    b->lastFrame = SDL_GetPerformanceCounter();
    const char* fps = SDL_getenv("TWINSTACK_FPS");
    b->reportRate = fps && *fps && *fps != '0';
    return b;
}

WindowBackend::~WindowBackend() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::UpdateSizes() {
    SDL_GetWindowSize(window, &space.windowW, &space.windowH);
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(renderer, &pw, &ph) != 0 || pw <= 0 || ph <= 0) SDL_GetWindowSizeInPixels(window, &pw, &ph);
    space.pixelW = pw;
    space.pixelH = ph;
    screen = {pw, ph};
}

void WindowBackend::Pace() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    if (!visible) {
        // Nothing is drawn: wake for input or a few times a second, never spin.
        SDL_WaitEventTimeout(nullptr, 100);
    } else if (capFrames) {
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastFrame) / freq;
        if (elapsed < period) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000.0));
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastFrame) / freq;
    lastFrame = now;
    frameTime = std::clamp(dt, 0.0, kMaxFrameTime);
    if (visible && vsync && !capFrames) {
        // Some drivers accept vsync and do not wait; then the cap takes over.
        // Judged over windows of 60 frames: a real vsync holds nearly every frame to the period.
        fastFrames += dt < period * 0.8 ? 1 : 0;
        if (++judgedFrames == 60) {
            if (fastFrames < 40) fastFrames = judgedFrames = 0;
        }
        if (fastFrames >= 40) {
            capFrames = true;
            log.Write("Window: vsync does not hold the frame rate (" + std::to_string(static_cast<int>(1.0 / std::max(dt, 1e-4))) +
                      " frames a second); sleeping to the display rate instead");
        }
    }
}

void WindowBackend::PollEvents(std::vector<InputEvent>& out) {
    Pace();
    SDL_Event e;
    const bool wasVisible = visible;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: visible = false; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED: visible = !(SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)); break;
                default: break;
            }
            continue;
        }
        if (ConvertEvent(e, space, touch, out) == WindowRequest::ToggleFullscreen) {
            bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }
    // The game's clock stops while the window can't be seen; focus alone changes nothing.
    if (visible != wasVisible) out.push_back(InputEvent{visible ? InputEvent::Type::Shown : InputEvent::Type::Hidden});
    // Read every frame: resizes, fullscreen and moves to a display of another pixel density all
    // change it, and the calls are cheap.
    UpdateSizes();
}

void WindowBackend::Present(const DrawList& list) {
    Uint64 t0 = SDL_GetPerformanceCounter();
    painter->Paint(list, screen.height);
    SDL_RenderPresent(renderer);
    if (!reportRate) return;
    // TWINSTACK_FPS=1: a line every 5 s with the frame rate and the time spent drawing.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 t1 = SDL_GetPerformanceCounter();
    drawSeconds += static_cast<double>(t1 - t0) / freq;
    ++reportFrames;
    if (reportStart == 0) reportStart = t0;
    double span = static_cast<double>(t1 - reportStart) / freq;
    if (span >= 5.0) {
        char line[160];
        std::snprintf(line, sizeof line, "Window: %.1f frames a second, %.2f ms drawing and presenting a frame, %zu draw items",
                      reportFrames / span, drawSeconds * 1000.0 / reportFrames, list.items.size());
        log.Write(line);
        reportStart = t1;
        reportFrames = 0;
        drawSeconds = 0;
    }
}

}  // namespace ts::sdl

#include "platform/sdl/WindowBackend.h"

#include <algorithm>
#include <cmath>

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
        fastFrames = dt < period * 0.5 ? fastFrames + 1 : 0;
        if (fastFrames >= 30) {
            capFrames = true;
            log.Write("Window: vsync does not hold the frame rate; sleeping to the display rate instead");
        }
    }
}

void WindowBackend::PollEvents(std::vector<InputEvent>& out) {
    Pace();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: visible = false; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED: visible = !(SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSizes(); break;
                default: break;
            }
            continue;
        }
        if (ConvertEvent(e, space, touch, out) == WindowRequest::ToggleFullscreen) {
            bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            UpdateSizes();
        }
    }
}

void WindowBackend::Present(const DrawList& list) {
    painter->Paint(list, screen.height);
    SDL_RenderPresent(renderer);
}

}  // namespace ts::sdl

#include "platform/sdl/WindowBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/sdl/Icon.h"

namespace ts::sdl {

namespace {

// The usable bounds of every display, where a window may open.
std::vector<PixelRect> UsableDisplays() {
    std::vector<PixelRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::Create(const DesktopOptions& o, Log& log) {
    // SDL reads these from the environment when the video driver starts; a value the user set wins.
    if (!o.appId.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", o.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.appId.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.Write(std::string("Window: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend(log));
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!b->openWindow(o)) {
        log.Write(std::string("Window: cannot be opened (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    b->placeChanged = o.placeChanged;
    b->chooseRenderer();
    if (!b->renderer) {
        log.Write(std::string("Window: no renderer (") + SDL_GetError() + ")");
        return nullptr;  // the destructor closes the window
    }
    b->choosePresenting();
    b->painter = std::make_unique<Painter>(b->renderer, o.assetRoots, log);
    b->UpdateSizes();
    b->lastFrame = SDL_GetPerformanceCounter();
    const char* fps = SDL_getenv("TWINSTACK_FPS");
    b->reportRate = fps && *fps && *fps != '0';
    return b;
}

bool WindowBackend::openWindow(const DesktopOptions& o) {
    std::optional<PixelRect> requested;
    if (o.size) requested = PixelRect{0, 0, o.size->width, o.size->height};
    const WindowPlace opening = OpeningPlace(UsableDisplays(), o.remembered, requested);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opening.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    window = SDL_CreateWindow(o.title.c_str(), opening.rect.x, opening.rect.y, opening.rect.width, opening.rect.height,
                              flags);
    if (!window) return false;
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    place = opening;
    place.fullscreen = false;
    if (opening.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (SDL_Surface* icon = MakeIcon(64)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    return true;
}

// TWINSTACK_RENDERER=gl or =software forces a path; by default a GL driver that draws in
// software gives way to SDL's own software renderer, whose blits are many times cheaper.
void WindowBackend::chooseRenderer() {
    const char* force = SDL_getenv("TWINSTACK_RENDERER");
    const std::string forced = force ? force : "";
    if (!forced.empty() && forced != "gl" && forced != "software")
        log.Write("Window: TWINSTACK_RENDERER=" + forced + " is neither gl nor software; choosing by the driver");
    if (forced != "software") {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (forced != "gl") {
        const std::string gl = renderer ? SubBufferPresenter::SoftwareGl(renderer) : std::string();
        if (!gl.empty()) UseSoftware(gl + " draws in software");
        else if (!renderer) UseSoftware(forced == "software" ? "software drawing asked for" : "no GL renderer");
    }
}

// Whether frames wait for vsync or for the loop's own cap, and whether a picture is kept between
// frames in a texture; logged with the display's rate.
void WindowBackend::choosePresenting() {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (software) {
        targets = false;  // the window's surface keeps the picture
        vsync = false;
    } else if ((subBuffer = SubBufferPresenter::Probe(window, renderer, log))) {
        // The back buffer is never swapped, so nothing waits for vsync: the loop sleeps instead.
        targets = false;
        vsync = false;
    }
    capFrames = !vsync;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(std::max(0, display), &mode) == 0 && mode.refresh_rate > 0)
        period = 1.0 / mode.refresh_rate;
    log.Write(std::string("Window: ") + (info.name ? info.name : "?") + " renderer, " +
              (vsync ? "vsync" : "frame cap") + " at " + std::to_string(static_cast<int>(std::lround(1.0 / period))) +
              " Hz");
}

void WindowBackend::UseSoftware(const std::string& why) {
    if (renderer) SDL_DestroyRenderer(renderer);
    // The window's surface straight from X, not one a GL texture stands behind.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log.Write(std::string("Window: no software renderer (") + SDL_GetError() + ")");
        renderer = SDL_CreateRenderer(window, -1, 0);
        return;
    }
    software = true;
    log.Write("Window: " + why + "; SDL's software renderer draws into the window, presenting only the changed parts of a frame");
}

WindowBackend::~WindowBackend() {
    painter.reset();
    if (target) SDL_DestroyTexture(target);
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

void WindowBackend::NotePlace() {
    const Uint32 f = SDL_GetWindowFlags(window);
    WindowPlace now = place;
    now.fullscreen = (f & SDL_WINDOW_FULLSCREEN) != 0;
    now.maximised = (f & SDL_WINDOW_MAXIMIZED) != 0;
    // The rectangle to come back to is the plain window's: not the fullscreen or maximised one.
    if (!now.fullscreen && !now.maximised && !(f & SDL_WINDOW_MINIMIZED)) {
        SDL_GetWindowPosition(window, &now.rect.x, &now.rect.y);
        SDL_GetWindowSize(window, &now.rect.width, &now.rect.height);
    }
    if (now == place) return;
    place = now;
    if (placeChanged) placeChanged(place);
}

void WindowBackend::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    NotePlace();  // the plain window's place, to come back to
    const PixelRect windowed = place.rect;
    if (!full) {
        // Without a window manager nobody honours the fullscreen request, yet SDL then reports the
        // display's size: the window itself is first made to cover the display, so the picture
        // and the window agree either way.
        SDL_Rect d{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &d) == 0) {
            SDL_SetWindowPosition(window, d.x, d.y);
            SDL_SetWindowSize(window, d.w, d.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, windowed.width, windowed.height);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    // The drawable changes size with the switch; read it now rather than at the next resize.
    UpdateSizes();
    place.rect = windowed;
    NotePlace();
}

void WindowBackend::Pace() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // A rest longer than this still wakes the loop, which then finds nothing to do and rests on.
    constexpr double kLongestRest = 1.0;
    const bool judged = presentedLast;
    presentedLast = false;
    double slept = 0;  // the rest this frame's time may cover
    const bool caughtUp = catchUp;  // the last frame caught up: this one reads the waiting input
    catchUp = false;
    if (caughtUp) {
        // No wait: the input is already here.
    } else if (!visible) {
        // Nothing is drawn: wake for input or a few times a second, never spin.
        SDL_WaitEventTimeout(nullptr, 100);
        slept = 0.1;
    } else if (rest > 0) {
        // Nothing moves and nothing is due: sleep until input or the next due time.
        const double wait = std::min(rest, kLongestRest);
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastFrame) / freq;
        if (wait > elapsed) {
            const int ms = static_cast<int>(std::ceil((wait - elapsed) * 1000.0));
            // Input that ends the rest waits for the next frame: this one only catches the clock
            // up, so no motion the input starts begins with the long frame time.
            catchUp = SDL_WaitEventTimeout(nullptr, ms) == 1;
        }
        slept = wait;
        if (reportRate) restSeconds += static_cast<double>(SDL_GetPerformanceCounter() - lastFrame) / freq;
    } else if (capFrames || !judged) {
        // Frame cap, or the last frame showed nothing new and so did not wait for vsync. Frames are
        // due on a steady beat rather than a period after the last one: a sleep that oversleeps
        // (by a millisecond on a busy machine) then shortens the next one instead of slowing
        // every frame, so the rate holds the display's.
        const auto periodTicks = static_cast<Uint64>(period * freq);
        const Uint64 start = SDL_GetPerformanceCounter();
        // After a rest or a frame that overran a whole beat the beat starts again from the last frame.
        if (!beatRunning || start > nextBeat + periodTicks) nextBeat = lastFrame + periodTicks;
        if (start < nextBeat) SDL_Delay(static_cast<Uint32>(static_cast<double>(nextBeat - start) / freq * 1000.0));
        nextBeat += periodTicks;
        beatRunning = true;
    }
    if (slept > 0 || caughtUp) beatRunning = false;  // a rest or a catch-up frame breaks the beat
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastFrame) / freq;
    lastFrame = now;
    frameTime = std::clamp(dt, 0.0, std::max(kMaxFrameTime, slept + kMaxFrameTime));
    if (visible && vsync && !capFrames && judged && slept == 0) {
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
    if (catchUp) return;  // the events are read in the next frame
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
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) &&
                (e.window.data1 < kMinWindowWidth || e.window.data2 < kMinWindowHeight)) {
                // The minimum is a hint to the window manager; without one it is kept here.
                SDL_SetWindowSize(window, std::max(e.window.data1, kMinWindowWidth), std::max(e.window.data2, kMinWindowHeight));
            }
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                UpdateSizes();
                NotePlace();
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && visible) ShowAgain();
            continue;
        }
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            // The kept picture is gone: draw the last list again.
            painter->Invalidate();
            if (painted) {
                if (EnsureTarget()) SDL_SetRenderTarget(renderer, target);
                painter->Repaint(screen.height);
                SDL_SetRenderTarget(renderer, nullptr);
                ShowAgain();
            }
            continue;
        }
        if (ConvertEvent(e, space, touch, out) == WindowRequest::ToggleFullscreen) ToggleFullscreen();
    }
    // The game's clock stops while the window can't be seen; focus alone changes nothing.
    if (visible != wasVisible) out.push_back(InputEvent{visible ? InputEvent::Type::Shown : InputEvent::Type::Hidden});
    // Read every frame: resizes, fullscreen and moves to a display of another pixel density all
    // change it, and the calls are cheap.
    UpdateSizes();
}

bool WindowBackend::EnsureTarget() {
    if (!targets) return false;
    if (target && targetW == screen.width && targetH == screen.height) return true;
    if (target) SDL_DestroyTexture(target);
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screen.width, screen.height);
    targetW = screen.width;
    targetH = screen.height;
    painter->Invalidate();
    painted = false;
    if (!target) {
        targets = false;
        log.Write(std::string("Window: no picture texture (") + SDL_GetError() + "); every frame is drawn whole");
        return false;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    return true;
}

bool WindowBackend::RefitSubBuffer() {
    if (subBufferSize.width == screen.width && subBufferSize.height == screen.height) return false;
    SDL_RenderPresent(renderer);
    painter->Invalidate();
    subBufferSize = screen;
    return true;
}

void WindowBackend::CopyRefused() {
    // A swap shows the back buffer whole at its own size, which the X server always takes, and
    // makes the driver size it afresh; the next picture is then drawn and copied whole.
    SDL_RenderPresent(renderer);
    subBufferSize = {0, 0};
}

void WindowBackend::ShowAgain() {
    if (!painted) return;
    if (software) {
        // The window's surface keeps the picture unless it was made anew (a resize).
        if (SDL_UpdateWindowSurface(window) != 0) {
            painter->Repaint(screen.height);
            SDL_RenderFlush(renderer);
            if (SDL_UpdateWindowSurface(window) != 0) painter->Invalidate();
        }
        return;
    }
    if (subBuffer) {
        if (RefitSubBuffer()) painter->Repaint(screen.height);
        if (!subBuffer->CopyAll(screen.width, screen.height)) CopyRefused();
        return;
    }
    if (target) {
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
    } else {
        painter->Repaint(screen.height);  // the back buffer keeps nothing
    }
    SDL_RenderPresent(renderer);
}

void WindowBackend::Present(const DrawList& list) {
    Uint64 t0 = SDL_GetPerformanceCounter();
    if (software) {
        painter->Paint(list, screen.height);
        SDL_RenderFlush(renderer);  // into the window's surface
        rects.clear();
        for (const Rect& r : painter->LastDamage()) {
            const int x0 = std::max(0, static_cast<int>(std::floor(r.minX)));
            const int x1 = std::min(screen.width, static_cast<int>(std::ceil(r.maxX)));
            const int y0 = std::max(0, screen.height - static_cast<int>(std::ceil(r.maxY)));
            const int y1 = std::min(screen.height, screen.height - static_cast<int>(std::floor(r.minY)));
            if (x1 > x0 && y1 > y0) rects.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
        }
        // A surface made anew since (the window was resized meanwhile) takes no rectangles of the
        // old one: the next frame is drawn whole into the new surface.
        if (!rects.empty() && SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) != 0)
            painter->Invalidate();
    } else if (subBuffer) {
        const bool refit = RefitSubBuffer();
        painter->Paint(list, screen.height);
        const bool shown = refit ? subBuffer->CopyAll(screen.width, screen.height) : subBuffer->Copy(painter->LastDamage());
        if (!shown) CopyRefused();
    } else if (EnsureTarget()) {
        SDL_SetRenderTarget(renderer, target);
        painter->Paint(list, screen.height);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    } else {
        painter->Invalidate();
        painter->Paint(list, screen.height);
        SDL_RenderPresent(renderer);
    }
    painted = true;
    presentedLast = true;
    if (!reportRate) return;
    // TWINSTACK_FPS=1: a line every 5 s with the frame rate and the time spent drawing.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 t1 = SDL_GetPerformanceCounter();
    drawSeconds += static_cast<double>(t1 - t0) / freq;
    ++reportFrames;
    if (reportStart == 0) reportStart = t0;
    double span = static_cast<double>(t1 - reportStart) / freq;
    if (span >= 5.0) {
        // "while moving": over the time the game did not rest (nothing moving, nothing due).
        const double moving = std::max(1e-3, span - std::min(restSeconds, span));
        char line[200];
        std::snprintf(line, sizeof line,
                      "Window: %.1f frames a second (%.1f while moving), %.2f ms drawing and presenting a frame, %zu draw "
                      "items, %llu draw calls",
                      reportFrames / span, std::min(reportFrames / moving, 999.0), drawSeconds * 1000.0 / reportFrames,
                      list.items.size(), static_cast<unsigned long long>(painter->GetStats().batches));
        log.Write(line);
        reportStart = t1;
        reportFrames = 0;
        drawSeconds = 0;
        restSeconds = 0;
    }
}

bool WindowBackend::CopyText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::optional<std::string> WindowBackend::ClipboardText() {
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string s = text;
    SDL_free(text);
    return s;
}

}  // namespace ts::sdl

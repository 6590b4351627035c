// The Large board's own draw list, as the game builds it after the deal: how long building it
// takes, how long painting it takes with SDL's software renderer and, when a display is there
// (run under `xvfb-run` for Mesa's software GL), in a real window with SDL's default renderer;
// the counters give the draw items and the renderer calls ("draw calls") of one frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "platform/Log.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SoftwarePainter.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

std::vector<std::string> Roots() { return {TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR}; }

// Keeps the last list the engine hands over; image sizes come from a real painter.
class Capture : public OffscreenPainter {
public:
    explicit Capture(Log& log) : sizes(sdl::SoftwarePainter::Create({16, 16}, Roots(), log)) {}
    void Paint(const DrawList& l) override { list = l; }
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override { return sizes->TextureSize(path); }
    bool SavePng(const std::string&) override { return false; }
    DrawList list;

private:
    std::unique_ptr<sdl::SoftwarePainter> sizes;
};

// Large1 on tile set 1 and theme 1, dealt and settled (the tiles have flown in).
struct LargeBoard {
    LargeBoard() {
        world.log.SetEcho(false);
        auto cap = std::make_unique<Capture>(world.log);
        capture = cap.get();
        world.backend.SetPainter(std::move(cap));
        world.prefs.SetString("size", "Large");
        world.prefs.SetInt("form", 1);
        world->LoadSceneNow("GameScene");
        world.Step(300);
    }
    test::TestWorld world;
    Capture* capture = nullptr;
};

const DrawList& BoardList() {
    static LargeBoard board;
    return board.capture->list;
}

void BM_LargeBoardBuildList(benchmark::State& state) {
    LargeBoard board;
    for (auto _ : state) board.world.Step();
    state.counters["items"] = static_cast<double>(board.capture->list.items.size());
}
BENCHMARK(BM_LargeBoardBuildList)->Unit(benchmark::kMicrosecond);

void BM_LargeBoardSoftwarePaint(benchmark::State& state) {
    const DrawList& list = BoardList();
    Log log;
    log.SetEcho(false);
    auto p = sdl::SoftwarePainter::Create({list.width, list.height}, Roots(), log);
    p->Paint(list);
    for (auto _ : state) {
        p->GetPainter().Invalidate();  // a whole frame each time
        p->Paint(list);
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["drawCalls"] = static_cast<double>(p->GetPainter().GetStats().batches);
}
BENCHMARK(BM_LargeBoardSoftwarePaint)->Unit(benchmark::kMillisecond);

// A real window with SDL's default renderer (Mesa's llvmpipe under Xvfb): paint the whole frame
// and present it.
void BM_LargeBoardWindowPaint(benchmark::State& state) {
    const DrawList& list = BoardList();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, list.width, list.height, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        state.SkipWithError("no renderer");
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    {
        Log log;
        log.SetEcho(false);
        sdl::Painter p(r, Roots(), log);
        p.Paint(list, list.height);
        SDL_RenderPresent(r);
        for (auto _ : state) {
            p.Invalidate();  // a whole frame each time, as every frame was drawn before
            p.Paint(list, list.height);
            SDL_RenderPresent(r);
        }
        state.counters["drawCalls"] = static_cast<double>(p.GetStats().batches);
    }
    state.SetLabel(info.name ? info.name : "?");
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_LargeBoardWindowPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The window backend itself (picture texture, copy, present), as the game runs it. Arg 0: every
// frame shows a new tile position (whole frames); arg 1: only the timer label changes (what a
// board at rest costs once a second). CPU time counts every thread of the process (llvmpipe
// draws on many).
void BM_LargeBoardWindowFrame(benchmark::State& state) {
    const DrawList& list = BoardList();
    Log log;
    log.SetEcho(false);
    sdl::DesktopOptions o;
    o.size = ScreenSize{list.width, list.height};
    o.assetRoots = Roots();
    auto window = sdl::CreateWindowBackend(o, log);
    if (!window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    DrawList a = list, b = list;
    for (auto& item : b.items)
        if (item.kind == DrawItem::Kind::Text && item.text.text.find(':') != std::string::npos) item.text.text = "59:59";
    if (state.range(0) == 0) b.clear.r += 0.01f;  // another clear colour: the whole frame is drawn
    std::vector<InputEvent> events;
    window->Pace();
    window->PollEvents(events);
    window->Present(a);
    bool flip = false;
    for (auto _ : state) {
        window->Present(flip ? a : b);
        flip = !flip;
    }
    state.SetLabel(state.range(0) == 0 ? "whole frames" : "timer label only");
}
BENCHMARK(BM_LargeBoardWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The yardstick: clear and present, nothing else.
void BM_BareWindowPresent(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SDL_Window* win = SDL_CreateWindow("bare", 0, 0, 1280, 800, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        state.SkipWithError("no renderer");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 20, 26, 31, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_BareWindowPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();

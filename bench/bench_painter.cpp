// Drawing costs with SDL's software renderer (headless screenshots; the window's renderer is
// faster): a full board of tiles with text, and the text cache.
#include <benchmark/benchmark.h>

#include "platform/Log.h"
#include "platform/sdl/SoftwarePainter.h"

namespace ts {
namespace {

std::vector<std::string> Roots() { return {TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR}; }

// 144 tiles (body and face, rotated a little so they take the triangle path), a background and a
// timer text: about what a large board shows.
DrawList Board(int frame) {
    DrawList l;
    l.width = 1280;
    l.height = 800;
    auto quad = [&](const std::string& tex, Vec2 c, Vec2 half, float turn) {
        DrawItem it{DrawItem::Kind::Quad, {}, {}};
        it.quad.texture = tex;
        float cs = std::cos(turn), sn = std::sin(turn);
        const Vec2 k[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        for (int i = 0; i < 4; ++i) it.quad.quad[i] = {c.x + k[i].x * cs - k[i].y * sn, c.y + k[i].x * sn + k[i].y * cs};
        l.items.push_back(it);
    };
    quad("Images/Themes/background1", {640, 400}, {640, 400}, 0);
    const char* faces[] = {"dot_1", "dot_5", "bamboo_2", "bamboo_7", "simbol_3", "wind_1", "dragon_2", "flower_1"};
    for (int i = 0; i < 144; ++i) {
        Vec2 c{120.f + static_cast<float>(i % 18) * 58.f, 120.f + static_cast<float>(i / 18) * 72.f};
        quad("Images/Bones/bone_clean", c, {30, 37}, 0.01f);
        quad(std::string("Images/Bones/1/") + faces[i % 8], c, {30, 37}, 0.01f);
    }
    DrawItem t{DrawItem::Kind::Text, {}, {}};
    t.text.text = "0" + std::to_string(frame / 60 % 10) + ":1" + std::to_string(frame % 10);
    t.text.font = "fonts/DejaVuSans-Bold";
    t.text.size = 32;
    t.text.box = {20, 740, 220, 790};
    t.text.align = TextAlign::Left;
    l.items.push_back(t);
    return l;
}

void BM_SoftwarePaintBoard(benchmark::State& state) {
    Log log;
    log.SetEcho(false);
    auto p = sdl::SoftwarePainter::Create({1280, 800}, Roots(), log);
    int frame = 0;
    p->Paint(Board(frame));
    for (auto _ : state) p->Paint(Board(++frame));
    state.counters["batches"] = static_cast<double>(p->GetPainter().GetStats().batches);
}
BENCHMARK(BM_SoftwarePaintBoard)->Unit(benchmark::kMillisecond);

// Thirty labels that do not change: after the first frame no text is rendered again.
void BM_CachedText(benchmark::State& state) {
    Log log;
    log.SetEcho(false);
    auto p = sdl::SoftwarePainter::Create({640, 400}, Roots(), log);
    DrawList l;
    l.width = 640;
    l.height = 400;
    for (int i = 0; i < 30; ++i) {
        DrawItem t{DrawItem::Kind::Text, {}, {}};
        t.text.text = "Label number " + std::to_string(i);
        t.text.font = "fonts/DejaVuSans";
        t.text.size = 14;
        t.text.box = {static_cast<float>(i % 3) * 200.f, static_cast<float>(i / 3) * 40.f,
                      static_cast<float>(i % 3) * 200.f + 200.f, static_cast<float>(i / 3) * 40.f + 40.f};
        l.items.push_back(t);
    }
    p->Paint(l);
    for (auto _ : state) p->Paint(l);
    state.counters["renders"] = static_cast<double>(p->GetPainter().GetStats().runRenders);
}
BENCHMARK(BM_CachedText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();

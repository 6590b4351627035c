// Engine costs: a frame of 1,000 busy objects, and the ray test over 300 colliders.
#include <benchmark/benchmark.h>

#include "platform/RoutineScheduler.h"
#include "platform/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

// Keeps its object busy by giving it a new rotation on each update, so no measured frame finds the
// object at rest.
class Spinner : public Component {
    TS_COMPONENT(Spinner)
public:
    float angle = 0;
    void Update() override {
        angle += engine().DeltaTime() * 90.f;
        gameObject().SetLocalRotation(angle);
    }
};

// Never finishes: each pass moves the object up 0.001 and suspends until the next frame. It
// dereferences `o` after every resume, so the object must outlive the routine.
Routine Bob(GameObject* o) {
    for (;;) {
        Vec3 p = o->LocalPosition();
        o->SetLocalPosition({p.x, p.y + 0.001f, p.z});
        co_await NextFrame{};
    }
}

void BM_FrameOf1000Objects(benchmark::State& state) {
    test::TestWorld w;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = w->CreateObject("o" + std::to_string(i));
        o->AddComponent<Spinner>();
        w->GetRoutines().Start(o, Bob(o));
    }
    // One untimed frame first, keeping first-frame work out of the measurement.
    w.Step();
    for (auto _ : state) w.Step();
    // Rate plus invert yields elapsed seconds / (1000 * iterations): a 50 µs frame gives 5e-8, or
    // 50 ns per object.
    state.counters["ns_per_object"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

void BM_RaycastOver300Colliders(benchmark::State& state) {
    test::TestWorld w;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = w->CreateObject("t");
        // Twenty columns by fifteen rows at half the collider size apart, so neighbours overlap;
        // depths cycle from 0 to -4.
        o->SetPosition({(i % 20) * 0.35f - 3.5f, (i / 20) * 0.44f - 3.f, -static_cast<float>(i % 5)});
        o->AddComponent<BoxCollider>()->size = {0.7f, 0.88f};
        o->AddComponent<SpriteRenderer>();
    }
    float x = -3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w->Raycast({x, 0.1f}));
        // Sweeps the ray across the grid, restarting at -3 once past 3.
        x = x > 3 ? -3 : x + 0.01f;
    }
}
BENCHMARK(BM_RaycastOver300Colliders)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();

// The frame loop at rest: what the engine says is due next, and that an unchanged picture is not
// presented again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/GameScene.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Counts the lists it is handed.
class CountingPainter : public OffscreenPainter {
public:
    void Paint(const DrawList&) override { ++painted; }
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string&) override { return Vec2{16, 16}; }
    bool SavePng(const std::string&) override { return false; }
    int painted = 0;
};

// A component with work of its own every frame, and one that keeps none.
class Spinner final : public Component {
    TS_COMPONENT(Spinner)
public:
    void Update() override { gameObject().SetLocalRotation(gameObject().LocalRotation() + 1); }
};
class Inert final : public Component {
    TS_COMPONENT(Inert)
};

Routine WaitThenMove(GameObject* o, float seconds) {
    co_await WaitSeconds{seconds};
    o->SetLocalPosition({1, 0, 0});
}
Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}

TEST(Idle, WhatIsDueDecidesHowLongTheLoopMayRest) {
    struct Case {
        const char* what;
        void (*setup)(test::TestWorld&, GameObject*);
        double idle;  // expected IdleFor after one more frame
    };
    const Case cases[] = {
        {"components without an Update keep nothing awake", [](test::TestWorld&, GameObject* o) { o->AddComponent<Inert>(); },
         kNever},
        {"an Update that does not say when it has work runs every frame",
         [](test::TestWorld&, GameObject* o) { o->AddComponent<Spinner>(); }, 0},
        {"a routine waiting 2 s of game time is due in 2 s",
         [](test::TestWorld&, GameObject* o) { o->AddComponent<Inert>()->StartRoutine(WaitThenMove(o, 2.f)); }, 2.0},
        {"a routine waiting for frames needs every frame",
         [](test::TestWorld&, GameObject* o) { o->AddComponent<Inert>()->StartRoutine(EveryFrame()); }, 0},
        {"an unsaved preference is due within a second",
         [](test::TestWorld& w, GameObject*) {
             w.prefs.SetInt("k", 1);
             w.Step();  // saved at once: the last save was long ago
             w.prefs.SetInt("k", 2);
         },
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld w;
        ASSERT_TRUE(w.Scene("Idle", {{"objects", json::array()}}));
        w.Step(70);  // past the first autosave
        GameObject* o = w->CreateObject("Thing");
        c.setup(w, o);
        w.Step();  // starts what was added
        double now = w->IdleFor();
        if (std::isinf(c.idle)) EXPECT_TRUE(std::isinf(now)) << now;
        else EXPECT_NEAR(now, c.idle, 2.0 / 60) << now;
    }
}

TEST(Idle, AnUnchangedPictureIsNotPresentedAgain) {
    test::TestWorld w;
    auto p = std::make_unique<CountingPainter>();
    CountingPainter* painter = p.get();
    w.backend.SetPainter(std::move(p));
    ASSERT_TRUE(w->LoadSceneNow("MainScene"));
    w.Step(600);  // the menu has moved in and rests
    EXPECT_TRUE(std::isinf(w->IdleFor())) << w->IdleFor();
    const int before = painter->painted;
    w.Step(120);
    EXPECT_EQ(painter->painted, before);
    EXPECT_EQ(w->PresentedFrames(), static_cast<uint64_t>(before));
}

// A Large board after the deal: only the timer has work, once a second, and the loop may sleep
// exactly until the label changes. A tap on a free tile wakes every frame for the wiggle.
TEST(Idle, ALargeBoardAtRestWakesForTheTimerAndEveryFrameWhileATileMoves) {
    test::TestWorld w;
    w.prefs.SetString("size", "Large");
    w.prefs.SetInt("form", 1);
    ASSERT_TRUE(w->LoadSceneNow("GameScene"));
    w.Step(400);
    GameObject* timer = w->Find("Timer");
    ASSERT_NE(timer, nullptr);
    auto label = [&] { return timer->GetComponent<Text>()->text; };
    for (int second = 0; second < 3; ++second) {
        const double idle = w->IdleFor();
        ASSERT_GT(idle, 0);
        ASSERT_LE(idle, 1.0);
        const std::string shown = label();
        // A frame that ends a little early changes nothing; the one at the due time does.
        w.backend.SetFrameTime(std::max(1e-4, idle - 0.002));
        w.Step();
        EXPECT_EQ(label(), shown);
        w.backend.SetFrameTime(w->IdleFor());
        w.Step();
        EXPECT_NE(label(), shown);
    }
    w.backend.SetFrameTime(1.0 / 60);
    GameScene* gs = w->FindComponent<GameScene>();
    ASSERT_NE(gs, nullptr);
    for (GameObject* t : w->FindAllWithTag("Bone")) {
        if (!gs->IsOpenAbove(t) || !(gs->IsOpenLeft(t) || gs->IsOpenRight(t))) continue;
        w.TapWorld({t->Position().x, t->Position().y});
        w.Step(2);
        EXPECT_EQ(w->IdleFor(), 0);
        EXPECT_TRUE(t->GetComponent<Bone>()->Motion().selection);
        return;
    }
    FAIL() << "no free tile";
}

}  // namespace
}  // namespace ts

// Timing of timed routines: first step inside the start call, the four waits, host removal.
#include <gtest/gtest.h>

#include <vector>

#include "platform/RoutineScheduler.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using test::TestWorld;

struct Trace {
    std::vector<std::pair<std::string, uint64_t>> steps;  // (label, frame)
    void Mark(Engine& e, const std::string& label) { steps.emplace_back(label, e.FrameCount()); }
};

Routine Waits(Engine& e, Trace& t, float seconds) {
    t.Mark(e, "start");
    co_await WaitSeconds{seconds};
    t.Mark(e, "after");
}

Routine Frames(Engine& e, Trace& t) {
    t.Mark(e, "a");
    co_await NextFrame{};
    t.Mark(e, "b");
    co_await EndOfFrame{};
    t.Mark(e, "c");
    co_await EndOfFrame{};
    t.Mark(e, "d");
}

TEST(Routine, FirstStepRunsInsideStartAndWaitsCountGameTime) {
    struct Case {
        float seconds;
        double dt;
        uint64_t resumeFrame;  // frames after the start frame
    };
    // A wait of 0 still goes to a later frame; 0.2 s at 60 Hz is 12 frames even with a
    // clock summed from rounded frame times.
    for (Case c : {Case{0.f, 1.0 / 60, 1}, Case{0.2f, 1.0 / 60, 12}, Case{0.25f, 0.1, 3}, Case{1.f, 0.5, 2}}) {
        TestWorld w({800, 600}, c.dt);
        GameObject* host = w->CreateObject("host");
        Trace t;
        w.Step();
        uint64_t startFrame = w->FrameCount();
        w->GetRoutines().Start(host, Waits(w.E(), t, c.seconds));
        ASSERT_EQ(t.steps.size(), 1u) << "first step must run inside the start call";
        w.Step(static_cast<int>(c.resumeFrame) + 2);
        ASSERT_EQ(t.steps.size(), 2u);
        EXPECT_EQ(t.steps[1].second - startFrame, c.resumeFrame) << "seconds " << c.seconds << " dt " << c.dt;
    }
}

TEST(Routine, NextFrameAndEndOfFrame) {
    TestWorld w;
    GameObject* host = w->CreateObject("host");
    Trace t;
    w.Step();  // frame 1
    w->GetRoutines().Start(host, Frames(w.E(), t));
    w.Step();  // frame 2: b in the routine phase, c at the end of the same frame
    w.Step();  // frame 3: d at its end
    ASSERT_EQ(t.steps.size(), 4u);
    EXPECT_EQ(t.steps[0].second, 1u);
    EXPECT_EQ(t.steps[1].second, 2u);
    EXPECT_EQ(t.steps[2].second, 2u);
    EXPECT_EQ(t.steps[3].second, 3u);
}

Routine Child(Engine& e, Trace& t, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    t.Mark(e, "child done");
}

Routine Parent(Engine& e, Trace& t) {
    co_await Child(e, t, 2);
    t.Mark(e, "parent resumed");
    co_await Child(e, t, 0);  // ends inside its start: no wait at all
    t.Mark(e, "parent end");
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItEnds) {
    TestWorld w;
    GameObject* host = w->CreateObject("host");
    Trace t;
    w->GetRoutines().Start(host, Parent(w.E(), t));
    w.Step(3);
    ASSERT_EQ(t.steps.size(), 4u);
    EXPECT_EQ(t.steps[0].second, t.steps[1].second) << "the waiter resumes in the frame the child ends";
    EXPECT_EQ(t.steps[2].first, "child done");
    EXPECT_EQ(t.steps[3].first, "parent end");
    EXPECT_EQ(w->GetRoutines().Count(), 0u);
}

Routine WithAction(bool& ran, std::shared_ptr<int> token) {
    co_await WaitSeconds{0.1f};
    ran = true;
    (void)token;
}

TEST(Routine, HostRemovalAndDeactivationStopTheRoutineWithoutItsAction) {
    for (bool removeHost : {true, false}) {
        TestWorld w;
        GameObject* host = w->CreateObject("host");
        bool ran = false;
        auto token = std::make_shared<int>(1);
        w->GetRoutines().Start(host, WithAction(ran, token));
        EXPECT_EQ(token.use_count(), 2);
        w.Step();
        if (removeHost) w->Destroy(host);
        else host->SetActive(false);
        w.Step(20);
        EXPECT_FALSE(ran);
        EXPECT_EQ(token.use_count(), 1) << "the routine's frame and its locals are freed";
        EXPECT_EQ(w->GetRoutines().Count(), 0u);
    }
}

Routine ClockReader(Engine& e, std::vector<float>& seen) {
    seen.push_back(e.Time());
    co_await EndOfFrame{};
    seen.push_back(e.Time());
}

TEST(Routine, GameClockIsConstantWithinAFrame) {
    TestWorld w;
    GameObject* host = w->CreateObject("host");
    std::vector<float> seen;
    w.Step();
    w->GetRoutines().Start(host, ClockReader(w.E(), seen));
    ASSERT_EQ(seen.size(), 1u);
    w.Step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    // A routine started and ended in the same frame reads one clock.
    std::vector<float> same;
    w->GetRoutines().Start(host, ClockReader(w.E(), same));
    w->GetRoutines().ResumeEndOfFrame();
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0], same[1]);
}

// Where a routine can be started within a frame, and what it waits for first.
enum class Phase { Update, Press, EndOfFrame };
enum class FirstWait { NextFrame, ZeroSeconds, EndOfFrame };

Routine Waiter(Engine& e, Trace& t, FirstWait wait) {
    t.Mark(e, "start");
    if (wait == FirstWait::NextFrame) co_await NextFrame{};
    else if (wait == FirstWait::ZeroSeconds) co_await WaitSeconds{0.f};
    else co_await EndOfFrame{};
    t.Mark(e, "resumed");
}

Routine StartsAtTheEndOfTheFrame(Engine& e, Trace& t, FirstWait wait, GameObject* host) {
    co_await EndOfFrame{};
    e.GetRoutines().Start(host, Waiter(e, t, wait));
}

// Starts a Waiter in its Update, or in a button press of its screen, when armed.
class Starter : public Component {
    TS_COMPONENT(Starter)
public:
    static inline Trace* trace = nullptr;
    static inline FirstWait wait = FirstWait::NextFrame;
    bool armUpdate = false;
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Update() override {
        if (!armUpdate) return;
        armUpdate = false;
        StartRoutine(Waiter(engine(), *trace, wait));
    }
    void ButtonsCallback(const std::string&) override { StartRoutine(Waiter(engine(), *trace, wait)); }
};

TEST(Routine, OneStartedWithinAFrameResumesInALaterFrame) {
    struct Case {
        Phase phase;
        FirstWait wait;
        uint64_t resumeFrame;  // frames after the one in which it started
    };
    // A wait for the end of the frame begun in an update or a press ends in the same frame; every
    // other wait, and any wait begun while the frame is ending, goes on in a later frame.
    const Case cases[] = {
        {Phase::Update, FirstWait::NextFrame, 1},      {Phase::Update, FirstWait::ZeroSeconds, 1},
        {Phase::Update, FirstWait::EndOfFrame, 0},     {Phase::Press, FirstWait::NextFrame, 1},
        {Phase::Press, FirstWait::ZeroSeconds, 1},     {Phase::Press, FirstWait::EndOfFrame, 0},
        {Phase::EndOfFrame, FirstWait::NextFrame, 1},  {Phase::EndOfFrame, FirstWait::ZeroSeconds, 1},
        {Phase::EndOfFrame, FirstWait::EndOfFrame, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << static_cast<int>(c.phase) << ", wait " << static_cast<int>(c.wait));
        TestWorld w;
        w.registry.Register<Starter>();
        Trace t;
        Starter::trace = &t;
        Starter::wait = c.wait;
        nlohmann::ordered_json button = {
            {"name", "Go"},
            {"components",
             {{"RectTransform", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"offsetMin", {-20, -20}}, {"offsetMax", {20, 20}}}},
              {"Button", nlohmann::ordered_json::object()}}}};
        ASSERT_TRUE(w.Scene("Timing", {{"objects",
                                        {{{"name", "Screen"}, {"components", {{"Starter", nlohmann::ordered_json::object()}}}},
                                         {{"name", "Canvas"}, {"components", {{"Canvas", nlohmann::ordered_json::object()}}},
                                          {"children", {button}}}}}}));
        GameObject* screen = w->Find("Screen");
        w.Step(2);
        if (c.phase == Phase::Update) screen->GetComponent<Starter>()->armUpdate = true;
        if (c.phase == Phase::Press) w.Press("Go");
        if (c.phase == Phase::EndOfFrame) w->GetRoutines().Start(screen, StartsAtTheEndOfTheFrame(w.E(), t, c.wait, screen));
        w.Step(4);
        Starter::trace = nullptr;
        ASSERT_EQ(t.steps.size(), 2u);
        EXPECT_EQ(t.steps[0].second, 3u) << "started in the frame after the two settling ones";
        EXPECT_EQ(t.steps[1].second - t.steps[0].second, c.resumeFrame);
    }
}

}  // namespace
}  // namespace ts

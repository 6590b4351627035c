// Helpers::MoveTo: the start delay, interpolation from where the element is when the delay ends,
// no final snap, the completion action, and the rule that the latest move of an element wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ObjectClaims.h"
#include "platform/RoutineScheduler.h"
#include "anim/Helpers.h"
#include "anim/UIHelpers.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using test::TestWorld;

struct MoveWorld {
    TestWorld w;
    GameObject* host;
    GameObject* el;
    MoveWorld() {
        host = w->CreateObject("host");
        el = w->CreateObject("el");
        w.Step();  // the clock is past 0
    }
    RoutineId Start(Routine r) { return w->GetRoutines().Start(host, std::move(r)); }
};

TEST(HelpersMoveTo, WaitsItsDelayThenMovesFromWhereTheElementIsThen) {
    for (float delay : {0.f, 0.2f}) {
        MoveWorld m;
        m.el->SetPosition({0, 0, 0});
        int actions = 0;
        const uint64_t startFrame = m.w->FrameCount();
        m.Start(Helpers::MoveTo(m.el, {100, 0, 0}, 0.5f, delay, [&] { ++actions; }));
        // Moved after the start: the move must begin from here, not from where it was made.
        m.el->SetPosition({40, 0, 0});
        uint64_t firstMove = 0;
        std::vector<float> xs;
        for (int i = 0; i < 120 && actions == 0; ++i) {
            m.w.Step();
            xs.push_back(m.el->Position().x);
            if (!firstMove && m.el->Position().x != 40.f) firstMove = m.w->FrameCount();
        }
        ASSERT_EQ(actions, 1) << "delay " << delay;
        EXPECT_GT(firstMove, startFrame + 1) << "the first moving step shows the start value (t = 0)";
        // The wait (at least one frame), then one frame at t = 0.
        const double expectFirst = std::max(1.0, std::round(delay * 60.0)) + 1;
        EXPECT_EQ(static_cast<double>(firstMove - startFrame), expectFirst) << "delay " << delay;
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
        EXPECT_EQ(m.el->Position(), (Vec3{100, 0, 0}));
        // delay + duration + one or two frames
        const double frames = static_cast<double>(m.w->FrameCount() - startFrame);
        EXPECT_GE(frames, (delay + 0.5) * 60.0);
        EXPECT_LE(frames, (delay + 0.5) * 60.0 + 3);
    }
}

TEST(HelpersMoveTo, NeverSnapsToTheEndItselfWhileTheUiMovesDo) {
    // Nudge the element by less than the arrival distance once it has reached the end: the menu
    // move accepts where it is, the UI moves put it on the end exactly.
    struct Case {
        const char* name;
        bool snaps;
    };
    for (Case c : {Case{"Helpers", false}, Case{"UIHelpers", true}, Case{"UIHelpers from-to", true}}) {
        MoveWorld m;
        const Vec3 end{50, 20, 0};
        bool done = false;
        std::string n = c.name;
        RoutineId id;
        if (n == "Helpers") {
            id = m.Start(Helpers::MoveTo(m.el, end, 0.2f, 0.f, [&] { done = true; }));
        } else if (n == "UIHelpers") {
            id = m.Start(UIHelpers::MoveTo(m.el, end, 0.2f));
        } else {
            id = m.Start(UIHelpers::MoveTo(m.el, Vec3{}, end, 0.2f));
        }
        ASSERT_TRUE(m.w.StepUntil([&] { return m.el->Position() == end; }, 100)) << n;
        const Vec3 nudged{50.006f, 20, 0};
        m.el->SetPosition(nudged);
        m.w.Step(2);
        EXPECT_FALSE(m.w->GetRoutines().IsRunning(id)) << n;
        EXPECT_EQ(m.el->Position(), c.snaps ? end : nudged) << n;
        if (n == "Helpers") {
            EXPECT_TRUE(done);
        }
    }
}

TEST(HelpersMoveTo, AlreadyThereRunsTheActionAndLeavesTheElement) {
    MoveWorld m;
    const Vec3 near{10.004f, 0, 0};
    m.el->SetPosition(near);
    int actions = 0;
    m.Start(Helpers::MoveTo(m.el, {10, 0, 0}, 0.3f, 0.1f, [&] { ++actions; }));
    m.w.StepUntil([&] { return actions > 0; }, 30);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(m.el->Position(), near);
    // It ran in the frame in which the delay ended, not a duration later.
    EXPECT_LE(m.w->FrameCount(), 2u + 7u + 1u);
}

TEST(HelpersMoveTo, TheLatestMoveOfAnElementWins) {
    // An exit started while the entry waits for its delay, while it moves, or on a move
    // without an action: the exit arrives and runs its action, the entry's never runs.
    for (int startAfterFrames : {3, 20, 40}) {
        MoveWorld m;
        m.el->SetPosition({0, 1000, 0});
        bool entryDone = false, exitDone = false;
        m.Start(Helpers::MoveTo(m.el, {0, 400, 0}, 0.35f, 0.2f, [&] { entryDone = true; }));
        m.w.Step(startAfterFrames);
        const Vec3 held = m.el->Position();
        m.Start(Helpers::MoveTo(m.el, {0, 1600, 0}, 0.35f, 0.3f, [&] { exitDone = true; }));
        m.w.Step(10);  // within the exit's delay nothing moves the element any more
        if (!entryDone) {
            EXPECT_EQ(m.el->Position(), held) << startAfterFrames;
        }
        ASSERT_TRUE(m.w.StepUntil([&] { return exitDone; }, 200)) << startAfterFrames;
        EXPECT_EQ(m.el->Position(), (Vec3{0, 1600, 0}));
        if (startAfterFrames < 30) {
            EXPECT_FALSE(entryDone) << startAfterFrames;
        }
        EXPECT_EQ(m.w->GetObjectClaims().Count(), 0u) << "every claim was given back";
    }
}

TEST(HelpersMoveTo, AnActionMayStartTheNextMoveOfTheSameElement) {
    MoveWorld m;
    bool second = false;
    m.Start(Helpers::MoveTo(m.el, {10, 0, 0}, 0.1f, 0.f, [&] {
        m.Start(Helpers::MoveTo(m.el, {20, 0, 0}, 0.1f, 0.f, [&] { second = true; }));
    }));
    EXPECT_TRUE(m.w.StepUntil([&] { return second; }, 60));
    EXPECT_EQ(m.el->Position(), (Vec3{20, 0, 0}));
}

TEST(HelpersMoveTo, ZeroDurationJumpsToTheEnd) {
    MoveWorld m;
    bool done = false;
    m.Start(Helpers::MoveTo(m.el, {5, 6, 0}, 0.f, 0.f, [&] { done = true; }));
    m.w.Step(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(m.el->Position(), (Vec3{5, 6, 0}));
}

TEST(HelpersMoveTo, EndsQuietlyWhenTheElementGoes) {
    MoveWorld m;
    bool done = false;
    RoutineId id = m.Start(Helpers::MoveTo(m.el, {5, 6, 0}, 0.5f, 0.f, [&] { done = true; }));
    m.w.Step(5);
    m.w->Destroy(m.el);
    m.w.Step(3);
    EXPECT_FALSE(m.w->GetRoutines().IsRunning(id));
    EXPECT_FALSE(done);
    EXPECT_EQ(m.w->GetObjectClaims().Count(), 0u);
}

TEST(HelpersMoveTo, ClaimsGoWithTheHostAndANewObjectInAFreedSlotStartsUnclaimed) {
    MoveWorld m;
    m.Start(Helpers::MoveTo(m.el, {5, 6, 0}, 0.5f, 1.f));
    m.w.Step();
    ASSERT_EQ(m.w->GetObjectClaims().Count(), 1u);
    const uint32_t slot = m.el->Slot();
    const ObjectRef old = m.el;
    m.w->Destroy(m.host);  // its routines are destroyed where they stand, and give their claims back
    m.w.Step();
    EXPECT_EQ(m.w->GetObjectClaims().Count(), 0u);

    const uint64_t stale = m.w->GetObjectClaims().Claim(old);  // a claim on the element that is gone ...
    m.w->Destroy(m.el);
    m.w.Step();
    GameObject* next = m.w->CreateObject("next");
    ASSERT_EQ(next->Slot(), slot) << "the freed slot is used again";
    EXPECT_FALSE(m.w->GetObjectClaims().Holds(next, stale)) << "... does not reach the object in its slot";
    bool done = false;
    m.w->GetRoutines().Start(next, Helpers::MoveTo(next, {1, 2, 0}, 0.1f, 0.f, [&] { done = true; }));
    EXPECT_TRUE(m.w.StepUntil([&] { return done; }, 30));
    m.w->GetObjectClaims().Release(old, stale);
    EXPECT_EQ(m.w->GetObjectClaims().Count(), 0u);
}

}  // namespace
}  // namespace ts

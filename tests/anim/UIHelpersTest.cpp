// The UI routine library: each interpolation's start value, exact end value and end test, the
// sequencing and one-shot routines, and the value sequences of the composite effects.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "anim/Helpers.h"
#include "anim/UIHelpers.h"
#include "platform/RoutineScheduler.h"
#include "platform/Ui.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using test::TestWorld;

// A world with one 100 x 100 widget in the middle of a canvas. The widget has a layout rectangle,
// an image and a text, so the scale, fade, rotation and move routines can all be tried on it.
struct AnimWorld {
    TestWorld w;
    // Runs the routines. It is a separate object from the widget, so a test can destroy the widget
    // and watch the routine end by itself instead of going with its host.
    GameObject* host;
    GameObject* el;
    AnimWorld() {
        w.Scene("Anim", {{"objects",
                          {{{"name", "Canvas"},
                            {"components", {{"Canvas", nlohmann::ordered_json::object()}}},
                            {"children",
                             {{{"name", "Widget"},
                               {"components",
                                {{"RectTransform", {{"offsetMin", {-50, -50}}, {"offsetMax", {50, 50}}}},
                                 {"Image", {{"sprite", "x"}}},
                                 {"Text", {{"text", "hi"}}}}}}}}}}}});
        host = w->CreateObject("host");
        el = w->Find("Widget");
        w.Step();
    }
    RoutineId Start(Routine r) { return w->GetRoutines().Start(host, std::move(r)); }
    // Runs the routine to its end and returns the value read after its start and after each frame.
    std::vector<float> Trace(Routine r, const std::function<float()>& read, int maxFrames = 200) {
        std::vector<float> seen;
        // Starting runs the routine up to its first wait, so the first reading already shows what
        // that first step did. Reading k then belongs to the k-th frame after the start.
        RoutineId id = Start(std::move(r));
        seen.push_back(read());
        // The frame limit turns a routine that never ends into a failed check instead of an
        // endless loop.
        for (int i = 0; i < maxFrames && w->GetRoutines().IsRunning(id); ++i) {
            w.Step();
            seen.push_back(read());
        }
        // A fatal assertion needs a function that returns void, so this one only records the
        // failure and the readings still go back to the caller.
        EXPECT_FALSE(w->GetRoutines().IsRunning(id)) << "the routine did not end";
        return seen;
    }
};

// Runs each interpolation in a world of its own and checks the whole trace of its value: first
// reading, last readings, direction and length.
TEST(UIHelpers, InterpolationsStartAtTheStartValueAndEndExactlyOnTheEndValue) {
    struct Case {
        const char* name;
        float start, end;
        std::function<Routine(AnimWorld&)> make;
        std::function<float(AnimWorld&)> read;
        // Optional; an empty function means that the widget is used as the scene made it.
        std::function<void(AnimWorld&)> setup;
    };
    auto sx = [](AnimWorld& a) { return a.el->LocalScale().x; };
    // Where a routine is given no start value, the expected one comes from the scene: scale 1,
    // world x 640 (the middle of a 1280 pixel wide screen) and anchored x 0.
    std::vector<Case> cases = {
        {"ScaleTo end", 1.f, 0.3f, [](AnimWorld& a) { return UIHelpers::ScaleTo(a.el, 0.3f, 0.25f); }, sx, {}},
        {"ScaleTo start-end", 0.2f, 1.7f, [](AnimWorld& a) { return UIHelpers::ScaleTo(a.el, 0.2f, 1.7f, 0.25f); }, sx,
         {}},
        {"ScaleYTo", 1.f, 2.5f, [](AnimWorld& a) { return UIHelpers::ScaleYTo(a.el, 2.5f, 0.25f); },
         [](AnimWorld& a) { return a.el->LocalScale().y; }, {}},
        {"FadeTo image", 0.9f, 0.1f,
         [](AnimWorld& a) { return UIHelpers::FadeTo(a.el->GetComponent<Image>(), 0.9f, 0.1f, 0.25f); },
         [](AnimWorld& a) { return a.el->GetComponent<Image>()->colour.a; }, {}},
        {"FadeTo text", 0.f, 1.f,
         [](AnimWorld& a) { return UIHelpers::FadeTo(a.el->GetComponent<Text>(), 0.f, 1.f, 0.25f); },
         [](AnimWorld& a) { return a.el->GetComponent<Text>()->colour.a; }, {}},
        {"RotateTo", 10.f, 97.f, [](AnimWorld& a) { return UIHelpers::RotateTo(a.el, 10.f, 97.f, 0.25f); },
         [](AnimWorld& a) { return a.el->Rotation(); }, [](AnimWorld& a) { a.el->SetRotation(10.f); }},
        {"MoveTo world", 640.f, 900.f, [](AnimWorld& a) { return UIHelpers::MoveTo(a.el, Vec3{900, 400, 0}, 0.25f); },
         [](AnimWorld& a) { return a.el->Position().x; }, {}},
        {"MoveTo from-to", 100.f, 900.f,
         [](AnimWorld& a) { return UIHelpers::MoveTo(a.el, Vec3{100, 400, 0}, Vec3{900, 400, 0}, 0.25f); },
         [](AnimWorld& a) { return a.el->Position().x; }, {}},
        {"MoveTo layout", 0.f, -120.f,
         [](AnimWorld& a) { return UIHelpers::MoveTo(a.el->GetComponent<RectTransform>(), Vec3{-120, 30, 0}, 0.25f); },
         [](AnimWorld& a) { return a.el->GetComponent<RectTransform>()->AnchoredPosition().x; }, {}},
    };
    for (auto& c : cases) {
        AnimWorld a;
        if (c.setup) c.setup(a);
        std::vector<float> seen = a.Trace(c.make(a), [&] { return c.read(a); });
        // The checks below index back to size() - 3. With fewer readings that unsigned subtraction
        // would wrap around, so the test has to stop here.
        ASSERT_GE(seen.size(), 3u) << c.name;
        EXPECT_EQ(seen.front(), c.start) << c.name << ": the first step shows the start value";
        EXPECT_EQ(seen.back(), c.end) << c.name << ": the end value exactly";
        // It ends in the step after the one that set the end value.
        EXPECT_EQ(seen[seen.size() - 2], c.end) << c.name;
        // Together with the check above, this pins the end value to the last two readings: a scale
        // going to 0.3 ends with something larger, then 0.3, then 0.3.
        EXPECT_NE(seen[seen.size() - 3], c.end) << c.name;
        // No step may go against the direction from start to end. Equal neighbours are allowed,
        // since the closing step repeats the end value.
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_TRUE(c.end > c.start ? seen[i] >= seen[i - 1] : seen[i] <= seen[i - 1]) << c.name << " step " << i;
        // 0.25 s at 60 Hz: about 15 frames plus the closing step.
        EXPECT_NEAR(static_cast<double>(seen.size()), 17.0, 2.0) << c.name;
    }
}

TEST(UIHelpers, ScaleYToKeepsXAndZ) {
    AnimWorld a;
    // Different x and z values, neither of them 1, so that a routine writing one scale to all axes
    // or resetting the others would show.
    a.el->SetLocalScale({0.7f, 1, 0.4f});
    // Trace is used here only to run the routine to its end; the readings are not looked at.
    a.Trace(UIHelpers::ScaleYTo(a.el, 2.f, 0.1f), [&] { return 0.f; });
    EXPECT_EQ(a.el->LocalScale(), (Vec3{0.7f, 2.f, 0.4f}));
}

TEST(UIHelpers, AnElementAlreadyAtTheEndIsLeftAlone) {
    AnimWorld a;
    // The widget already has the end scale 1.5, while the routine is told to start from 0.2. Had
    // it applied its start value, the check below would see 0.2.
    a.el->SetLocalScale({1.5f, 1.5f, 1});
    RoutineId id = a.Start(UIHelpers::ScaleTo(a.el, 0.2f, 1.5f, 0.3f));
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(id)) << "ends in its first step";
    EXPECT_EQ(a.el->LocalScale(), (Vec3{1.5f, 1.5f, 1})) << "the start scale is never applied";
    // FadeTo with equal alphas sets that alpha and ends at once.
    auto* img = a.el->GetComponent<Image>();
    // The alpha starts at 1, so the 0.5 expected below can only come from the routine. The three
    // distinct colour parts show that a fade leaves them alone.
    img->colour = {0.2f, 0.3f, 0.4f, 1.f};
    id = a.Start(UIHelpers::FadeTo(img, 0.5f, 0.5f, 0.3f));
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(id));
    EXPECT_EQ(img->colour, (Color{0.2f, 0.3f, 0.4f, 0.5f}));
}

TEST(UIHelpers, ZeroDurationJumpsToTheEndValue) {
    AnimWorld a;
    auto* img = a.el->GetComponent<Image>();
    a.Start(UIHelpers::ScaleTo(a.el, 3.f, 0.f));
    a.Start(UIHelpers::FadeTo(img, 1.f, 0.25f, 0.f));
    a.Start(UIHelpers::RotateTo(a.el, 0.f, 45.f, 0.f));
    a.Start(UIHelpers::MoveTo(a.el, Vec3{10, 20, 0}, 0.f));
    // No frame has passed since the starts, so these values must have been set in the first step
    // of each routine.
    EXPECT_EQ(a.el->LocalScale().x, 3.f);
    EXPECT_EQ(img->colour.a, 0.25f);
    EXPECT_EQ(a.el->Rotation(), 45.f);
    EXPECT_EQ(a.el->Position(), (Vec3{10, 20, 0}));
    // The routines may still need a frame to finish after setting their values; after that none
    // may be left in the scheduler.
    a.w.Step(2);
    EXPECT_EQ(a.w->GetRoutines().Count(), 0u);
}

TEST(UIHelpers, ScaleToEndsQuietlyOnARemovedElement) {
    AnimWorld a;
    // The scale takes 1 s, about 60 frames, so the widget is removed while the routine is still
    // far from its end.
    RoutineId id = a.Start(UIHelpers::ScaleTo(a.el, 2.f, 1.f));
    a.w.Step(2);
    a.w->Destroy(a.el);
    a.w.Step(2);
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(id));
}

TEST(UIHelpers, AnElementThatGoesBeforeItsRoutineRunsIsLeftAloneAndSoIsItsSuccessor) {
    // Routines are often made well before they run: a Sequence holds its list until each one's
    // turn. If the element goes in between, the routine must end without touching anything, also
    // when a new object has taken the old one's memory.
    using json = nlohmann::ordered_json;
    // Has the same kinds of component as the scene's widget, so every factory below finds the one
    // it needs. The removed object and its successor are both made from it and start out alike.
    const json widget = {{"name", "W"},
                         {"components",
                          {{"RectTransform", {{"offsetMin", {-50, -50}}, {"offsetMax", {50, 50}}}},
                           {"Image", {{"sprite", "x"}}},
                           {"Text", {{"text", "hi"}}}}}};
    struct Case {
        const char* name;
        // Called while the object still exists, because some cases fetch a component from it. The
        // routine it returns is started only after the object is gone.
        std::function<Routine(GameObject*)> make;
    };
    // Away from where a new widget stands, so a move applied to the wrong object would change its
    // state.
    const Vec3 far{300, 300, 0};
    std::vector<Case> cases = {
        {"ScaleTo", [](GameObject* o) { return UIHelpers::ScaleTo(o, 3.f, 0.1f); }},
        {"ScaleTo start-end", [](GameObject* o) { return UIHelpers::ScaleTo(o, 0.5f, 3.f, 0.1f); }},
        {"ScaleYTo", [](GameObject* o) { return UIHelpers::ScaleYTo(o, 3.f, 0.1f); }},
        {"FadeTo image", [](GameObject* o) { return UIHelpers::FadeTo(o->GetComponent<Image>(), 0.f, 0.5f, 0.1f); }},
        {"FadeTo text", [](GameObject* o) { return UIHelpers::FadeTo(o->GetComponent<Text>(), 0.f, 0.5f, 0.1f); }},
        {"MoveTo world", [&](GameObject* o) { return UIHelpers::MoveTo(o, far, 0.1f); }},
        {"MoveTo from-to", [&](GameObject* o) { return UIHelpers::MoveTo(o, Vec3{}, far, 0.1f); }},
        {"MoveTo layout", [&](GameObject* o) { return UIHelpers::MoveTo(o->GetComponent<RectTransform>(), far, 0.1f); }},
        {"RotateTo", [](GameObject* o) { return UIHelpers::RotateTo(o, 0.f, 90.f, 0.1f); }},
        {"SetActive", [](GameObject* o) { return UIHelpers::SetActive(o, false); }},
        {"Helpers.MoveTo", [&](GameObject* o) { return Helpers::MoveTo(o, far, 0.1f, 0.f); }},
    };
    // Gathers the properties that the listed routines write, so that one comparison covers all the
    // cases.
    auto state = [](GameObject* o) {
        return std::make_tuple(o->LocalScale(), o->Position(), o->Rotation(), o->ActiveSelf(),
                               o->GetComponent<Image>()->colour, o->GetComponent<Text>()->colour,
                               o->GetComponent<RectTransform>()->AnchoredPosition());
    };
    for (auto& c : cases) {
        AnimWorld a;
        GameObject* canvas = a.w->Find("Canvas");
        GameObject* gone = a.w->InstantiateJson(widget, canvas, "test");
        Routine r = c.make(gone);
        a.w->Destroy(gone);
        // Lets the removal take effect first, so that the next object can take over the freed
        // place.
        a.w.Step();
        GameObject* fresh = a.w->InstantiateJson(widget, canvas, "test");
        const auto before = state(fresh);
        RoutineId id = a.Start(std::move(r));
        // The routines last 0.1 s, about 6 frames. After 20 frames, one that wrongly took hold of
        // the new object would have changed it.
        a.w.Step(20);
        EXPECT_FALSE(a.w->GetRoutines().IsRunning(id)) << c.name;
        EXPECT_TRUE(state(fresh) == before) << c.name << ": the new object was changed";
    }
    // A composite effect whose dialog goes half-way: the remaining sub-steps end quietly and the
    // effect still finishes.
    for (bool jump : {false, true}) {
        AnimWorld a;
        GameObject* canvas = a.w->Find("Canvas");
        GameObject* gone = a.w->InstantiateJson(widget, canvas, "test");
        int actions = 0;
        // The effect runs on the host, which outlives the widget. Only the dialog effect takes an
        // action, so the count is checked for that one alone.
        RoutineId id = a.Start(jump ? UIHelpers::ThumbJumpEffect(a.host, gone->GetComponent<RectTransform>())
                                    : UIHelpers::ScaleDialogEffect(a.host, gone, [&] { ++actions; }));
        // Two frames are well inside both effects, which last at least 0.2 s and 0.18 s, so the
        // widget goes while sub-steps are still to come.
        a.w.Step(2);
        a.w->Destroy(gone);
        a.w.Step();
        GameObject* fresh = a.w->InstantiateJson(widget, canvas, "test");
        const auto before = state(fresh);
        a.w.Step(30);
        EXPECT_FALSE(a.w->GetRoutines().IsRunning(id)) << jump;
        EXPECT_TRUE(state(fresh) == before) << jump << ": the new object was changed";
        if (!jump) {
            // The action still runs, exactly once, although the dialog has gone: whoever waits for
            // the effect to finish is not left hanging.
            EXPECT_EQ(actions, 1);
        }
    }
}

// Distinct values in order, with repeats folded.
std::vector<float> Distinct(const std::vector<float>& v) {
    // Only neighbours are folded, so a value that comes back later is kept: 1, 1, 2, 2, 1 gives 1,
    // 2, 1.
    std::vector<float> out;
    for (float x : v)
        if (out.empty() || out.back() != x) out.push_back(x);
    return out;
}

// The values at which the direction of change turns, plus the first and last.
std::vector<float> Turns(const std::vector<float>& raw) {
    // Repeats must go first, because a zero difference would hide a turn. In 0, 12, 12, 0 neither
    // product around the 12s is negative; folded to 0, 12, 0 the middle one is 12 * -12, and the
    // peak is found.
    std::vector<float> v = Distinct(raw), out;
    for (size_t i = 0; i < v.size(); ++i) {
        // The tests for the first and last index come first, so v[i - 1] and v[i + 1] are read
        // only where they exist. An empty list gives an empty result.
        if (i == 0 || i + 1 == v.size() || (v[i] - v[i - 1]) * (v[i + 1] - v[i]) < 0) out.push_back(v[i]);
    }
    return out;
}

// Runs each composite effect and reduces its trace to the peaks and dips, which gives the end
// values of its sub-steps without depending on how many frames lie between them.
TEST(UIHelpers, CompositeEffectsShowTheirValueSequences) {
    struct Case {
        const char* name;
        std::vector<float> turns;  // first value, the turning points, the last value
        // Lower limit of the running time. The upper limit adds six frames, so ScaleDialogEffect
        // has to take between 0.2 and 0.3 s.
        double minSeconds;
    };
    std::vector<Case> cases = {{"ScaleDialogEffect", {0.5f, 1.03f, 0.985f, 1.f}, 0.2},
                               {"ScaleOutDialogEffect", {1.f, 0.6f}, 0.1},
                               {"ScaleButtonEffect", {1.f, 1.08f, 1.f}, 0.1},
                               {"ThumbJumpEffect", {0.f, 12.f, 0.f}, 0.18}};
    for (auto& c : cases) {
        AnimWorld a;
        std::string n = c.name;
        int actions = 0;
        // Stays negative if the action never runs, which also fails the time check at the end.
        double actionTime = -1;
        auto action = [&] {
            ++actions;
            actionTime = a.w->Clock();
        };
        auto* rt = a.el->GetComponent<RectTransform>();
        Routine r = n == "ScaleDialogEffect"      ? UIHelpers::ScaleDialogEffect(a.host, a.el, action)
                    : n == "ScaleOutDialogEffect" ? UIHelpers::ScaleOutDialogEffect(a.host, a.el, action)
                    : n == "ScaleButtonEffect"    ? UIHelpers::ScaleButtonEffect(a.host, a.el)
                                                  : UIHelpers::ThumbJumpEffect(a.host, rt);
        // The jump moves the anchored position upwards; the other effects change the scale.
        auto read = [&] { return n == "ThumbJumpEffect" ? rt->AnchoredPosition().y : a.el->LocalScale().x; };
        const double t0 = a.w->Clock();
        std::vector<float> seen = a.Trace(std::move(r), read);
        const double t1 = a.w->Clock();
        // Compared exactly: a peak such as 1.03 appears only if a sub-step really lands on its end
        // value before the next one begins.
        EXPECT_EQ(Turns(seen), c.turns) << n;
        EXPECT_GE(t1 - t0, c.minSeconds) << n;
        EXPECT_LE(t1 - t0, c.minSeconds + 6.0 / 60.0) << n << ": only a frame per sub-step more";
        if (n == "ScaleDialogEffect" || n == "ScaleOutDialogEffect") {
            EXPECT_EQ(actions, 1) << n;
            EXPECT_GE(actionTime - t0, c.minSeconds) << n << ": the action comes after the last sub-step";
        }
    }
}

// Logs its number when it starts and the negated number when it ends, each with the frame. With 0
// frames it does both without waiting. The engine and the log are held by reference across the
// waits, so both must outlive the routine.
Routine Mark(Engine& e, std::vector<std::pair<int, uint64_t>>& log, int which, int frames) {
    log.push_back({which, e.FrameCount()});
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    log.push_back({-which, e.FrameCount()});
}

TEST(UIHelpers, SequenceRunsOneAfterAnother) {
    AnimWorld a;
    std::vector<std::pair<int, uint64_t>> log;
    std::vector<Routine> list;
    // The three need 3 + 0 + 2 = 5 frames, well within the 10 stepped below. The middle one ends
    // without a wait, so the sequence must also carry on after a routine that finishes in its
    // first step.
    list.push_back(Mark(a.w.E(), log, 1, 3));
    list.push_back(Mark(a.w.E(), log, 2, 0));
    list.push_back(Mark(a.w.E(), log, 3, 2));
    RoutineId id = a.Start(UIHelpers::Sequence(a.host, std::move(list)));
    a.w.Step(10);
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(id));
    std::vector<int> order;
    for (auto& [w, f] : log) order.push_back(w);
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    // Entries 1 and 2 are the end of the first routine and the start of the second.
    EXPECT_EQ(log[1].second, log[2].second) << "the next starts in the frame the previous ended";
    // Entries 4 and 5 are the start and end of the third routine, which waits for two frames.
    EXPECT_EQ(log[5].second - log[4].second, 2u);
    // An empty list ends at once.
    id = a.Start(UIHelpers::Sequence(a.host, {}));
    // No frame has been stepped since the start, so the sequence must have finished without
    // waiting.
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(id));
}

TEST(UIHelpers, OneShotRoutines) {
    AnimWorld a;
    // Delay: one wait, also for 0.
    RoutineId d = a.Start(UIHelpers::Delay(0.f));
    EXPECT_TRUE(a.w->GetRoutines().IsRunning(d));
    a.w.Step();
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(d));
    // SetActive switches at once and ends after the frame.
    RoutineId s = a.Start(UIHelpers::SetActive(a.el, false));
    EXPECT_FALSE(a.el->ActiveSelf());
    EXPECT_TRUE(a.w->GetRoutines().IsRunning(s));
    a.w.Step();
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(s));
    // SetParent keeps the world position and ends in its start.
    GameObject* p = a.w->CreateObject("p");
    // An offset and scaled parent makes the check tell: to stay at (30, 40), the child needs the
    // local position ((30 - 100) / 2, (40 - 100) / 2) = (-35, -30).
    p->SetPosition({100, 100, 0});
    p->SetLocalScale({2, 2, 1});
    GameObject* c = a.w->CreateObject("c");
    c->SetPosition({30, 40, 0});
    RoutineId sp = a.Start(UIHelpers::SetParent(c, p));
    EXPECT_FALSE(a.w->GetRoutines().IsRunning(sp));
    EXPECT_EQ(c->Parent(), p);
    // The position goes through the parent's scale and offset and back, so a small rounding error
    // is allowed.
    EXPECT_NEAR(c->Position().x, 30.f, 1e-4f);
    EXPECT_NEAR(c->Position().y, 40.f, 1e-4f);
    // RunSceneWithDelay loads the scene once the delay is over.
    a.w.WriteAsset("scenes/Next", {{"objects", nlohmann::ordered_json::array()}});
    a.Start(UIHelpers::RunSceneWithDelay(a.w.E(), "Next", 0.2f));
    // At 60 frames a second the 0.2 s delay is about 12 frames: after 10 the old scene must still
    // be there, after 14 the new one.
    a.w.Step(10);
    EXPECT_EQ(a.w->SceneName(), "Anim");
    a.w.Step(4);
    EXPECT_EQ(a.w->SceneName(), "Next");
}

TEST(UIHelpers, ALayoutMoveEndsWhateverTheTargetsDepth) {
    // The anchored position has no depth, so the end test must not count the target's z. If it
    // did, a target at -250 would stay out of reach and the move would go on for ever.
    for (float z : {0.f, 3.f, -250.f}) {
        AnimWorld a;
        auto* rt = a.el->GetComponent<RectTransform>();
        // A limit of 60 frames is ample for a 0.2 s move of about 12 frames; beyond it, Trace
        // reports that the routine did not end.
        std::vector<float> seen =
            a.Trace(UIHelpers::MoveTo(rt, Vec3{40, -20, z}, 0.2f), [&] { return rt->AnchoredPosition().x; }, 60);
        EXPECT_EQ(seen.back(), 40.f) << z;
        EXPECT_EQ(rt->AnchoredPosition().y, -20.f) << z;
    }
}

TEST(UIHelpers, MovesInFlightEndWhereTheNewLayoutPutsTheirTargets) {
    // The widget sits at the middle of a 1280x800 screen; each move heads for 0.25 h above it.
    struct Case {
        const char* name;
        std::function<Routine(AnimWorld&, Vec3)> make;
        bool snaps;
    };
    std::vector<Case> cases = {
        {"Helpers.MoveTo", [](AnimWorld& a, Vec3 to) { return Helpers::MoveTo(a.el, to, 0.3f, 0); }, false},
        {"UIHelpers.MoveTo", [](AnimWorld& a, Vec3 to) { return UIHelpers::MoveTo(a.el, to, 0.3f); }, true},
        {"UIHelpers.MoveTo from", [](AnimWorld& a, Vec3 to) { return UIHelpers::MoveTo(a.el, a.el->Position(), to, 0.3f); }, true},
    };
    for (auto& c : cases) {
        AnimWorld a;
        const Vec3 at = a.el->Position();
        // The target is 200 pixels above the middle, a quarter of the screen height of 800: from
        // (640, 400) to (640, 600).
        RoutineId id = a.Start(c.make(a, {at.x, at.y + 200, 0}));
        // After 8 of about 18 frames the move is under way but not finished, so the screen change
        // catches it in flight.
        a.w.Step(8);
        a.w.backend.SetScreen({600, 1000});
        a.w.StepUntil([&] { return !a.w->GetRoutines().IsRunning(id); }, 120);
        EXPECT_FALSE(a.w->GetRoutines().IsRunning(id)) << c.name;
        // Now the middle is at (300, 500) and 0.25 h is 250 pixels.
        EXPECT_NEAR(a.el->Position().x, 300.f, 0.02f) << c.name;
        // Not compared exactly, because Helpers::MoveTo accepts an element close to the end
        // without putting it there.
        EXPECT_NEAR(a.el->Position().y, 750.f, 0.02f) << c.name;
    }
}

}  // namespace
}  // namespace ts

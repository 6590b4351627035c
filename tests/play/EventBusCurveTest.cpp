// The event bus's list rules and the flight curve's arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "play/Bezier.h"
#include "play/EventManager.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    EventList<>* list = nullptr;
    Listener* victim = nullptr;
    void On() {
        log->push_back(name);
        if (victim) list->Unsubscribe(MakeHandler(victim, &Listener::On));
    }
    void Other() { log->push_back(name + "-other"); }
};

TEST(EventBus, SubscribeTwiceRunsTwiceAndUnsubscribeRemovesTheLastEqualOne) {
    EventList<> ev;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    ev.Raise();  // nobody listens: nothing happens
    ev.Subscribe(MakeHandler(&a, &Listener::On));
    ev.Subscribe(MakeHandler(&b, &Listener::On));
    ev.Subscribe(MakeHandler(&a, &Listener::On));
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    ev.Unsubscribe(MakeHandler(&a, &Listener::On));
    ev.Unsubscribe(MakeHandler(&a, &Listener::Other));  // other operation: not equal
    Listener stranger{&log, "s"};
    ev.Unsubscribe(MakeHandler(&stranger, &Listener::On));  // never subscribed
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << "the last registration of a went, the first stays";
}

TEST(EventBus, ARaiseCallsEveryHandlerOfTheListItRead) {
    EventList<> ev;
    std::vector<std::string> log;
    Listener b{&log, "b"};
    Listener a{&log, "a", &ev, &b};  // a removes b while the raise runs
    ev.Subscribe(MakeHandler(&a, &Listener::On));
    ev.Subscribe(MakeHandler(&b, &Listener::On));
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(EventBus, SoundCarriesNameAndPitch) {
    struct Sink {
        std::string name;
        float pitch = 0;
        void On(std::string n, float p) {
            name = std::move(n);
            pitch = p;
        }
    } sink;
    auto h = MakeHandler(&sink, &Sink::On);
    EventManager::OnSoundEvent().Subscribe(h);
    EventManager::Sound("move", 1.05f);
    EventManager::OnSoundEvent().Unsubscribe(h);
    EventManager::Sound("box", 1.f);
    EXPECT_EQ(sink.name, "move");
    EXPECT_FLOAT_EQ(sink.pitch, 1.05f);
}

TEST(EventBus, ASubscriptionUnsubscribesOnceWhereverItEnds) {
    static_assert(!std::is_copy_constructible_v<Subscription> && std::is_nothrow_move_constructible_v<Subscription>);
    EventList<> ev;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    ev.Subscribe(MakeHandler(&a, &Listener::On));  // an earlier plain registration of the same handler
    {
        Subscription s = ev.Listen(MakeHandler(&a, &Listener::On));
        Subscription moved = std::move(s);
        EXPECT_FALSE(s.Active());  // NOLINT: moved from on purpose
        EXPECT_EQ(ev.Count(), 2u) << "a move neither adds nor removes";
        moved = ev.Listen(MakeHandler(&b, &Listener::On));  // the registration it held goes
        EXPECT_EQ(ev.Count(), 2u);
        ev.Raise();
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
        moved.Reset();
        moved.Reset();  // a second reset has nothing left to remove
        EXPECT_EQ(ev.Count(), 1u);
        Subscription last = ev.Listen(MakeHandler(&b, &Listener::On));
        EXPECT_EQ(ev.Count(), 2u);
    }
    EXPECT_EQ(ev.Count(), 1u) << "going out of scope unsubscribed, and only its own registration";
    log.clear();
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(EventBus, TheTestWorldReportsAHandlerLeftOnTheBus) {
    Listener stray{nullptr, "stray"};
    std::string reported;
    auto* previous = test::busLeftoverReporter;
    static std::string* sink = nullptr;
    sink = &reported;
    test::busLeftoverReporter = [](const std::string& what) { *sink = what; };
    {
        test::TestWorld w;
        EventManager::OnBacklightEvent().Subscribe(MakeHandler(&stray, &Listener::On));
    }
    test::busLeftoverReporter = previous;
    EventManager::OnBacklightEvent().Unsubscribe(MakeHandler(&stray, &Listener::On));
    EXPECT_NE(reported.find("OnBacklightEvent: 1"), std::string::npos) << reported;
    EXPECT_EQ(test::BusLeftovers(), "");
}

TEST(Bezier, EndsAndContinuationFollowTheCubic) {
    Vec3 p0{-1, 2, 0}, p3{1.5f, 0.5f, 0};
    Bezier c(p0, {-1, 1, 0}, {0, 0, 0}, p3);
    EXPECT_TRUE(Vec3::Same(c.GetPointAtTime(0), p0));
    Vec3 end = c.GetPointAtTime(1);
    EXPECT_NEAR(end.x, p3.x, 1e-5);
    EXPECT_NEAR(end.y, p3.y, 1e-5);
    // Past the end the cubic goes on: with p2 = 0 it reaches p3 with zero speed and turns back.
    Vec3 past = c.GetPointAtTime(1.05f);
    EXPECT_FALSE(Vec3::Same(past, p3));
    // Control points P0=p0, P1=p0+p1, P2=p3+p2, P3=p3 in Bernstein form at t = 0.3.
    float t = 0.3f, u = 1 - t;
    Vec3 P1 = p0 + Vec3{-1, 1, 0};
    float bx = u * u * u * p0.x + 3 * u * u * t * P1.x + 3 * u * t * t * p3.x + t * t * t * p3.x;
    EXPECT_NEAR(c.GetPointAtTime(t).x, bx, 1e-5);
    // The continued curve turns back towards the first handle's side (x decreases again).
    EXPECT_LT(past.x, end.x);
}

TEST(Bezier, CoefficientsFollowInputChangesAboveTheTolerance) {
    Bezier zero({0, 0, 0}, {0, 0, 0}, {1e-6f, 0, 0}, {0, 0, 0});
    EXPECT_EQ(zero.GetPointAtTime(0.7f), (Vec3{0, 0, 0})) << "inputs within tolerance of zero: nothing computed";

    Bezier c({0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0});
    Vec3 before = c.GetPointAtTime(0.5f);
    c.p3.x += 1e-6f;  // squared change 1e-12: below the tolerance, coefficients kept
    EXPECT_EQ(c.GetPointAtTime(0.5f), before);
    c.p3 = {4, 0, 0};
    Vec3 after = c.GetPointAtTime(1);
    EXPECT_NEAR(after.x, 4, 1e-5) << "a moved end point recomputes every coefficient";
}

}  // namespace
}  // namespace ts

// A tile's own motions: the matched pair's flight and landing in the tray, the sleep gate, the
// tie rules of the flight's sides, the fades and the shrink.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "platform/ParticleSystem.h"

namespace ts::test {
namespace {

// Three pairs spread over the board, every tile free.
const std::vector<FixtureTile> kPairs{{-3, 1.5f, 0, 1}, {-1.5f, 1.5f, 0, 1}, {0, 1.5f, 0, 2},
                                      {1.5f, 1.5f, 0, 2}, {-3, -1, 0, 3},    {-1, -1, 0, 3}};

bool Landed(PlayWorld& w, size_t i) { return w.B(i)->inBox; }

TEST(BoneFlight, APairFliesWaitsDropsIntoTheTrayAndShrinks) {
    PlayWorld w(kPairs);
    w.Settle();
    BusRecorder bus;
    GameObject* a = w.Tile(0);
    GameObject* b = w.Tile(1);
    w.TapTile(0);
    w.TapTile(1);
    EXPECT_EQ(a->GetComponent<SpriteRenderer>()->order, 999);
    EXPECT_EQ(b->GetComponent<SpriteRenderer>()->order, 1001);
    EXPECT_EQ(w.B(0)->Motion().signX, -1.f);
    EXPECT_EQ(w.B(1)->Motion().signX, 1.f);

    // 1/1.2 s of flight: 50 frames at 60 Hz.
    w.Step(49);
    EXPECT_TRUE(w.B(0)->Motion().move);
    w.Step();
    EXPECT_FALSE(w.B(0)->Motion().move);
    const Vec3 waitAt = a->Position();
    EXPECT_GE(w.B(0)->Motion().timer, 1.f);
    w.Step(11);  // 0.2 s pause
    EXPECT_EQ(a->Position(), waitAt);
    EXPECT_FALSE(w.B(0)->Motion().moveToBox);
    w.Step();
    EXPECT_TRUE(w.B(0)->Motion().moveToBox);

    ASSERT_TRUE(w.StepUntil([&] { return Landed(w, 0) && Landed(w, 1); }, 200));
    EXPECT_EQ(a->Position(), w.B(0)->TraySlot());
    EXPECT_EQ(b->Position(), w.B(1)->TraySlot());
    GameObject* box = w->Find("Box");
    EXPECT_FLOAT_EQ(w.B(0)->TraySlot().x, box->Position().x - 0.3f * box->LocalScale().x);
    EXPECT_FLOAT_EQ(w.B(1)->TraySlot().y, box->Position().y - 0.03f * box->LocalScale().y);

    // Only the left-hand tile speaks: highlight, finish check and "box", once, in that order.
    std::vector<std::string> landing(bus.events.begin() + 1, bus.events.end());  // after "move"
    EXPECT_EQ(landing, (std::vector<std::string>{"backlight", "checkFinish", "sound:box"}));
    EXPECT_TRUE(w->Find("EffectBox")->GetComponent<ParticleSystem>()->IsPlaying());

    // The shrink: 1, 0.85, 0.70, then 0.68.
    w.Step(5);
    EXPECT_FLOAT_EQ(a->LocalScale().x, 0.68f);
    EXPECT_FLOAT_EQ(b->LocalScale().x, 0.68f);
}

TEST(BoneFlight, ALandingRemovesAtMostTwoTrayTilesNeverItselfOrItsPartner) {
    PlayWorld w(kPairs);
    w.Settle();
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return Landed(w, 0) && Landed(w, 1); }, 200));
    GameObject* first = w.Tile(0);
    GameObject* second = w.Tile(1);
    // Two more tiles marked as lying in the tray, after the first pair in list order.
    w.B(4)->inBox = true;
    w.B(4)->active = false;
    w.B(5)->inBox = true;
    w.B(5)->active = false;
    GameObject* extra4 = w.Tile(4);
    GameObject* extra5 = w.Tile(5);

    GameObject* left = w.Tile(2);
    GameObject* right = w.Tile(3);
    w.TapObject(left);
    w.TapObject(right);
    Bone* lb = left->GetComponent<Bone>();
    Bone* rb = right->GetComponent<Bone>();
    ASSERT_TRUE(w.StepUntil([&] { return lb->inBox; }, 200));
    w.Step();
    auto tiles = w.Tiles();
    auto has = [&](GameObject* o) { return std::find(tiles.begin(), tiles.end(), o) != tiles.end(); };
    EXPECT_FALSE(has(first));
    EXPECT_FALSE(has(second));
    EXPECT_TRUE(has(extra4)) << "the clean-up stops after the second removal";
    EXPECT_TRUE(has(extra5));
    EXPECT_TRUE(has(left));
    EXPECT_TRUE(has(right));
    EXPECT_EQ(lb->boundedBone.Get(), right);
    (void)rb;
}

TEST(BoneFlight, TheRightHandTileLandingFirstRaisesNothingAndIsSparedByItsPartner) {
    PlayWorld w(kPairs);
    w.Settle();
    BusRecorder bus;
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.B(1)->Motion().moveToBox; }, 200));
    // Both drop into the tray at the same speed from nearly the same distance; help the
    // right-hand one ahead so it clearly lands first.
    w.Tile(1)->SetPosition(w.B(1)->Motion().boxPosition);
    w.Step();
    ASSERT_TRUE(Landed(w, 1));
    ASSERT_FALSE(Landed(w, 0));
    EXPECT_EQ(bus.Count("backlight"), 0);
    EXPECT_EQ(bus.Count("sound:box"), 0);
    w.Step(6);
    EXPECT_FLOAT_EQ(w.Tile(1)->LocalScale().x, 0.68f) << "it shrinks all the same";
    ASSERT_TRUE(w.StepUntil([&] { return Landed(w, 0) && Landed(w, 1); }, 200));
    EXPECT_EQ(bus.Count("backlight"), 1);
    EXPECT_EQ(bus.Count("sound:box"), 1);
    EXPECT_EQ(w.Tiles().size(), 6u);
}

TEST(BoneSleep, ATileSleepsAfterFiveIdleSecondsAndWakesOnAnOperation) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    w.Step(6 * 60);
    Bone* b = w.B(0);
    EXPECT_GT(b->sleepTimer, 5.f);
    const float slept = b->sleepTimer;
    w.Step(10);
    EXPECT_EQ(b->sleepTimer, slept) << "no per-frame work at all";

    // At exactly 5 s the tile still runs one more step.
    b->FadeOut();
    b->sleepTimer = 5.f;
    w.Step();
    EXPECT_LT(w.ColourOf(0).r, 1.f);
    EXPECT_GT(b->sleepTimer, 5.f);
    const Color c = w.ColourOf(0);
    w.Step(3);
    EXPECT_EQ(w.ColourOf(0), c) << "asleep again: the dimming waits";
    b->sleepTimer = 0;
    w.Step();
    EXPECT_LT(w.ColourOf(0).r, c.r);
}

struct TieCase {
    Vec3 p, c;
    float signX, signY;
};

TEST(BoneMove, SidesOfTheFlightAndTheirTieRules) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    GameObject* t = w.Tile(0);
    Bone* b = w.B(0);
    for (const TieCase& k : {TieCase{{0, 2, 0}, {1, 0, 0}, -1, 1}, TieCase{{2, -1, 0}, {1, 0, 0}, 1, -1},
                             TieCase{{0, 0, 0}, {1, 0, 0}, -1, -1} /* same y, left */,
                             TieCase{{2, 0, 0}, {1, 0, 0}, 1, 1} /* same y, right */,
                             TieCase{{1, 1, 0}, {1, 0, 0}, -1, -1} /* same x, upper */,
                             TieCase{{1, -1, 0}, {1, 0, 0}, 1, 1} /* same x, lower */,
                             TieCase{{1, 0, -2}, {1, 0, 0}, 1, 1} /* on the point: the last rule */}) {
        t->SetPosition(k.p);
        b->Move(k.c);
        EXPECT_EQ(b->Motion().signX, k.signX) << k.p.x << "," << k.p.y;
        const Bezier& curve = *b->Motion().bezierCurve;
        EXPECT_EQ(curve.p1, (Vec3{k.signX, k.signY, k.p.z})) << k.p.x << "," << k.p.y;
        EXPECT_EQ(curve.p2, (Vec3{0, 0, 0}));
        EXPECT_FLOAT_EQ(curve.p3.x, k.c.x + k.signX * 0.36f);
        EXPECT_FALSE(b->active);
    }
}

TEST(BoneMove, ASecondFlightStartsPastTheEndOfTheCurve) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    Bone* b = w.B(0);
    b->Move({1, 1, 0});
    w.Step(51);  // 1.2 * dt added 51 times: float rounding keeps 50 just below 1
    ASSERT_FALSE(b->Motion().move);
    b->Move({-2, 0, 0});
    w.Step();
    EXPECT_FALSE(b->Motion().move) << "timer is not reset: one frame places it at the end ";
    EXPECT_NEAR(w.Tile(0)->Position().x, b->Motion().bezierCurve->p3.x, 0.2f);
}

TEST(BoneColour, FadesStepTwoPerSecondAndStopAtTheirEnds) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    Bone* b = w.B(0);
    SpriteRenderer* sr = w.Tile(0)->GetComponent<SpriteRenderer>();
    const float near = kDimmedColour.r + 0.01f;
    sr->colour = {near, near, near, 1};
    b->FadeOut();  // at or below the dimmed grey + 2 dt: grey at once
    w.Step();
    EXPECT_EQ(sr->colour, kDimmedColour);
    EXPECT_FALSE(b->Motion().fadeout);
    b->FadeIn();
    w.Step();
    EXPECT_NEAR(sr->colour.r, kDimmedColour.r + 2.f / 60.f, 1e-5f);
    ASSERT_TRUE(w.StepUntil([&] { return !b->Motion().fade; }, 30));
    // The step that first reads full colour still adds one more.
    EXPECT_GE(sr->colour.r, 1.f);
    EXPECT_LT(sr->colour.r, 1.f + 2 * (2.f / 60.f) + 1e-5f);

    // Both set: brightening runs first, then dimming, in the same frame.
    sr->colour = {0.9f, 0.9f, 0.9f, 1};
    b->FadeIn();
    b->FadeOut();
    w.Step();
    EXPECT_NEAR(sr->colour.r, 0.9f, 1e-5f);
}

TEST(BoneSelection, DisabledOnlyResetsTheColourAndEnabledIgnoresInactiveTiles) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    Bone* b = w.B(0);
    SpriteRenderer* sr = w.Tile(0)->GetComponent<SpriteRenderer>();
    sr->colour = kSelectedColour;
    b->ShowHint();
    const Vec3 p = w.Tile(0)->Position();
    b->Selection(false, 0);
    EXPECT_EQ(sr->colour, kNormalColour);
    EXPECT_FALSE(b->Hinted());
    EXPECT_FALSE(b->HintGlow()->ActiveSelf());
    EXPECT_EQ(w.Tile(0)->Position(), p);
    b->active = false;
    b->sleepTimer = 3;
    b->Selection(true, -1);
    EXPECT_FALSE(b->Motion().selection);
    EXPECT_EQ(b->sleepTimer, 0.f);
}

TEST(BoneSelection, TheWiggleStaysWithinReachOfItsAnchor) {
    PlayWorld w({{0, 0, 0, 1}});
    w.Settle();
    Bone* b = w.B(0);
    b->Selection(true, -1);
    float minX = 0, maxX = 0;
    for (int i = 0; i < 600; ++i) {
        w.Step();
        minX = std::min(minX, w.Tile(0)->Position().x);
        maxX = std::max(maxX, w.Tile(0)->Position().x);
    }
    // About 0.04 towards the open side and back, again and again.
    EXPECT_LT(minX, -0.035f);
    EXPECT_GT(minX, -0.045f);
    EXPECT_LT(maxX, 0.005f);
    EXPECT_EQ(b->sleepTimer, 0.f) << "a selected tile never sleeps";
}

TEST(DestroyParticles, RemovesTheEffectItsDurationPlusOneSecondAfterItStarts) {
    TestWorld w;
    ASSERT_TRUE(w.Scene("Fx", {{"objects",
                                {{{"name", "Burst"},
                                  {"components",
                                   {{"ParticleSystem", {{"duration", 0.5}, {"playOnAwake", true}}},
                                    {"DestroyParticles", nlohmann::ordered_json::object()}}}}}}}));
    w.Step(88);  // 1.45 s
    EXPECT_NE(w->Find("Burst"), nullptr);
    w.Step(5);
    EXPECT_EQ(w->Find("Burst"), nullptr);
}

}  // namespace
}  // namespace ts::test

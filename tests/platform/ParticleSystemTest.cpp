// Particle effects: a burst and a stream of sprite particles that fly, shrink and fade, then end.
#include <gtest/gtest.h>

#include "platform/ParticleSystem.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;

// Keeps the last draw list, so a test sees exactly what would be drawn.
struct RecordingPainter : OffscreenPainter {
    // Replaced as a whole by each Paint, so it shows the latest painted frame only, and is empty
    // before the first one.
    DrawList last;
    // Copies the list, so that a test can still read it after the frame that built it is over.
    void Paint(const DrawList& l) override { last = l; }
    // Gives one size for any name, so the sprite needs no image file on disk.
    std::optional<Vec2> TextureSize(const std::string&) override { return Vec2{8, 8}; }
    bool SavePng(const std::string&) override { return true; }
};

// A scene with one emitter at (1, 2), set up from a test's fields, and a painter that records what
// it draws. Tests step the world and then compare quads in screen pixels with positions in world
// units.
struct ParticleWorld {
    test::TestWorld world;  // 1280x800, camera orthographic size 5: 80 pixels a unit
    // Not owned: the backend holds the painter, so this pointer is good for as long as the world
    // member lives.
    RecordingPainter* painter;
    ParticleSystem* ps = nullptr;

    // Takes the fields by value because it adds the sprite to them before the scene is built.
    explicit ParticleWorld(json fields) {
        auto p = std::make_unique<RecordingPainter>();
        // Taken before the move on the next line, after which p is empty.
        painter = p.get();
        world.backend.SetPainter(std::move(p));
        // Quads picks out the particles by this same texture name; the two must be changed
        // together.
        fields["sprite"] = "Images/spark";
        world.Scene("Sparks", {{"objects", json::array({{{"name", "EffectBox"}, {"position", {1, 2, 0}},
                                                         {"components", {{"ParticleSystem", fields}}}}})}});
        ps = world->Find("EffectBox")->GetComponent<ParticleSystem>();
    }
    // Keeps the order of the draw list, which lets a test compare the same index across two
    // frames.
    std::vector<DrawQuad> Quads() const {
        std::vector<DrawQuad> q;
        for (auto& i : painter->last.items)
            if (i.kind == DrawItem::Kind::Quad && i.quad.texture == "Images/spark") q.push_back(i.quad);
        return q;
    }
};

// A life of 0.5 s is 30 frames at 60 a second. Equal minimum and maximum values take the chance
// out of life and speed, so positions, sizes and colours can be worked out exactly.
TEST(Particles, ABurstFliesOutFadesAndEnds) {
    ParticleWorld w({{"playOnAwake", true}, {"burst", 12}, {"duration", 0.5}, {"lifetimeMin", 0.5}, {"lifetimeMax", 0.5},
                     {"speedMin", 2}, {"speedMax", 2}, {"startSize", 0.4}, {"endSize", 0.1}, {"colour", {1, 0.9, 0.5, 1}}});
    ASSERT_NE(w.ps, nullptr);
    EXPECT_TRUE(w.ps->IsPlaying());
    // No frame has run yet: the burst comes out when the emitter starts to play, not at the first
    // step.
    EXPECT_EQ(w.ps->ParticleCount(), 12u);
    w.world.Step();
    auto early = w.Quads();
    ASSERT_EQ(early.size(), 12u);
    w.world.Step(14);  // a quarter second in: halfway through each particle's life
    auto mid = w.Quads();
    ASSERT_EQ(mid.size(), 12u);
    const Vec2 origin = w.world->WorldToScreen({1, 2});
    for (size_t i = 0; i < mid.size(); ++i) {
        EXPECT_LT(mid[i].tint.a, early[i].tint.a) << "fading";
        EXPECT_NEAR(mid[i].tint.g, 0.9f, 1e-4) << "no colour change unless asked for";
        // The midpoint of two opposite corners is the centre of the quad however it is turned.
        Vec2 c{(mid[i].quad[0].x + mid[i].quad[2].x) / 2, (mid[i].quad[0].y + mid[i].quad[2].y) / 2};
        // 2 units a second for 0.25 s: half a unit out, in every direction (80 pixels a unit).
        EXPECT_NEAR(std::hypot(c.x - origin.x, c.y - origin.y), 0.5f * 80, 4);
        // Measured along an edge and not as a difference in x, so a turned particle gives the same
        // side: 0.25 units, or 20 pixels.
        float side = std::hypot(mid[i].quad[1].x - mid[i].quad[0].x, mid[i].quad[1].y - mid[i].quad[0].y);
        EXPECT_NEAR(side, 0.25f * 80, 2) << "halfway from 0.4 to 0.1 units";
    }
    // Switched on while the particles are in flight, and it applies to those already out. One more
    // frame makes 16 of 30, so green is about 0.9 - 0.4 * 0.533 = 0.687.
    w.ps->colourOverLife = true;
    w.ps->endColour = {1, 0.5f, 0.5f, 1};
    w.world.Step();
    EXPECT_NEAR(w.Quads()[0].tint.g, 0.9f + (0.5f - 0.9f) * (16.f / 30.f), 0.02f) << "colour over life";
    // Now 36 frames in, past the 30 of each life and of the emitter's duration, so both the
    // particles and the playing state must have ended.
    w.world.Step(20);
    EXPECT_EQ(w.ps->ParticleCount(), 0u);
    EXPECT_FALSE(w.ps->IsPlaying());
    EXPECT_TRUE(w.Quads().empty());
}

TEST(Particles, AStreamEmitsAtItsRateForItsDurationAndLoopsWhenAsked) {
    // Lives of 5 s outlast the 2 s stepped below, so the number alive equals the number emitted:
    // 60 a second for 1 s.
    ParticleWorld w({{"burst", 0}, {"rate", 60}, {"duration", 1}, {"lifetimeMin", 5}, {"lifetimeMax", 5}});
    EXPECT_FALSE(w.ps->IsPlaying()) << "without playOnAwake it waits for Play";
    w.ps->Play();
    w.world.Step(120);
    EXPECT_NEAR(static_cast<double>(w.ps->ParticleCount()), 60, 2) << "one second of emission, then none";
    EXPECT_FALSE(w.ps->IsEmitting());
    w.ps->loop = true;
    w.ps->Play();
    // 150 frames are 2.5 s, well past the duration of 1 s, so only the loop can keep it emitting.
    w.world.Step(150);
    EXPECT_TRUE(w.ps->IsEmitting());
    w.ps->Clear();
    EXPECT_FALSE(w.ps->IsPlaying());
}

TEST(Particles, TheConeAimsTheParticlesAndTheyStayInTheWorldWhenTheEmitterMoves) {
    ParticleWorld w({{"playOnAwake", true}, {"burst", 10}, {"angle", 90}, {"spread", 0}, {"speedMin", 1}, {"speedMax", 3},
                     {"lifetimeMin", 2}, {"lifetimeMax", 2}});
    w.world->Find("EffectBox")->SetPosition({-3, -3, 0});  // particles already out do not follow
    w.world.Step(30);
    // Taken from the place where the burst came out, not from where the emitter stands now.
    const Vec2 origin = w.world->WorldToScreen({1, 2});
    for (const auto& q : w.Quads()) {
        float cx = (q.quad[0].x + q.quad[2].x) / 2, cy = (q.quad[0].y + q.quad[2].y) / 2;
        EXPECT_NEAR(cx, origin.x, 0.5f) << "straight up";
        // Screen y grows upwards here. The slowest particle, at 1 unit a second, rises 0.5 units
        // in half a second, or 40 pixels, which clears the bound of 32.
        EXPECT_GT(cy, origin.y + 0.4f * 80);
    }
}

// With no speed of its own the particle moves by gravity alone: 1/2 * 2 * 1^2 = 1 unit, from y 2
// down to y 1.
TEST(Particles, GravityPullsDownAndTheCountIsCapped) {
    ParticleWorld w({{"playOnAwake", true}, {"burst", 1}, {"spread", 0}, {"angle", 0}, {"speedMin", 0}, {"speedMax", 0},
                     {"gravity", 2}, {"lifetimeMin", 3}, {"lifetimeMax", 3}});
    w.world.Step(60);  // one second: 1 unit down (1/2 g t^2)
    auto q = w.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR((q[0].quad[0].y + q[0].quad[2].y) / 2, w.world->WorldToScreen({1, 1}).y, 3);

    ParticleWorld flood({{"playOnAwake", true}, {"burst", 100000}, {"lifetimeMin", 3}, {"lifetimeMax", 3}});
    // The whole burst is asked for at once, so the cap has to hold inside a single emission and
    // not only from frame to frame.
    EXPECT_EQ(flood.ps->ParticleCount(), ParticleSystem::kMaxParticles);
}

}  // namespace
}  // namespace ts

#pragma once
// Sprite particles drawn in the world: a burst when playing starts, optionally a steady stream for
// `duration` seconds, each particle flying out at a random speed and angle, growing or shrinking,
// changing colour, spinning and fading over its lifetime. Particles live in world space: moving
// the emitter does not drag the particles already out.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AtlasMemo.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class ParticleSystem final : public Component {
    TS_COMPONENT(ParticleSystem)
public:
    std::string sprite;                    // asset path of the particle image
    float duration = 1;                    // seconds of emission after Play
    int burst = 20;                        // particles emitted at once when playing starts
    float rate = 0;                        // further particles per second while emitting
    float speedMin = 1, speedMax = 3;      // world units per second
    float lifetimeMin = 0.4f, lifetimeMax = 0.9f;  // seconds
    float startSize = 0.25f, endSize = 0.05f;      // world units
    Color colour{1, 1, 1, 1};              // at birth
    bool colourOverLife = false;           // blend from `colour` at birth to `endColour` at death
    Color endColour{1, 1, 1, 1};
    bool fade = true;                      // alpha falls to zero over the lifetime
    float angle = 90;                      // centre of the emission cone, degrees from +x
    float spread = 360;                    // width of the cone in degrees (360: all round)
    float radius = 0;                      // particles start anywhere within this distance
    float spin = 0;                        // most rotation per second, degrees (random sign and amount)
    float gravity = 0;                     // world units per second squared, downwards
    int order = 2000;                      // sorting order of the particles
    bool loop = false;
    bool playOnAwake = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return IsPlaying() ? 0 : kOnInput; }
    void Render(RenderQueue& q) override;

    // Starts emitting (again): a new burst, then `rate` per second for `duration`; particles
    // already out live on.
    void Play();
    // Stops emitting; particles already out live on.
    void Stop() { emitting = false; }
    // Stops emitting and removes every particle.
    void Clear();
    // Emitting, or particles still alive.
    [[nodiscard]] bool IsPlaying() const { return emitting || !particles.empty(); }
    [[nodiscard]] bool IsEmitting() const { return emitting; }
    [[nodiscard]] size_t ParticleCount() const { return particles.size(); }
    // The longest a play can last: the emission plus the longest particle life.
    [[nodiscard]] float TotalDuration() const { return (loop ? 0 : duration) + lifetimeMax; }

    // Hard limit on live particles, so a bad rate cannot eat the frame.
    static constexpr size_t kMaxParticles = 4000;

private:
    struct Particle {
        Vec3 position;
        Vec2 velocity;
        float age;
        float lifetime;
        float rotation;  // radians
        float spin;      // radians per second
    };
    void Emit(int count);
    float Random();
    std::vector<Particle> particles;
    bool emitting = false;
    float elapsed = 0;
    float owed = 0;
    uint32_t seed = 12345;
    AtlasMemo memo;  // every particle draws `sprite`
};

}  // namespace ts

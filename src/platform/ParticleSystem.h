#pragma once
// A one-shot or looping burst of sprite particles, drawn in the world.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class ParticleSystem final : public Component {
    TS_COMPONENT(ParticleSystem)
public:
    std::string sprite;
    float duration = 1;         // seconds of emission after Play
    int burst = 20;             // particles emitted at once when playing starts
    float rate = 0;             // further particles per second while emitting
    float speedMin = 1, speedMax = 3;      // world units per second
    float lifetimeMin = 0.4f, lifetimeMax = 0.9f;
    float startSize = 0.25f, endSize = 0.05f;  // world units
    Color colour{1, 1, 1, 1};
    float gravity = 0;          // world units per second squared, downwards
    int order = 2000;           // sorting order of the particles
    bool loop = false;
    bool playOnAwake = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void Render(RenderQueue& q) override;

    void Play();
    void Stop() { emitting = false; }
    [[nodiscard]] bool IsPlaying() const { return emitting || !particles.empty(); }
    [[nodiscard]] size_t ParticleCount() const { return particles.size(); }

private:
    struct Particle {
        Vec3 position;
        Vec2 velocity;
        float age;
        float lifetime;
    };
    void Emit(int count);
    std::vector<Particle> particles;
    bool emitting = false;
    float elapsed = 0;
    float owed = 0;
    uint32_t seed = 12345;
};

}  // namespace ts

#include "platform/ParticleSystem.h"

#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace ts {

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("duration", duration);
    v.Field("burst", burst);
    v.Field("rate", rate);
    v.Field("speedMin", speedMin);
    v.Field("speedMax", speedMax);
    v.Field("lifetimeMin", lifetimeMin);
    v.Field("lifetimeMax", lifetimeMax);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("colour", colour);
    v.Field("gravity", gravity);
    v.Field("order", order);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
}

void ParticleSystem::Awake() {
    seed ^= gameObject().Slot() * 2654435761u;
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    emitting = true;
    elapsed = 0;
    owed = 0;
    Emit(burst);
}

void ParticleSystem::Emit(int count) {
    // A small local generator: particles are decoration and need no shared random state.
    auto next = [this] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    Vec3 origin = gameObject().Position();
    for (int i = 0; i < count; ++i) {
        float angle = next() * 2.f * std::numbers::pi_v<float>;
        float speed = speedMin + (speedMax - speedMin) * next();
        float life = lifetimeMin + (lifetimeMax - lifetimeMin) * next();
        particles.push_back({origin, {std::cos(angle) * speed, std::sin(angle) * speed}, 0.f, std::max(0.01f, life)});
    }
}

void ParticleSystem::Update() {
    float dt = engine().DeltaTime();
    if (emitting) {
        elapsed += dt;
        if (rate > 0) {
            owed += rate * dt;
            int n = static_cast<int>(owed);
            owed -= static_cast<float>(n);
            Emit(n);
        }
        if (elapsed >= duration) {
            if (loop) Play();
            else emitting = false;
        }
    }
    for (auto& p : particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + Vec3{p.velocity.x * dt, p.velocity.y * dt, 0};
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Render(RenderQueue& q) {
    if (sprite.empty()) return;
    for (const auto& p : particles) {
        float t = p.age / p.lifetime;
        float s = (startSize + (endSize - startSize) * t) * 0.5f;
        Color c = colour;
        c.a *= 1.f - t;  // fade out over the particle's life
        Vec2 corners[4] = {{p.position.x - s, p.position.y - s}, {p.position.x + s, p.position.y - s},
                           {p.position.x + s, p.position.y + s}, {p.position.x - s, p.position.y + s}};
        q.AddWorld(order, p.position.z, sprite, corners, c);
    }
}

}  // namespace ts

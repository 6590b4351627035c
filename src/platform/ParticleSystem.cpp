/*
 * Emits, moves and draws sprite particles held in one vector. Play resets the emission clock and
 * sends out the burst; Update then adds the steady stream through Emit, advances the particles and
 * erases the expired ones, and Render turns the survivors into rotated, tinted quads for the
 * queue. Emission and particle life are separate, so particles fly on after emission ends unless
 * Clear drops them.
 */
#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace ts {

namespace {
constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;
}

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
    v.Field("colourOverLife", colourOverLife);
    v.Field("endColour", endColour);
    v.Field("fade", fade);
    v.Field("angle", angle);
    v.Field("spread", spread);
    v.Field("radius", radius);
    v.Field("spin", spin);
    v.Field("gravity", gravity);
    v.Field("order", order);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
}

void ParticleSystem::Awake() {
    // Mixing in the slot sets emitters apart from one another. It must precede Play, whose burst
    // already draws random numbers.
    seed ^= gameObject().Slot() * 2654435761u;
    if (playOnAwake) Play();
}

float ParticleSystem::Random() {
    // A small local generator: particles are decoration and need no shared random state.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result stays below 1; converting all 32 could
    // round up to 1.
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
    emitting = true;
    elapsed = 0;
    owed = 0;
    Emit(burst);
}

void ParticleSystem::Clear() {
    emitting = false;
    particles.clear();
}

void ParticleSystem::Emit(int count) {
    // The inner min keeps the unsigned subtraction from wrapping. With 3990 particles alive, a
    // burst of 20 is cut to 10.
    count = std::min(count, static_cast<int>(kMaxParticles - std::min(kMaxParticles, particles.size())));
    if (count <= 0) return;
    Vec3 origin = gameObject().Position();
    float lo = std::min(speedMin, speedMax), hi = std::max(speedMin, speedMax);
    float lifeLo = std::min(lifetimeMin, lifetimeMax), lifeHi = std::max(lifetimeMin, lifetimeMax);
    float cone = std::clamp(spread, 0.f, 360.f);
    for (int i = 0; i < count; ++i) {
        float a = (angle + (Random() - 0.5f) * cone) * kDegrees;
        float speed = lo + (hi - lo) * Random();
        float life = lifeLo + (lifeHi - lifeLo) * Random();
        Vec3 p = origin;
        if (radius > 0) {
            float ra = Random() * 2.f * std::numbers::pi_v<float>;
            float rr = radius * std::sqrt(Random());  // even over the disc
            p = p + Vec3{std::cos(ra) * rr, std::sin(ra) * rr, 0};
        }
        float rot = Random() * 2.f * std::numbers::pi_v<float>;
        float sp = (Random() * 2.f - 1.f) * spin * kDegrees;
        // The floor of 0.01 seconds keeps Render from dividing by a zero lifetime.
        particles.push_back({p, {std::cos(a) * speed, std::sin(a) * speed}, 0.f, std::max(0.01f, life), rot, sp});
    }
}

void ParticleSystem::Update() {
    float dt = engine().DeltaTime();
    if (emitting) {
        elapsed += dt;
        if (rate > 0) {
            owed += rate * dt;
            // Whole particles go out and the fraction carries over: at rate 20 and 0.02 s frames,
            // 0.4 is owed, then 0.8, then 1.2, which emits one and keeps 0.2. What the cap refuses
            // is not owed again.
            int n = static_cast<int>(owed);
            owed -= static_cast<float>(n);
            Emit(n);
        }
        if (elapsed >= duration) {
            // Looping goes through Play, so each round repeats the burst and drops both the time
            // past duration and the owed fraction.
            if (loop) Play();
            else emitting = false;
        }
    }
    for (auto& p : particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + Vec3{p.velocity.x * dt, p.velocity.y * dt, 0};
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Render(RenderQueue& q) {
    if (sprite.empty()) return;
    for (const auto& p : particles) {
        float t = Clamp01(p.age / p.lifetime);
        float h = std::max(0.f, startSize + (endSize - startSize) * t) * 0.5f;
        Color c = colour;
        if (colourOverLife)
            c = {Lerp(colour.r, endColour.r, t), Lerp(colour.g, endColour.g, t), Lerp(colour.b, endColour.b, t),
                 Lerp(colour.a, endColour.a, t)};
        if (fade) c.a *= 1.f - t;
        if (h <= 0.f || c.a <= 0.f) continue;
        // Half the size is folded into the sine and cosine, so at rotation 0 the corners are the
        // centre plus or minus h.
        float cs = std::cos(p.rotation) * h, sn = std::sin(p.rotation) * h;
        // Corners of the rotated square: bottom-left, bottom-right, top-right, top-left.
        Vec2 corners[4] = {{p.position.x - cs + sn, p.position.y - sn - cs},
                           {p.position.x + cs + sn, p.position.y + sn - cs},
                           {p.position.x + cs - sn, p.position.y + sn + cs},
                           {p.position.x - cs - sn, p.position.y - sn + cs}};
        q.AddWorld(order, p.position.z, sprite, corners, c, {}, &memo);
    }
}

}  // namespace ts

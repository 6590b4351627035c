#pragma once
// Small value types shared by the engine and the game: 32-bit float vectors, colours, rectangles.
#include <cmath>

namespace ts {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    [[nodiscard]] float SqrMagnitude() const { return x * x + y * y + z * z; }
    [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector, or zero for a (near) zero vector.
    [[nodiscard]] Vec3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
    [[nodiscard]] static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
    // Positions count as equal when their squared distance is below 1e-10.
    [[nodiscard]] static bool Same(Vec3 a, Vec3 b) { return (a - b).SqrMagnitude() < 1e-10f; }
    // Straight step from `from` towards `to` by at most `maxStep`; lands exactly on `to` when within reach.
    [[nodiscard]] static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
        Vec3 d = to - from;
        float sq = d.SqrMagnitude();
        if (sq == 0.f || (maxStep >= 0.f && sq <= maxStep * maxStep)) return to;
        float m = std::sqrt(sq);
        return from + d * (maxStep / m);
    }
    [[nodiscard]] static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
        t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Axis-aligned rectangle in x and y, edges included.
struct Rect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    [[nodiscard]] bool Contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    [[nodiscard]] bool Overlaps(const Rect& o) const {
        return o.minX <= maxX && o.maxX >= minX && o.minY <= maxY && o.maxY >= minY;
    }
    [[nodiscard]] float Width() const { return maxX - minX; }
    [[nodiscard]] float Height() const { return maxY - minY; }
    [[nodiscard]] Vec2 Center() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
    // The smallest rectangle around four corner points.
    [[nodiscard]] static Rect Around(const Vec2 (&c)[4]) {
        Rect r{c[0].x, c[0].y, c[0].x, c[0].y};
        for (int i = 1; i < 4; ++i) {
            r.minX = c[i].x < r.minX ? c[i].x : r.minX;
            r.maxX = c[i].x > r.maxX ? c[i].x : r.maxX;
            r.minY = c[i].y < r.minY ? c[i].y : r.minY;
            r.maxY = c[i].y > r.maxY ? c[i].y : r.maxY;
        }
        return r;
    }
};

[[nodiscard]] inline float Clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }
[[nodiscard]] inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace ts

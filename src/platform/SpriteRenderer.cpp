/*
 * Turns local rectangles into world corners and queues up to three quads at the object's z:
 * shadow, sprite, overlay. Sprite and overlay share corners and order, and RenderQueue::Build
 * settles such ties by the order of adding, so the overlay has to be added last. BoxCollider
 * computes its bounds apart from the drawing.
 */
#include "platform/SpriteRenderer.h"

#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace ts {

void SpriteRenderer::WorldQuad(Vec2 (&corners)[4]) const {
    Vec2 s = size;
    // A zero in either dimension replaces both, with 1 by 1 as the fallback when no image size is
    // available.
    if (s.x == 0.f || s.y == 0.f) {
        auto px = engine().ImageSize(sprite);
        s = px ? Vec2{px->x / pixelsPerUnit, px->y / pixelsPerUnit} : Vec2{1, 1};
    }
    Rect local{-pivot.x * s.x, -pivot.y * s.y, (1 - pivot.x) * s.x, (1 - pivot.y) * s.y};
    gameObject().WorldCorners(local, corners);
}

int SpriteRenderer::ShadowOrder() const {
    if (shadowBand <= 0) return order;
    // Integer division truncates towards zero, so negative orders are rounded down by hand: with a
    // band of 90, order -1 falls in band -1 and casts at -91.
    const int band = order >= 0 ? order / shadowBand : -((-order + shadowBand - 1) / shadowBand);
    return band * shadowBand - 1;
}

void SpriteRenderer::Render(RenderQueue& q) {
    if (sprite.empty() || colour.a <= 0.f) return;
    const float z = gameObject().Position().z;
    if (shadowBand > 0 && !shadow.empty()) {
        const Rect local{shadowOffset.x - shadowSize.x * 0.5f, shadowOffset.y - shadowSize.y * 0.5f,
                         shadowOffset.x + shadowSize.x * 0.5f, shadowOffset.y + shadowSize.y * 0.5f};
        Vec2 c[4];
        gameObject().WorldCorners(local, c);
        q.AddWorld(ShadowOrder(), z, shadow, c, {1, 1, 1, colour.a}, {}, &shadowMemo);
    }
    Vec2 corners[4];
    WorldQuad(corners);
    q.AddWorld(order, z, sprite, corners, colour, {}, &spriteMemo);
    if (!overlay.empty() && overlayColour.a > 0.f)
        q.AddWorld(order, z, overlay, corners,
                   {overlayColour.r * colour.r, overlayColour.g * colour.g, overlayColour.b * colour.b, overlayColour.a * colour.a},
                   {}, &overlayMemo);
}

Rect BoxCollider::WorldBounds() const {
    const GameObject& o = gameObject();
    if (o.Rotation() == 0.f) {
        // The common case: an upright box is its own bounding box.
        Vec3 p = o.Position(), s = o.WorldScale();
        float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
        // A negative scale would otherwise swap the minimum and maximum edges.
        float hx = std::abs(size.x * s.x) * 0.5f, hy = std::abs(size.y * s.y) * 0.5f;
        return {cx - hx, cy - hy, cx + hx, cy + hy};
    }
    Rect local{offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, offset.x + size.x * 0.5f, offset.y + size.y * 0.5f};
    Vec2 c[4];
    o.WorldCorners(local, c);
    return Rect::Around(c);
}

}  // namespace ts

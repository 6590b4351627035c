#pragma once
#include <string>

#include "platform/AtlasMemo.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace ts {

class RenderQueue;

// Draws a sprite asset in the world. `size` is the drawn size in world units at scale 1; when it
// is zero the image's pixel size divided by `pixelsPerUnit` is used. `pivot` (0..1 from the
// image's bottom-left) is the point placed at the object's position.
//
// A sprite may cast a shadow: `shadow` drawn `shadowSize` large (world units at scale 1), centred
// `shadowOffset` from the object's position, turned and scaled with it, at the sprite's alpha. Its
// draw order lies just under the band of `shadowBand` orders the sprite's order falls in (orders
// 90..179 cast at 89 with a band of 90), so it falls on what the band below draws and under every
// sprite of its own band. A band of 0 casts none.
//
// An `overlay` picture of the sprite's size may be laid over it, in `overlayColour` times the
// sprite's colour (so a dimmed sprite dims its overlay with it), at the same draw order.
class SpriteRenderer final : public Component {
    TS_COMPONENT(SpriteRenderer)
public:
    std::string sprite;
    Color colour{1, 1, 1, 1};
    int order = 0;
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    std::string shadow;
    Vec2 shadowSize{0, 0};
    Vec2 shadowOffset{0, 0};
    int shadowBand = 0;
    std::string overlay;
    Color overlayColour{1, 1, 1, 0};

    void Fields(FieldVisitor& v) override {
        v.Field("sprite", sprite);
        v.Field("colour", colour);
        v.Field("order", order);
        v.Field("size", size);
        v.Field("pivot", pivot);
        v.Field("pixelsPerUnit", pixelsPerUnit);
        v.Field("shadow", shadow);
        v.Field("shadowSize", shadowSize);
        v.Field("shadowOffset", shadowOffset);
        v.Field("shadowBand", shadowBand);
        v.Field("overlay", overlay);
        v.Field("overlayColour", overlayColour);
    }
    void Render(RenderQueue& q) override;
    // The world corners of the drawn sprite: bottom-left, bottom-right, top-right, top-left.
    void WorldQuad(Vec2 (&corners)[4]) const;
    // The draw order of the shadow (see above).
    [[nodiscard]] int ShadowOrder() const;

private:
    AtlasMemo spriteMemo, shadowMemo, overlayMemo;
};

// A rectangle collider. Its world bounds are the axis-aligned box around the rotated, scaled outline.
class BoxCollider final : public Component {
    TS_COMPONENT(BoxCollider)
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};

    void Fields(FieldVisitor& v) override {
        v.Field("size", size);
        v.Field("offset", offset);
    }
    [[nodiscard]] Rect WorldBounds() const;
};

}  // namespace ts

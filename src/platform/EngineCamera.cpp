// The camera's mapping between screen pixels and the world, and the 2D ray test.
#include "platform/Engine.h"

#include <algorithm>

#include "platform/SpriteRenderer.h"

namespace ts {

using json = nlohmann::ordered_json;

Vec2 Engine::ScreenToWorld(Vec2 p) const {
    // A window without height counts as one pixel high, which avoids a division by zero.
    float h = static_cast<float>(std::max(1, screen.height));
    // orthographicSize is half the visible height: size 5 on 1000 pixels gives 0.01 units per
    // pixel, on both axes.
    float unitsPerPixel = 2.f * camera.orthographicSize / h;
    return {camera.position.x + (p.x - static_cast<float>(screen.width) * 0.5f) * unitsPerPixel,
            camera.position.y + (p.y - h * 0.5f) * unitsPerPixel};
}

// The inverse of ScreenToWorld. On a 2000 by 1000 screen with size 5 and the camera at the origin,
// world (5, 0) becomes pixel (1500, 500).
Vec2 Engine::WorldToScreen(Vec2 w) const {
    float h = static_cast<float>(std::max(1, screen.height));
    float pixelsPerUnit = h / (2.f * camera.orthographicSize);
    return {(w.x - camera.position.x) * pixelsPerUnit + static_cast<float>(screen.width) * 0.5f,
            (w.y - camera.position.y) * pixelsPerUnit + h * 0.5f};
}

BoxCollider* Engine::Raycast(Vec2 point) const { return Raycast(point, [](const GameObject&) { return true; }); }

BoxCollider* Engine::Raycast(Vec2 point, const std::function<bool(const GameObject&)>& accept) const {
    BoxCollider* best = nullptr;
    float bestZ = 0;
    int bestOrder = 0;
    for (auto& o : objects) {
        auto* c = o->GetComponent<BoxCollider>();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // accept is asked only about objects whose bounds contain the point.
        if (!c->WorldBounds().Contains(point) || !accept(*o)) continue;
        float z = o->Position().z;
        auto* sr = o->GetComponent<SpriteRenderer>();
        int order = sr ? sr->order : 0;
        // The >= lets a later object replace an earlier one of equal z and order; an object
        // without a sprite renderer counts as order 0.
        if (!best || z < bestZ || (z == bestZ && order >= bestOrder)) {
            best = c;
            bestZ = z;
            bestOrder = order;
        }
    }
    return best;
}

}  // namespace ts

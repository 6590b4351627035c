#include "play/FreeTileRules.h"

#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "play/Bone.h"

namespace ts {

TileSnapshot::TileSnapshot(const Engine& engine) {
    const auto& objects = engine.Objects();
    tiles.reserve(objects.size());
    for (const auto& o : objects) {
        if (o->tag != "Bone") continue;
        Bone* b = o->GetComponent<Bone>();
        if (!b) continue;
        TileGeometry g;
        g.object = o.get();
        g.bone = b;
        g.position = o->Position();
        g.scaleX = o->WorldScale().x;
        g.active = b->active;
        if (auto* c = o->GetComponent<BoxCollider>()) {
            g.bounds = c->WorldBounds();
            g.hasCollider = true;
        }
        tiles.push_back(g);
    }
}

const TileGeometry* TileSnapshot::Find(const GameObject* o) const {
    for (const auto& t : tiles)
        if (t.object == o) return &t;
    return nullptr;
}

bool TileSnapshot::SideBlocked(Vec3 probe) const {
    for (const auto& u : tiles) {
        if (!u.active || !u.hasCollider) continue;
        // The rectangle has no depth: only a tile at exactly the probe's z can contain it.
        if (u.position.z == probe.z && u.bounds.Contains({probe.x, probe.y})) return true;
    }
    return false;
}

bool TileSnapshot::IsOpenLeft(const TileGeometry& t, float width) const {
    return !SideBlocked({t.position.x - width * t.scaleX, t.position.y, t.position.z});
}

bool TileSnapshot::IsOpenRight(const TileGeometry& t, float width) const {
    return !SideBlocked({t.position.x + width * t.scaleX, t.position.y, t.position.z});
}

bool TileSnapshot::IsOpenAbove(const TileGeometry& t) const {
    if (!t.hasCollider) return true;
    for (const auto& u : tiles) {
        if (u.position.z >= t.position.z || !u.active || !u.hasCollider) continue;
        if (u.bounds.Overlaps(t.bounds)) return false;  // closed intervals: touching edges cover
    }
    return true;
}

Openness TileSnapshot::Evaluate(const TileGeometry& t, float width) const {
    Openness o;
    o.left = IsOpenLeft(t, width);
    o.right = IsOpenRight(t, width);
    o.above = IsOpenAbove(t);
    return o;
}

}  // namespace ts

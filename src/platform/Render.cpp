#include "platform/Render.h"

#include <algorithm>

#include "platform/Atlas.h"
#include "platform/Engine.h"

namespace ts {

Vec2 RenderQueue::WorldToScreen(Vec2 w) const { return engine.WorldToScreen(w); }

void RenderQueue::AddWorld(int order, float z, const std::string& texture, const Vec2 corners[4], Color tint, Rect src,
                           AtlasMemo* memo) {
    DrawItem item{DrawItem::Kind::Quad, {}, {}};
    item.quad.src = src;
    item.quad.tint = tint;
    // Named once, by its page: every world quad of every frame comes through here.
    if (memo) engine.GetAtlasIndex().Remap(item.quad, texture, *memo);
    else engine.GetAtlasIndex().Remap(item.quad, texture);
    for (int i = 0; i < 4; ++i) item.quad.quad[i] = WorldToScreen(corners[i]);
    entries.push_back({order, z, false, std::move(item)});
}

void RenderQueue::AddUi(int canvasOrder, DrawItem item, AtlasMemo* memo) {
    if (item.kind == DrawItem::Kind::Quad) {
        if (memo) engine.GetAtlasIndex().Remap(item.quad, item.quad.texture, *memo);
        else engine.GetAtlasIndex().Remap(item.quad);
    }
    entries.push_back({canvasOrder, 0, true, std::move(item)});
}

void RenderQueue::AddUi(int canvasOrder, DrawItem item, const std::string& picture, AtlasMemo& memo) {
    engine.GetAtlasIndex().Remap(item.quad, picture, memo);
    entries.push_back({canvasOrder, 0, true, std::move(item)});
}

void RenderQueue::Reserve(size_t items) { entries.reserve(items); }

void RenderQueue::Build(DrawList& out) {
    // Sorted as small keys and moved once: an entry carries its strings and corners, and moving
    // whole entries through a sort's passes cost more than the rest of a frame's drawing.
    struct Key {
        int layer;
        int order;
        float z;  // worlds only; nearer drawn later
        uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const int layer = !e.ui ? 1 : (e.order < 0 ? 0 : 2);
        keys.push_back({layer, e.order, e.ui ? 0.f : e.z, static_cast<uint32_t>(i)});
    }
    // The index breaks every tie, so the order is the one the entries were added in.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first, nearer drawn over it
        return a.index < b.index;
    });
    out.items.reserve(out.items.size() + entries.size());
    for (const Key& k : keys) out.items.push_back(std::move(entries[k.index].item));
    entries.clear();
}

}  // namespace ts

#include "platform/Render.h"

#include <algorithm>
#include <cstring>

#include "platform/Atlas.h"
#include "platform/Engine.h"

namespace ts {

RenderQueue::RenderQueue(const Engine& e) : engine(e) {
    const ScreenSize s = e.Screen();
    const float h = static_cast<float>(std::max(1, s.height));
    cameraX = e.GetCamera().position.x;
    cameraY = e.GetCamera().position.y;
    pixelsPerUnit = h / (2.f * e.GetCamera().orthographicSize);
    halfWidth = static_cast<float>(s.width) * 0.5f;
    halfHeight = h * 0.5f;
}

Vec2 RenderQueue::WorldToScreen(Vec2 w) const {
    return {(w.x - cameraX) * pixelsPerUnit + halfWidth, (w.y - cameraY) * pixelsPerUnit + halfHeight};
}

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
    // Sorted as small keys and moved once: an entry carries its text and corners, and moving
    // whole entries through a sort's passes cost more than the rest of a frame's drawing. A key
    // is two numbers compared as unsigned: layer and order, then nearness and the index.
    struct Key {
        uint64_t layerOrder;
        uint64_t farIndex;
    };
    // A float's bits made to compare as unsigned in the float's order (0 and -0 alike).
    auto ascending = [](float f) {
        const float same = f == 0.f ? 0.f : f;
        uint32_t bits;
        std::memcpy(&bits, &same, sizeof bits);
        return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const uint64_t layer = !e.ui ? 1 : (e.order < 0 ? 0 : 2);
        const uint32_t order = static_cast<uint32_t>(e.order) ^ 0x80000000u;
        const uint32_t farther = ~ascending(e.ui ? 0.f : e.z);  // worlds only: farther first, nearer drawn over it
        keys.push_back({layer << 32 | order, uint64_t{farther} << 32 | static_cast<uint32_t>(i)});
    }
    // The index breaks every tie, so the order is the one the entries were added in.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.layerOrder != b.layerOrder ? a.layerOrder < b.layerOrder : a.farIndex < b.farIndex;
    });
    out.items.reserve(out.items.size() + entries.size());
    for (const Key& k : keys) out.items.push_back(std::move(entries[static_cast<uint32_t>(k.farIndex)].item));
    entries.clear();
}

}  // namespace ts

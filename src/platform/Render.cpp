#include "platform/Render.h"

#include <algorithm>

#include "platform/Atlas.h"
#include "platform/Engine.h"

namespace ts {

Vec2 RenderQueue::WorldToScreen(Vec2 w) const { return engine.WorldToScreen(w); }

void RenderQueue::AddWorld(int order, float z, const std::string& texture, const Vec2 corners[4], Color tint, Rect src) {
    DrawItem item{DrawItem::Kind::Quad, {}, {}};
    item.quad.src = src;
    item.quad.tint = tint;
    // Named once, by its page: every world quad of every frame comes through here.
    engine.GetAtlasIndex().Remap(item.quad, texture);
    for (int i = 0; i < 4; ++i) item.quad.quad[i] = WorldToScreen(corners[i]);
    entries.push_back({order, z, seq++, false, std::move(item)});
}

void RenderQueue::AddUi(int canvasOrder, DrawItem item) {
    if (item.kind == DrawItem::Kind::Quad) engine.GetAtlasIndex().Remap(item.quad);
    entries.push_back({canvasOrder, 0, seq++, true, std::move(item)});
}

void RenderQueue::Build(DrawList& out) {
    auto layer = [](const Entry& e) { return !e.ui ? 1 : (e.order < 0 ? 0 : 2); };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        int la = layer(a), lb = layer(b);
        if (la != lb) return la < lb;
        if (a.order != b.order) return a.order < b.order;
        if (!a.ui && a.z != b.z) return a.z > b.z;  // farther first, nearer drawn over it
        return a.seq < b.seq;
    });
    out.items.reserve(entries.size());
    for (auto& e : entries) out.items.push_back(std::move(e.item));
    entries.clear();
}

}  // namespace ts

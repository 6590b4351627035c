/*
 * Scales a list of tinted rectangles into the element's rectangle and queues each visible one as a
 * screen-space quad. Render takes the draw order from the topmost ancestor's canvas, or 0 without
 * one, and asks Placed for each position. Placed works out the fit afresh on each call, so changed
 * pieces need no update step.
 */
#include "platform/Sketch.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Ui.h"

namespace ts {

namespace {
int CanvasOrderOf(const GameObject& o) {
    const GameObject* root = &o;
    while (root->Parent()) root = root->Parent();
    auto* c = root->GetComponent<Canvas>();
    return c ? c->order : 0;
}
}  // namespace

Rect Sketch::Placed(size_t i) const {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || i >= pieces.size()) return {};
    Rect all = pieces[0].rect;
    for (const Piece& p : pieces)
        all = {std::min(all.minX, p.rect.minX), std::min(all.minY, p.rect.minY), std::max(all.maxX, p.rect.maxX),
               std::max(all.maxY, p.rect.maxY)};
    const Rect box = rt->LocalRect();
    if (all.Width() <= 0 || all.Height() <= 0) return {};
    // The smaller ratio fits both ways and the spare room is split evenly: a 4 by 2 drawing in a
    // 100 by 100 box gets k = 25, is drawn 100 by 50 and starts 25 above the bottom.
    const float k = std::min(box.Width() / all.Width(), box.Height() / all.Height());
    const float ox = box.minX + (box.Width() - all.Width() * k) * 0.5f;
    const float oy = box.minY + (box.Height() - all.Height() * k) * 0.5f;
    const Rect& r = pieces[i].rect;
    return {ox + (r.minX - all.minX) * k, oy + (r.minY - all.minY) * k, ox + (r.maxX - all.minX) * k,
            oy + (r.maxY - all.minY) * k};
}

void Sketch::Render(RenderQueue& q) {
    if (pieces.empty()) return;
    const int order = CanvasOrderOf(gameObject());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.colour.a <= 0.f) continue;
        const Rect r = Placed(i);
        if (r.Width() <= 0) continue;
        DrawItem item{DrawItem::Kind::Quad, {}, {}};
        item.quad.tint = p.colour;
        gameObject().WorldCorners(r, item.quad.quad);
        q.AddUi(order, std::move(item), sprite, memo);
    }
}

}  // namespace ts

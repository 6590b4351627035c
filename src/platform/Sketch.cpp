#include "platform/Sketch.h"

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

void Sketch::Render(RenderQueue& q) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || pieces.empty()) return;
    const Rect box = rt->LocalRect();
    const int order = CanvasOrderOf(gameObject());
    for (const Piece& p : pieces) {
        if (p.colour.a <= 0.f) continue;
        const Rect r{box.minX + box.Width() * p.rect.minX, box.minY + box.Height() * p.rect.minY,
                     box.minX + box.Width() * p.rect.maxX, box.minY + box.Height() * p.rect.maxY};
        DrawItem item{DrawItem::Kind::Quad, {}, {}};
        item.quad.texture = sprite;
        item.quad.tint = p.colour;
        gameObject().WorldCorners(r, item.quad.quad);
        q.AddUi(order, std::move(item));
    }
}

}  // namespace ts

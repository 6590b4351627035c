#include "platform/Ui.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace ts {

namespace {
const Canvas* CanvasOf(const GameObject& o) {
    const GameObject* root = &o;
    while (root->Parent()) root = root->Parent();
    return root->GetComponent<Canvas>();
}
int CanvasOrder(const GameObject& o) {
    const Canvas* c = CanvasOf(o);
    return c ? c->order : 0;
}
}  // namespace

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFactor() const {
    float h = static_cast<float>(std::max(1, engine().Screen().height));
    return referenceHeight > 0 ? h / referenceHeight : 1.f;
}

Rect Canvas::LocalRect() const {
    float f = ScaleFactor();
    auto s = engine().Screen();
    return {0, 0, static_cast<float>(s.width) / f, static_cast<float>(s.height) / f};
}

void Canvas::Layout() {
    GameObject& o = gameObject();
    float f = ScaleFactor();
    o.SetPosition({0, 0, 0});
    o.SetLocalScale({f, f, 1});
    std::vector<GameObject*> stack(o.Children().rbegin(), o.Children().rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (auto* rt = g->GetComponent<RectTransform>()) rt->Layout();
        for (auto it = g->Children().rbegin(); it != g->Children().rend(); ++it) stack.push_back(*it);
    }
}

// ---------------------------------------------------------------- RectTransform

namespace {
// The parent's rectangle in the parent's own units (origin at its pivot, or the canvas corner).
Rect ParentRect(const GameObject& o) {
    const GameObject* p = o.Parent();
    if (!p) {
        auto s = o.engine().Screen();
        return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    if (auto* rt = p->GetComponent<RectTransform>()) return rt->LocalRect();
    if (auto* c = p->GetComponent<Canvas>()) return c->LocalRect();
    auto s = o.engine().Screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
}  // namespace

void RectTransform::Layout() {
    Rect p = ParentRect(gameObject());
    Vec2 amin{p.minX + p.Width() * anchorMin.x, p.minY + p.Height() * anchorMin.y};
    Vec2 amax{p.minX + p.Width() * anchorMax.x, p.minY + p.Height() * anchorMax.y};
    Vec2 rmin = amin + offsetMin;
    Vec2 rmax = amax + offsetMax;
    size = {std::max(0.f, rmax.x - rmin.x), std::max(0.f, rmax.y - rmin.y)};
    Vec3 lp = gameObject().LocalPosition();
    gameObject().SetLocalPosition({rmin.x + size.x * pivot.x, rmin.y + size.y * pivot.y, lp.z});
}

Rect RectTransform::LocalRect() const {
    return {-size.x * pivot.x, -size.y * pivot.y, size.x * (1 - pivot.x), size.y * (1 - pivot.y)};
}

Rect RectTransform::ScreenRect() const {
    Vec2 c[4];
    gameObject().WorldCorners(LocalRect(), c);
    return Rect::Around(c);
}

Vec2 RectTransform::AnchorReference() const {
    Rect p = ParentRect(gameObject());
    Vec2 amin{p.minX + p.Width() * anchorMin.x, p.minY + p.Height() * anchorMin.y};
    Vec2 amax{p.minX + p.Width() * anchorMax.x, p.minY + p.Height() * anchorMax.y};
    return {amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
}

Vec2 RectTransform::AnchoredPosition() const {
    Vec3 lp = gameObject().LocalPosition();
    Vec2 ref = AnchorReference();
    return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 a) {
    Vec2 ref = AnchorReference();
    Vec3 lp = gameObject().LocalPosition();
    gameObject().SetLocalPosition({ref.x + a.x, ref.y + a.y, lp.z});
}

// ---------------------------------------------------------------- Image, Text, Button

void Image::Render(RenderQueue& q) {
    if (sprite.empty() || colour.a <= 0.f) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    DrawItem item{DrawItem::Kind::Quad, {}, {}};
    item.quad.texture = sprite;
    item.quad.tint = colour;
    gameObject().WorldCorners(rt->LocalRect(), item.quad.quad);
    q.AddUi(CanvasOrder(gameObject()), std::move(item));
}

void Text::Render(RenderQueue& q) {
    if (text.empty() || colour.a <= 0.f) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    DrawItem item{DrawItem::Kind::Text, {}, {}};
    item.text.text = text;
    item.text.font = font;
    item.text.size = fontSize * gameObject().WorldScale().y;
    item.text.box = rt->ScreenRect();
    item.text.colour = colour;
    item.text.align = align == "left" ? TextAlign::Left : (align == "right" ? TextAlign::Right : TextAlign::Center);
    q.AddUi(CanvasOrder(gameObject()), std::move(item));
}

void Button::Press() {
    Engine& e = engine();
    if (!command.empty()) {
        GameObject* t = target.empty() ? &gameObject() : e.Find(target);
        if (t)
            for (auto& c : t->Components())
                if (c->IsActiveAndEnabled() && c->Command(command)) return;
        e.LogLine("Button \"" + gameObject().name + "\": nobody handles the command \"" + command + "\"");
        return;
    }
    std::string name = gameObject().name;  // the handler may remove this button
    if (!target.empty()) {
        if (GameObject* t = e.Find(target))
            for (auto& c : t->Components())
                if (c->IsActiveAndEnabled()) c->ButtonsCallback(name);
        return;
    }
    for (auto& o : e.Objects())
        for (auto& c : o->Components())
            if (c->IsScreenController() && c->IsActiveAndEnabled()) {
                c->ButtonsCallback(name);
                return;
            }
}

}  // namespace ts

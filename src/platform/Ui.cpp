/*
 * Lays out the canvas's elements, queues images, texts and sliders for drawing, and passes button
 * presses on to components. Canvas::Layout() walks the tree from parent to child, because each
 * RectTransform computes its rectangle from its parent's size and a GridLayout sets its children's
 * anchors before they are laid out. Layout writes sizes and local transforms; the Render() methods
 * later turn these into screen rectangles and queue them under the order of the root's canvas. A
 * move made between two layouts is kept, as a shift scaled with the parent. Coordinates grow
 * upward.
 */
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/TextMetrics.h"

namespace ts {

namespace {
// Only the root is asked, so a Canvas further down the tree has no effect on the order.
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
    // The pixels of one canvas unit: a 1080-pixel-high screen with a reference height of 540 gives
    // 2. The height is at least 1, so with a positive reference the factor cannot be 0, and
    // LocalRect() can divide by it.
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
    // An explicit stack gives a depth-first walk. Children are pushed in reverse so that the first
    // one is taken first.
    std::vector<GameObject*> stack(o.Children().rbegin(), o.Children().rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // The order of these steps matters: the grid needs this element's new size, and its
        // children, pushed last, then lay themselves out with the anchors the grid has just given
        // them.
        if (auto* rt = g->GetComponent<RectTransform>()) rt->Layout();
        if (auto* grid = g->GetComponent<GridLayout>()) grid->Arrange();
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
    // This reads the size from the parent's last Layout(), so the parent must be laid out before
    // its children.
    if (auto* rt = p->GetComponent<RectTransform>()) return rt->LocalRect();
    if (auto* c = p->GetComponent<Canvas>()) return c->LocalRect();
    auto s = o.engine().Screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
}  // namespace

// The anchors pick points as fractions of the parent's rectangle and the offsets move the two
// corners from there. In a parent 200 wide with its pivot in the middle (-100 to 100), anchors of
// 0.5 and offsets of -30 and 30 give a width of 60 and, with a centred pivot, a position of 0.
void RectTransform::Layout() {
    // Must come first, since it swaps the anchors and offsets used below.
    if (auto* portrait = gameObject().GetComponent<PortraitRect>()) portrait->Apply(*this);
    Rect p = ParentRect(gameObject());
    Vec2 amin{p.minX + p.Width() * anchorMin.x, p.minY + p.Height() * anchorMin.y};
    Vec2 amax{p.minX + p.Width() * anchorMax.x, p.minY + p.Height() * anchorMax.y};
    Vec2 rmin = amin + offsetMin;
    Vec2 rmax = amax + offsetMax;
    size = {std::max(0.f, rmax.x - rmin.x), std::max(0.f, rmax.y - rmin.y)};
    const Vec3 place{rmin.x + size.x * pivot.x, rmin.y + size.y * pivot.y, 0};
    const Vec3 lp = gameObject().LocalPosition();
    // Whatever moved the element since its last layout shows as the difference from the place
    // stored then. It is carried over in proportion to the parent: a shift of 10 in a parent 400
    // wide becomes 20 at 800. On the first layout there is nothing to compare with, so a position
    // set earlier is dropped.
    Vec2 shift{};
    if (laidOut) {
        shift = {lp.x - laidOutLocal.x, lp.y - laidOutLocal.y};
        if (laidOutParent.x > 0) shift.x *= p.Width() / laidOutParent.x;
        if (laidOutParent.y > 0) shift.y *= p.Height() / laidOutParent.y;
    }
    laidOut = true;
    // Stored without the shift; otherwise the next layout would see no difference and lose the
    // move.
    laidOutLocal = place;
    laidOutParent = {p.Width(), p.Height()};
    gameObject().SetLocalPosition({place.x + shift.x, place.y + shift.y, lp.z});
    if (fitParent && size.x > 0 && size.y > 0) {
        // Scaled about its pivot, the element must keep a margin of 2 % of the parent's width
        // and height on every side.
        const float mx = 0.02f * p.Width(), my = 0.02f * p.Height();
        // The distances from the pivot to the four edges, which scaling about the pivot shrinks by
        // the same factor k.
        const float left = place.x - rmin.x, right = rmax.x - place.x, below = place.y - rmin.y, above = rmax.y - place.y;
        float k = 1;
        // Lowers k until `extent` fits into `room`. In a parent 100 wide, margin 2, a centred
        // element 120 wide has 48 of room for 60 on each side, so k is 0.8. Because k starts at 1,
        // the element is only shrunk, and the scale is set afresh on each layout.
        auto limit = [&k](float room, float extent) {
            if (extent > 0) k = std::min(k, std::max(0.f, room) / extent);
        };
        limit(place.x - p.minX - mx, left);
        limit(p.maxX - mx - place.x, right);
        limit(place.y - p.minY - my, below);
        limit(p.maxY - my - place.y, above);
        gameObject().SetLocalScale({k, k, gameObject().LocalScale().z});
    }
}

// The world position the layout alone gives, without any later shift, so that placements are
// measured from a point that animation does not move.
Vec3 RectTransform::LaidOutPosition() const {
    const Vec3 local{laidOutLocal.x, laidOutLocal.y, gameObject().LocalPosition().z};
    const GameObject* parent = gameObject().Parent();
    return parent ? parent->TransformPoint(local) : local;
}

Vec2 RectTransform::ParentWorldSize() const {
    const Rect p = ParentRect(gameObject());
    Vec2 s{p.Width(), p.Height()};
    if (const GameObject* parent = gameObject().Parent()) {
        const Vec3 ws = parent->WorldScale();
        s = {s.x * ws.x, s.y * ws.y};
    }
    // A zero size becomes 1 because PlacementOf() divides by it.
    return {s.x != 0 ? s.x : 1.f, s.y != 0 ? s.y : 1.f};
}

// Expresses a world point as a share of the parent's size, measured from the laid-out place;
// WorldOf() is the inverse. A point 80 to the right in a parent 800 wide is 0.1, and once the
// parent is 400 wide it comes back as 40. The z value passes through unchanged.
Vec3 RectTransform::PlacementOf(Vec3 world) const {
    const Vec3 home = LaidOutPosition();
    const Vec2 ps = ParentWorldSize();
    return {(world.x - home.x) / ps.x, (world.y - home.y) / ps.y, world.z};
}

Vec3 RectTransform::WorldOf(Vec3 placement) const {
    const Vec3 home = LaidOutPosition();
    const Vec2 ps = ParentWorldSize();
    return {home.x + placement.x * ps.x, home.y + placement.y * ps.y, placement.z};
}

// ---------------------------------------------------------------- PortraitRect

void PortraitRect::Apply(RectTransform& rt) {
    // The wide values are taken from the element once, before the first overwrite. Anchors or
    // offsets set on the element after that are lost at its next layout; the wide ones have to be
    // changed here.
    if (!saved) {
        saved = true;
        wideMin = rt.anchorMin;
        wideMax = rt.anchorMax;
        wideOffsetMin = rt.offsetMin;
        wideOffsetMax = rt.offsetMax;
    }
    const ScreenSize s = engine().Screen();
    // A square screen counts as wide.
    const bool upright = s.height > s.width;
    rt.anchorMin = upright ? anchorMin : wideMin;
    rt.anchorMax = upright ? anchorMax : wideMax;
    rt.offsetMin = upright ? offsetMin : wideOffsetMin;
    rt.offsetMax = upright ? offsetMax : wideOffsetMax;
}

void PortraitRect::MirrorWide(RectTransform& rt) {
    // Without this the first Apply() would later save the unmirrored rectangle over the result.
    if (!saved) Apply(rt);
    // The edges swap as they are mirrored, which keeps the minimum below the maximum: anchors 0.1
    // to 0.3 become 0.7 to 0.9, and offsets 10 to 50 become -50 to -10. The exchange hands back
    // the old maximum while storing the new one. The element itself changes at its next layout.
    wideMin.x = 1 - std::exchange(wideMax.x, 1 - wideMin.x);
    wideOffsetMin.x = -std::exchange(wideOffsetMax.x, -wideOffsetMin.x);
}

// ---------------------------------------------------------------- GridLayout

GridLayout::Choice GridLayout::choose(int n) const {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!own || n <= 0 || cell.x <= 0 || cell.y <= 0) return {std::max(1, n), 0};
    const Vec2 area = own->Size();
    float best = -1;
    int bestColumns = n, bestEmpty = 0;
    const int limit = maxColumns > 0 ? std::min(n, maxColumns) : n;
    // The widest arrangement first, so a tie keeps the row a wide screen shows; among
    // arrangements that show the cells as large, the one with the fewest empty cells (2 + 2
    // rather than 3 + 1).
    for (int c = limit; c >= 1; --c) {
        // Rounded up, so that a part-filled last row counts: 5 cells in 2 columns need 3 rows and
        // leave 1 empty.
        const int rows = (n + c - 1) / c;
        const int empty = rows * c - n;
        const float w = static_cast<float>(c) * cell.x + static_cast<float>(c - 1) * spacing;
        const float h = static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing;
        const float s = std::min({maxScale, area.x / w, area.y / h});
        // Scales within half a percent of each other count as equal, so rounding does not decide.
        // The starting best of -1 is no tie with any scale, so the first arrangement is taken.
        const bool tie = std::abs(s - best) <= 0.005f * std::max(s, best);
        if ((!tie && s > best) || (tie && empty < bestEmpty)) {
            best = s;
            bestColumns = c;
            bestEmpty = empty;
        }
    }
    return {bestColumns, std::max(0.f, best)};
}

float GridLayout::ScaleFor(int count) const { return choose(count).scale; }

// Places the active children by rewriting their anchors, offsets, pivot and scale. Their positions
// follow only when each child's own Layout() runs afterwards, and values set on them by hand are
// overwritten.
void GridLayout::Arrange() {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!own || cell.x <= 0 || cell.y <= 0) return;
    std::vector<RectTransform*> items;
    for (GameObject* c : gameObject().Children())
        if (c->ActiveSelf())
            if (auto* rt = c->GetComponent<RectTransform>()) items.push_back(rt);
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    // `slots` reserves room: with fewer children than slots, the cells keep the size they would
    // have if the slots were full.
    const Choice choice = choose(std::max(n, slots));
    columns = std::min(choice.columns, n);
    const float s = choice.scale;
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns, col = i % columns;
        // The last row may be short and is centred by its own count: with 5 children in 3 columns,
        // its two stand half a step to the left and right of the middle.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) * 0.5f) * (cell.x + spacing) * s;
        // The first row is the top one: two rows stand half a step above and below the middle.
        const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * (cell.y + spacing) * s;
        RectTransform* rt = items[static_cast<size_t>(i)];
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        // The centre is already scaled but the cell keeps its full size, because the local scale
        // below shrinks it about its centred pivot. Scaling the size here too would apply s twice.
        rt->offsetMin = {x - cell.x * 0.5f, y - cell.y * 0.5f};
        rt->offsetMax = {x + cell.x * 0.5f, y + cell.y * 0.5f};
        rt->gameObject().SetLocalScale({s, s, 1});
    }
}

// ---------------------------------------------------------------- LayoutPoint

LayoutPoint::LayoutPoint(const GameObject& element, Vec3 w)
    : world(w), placement(w), generation(element.engine().LayoutGeneration()), laidOut(false) {
    if (auto* rt = element.GetComponent<RectTransform>()) {
        placement = rt->PlacementOf(w);
        laidOut = true;
    }
}

// Recomputes the point only when the layout generation has changed. It starts from the stored
// placement and not from the last world point, so rounding does not build up over many resizes.
// The element must be the one the point was made with, as the placement is relative to it.
Vec3 LayoutPoint::World(const GameObject& element) {
    const uint64_t now = element.engine().LayoutGeneration();
    if (!laidOut || now == generation) return world;
    if (auto* rt = element.GetComponent<RectTransform>()) world = rt->WorldOf(placement);
    generation = now;
    return world;
}

Rect RectTransform::LocalRect() const {
    // The pivot is the origin: a width of 100 with pivot 0.25 spans -25 to 75.
    return {-size.x * pivot.x, -size.y * pivot.y, size.x * (1 - pivot.x), size.y * (1 - pivot.y)};
}

Rect RectTransform::ScreenRect() const {
    Vec2 c[4];
    gameObject().WorldCorners(LocalRect(), c);
    return Rect::Around(c);
}

// The point between the anchors at the pivot's share, from which anchored positions are measured.
// When both anchors are equal, it is that anchor.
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

// Changes only the local position, not the stored laid-out place, so the next Layout() keeps the
// move as a shift.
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
    item.quad.tint = colour;
    gameObject().WorldCorners(rt->LocalRect(), item.quad.quad);
    q.AddUi(CanvasOrder(gameObject()), std::move(item), sprite, memo);
}

// Uses the same calculation as Render(), so the answer matches what is drawn.
float Text::DrawnSize() const {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    return drawnSize(rt ? rt->ScreenRect().Width() : 0.f);
}

float Text::drawnSize(float width) const {
    const float k = followsTextScale ? engine().TextScale() : 1.f;
    const float size = fontSize * gameObject().WorldScale().y * k;
    const ScreenSize s = engine().Screen();
    const int shortSide = std::min(s.width, s.height);
    // Measuring is skipped while the inputs are unchanged. An input added to the calculation must
    // also go into this comparison and into `sized`. The strings come last, as they cost the most
    // to compare.
    if (sized.size == size && sized.width == width && sized.minSize == minSize && sized.shortSide == shortSide &&
        sized.wrap == wrap && sized.text == text && sized.font == font)
        return sized.drawn;
    float scaled = size;
    // A little room to spare: the painters' hinting may round a glyph or two wider.
    if (!wrap && !text.empty() && scaled > 0 && width > 0)
        if (const auto w = TextWidth(engine(), font, text, scaled); w && *w > width * 0.97f) scaled = scaled * width * 0.97f / *w;
    // The floor is a reading limit, the same at every text size.
    if (minSize > 0) scaled = std::max(scaled, minSize * static_cast<float>(shortSide) / 400.f);
    sized = {text, font, size, width, minSize, shortSide, wrap, scaled};
    return scaled;
}

void Text::Render(RenderQueue& q) {
    if (text.empty() || colour.a <= 0.f) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    DrawItem item{DrawItem::Kind::Text, {}, {}};
    item.text.text = text;
    item.text.font = drawnFont.Follow(font);
    item.text.box = rt->ScreenRect();
    item.text.size = drawnSize(item.text.box.Width());
    item.text.colour = colour;
    // Any value other than "left" and "right" is centred.
    item.text.align = align == "left" ? TextAlign::Left : (align == "right" ? TextAlign::Right : TextAlign::Center);
    q.AddUi(CanvasOrder(gameObject()), std::move(item));
}

// A button with a command offers it to the target's components, or its own when no target is
// named, until one accepts it. Without a command its name goes to the active components of the
// target, or else to the first active screen controller.
void Button::Press() {
    Engine& e = engine();
    if (!command.empty()) {
        GameObject* t = target.empty() ? &gameObject() : e.Find(target);
        if (t)
            for (auto& c : t->Components())
                if (c->IsActiveAndEnabled() && c->Command(command)) return;
        // Reached both when the target does not exist and when each component declined.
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

namespace ts {

// ---------------------------------------------------------------- Slider

namespace {
// The knob's reach (a square's side) in a slider's rectangle: its height, on a long track.
float KnobSize(const Rect& r) { return std::min(r.Height(), 0.2f * r.Width()); }
}  // namespace

// Answers "grab", which a Button can send through Press(). The knob jumps to the pointer at once,
// and dragging begins only if the pointer is still held, so a press already released just sets the
// value.
bool Slider::Command(const std::string& command) {
    if (command != "grab") return false;
    const Input& in = engine().GetInput();
    dragging = in.pointerHeld;
    SetValue(valueAt(in.pointerPosition.x));
    return true;
}

void Slider::Update() {
    const Input& in = engine().GetInput();
    if (dragging) {
        // The value is taken before the release is noticed, so the position at release still
        // counts.
        SetValue(valueAt(in.pointerPosition.x));
        if (!in.pointerHeld) dragging = false;
    }
    if (focused) {
        if (in.KeyDown("left")) SetValue(value - step);
        if (in.KeyDown("right")) SetValue(value + step);
    }
}

// Snaps to steps counted from minValue: from 0 with a step of 0.25, 0.6 becomes 0.5.
void Slider::SetValue(float v) {
    if (step > 0) v = minValue + std::round((v - minValue) / step) * step;
    // Clamped after the rounding, which can overshoot: in 0 to 10 with a step of 4, the value 10
    // rounds to 12 and comes back to 10. Sorting the bounds lets minValue be the larger one, since
    // std::clamp needs them in order.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // An unchanged value raises no callback, so onChange may set the same value again without
    // looping.
    if (v == value) return;
    value = v;
    if (onChange) onChange(value);
}

float Slider::valueAt(float pixelX) const {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return value;
    const Rect r = rt->ScreenRect();
    // The knob's middle reaches the ends of the track, half a knob in from the element's ends.
    const float knob = KnobSize(r);
    // At least 1, so a very narrow slider does not divide by zero. A slider 200 x 20 from x = 0
    // has a knob of 20, so the track runs from 10 over 180 pixels and a pointer at 100 gives a
    // share of 0.5.
    const float from = r.minX + knob * 0.5f, span = std::max(1.f, r.Width() - knob);
    const float share = std::clamp((pixelX - from) / span, 0.f, 1.f);
    return minValue + share * (maxValue - minValue);
}

// The reverse of valueAt(): the value's share of the range places the knob's middle on the same
// inset track, so a grabbed knob sits under the pointer.
void Slider::Render(RenderQueue& q) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->ScreenRect();
    const float knob = KnobSize(r);
    const float span = std::max(0.f, r.Width() - knob);
    // An empty range would divide by zero; the knob then rests at the left end.
    const float share = maxValue != minValue ? std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f) : 0.f;
    const float mid = (r.minY + r.maxY) * 0.5f, half = knob * 0.12f;
    const float knobX = r.minX + knob * 0.5f + share * span;
    const int order = CanvasOrder(gameObject());
    static const AssetName plain("Images/UI/plain");
    auto quad = [&](Rect box, Color tint) {
        DrawItem item{DrawItem::Kind::Quad, {}, {}};
        item.quad.texture = plain;
        item.quad.tint = tint;
        item.quad.quad[0] = {box.minX, box.minY};
        item.quad.quad[1] = {box.maxX, box.minY};
        item.quad.quad[2] = {box.maxX, box.maxY};
        item.quad.quad[3] = {box.minX, box.maxY};
        q.AddUi(order, std::move(item));
    };
    const float left = r.minX + knob * 0.5f, right = r.maxX - knob * 0.5f;
    // Queued from back to front: the track, the filled part up to the knob, the focus frame 3
    // pixels wider than the knob on each side, and the knob over it.
    quad({left, mid - half, right, mid + half}, trackColour);
    quad({left, mid - half, knobX, mid + half}, fillColour);
    const float k = knob * 0.3f;
    if (focused) quad({knobX - k - 3, mid - k - 3, knobX + k + 3, mid + k + 3}, fillColour);
    quad({knobX - k, mid - k, knobX + k, mid + k}, knobColour);
}

}  // namespace ts

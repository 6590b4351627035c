#include "platform/Tooltips.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/TextMetrics.h"
#include "platform/Ui.h"

namespace ts {

Vec2 PlaceBesidePointer(Vec2 pointer, Vec2 size, float scale, float screenW, float screenH, float gap) {
    const float w = screenW / scale, h = screenH / scale;
    Vec2 at{pointer.x / scale + gap, pointer.y / scale - gap - size.y};
    at.x = std::clamp(at.x, 4.f, std::max(4.f, w - size.x - 4));
    if (at.y < 4) at.y = pointer.y / scale + 24;
    at.y = std::clamp(at.y, 4.f, std::max(4.f, h - size.y - 4));
    return at;
}

namespace {
Text* TextIn(GameObject* boxObject, const std::string& child) {
    GameObject* t = boxObject ? boxObject->FindChild(child) : nullptr;
    return t ? t->GetComponent<Text>() : nullptr;
}
}  // namespace

void Tooltips::Start() {
    if (GameObject* b = gameObject().FindChild(box)) b->SetActive(false);
}

std::string Tooltips::tooltipAt(Vec2 pixel) const {
    // The widget a press there would reach: a button under a panel or a pause cover has no say.
    GameObject* top = engine().UiAt(pixel);
    auto* b = top ? top->GetComponent<Button>() : nullptr;
    return b ? b->tooltip : std::string();
}

std::string Tooltips::Showing() const {
    GameObject* b = gameObject().FindChild(box);
    Text* t = TextIn(b, textChild);
    return b && b->ActiveSelf() && t ? t->text : std::string();
}

void Tooltips::Update() {
    Engine& e = engine();
    GameObject* b = gameObject().FindChild(box);
    if (!b) return;
    const Input& in = e.GetInput();
    const Vec2 pointer = in.pointerPosition;
    if (in.pointerTouch) {
        // A finger does not hover: where it lifted is no place to rest on.
        lastPointer = pointer;
        settled = true;
        b->SetActive(false);
        return;
    }
    if (!(pointer == lastPointer) || in.pointerDown || in.pointerHeld) {
        lastPointer = pointer;
        restSince = e.Clock();
        settled = false;
        b->SetActive(false);
        return;
    }
    // The small tolerance absorbs the rounding of the clock's sum of frame times.
    if (e.Clock() - restSince < static_cast<double>(delay) - 1e-6) return;
    settled = true;
    const std::string tip = tooltipAt(pointer);
    if (tip.empty()) {
        b->SetActive(false);
        return;
    }
    if (Text* t = TextIn(b, textChild)) t->text = tip;  // kept fresh: a switch's state can change
    if (b->ActiveSelf()) return;
    b->SetActive(true);
    // Below and right of the pointer, kept on the screen.
    if (auto* rt = b->GetComponent<RectTransform>()) {
        // As wide as its text in its font (canvas units), in any language; failing the font, bold
        // glyphs average about 0.62 of the font size.
        if (Text* t = TextIn(b, textChild)) {
            const float text = TextWidth(e, t->font, tip, t->fontSize).value_or(static_cast<float>(tip.size()) * t->fontSize * 0.62f);
            const float width = std::min(900.f, 28.f + text);
            rt->offsetMax.x = rt->offsetMin.x + width;
            rt->Layout();
            if (GameObject* label = b->FindChild(textChild))
                if (auto* lrt = label->GetComponent<RectTransform>()) lrt->Layout();
        }
        float scale = 1;
        if (auto* c = gameObject().GetComponent<Canvas>()) scale = c->ScaleFactor();
        rt->SetAnchoredPosition(PlaceBesidePointer(pointer, rt->Size(), scale, static_cast<float>(e.Screen().width),
                                                   static_cast<float>(e.Screen().height), 18));
    }
}

}  // namespace ts

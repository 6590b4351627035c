// The engine's side of the UI: which widget a tap lands on, button presses, and layout passes.
#include "platform/Engine.h"

#include <algorithm>

#include "platform/Ui.h"

namespace ts {

using json = nlohmann::ordered_json;

GameObject* Engine::UiAt(Vec2 pixel) const {
    // The topmost widget under the pointer: later canvases and later elements lie on top.
    struct Hit {
        int canvasOrder;
        uint64_t seq;
        GameObject* o;
    };
    std::vector<Hit> hits;
    uint64_t seq = 0;
    for (auto& o : objects) {
        ++seq;
        auto* rt = o->GetComponent<RectTransform>();  // first: a board's tiles have none
        if (!rt || !o->ActiveInHierarchy()) continue;
        auto* b = o->GetComponent<Button>();
        auto* img = o->GetComponent<Image>();
        bool isButton = b && b->Enabled() && b->interactable;
        bool blocks = img && img->Enabled() && img->raycastTarget;
        if (!isButton && !blocks) continue;
        if (!rt->ScreenRect().Contains(pixel)) continue;
        const GameObject* root = o.get();
        while (root->Parent()) root = root->Parent();
        auto* canvas = root->GetComponent<Canvas>();
        int corder = canvas ? canvas->order : 0;
        if (corder < 0) continue;  // behind the world
        hits.push_back({corder, seq, o.get()});
    }
    if (hits.empty()) return nullptr;
    auto top = std::max_element(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.canvasOrder != b.canvasOrder ? a.canvasOrder < b.canvasOrder : a.seq < b.seq;
    });
    return top->o;
}

bool Engine::HitUi(Vec2 pixel, std::string& pressed) const {
    GameObject* top = UiAt(pixel);
    if (!top) return false;
    if (auto* b = top->GetComponent<Button>(); b && b->Enabled() && b->interactable) pressed = top->name;
    return true;
}

GameObject* Engine::ScreenCover() const {
    const Rect whole{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    constexpr float kSlack = 0.5f;  // a rectangle laid out to the screen's edges, give or take rounding
    GameObject* top = nullptr;
    int topOrder = 0;
    for (auto& o : objects) {
        // Most objects of a board are tiles, which have no rectangle: that is asked first.
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt || !o->ActiveInHierarchy()) continue;
        auto* b = o->GetComponent<Button>();
        auto* img = o->GetComponent<Image>();
        if (!(b && b->Enabled() && b->interactable) && !(img && img->Enabled() && img->raycastTarget)) continue;
        const Rect r = rt->ScreenRect();
        if (r.minX > whole.minX + kSlack || r.minY > whole.minY + kSlack || r.maxX < whole.maxX - kSlack ||
            r.maxY < whole.maxY - kSlack)
            continue;
        const GameObject* root = o.get();
        while (root->Parent()) root = root->Parent();
        auto* canvas = root->GetComponent<Canvas>();
        const int order = canvas ? canvas->order : 0;
        if (order < 0) continue;  // behind the world
        // Later canvases and later elements lie on top, as for taps.
        if (!top || order >= topOrder) top = o.get(), topOrder = order;
    }
    return top;
}

bool Engine::PressButton(const std::string& name) {
    for (auto& o : objects) {
        if (o->name != name || !o->ActiveInHierarchy()) continue;
        if (auto* b = o->GetComponent<Button>(); b && b->Enabled() && b->interactable) {
            b->Press();
            return true;
        }
    }
    LogLine("No active button named \"" + name + "\" to press");
    return false;
}

void Engine::DeliverPresses() {
    std::vector<std::string> q;
    q.swap(pressQueue);
    for (const auto& name : q) PressButton(name);
}

void Engine::SetTextScale(float k) {
    if (!(k > 0.f) || k == textScale) return;
    textScale = k;
    LayoutUi();
}

void Engine::LayoutUi() {
    ++layoutGeneration;
    for (auto& o : objects)
        if (!o->Parent())
            if (auto* c = o->GetComponent<Canvas>()) c->Layout();
}

}  // namespace ts

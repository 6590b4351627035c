#include "anim/UIHelpers.h"

#include <optional>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace ts {

namespace {

constexpr float kArrived = 0.01f;  // a move has arrived once it is this close to its end

// Shared body of the two FadeTo forms (Image and Text both keep their tint in `colour`).
template <class Widget>
Routine FadeWidget(Widget* widget, float startAlpha, float endAlpha, float duration) {
    if (!widget) co_return;
    ObjectRef owner(&widget->gameObject());
    Engine& e = widget->engine();
    const double start = e.Clock();
    widget->colour.a = startAlpha;
    for (;;) {
        if (!owner) co_return;
        if (widget->colour.a == endAlpha) co_return;
        widget->colour.a = ExactLerp(startAlpha, endAlpha, Progress(e.Clock(), start, duration));
        co_await EndOfFrame{};
    }
}

// Shared body of the world-position moves that end on their target exactly.
Routine MoveWorld(GameObject* dialog, std::optional<Vec3> from, Vec3 to, float duration) {
    ObjectRef ref(dialog);
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    const Vec3 startPosition = from ? *from : dialog->Position();
    for (;;) {
        GameObject* o = ref.Get();
        if (!o) co_return;
        if (Vec3::Distance(o->Position(), to) <= kArrived) {
            o->SetPosition(to);
            co_return;
        }
        o->SetPosition(ExactLerp(startPosition, to, Progress(e.Clock(), start, duration)));
        co_await EndOfFrame{};
    }
}

Routine ScaleUniform(GameObject* dialog, std::optional<float> from, float endScale, float duration) {
    ObjectRef ref(dialog);
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    const float startScale = from ? *from : dialog->LocalScale().x;
    for (;;) {
        GameObject* o = ref.Get();
        if (!o || o->LocalScale().x == endScale) co_return;
        float s = ExactLerp(startScale, endScale, Progress(e.Clock(), start, duration));
        o->SetLocalScale({s, s, s});
        co_await EndOfFrame{};
    }
}

}  // namespace

Routine UIHelpers::ScaleTo(GameObject* dialog, float endScale, float duration) {
    return ScaleUniform(dialog, std::nullopt, endScale, duration);
}

Routine UIHelpers::ScaleTo(GameObject* dialog, float startScale, float endScale, float duration) {
    return ScaleUniform(dialog, startScale, endScale, duration);
}

Routine UIHelpers::ScaleYTo(GameObject* dialog, float endScale, float duration) {
    ObjectRef ref(dialog);
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    const float startScale = dialog->LocalScale().y;
    for (;;) {
        GameObject* o = ref.Get();
        if (!o || o->LocalScale().y == endScale) co_return;
        Vec3 s = o->LocalScale();
        s.y = ExactLerp(startScale, endScale, Progress(e.Clock(), start, duration));
        o->SetLocalScale(s);
        co_await EndOfFrame{};
    }
}

Routine UIHelpers::FadeTo(Image* image, float startAlpha, float endAlpha, float duration) {
    return FadeWidget(image, startAlpha, endAlpha, duration);
}

Routine UIHelpers::FadeTo(Text* image, float startAlpha, float endAlpha, float duration) {
    return FadeWidget(image, startAlpha, endAlpha, duration);
}

Routine UIHelpers::MoveTo(GameObject* dialog, Vec3 position, float duration) {
    return MoveWorld(dialog, std::nullopt, position, duration);
}

Routine UIHelpers::MoveTo(GameObject* dialog, Vec3 startPosition, Vec3 endPosition, float duration) {
    return MoveWorld(dialog, startPosition, endPosition, duration);
}

Routine UIHelpers::MoveTo(RectTransform* rect, Vec3 position, float duration) {
    if (!rect) co_return;
    ObjectRef owner(&rect->gameObject());
    Engine& e = rect->engine();
    const double start = e.Clock();
    const Vec2 a = rect->AnchoredPosition();
    const Vec3 startPosition{a.x, a.y, 0};
    for (;;) {
        if (!owner) co_return;
        Vec2 now = rect->AnchoredPosition();
        if (Vec3::Distance({now.x, now.y, 0}, position) <= kArrived) {
            rect->SetAnchoredPosition({position.x, position.y});
            co_return;
        }
        Vec3 p = ExactLerp(startPosition, position, Progress(e.Clock(), start, duration));
        rect->SetAnchoredPosition({p.x, p.y});
        co_await EndOfFrame{};
    }
}

Routine UIHelpers::RotateTo(GameObject* dialog, float startRotation, float endRotation, float duration) {
    ObjectRef ref(dialog);
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    float rotation = startRotation;
    for (;;) {
        GameObject* o = ref.Get();
        if (!o || rotation == endRotation) co_return;
        rotation = ExactLerp(startRotation, endRotation, Progress(e.Clock(), start, duration));
        o->SetRotation(rotation);
        co_await EndOfFrame{};
    }
}

Routine UIHelpers::Sequence(GameObject* parent, std::vector<Routine> actions) {
    ObjectRef host(parent);
    for (Routine& r : actions) {
        GameObject* p = host.Get();
        if (!p) co_return;
        RoutineId id = p->engine().Routines().Start(p, std::move(r));
        co_await id;
    }
}

Routine UIHelpers::Delay(float delay) { co_await WaitSeconds{delay}; }

Routine UIHelpers::SetActive(GameObject* dialog, bool active) {
    if (dialog) dialog->SetActive(active);
    co_await EndOfFrame{};
}

Routine UIHelpers::RunSceneWithDelay(Engine& engine, std::string name, float delay) {
    co_await WaitSeconds{delay};
    engine.LoadScene(name);
}

Routine UIHelpers::SetParent(GameObject* element, GameObject* parentElement) {
    if (element) element->SetParent(parentElement, true);
    co_return;
}

Routine UIHelpers::ScaleDialogEffect(GameObject* context, GameObject* dialog, Action action) {
    if (!context || !dialog) co_return;
    const float s = dialog->LocalScale().x;
    std::vector<Routine> steps;
    steps.push_back(ScaleTo(dialog, 0.5f, s + 0.03f, 0.1f));
    steps.push_back(ScaleTo(dialog, s + 0.03f, s - 0.015f, 0.05f));
    steps.push_back(ScaleTo(dialog, s - 0.015f, s, 0.05f));
    co_await context->engine().Routines().Start(context, Sequence(context, std::move(steps)));
    if (action) action();
}

Routine UIHelpers::ScaleOutDialogEffect(GameObject* context, GameObject* dialog, Action action) {
    if (!context || !dialog) co_return;
    const float s = dialog->LocalScale().x;
    co_await context->engine().Routines().Start(context, ScaleTo(dialog, s, s * 0.6f, 0.1f));
    if (action) action();
}

Routine UIHelpers::ScaleButtonEffect(GameObject* context, GameObject* button) {
    if (!context || !button) co_return;
    const float s = button->LocalScale().x;
    std::vector<Routine> steps;
    steps.push_back(ScaleTo(button, s, s + 0.08f, 0.05f));
    steps.push_back(ScaleTo(button, s + 0.08f, s, 0.05f));
    co_await context->engine().Routines().Start(context, Sequence(context, std::move(steps)));
}

Routine UIHelpers::ThumbJumpEffect(GameObject* context, RectTransform* thumbRect) {
    if (!context || !thumbRect) co_return;
    const Vec2 a = thumbRect->AnchoredPosition();
    const Vec3 p{a.x, a.y, 0};
    std::vector<Routine> steps;
    steps.push_back(MoveTo(thumbRect, p + Vec3{0, 12, 0}, 0.08f));
    steps.push_back(MoveTo(thumbRect, p, 0.1f));
    co_await context->engine().Routines().Start(context, Sequence(context, std::move(steps)));
}

}  // namespace ts

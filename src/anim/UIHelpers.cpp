/*
 * Builds coroutines that a scheduler steps frame by frame to fade, move, scale or rotate screen
 * elements. The public functions that take an element turn its raw pointer into a weak handle and
 * pass it to a coroutine body. An interpolating body notes the engine clock at its first step,
 * then writes the value for the elapsed time, waits for the end of the frame and checks the handle
 * again before the next write. Sequences and effects start such routines on a host object and
 * await their ids, which makes the steps follow one another.
 */
#include "anim/UIHelpers.h"

#include <optional>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/RoutineScheduler.h"
#include "platform/Ui.h"

namespace ts {

namespace {

// Every routine takes the weak handle of its element when it is made, not when it first runs:
// a routine may wait in a Sequence's list while its element goes, and a raw pointer kept that
// long could name freed memory, or a new object in the old one's place.

constexpr float kArrived = 0.01f;  // a move has arrived once it is this close to its end

// Shared body of the two FadeTo forms (Image and Text both keep their tint in `colour`).
template <class Widget>
Routine FadeWidget(Widget* widget, ObjectRef owner, float startAlpha, float endAlpha, float duration) {
    // The owner is tested before the widget is touched: a null widget has an empty owner, and a
    // widget whose object has gone must not be read.
    if (!owner) co_return;
    Engine& e = widget->engine();
    const double start = e.Clock();
    widget->colour.a = startAlpha;
    for (;;) {
        if (!owner) co_return;
        // Exact comparison is enough to end the loop, because ExactLerp returns endAlpha itself
        // once t reaches 1. A fade from 0 to 1 over 0.2 s writes 0 first, 0.5 at 0.1 s and 1 from
        // 0.2 s on, and ends one step after that. Equal alphas end in the first step.
        if (widget->colour.a == endAlpha) co_return;
        widget->colour.a = ExactLerp(startAlpha, endAlpha, Progress(e.Clock(), start, duration));
        co_await EndOfFrame{};
    }
}

// Shared body of the world-position moves that end on their target exactly.
Routine MoveWorld(ObjectRef ref, std::optional<Vec3> from, Vec3 to, float duration) {
    GameObject* dialog = ref.Get();
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    // The ends follow the UI's layout across a resized window (see LayoutPoint).
    LayoutPoint startPosition(*dialog, from ? *from : dialog->Position());
    LayoutPoint end(*dialog, to);
    for (;;) {
        GameObject* o = ref.Get();
        if (!o) co_return;
        const Vec3 target = end.World(*o);
        // Arrival is judged by where the object stands, not by t. A dialog already within 0.01 of
        // the target is therefore snapped to it in the first step, even when a different start was
        // given.
        if (Vec3::Distance(o->Position(), target) <= kArrived) {
            o->SetPosition(target);
            co_return;
        }
        o->SetPosition(ExactLerp(startPosition.World(*o), target, Progress(e.Clock(), start, duration)));
        co_await EndOfFrame{};
    }
}

// Only x is read and compared, but the result is written to all three axes, so an unevenly scaled
// element becomes uniform with the first value written.
Routine ScaleUniform(ObjectRef ref, std::optional<float> from, float endScale, float duration) {
    GameObject* dialog = ref.Get();
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    // Without a given start the scale is read at the first step, not when the routine is made, so
    // inside a sequence it is the scale the previous step left.
    const float startScale = from ? *from : dialog->LocalScale().x;
    for (;;) {
        GameObject* o = ref.Get();
        if (!o || o->LocalScale().x == endScale) co_return;
        float s = ExactLerp(startScale, endScale, Progress(e.Clock(), start, duration));
        o->SetLocalScale({s, s, s});
        co_await EndOfFrame{};
    }
}

Routine ScaleY(ObjectRef ref, float endScale, float duration) {
    GameObject* dialog = ref.Get();
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    const float startScale = dialog->LocalScale().y;
    for (;;) {
        GameObject* o = ref.Get();
        if (!o || o->LocalScale().y == endScale) co_return;
        // The whole scale is read again each step and only y replaced, so changes made to x and z
        // meanwhile are kept.
        Vec3 s = o->LocalScale();
        s.y = ExactLerp(startScale, endScale, Progress(e.Clock(), start, duration));
        o->SetLocalScale(s);
        co_await EndOfFrame{};
    }
}

// The rect is a raw pointer that the handle of its object stands guard for: the owner must be
// checked after each wait, before the rect is used.
Routine MoveLayout(RectTransform* rect, ObjectRef owner, Vec3 position, float duration) {
    if (!owner) co_return;
    Engine& e = rect->engine();
    const double start = e.Clock();
    const Vec2 a = rect->AnchoredPosition();
    const Vec3 startPosition{a.x, a.y, 0};
    for (;;) {
        if (!owner) co_return;
        // A layout position has no z: a target's z plays no part in arriving.
        Vec2 now = rect->AnchoredPosition();
        if (Vec3::Distance({now.x, now.y, 0}, {position.x, position.y, 0}) <= kArrived) {
            rect->SetAnchoredPosition({position.x, position.y});
            co_return;
        }
        Vec3 p = ExactLerp(startPosition, position, Progress(e.Clock(), start, duration));
        rect->SetAnchoredPosition({p.x, p.y});
        co_await EndOfFrame{};
    }
}

Routine Rotate(ObjectRef ref, float startRotation, float endRotation, float duration) {
    GameObject* dialog = ref.Get();
    if (!dialog) co_return;
    Engine& e = dialog->engine();
    const double start = e.Clock();
    float rotation = startRotation;
    for (;;) {
        GameObject* o = ref.Get();
        // The loop ends on its own last angle and never reads the object's, so turning the object
        // elsewhere cannot end it early. With equal start and end angles it returns before setting
        // a rotation.
        if (!o || rotation == endRotation) co_return;
        rotation = ExactLerp(startRotation, endRotation, Progress(e.Clock(), start, duration));
        o->SetRotation(rotation);
        co_await EndOfFrame{};
    }
}

Routine SwitchActive(ObjectRef ref, bool active) {
    if (GameObject* o = ref.Get()) o->SetActive(active);
    // The wait happens even when the element has gone, so a sequence takes the same time over this
    // step either way.
    co_await EndOfFrame{};
}

Routine Reparent(ObjectRef element, ObjectRef parentElement, bool toRoot) {
    GameObject* p = parentElement.Get();
    // A null parent can mean two things: the caller asked for the root, or the parent was removed
    // before this ran. toRoot, fixed when the routine was made, tells them apart.
    if (!toRoot && !p) co_return;  // the new parent has gone
    if (GameObject* o = element.Get()) o->SetParent(p, true);
    co_return;
}

// The handle of a widget's object, or none.
template <class Widget>
ObjectRef OwnerOf(Widget* w) {
    return w ? ObjectRef(&w->gameObject()) : ObjectRef{};
}

}  // namespace

// This is a plain function, not a coroutine, so the conversion to a weak handle happens during the
// call. A coroutine body would run only at its first step, when the raw pointer may be stale.
Routine UIHelpers::ScaleTo(GameObject* dialog, float endScale, float duration) {
    return ScaleUniform(dialog, std::nullopt, endScale, duration);
}

Routine UIHelpers::ScaleTo(GameObject* dialog, float startScale, float endScale, float duration) {
    return ScaleUniform(dialog, startScale, endScale, duration);
}

Routine UIHelpers::ScaleYTo(GameObject* dialog, float endScale, float duration) {
    return ScaleY(dialog, endScale, duration);
}

Routine UIHelpers::FadeTo(Image* image, float startAlpha, float endAlpha, float duration) {
    return FadeWidget(image, OwnerOf(image), startAlpha, endAlpha, duration);
}

Routine UIHelpers::FadeTo(Text* image, float startAlpha, float endAlpha, float duration) {
    return FadeWidget(image, OwnerOf(image), startAlpha, endAlpha, duration);
}

Routine UIHelpers::MoveTo(GameObject* dialog, Vec3 position, float duration) {
    return MoveWorld(dialog, std::nullopt, position, duration);
}

Routine UIHelpers::MoveTo(GameObject* dialog, Vec3 startPosition, Vec3 endPosition, float duration) {
    return MoveWorld(dialog, startPosition, endPosition, duration);
}

Routine UIHelpers::MoveTo(RectTransform* rect, Vec3 position, float duration) {
    return MoveLayout(rect, OwnerOf(rect), position, duration);
}

Routine UIHelpers::RotateTo(GameObject* dialog, float startRotation, float endRotation, float duration) {
    return Rotate(dialog, startRotation, endRotation, duration);
}

namespace {

// The list is taken by value so that the routines not yet started live in this coroutine's frame
// until their turn.
Routine RunInOrder(ObjectRef host, std::vector<Routine> actions) {
    for (Routine& r : actions) {
        // The host may go while an action is awaited, so it is looked up again before each start;
        // once it has gone, the remaining actions are dropped.
        GameObject* p = host.Get();
        if (!p) co_return;
        RoutineId id = p->engine().GetRoutines().Start(p, std::move(r));
        co_await id;
    }
}

}  // namespace

Routine UIHelpers::Sequence(GameObject* parent, std::vector<Routine> actions) {
    return RunInOrder(parent, std::move(actions));
}

Routine UIHelpers::Delay(float delay) { co_await WaitSeconds{delay}; }

Routine UIHelpers::SetActive(GameObject* dialog, bool active) { return SwitchActive(dialog, active); }

// The name is a copy because the caller's string may be gone when the delay ends. The engine is
// held by reference and must outlive the wait.
Routine UIHelpers::RunSceneWithDelay(Engine& engine, std::string name, float delay) {
    co_await WaitSeconds{delay};
    engine.LoadScene(name);
}

Routine UIHelpers::SetParent(GameObject* element, GameObject* parentElement) {
    return Reparent(element, parentElement, parentElement == nullptr);
}

namespace {

// Starts `r` on the effect's context, which the effect's first step has found present.
RoutineId StartOn(const ObjectRef& context, Routine r) {
    // The handle is used unchecked, so callers must test the context and reach this call without
    // waiting in between.
    GameObject* c = context.Get();
    return c->engine().GetRoutines().Start(c, std::move(r));
}

Routine PopIn(ObjectRef context, ObjectRef dialog, UIHelpers::Action action) {
    GameObject* d = dialog.Get();
    if (!context || !d) co_return;
    // The scale found at the first step is taken as the resting size, so the dialog should not be
    // in the middle of another scaling then. For s = 1 the steps run 0.5 to 1.03, 1.03 to 0.985
    // and 0.985 to 1, 0.2 s of animation in all.
    const float s = d->LocalScale().x;
    std::vector<Routine> steps;
    steps.push_back(UIHelpers::ScaleTo(d, 0.5f, s + 0.03f, 0.1f));
    steps.push_back(UIHelpers::ScaleTo(d, s + 0.03f, s - 0.015f, 0.05f));
    steps.push_back(UIHelpers::ScaleTo(d, s - 0.015f, s, 0.05f));
    co_await StartOn(context, UIHelpers::Sequence(context.Get(), std::move(steps)));
    // The action follows the end of the animation, not its success: if the dialog goes midway, the
    // scale steps just end and the action still runs. It is skipped when the dialog or context was
    // missing at the first step.
    if (action) action();
}

Routine ShrinkAway(ObjectRef context, ObjectRef dialog, UIHelpers::Action action) {
    GameObject* d = dialog.Get();
    if (!context || !d) co_return;
    const float s = d->LocalScale().x;
    // The factor is relative to the present scale: 1 shrinks to 0.6, and 0.5 to 0.3. The dialog is
    // left at that size.
    co_await StartOn(context, UIHelpers::ScaleTo(d, s, s * 0.6f, 0.1f));
    if (action) action();
}

Routine Pulse(ObjectRef context, ObjectRef button) {
    GameObject* b = button.Get();
    if (!context || !b) co_return;
    const float s = b->LocalScale().x;
    std::vector<Routine> steps;
    // The 0.08 is added, not multiplied: a button at 1 goes to 1.08 and back, one at 0.5 to 0.58.
    steps.push_back(UIHelpers::ScaleTo(b, s, s + 0.08f, 0.05f));
    steps.push_back(UIHelpers::ScaleTo(b, s + 0.08f, s, 0.05f));
    co_await StartOn(context, UIHelpers::Sequence(context.Get(), std::move(steps)));
}

Routine Jump(ObjectRef context, RectTransform* thumbRect, ObjectRef thumb) {
    if (!context || !thumb) co_return;
    const Vec2 a = thumbRect->AnchoredPosition();
    const Vec3 p{a.x, a.y, 0};
    std::vector<Routine> steps;
    // Both targets come from the position read before the jump, so the way back ends on it
    // exactly: y = 100 goes to 112 and returns to 100.
    steps.push_back(UIHelpers::MoveTo(thumbRect, p + Vec3{0, 12, 0}, 0.08f));
    steps.push_back(UIHelpers::MoveTo(thumbRect, p, 0.1f));
    co_await StartOn(context, UIHelpers::Sequence(context.Get(), std::move(steps)));
}

}  // namespace

Routine UIHelpers::ScaleDialogEffect(GameObject* context, GameObject* dialog, Action action) {
    return PopIn(context, dialog, std::move(action));
}

Routine UIHelpers::ScaleOutDialogEffect(GameObject* context, GameObject* dialog, Action action) {
    return ShrinkAway(context, dialog, std::move(action));
}

Routine UIHelpers::ScaleButtonEffect(GameObject* context, GameObject* button) { return Pulse(context, button); }

Routine UIHelpers::ThumbJumpEffect(GameObject* context, RectTransform* thumbRect) {
    return Jump(context, thumbRect, OwnerOf(thumbRect));
}

}  // namespace ts

#pragma once
// Timed routines that animate screen elements. Each call only builds the routine; nothing moves
// until a host starts it (`component->StartRoutine(UIHelpers::ScaleTo(...))`), and it stops with
// its host. Interpolations use t = (clock - start) / duration, clamped to [0, 1]; the first moving
// step shows the start value and every step at t >= 1 the exact end value. A duration of 0 (or
// less) means t = 1 at once: the routine jumps to its end value.
//
// Elements are borrowed: a routine whose element has been removed ends quietly at its next step.
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace ts {

class Engine;
class GameObject;
class Image;
class RectTransform;
class Text;

class UIHelpers {
public:
    using Action = std::function<void()>;

    // -- interpolations (durations in seconds)
    // Uniform local scale from the element's current x scale to `endScale`.
    static Routine ScaleTo(GameObject* dialog, float endScale, float duration);
    // Uniform local scale from `startScale` to `endScale`; an element already at `endScale` is left alone.
    static Routine ScaleTo(GameObject* dialog, float startScale, float endScale, float duration);
    // Local y scale only, from the current one to `endScale`.
    static Routine ScaleYTo(GameObject* dialog, float endScale, float duration);
    // Alpha of the widget's colour, from `startAlpha` (set in the first step) to `endAlpha`.
    static Routine FadeTo(Image* image, float startAlpha, float endAlpha, float duration);
    static Routine FadeTo(Text* image, float startAlpha, float endAlpha, float duration);
    // World position from the current one to `position`; ends on `position` exactly.
    static Routine MoveTo(GameObject* dialog, Vec3 position, float duration);
    // Layout position (relative to the anchors, canvas units) to the x and y of `position` (z must be 0).
    static Routine MoveTo(RectTransform* rect, Vec3 position, float duration);
    // World position from `startPosition` to `endPosition`; ends on `endPosition` exactly.
    static Routine MoveTo(GameObject* dialog, Vec3 startPosition, Vec3 endPosition, float duration);
    // Angle about z in degrees, from `startRotation` to `endRotation`.
    static Routine RotateTo(GameObject* dialog, float startRotation, float endRotation, float duration);

    // -- sequencing and one-shot steps
    // Runs `actions` one after another, each started on `parent`; ends at once for an empty list.
    static Routine Sequence(GameObject* parent, std::vector<Routine> actions);
    static Routine Delay(float delay);
    // Switches the element on or off, then waits for the end of the frame.
    static Routine SetActive(GameObject* dialog, bool active);
    // Waits `delay` seconds, then loads scene `name`.
    static Routine RunSceneWithDelay(Engine& engine, std::string name, float delay);
    // Reparents `element` keeping its world transform; ends in the same step.
    static Routine SetParent(GameObject* element, GameObject* parentElement);

    // -- composite effects: the animation runs on `context`; the effect ends when it has
    // Pops the dialog in from 0.5 with an overshoot to its present scale s (s + 0.03, s - 0.015, s).
    static Routine ScaleDialogEffect(GameObject* context, GameObject* dialog, Action action = {});
    // Shrinks the dialog to 0.6 of its scale in 0.1 s; hiding it is the action's business.
    static Routine ScaleOutDialogEffect(GameObject* context, GameObject* dialog, Action action = {});
    // Pulses the button up by 0.08 and back, 0.05 s each way.
    static Routine ScaleButtonEffect(GameObject* context, GameObject* button);
    // The thumbnail jumps 12 layout units up in 0.08 s and comes back in 0.1 s.
    static Routine ThumbJumpEffect(GameObject* context, RectTransform* thumbRect);
};

// Interpolation shared by the routines: t clamped to [0, 1], and exactly `b` once t reaches 1.
[[nodiscard]] inline float ExactLerp(float a, float b, float t) { return t >= 1.f ? b : Lerp(a, b, t); }
[[nodiscard]] inline Vec3 ExactLerp(Vec3 a, Vec3 b, float t) { return t >= 1.f ? b : Vec3::Lerp(a, b, t); }
// Progress of an interpolation begun at `start`; a duration of 0 or less is complete at once.
[[nodiscard]] inline float Progress(double now, double start, float duration) {
    return duration > 0.f ? static_cast<float>((now - start) / static_cast<double>(duration)) : 1.f;
}

}  // namespace ts

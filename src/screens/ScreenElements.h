#pragma once
// Small shared steps of the menu screens: finding their named elements and placing them in
// screen pixels (origin bottom-left, y up). Only y is animated; x stays as the scene lays it out.
#include <array>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Engine.h"

namespace ts::screens {

// The element named `name`; a missing one is logged (the screen then skips it).
inline ObjectRef Element(Engine& e, const std::string& screen, const std::string& name) {
    GameObject* o = e.Find(name);
    if (!o) e.LogLine(screen + ": the screen has no element \"" + name + "\"");
    return ObjectRef(o);
}

// The element's position with y replaced and z = 0.
[[nodiscard]] inline Vec3 AtY(const GameObject& o, float y) { return {o.Position().x, y, 0}; }

inline void PlaceY(const ObjectRef& ref, float y) {
    if (GameObject* o = ref.Get()) o->SetPosition(AtY(*o, y));
}

// The element's resting height: where the scene's layout puts it for this screen shape (the
// middle line for a row of thumbnails, a cell of the grid on a tall screen). The screens fly
// their elements in to it and out from it by fixed shares of the screen height, so the motions
// keep their directions and timings whatever the layout.
[[nodiscard]] float HomeY(const ObjectRef& ref);

// Puts the element `dy` pixels above its resting height.
inline void PlaceFromHome(const ObjectRef& ref, float dy) { PlaceY(ref, HomeY(ref) + dy); }

[[nodiscard]] inline float Width(const Engine& e) { return static_cast<float>(e.Screen().width); }
[[nodiscard]] inline float Height(const Engine& e) { return static_cast<float>(e.Screen().height); }

// Exit delays of three thumbnails leaving in a wave of 0.15 s steps that starts at the pressed
// one (0, 1 or 2); for any other value all three leave at once.
[[nodiscard]] inline std::array<float, 3> ExitWave(int pressed) {
    std::array<float, 3> d{};
    if (pressed < 0 || pressed > 2) return d;
    for (int i = 0; i < 3; ++i) d[static_cast<size_t>(i)] = 0.15f * static_cast<float>(i > pressed ? i - pressed : pressed - i);
    return d;
}

// Starts, on `host`, the move of the element to height `y` (Helpers::MoveTo). When the element
// is missing, the action still runs once the move would have ended, so the screen can go on.
void MoveY(Component& host, const ObjectRef& element, float y, float duration, float delay,
           std::function<void()> action = {});

// MoveY to `dy` pixels above the element's resting height.
void MoveFromHome(Component& host, const ObjectRef& element, float dy, float duration, float delay,
                  std::function<void()> action = {});

// The entry of three thumbnails: each drops in 0.35 s onto its resting place (the middle line
// of a row), one after the other (after 0.2 s, 0.35 s and 0.5 s).
void EnterThumbnails(Component& host, const ObjectRef& thumb1, const ObjectRef& thumb2, const ObjectRef& thumb3);

// The elements of a thumbnail screen (main menu, size selection): three
// thumbnails "Thumb1" to "Thumb3", the "Title" and, on the selection screens, "ButtonBack".
struct ThumbnailElements {
    ObjectRef thumb1, thumb2, thumb3, title, backButton;
};

// The start of the thumbnail screen `screen` ("MainScene" or "ModeScene"): makes
// the background theme when there is none, sounds "shuh", finds the elements, puts them where
// they wait and starts their entry, each screen as its row of one table says.
ThumbnailElements EnterThumbnailScreen(Component& host, const std::string& screen);

}  // namespace ts::screens

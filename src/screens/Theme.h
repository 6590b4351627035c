#pragma once
// The background theme object. The first theme object made keeps itself across scene loads; a
// later one, made while the kept one still exists (even if its removal is pending), stays an
// ordinary object of its scene and goes with it.
#include <string>

#include "platform/Component.h"
#include "platform/ObjectRef.h"

namespace ts {

class Engine;
class GameObject;

class Theme : public Component {
    TS_COMPONENT(Theme)
public:
    // The kept theme object, or nullptr before the first one (or after it went).
    [[nodiscard]] static GameObject* GetInstance() { return instance.Get(); }

    void Awake() override;
    void OnDestroy() override;

    // Theme templates are "Prefabs/Themes/Theme" + number.
    [[nodiscard]] static std::string TemplatePath(int number);
    // Makes a theme object from template `number` at the origin; a template that cannot be
    // used is logged and theme 1 is made instead. nullptr only when neither exists.
    static GameObject* Create(Engine& engine, int number);
    // Makes the stored theme when no theme object exists (any screen may be the first one
    // opened) and fits its background to the screen. Returns the theme object shown.
    static GameObject* Ensure(Engine& engine);
    // Screens wider than this show a background of fixed size at twice its scale. A background
    // stretched over the whole screen already fits it and keeps its scale.
    static constexpr int kWideScreen = 1400;
    static void FitBackground(Engine& engine, GameObject* background);

private:
    static inline ObjectRef instance;
};

}  // namespace ts

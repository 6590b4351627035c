/*
 * Supplies the themed backdrop and keeps one such object across scene loads. Ensure reuses an
 * object tagged "Theme" or has Create build the preferred one, then fits its background. Awake and
 * OnDestroy maintain the shared handle to the kept object.
 */
#include "screens/Theme.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Ui.h"
#include "play/PrefKeys.h"

namespace ts {

void Theme::Awake() {
    GameObject* kept = instance.Get();
    // A second theme leaves the handle with the first and is not itself kept on load.
    if (kept && kept != &gameObject()) return;
    instance = ObjectRef(&gameObject());
    engine().KeepOnLoad(&gameObject());
}

void Theme::OnDestroy() {
    // A handle to a gone object must not outlive its engine's object table.
    if (!instance.Get() || instance.Get() == &gameObject()) instance.Reset();
}

std::string Theme::TemplatePath(int number) { return "Prefabs/Themes/Theme" + std::to_string(number); }

GameObject* Theme::Create(Engine& engine, int number) {
    if (GameObject* o = engine.Instantiate(TemplatePath(number), {0, 0, 0})) return o;
    engine.LogLine("Theme " + std::to_string(number) + " cannot be made; showing theme 1");
    // Theme 1 has just failed if it was the one asked for, so it is not tried twice.
    return number == 1 ? nullptr : engine.Instantiate(TemplatePath(1), {0, 0, 0});
}

GameObject* Theme::Ensure(Engine& engine) {
    GameObject* shown = engine.FindWithTag("Theme");
    if (!shown) {
        shown = Create(engine, engine.GetPreferences().GetInt(prefkeys::kTheme, prefkeys::kThemeDefault));
        if (shown)
            for (GameObject* child : shown->Children())
                if (child->name == "Background") FitBackground(engine, child);
    }
    // Null when neither the preferred theme nor theme 1 could be made.
    return shown;
}

void Theme::FitBackground(Engine& engine, GameObject* background) {
    if (!background || engine.Screen().width <= kWideScreen) return;
    if (auto* rt = background->GetComponent<RectTransform>();
        rt && rt->anchorMin == Vec2{0, 0} && rt->anchorMax == Vec2{1, 1})
        return;  // stretched over the screen: doubling it would show only its middle
    // Set, not multiplied, so a repeated call still gives 2.
    background->SetLocalScale({2, 2, 1});
}

}  // namespace ts

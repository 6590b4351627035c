#include "screens/Theme.h"

#include "platform/Engine.h"

namespace ts {

void Theme::Awake() {
    GameObject* kept = instance.Get();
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
    return number == 1 ? nullptr : engine.Instantiate(TemplatePath(1), {0, 0, 0});
}

}  // namespace ts

/*
 * Enters the platform's own component types into the registry it is given, one call for each type,
 * and keeps no state.
 */
#include "platform/AudioSource.h"
#include "platform/ComponentRegistry.h"
#include "platform/ParticleSystem.h"
#include "platform/Sketch.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tooltips.h"
#include "platform/Ui.h"

namespace ts {

// A new engine component type needs its own line here to be registered with the others.
void RegisterEngineComponents(ComponentRegistry& r) {
    r.Register<SpriteRenderer>();
    r.Register<BoxCollider>();
    r.Register<Canvas>();
    r.Register<RectTransform>();
    r.Register<GridLayout>();
    r.Register<PortraitRect>();
    r.Register<Image>();
    r.Register<Text>();
    r.Register<Button>();
    r.Register<Slider>();
    r.Register<AudioSource>();
    r.Register<ParticleSystem>();
    r.Register<Tooltips>();
    r.Register<Sketch>();
}

}  // namespace ts

#include "screens/Fade.h"

#include "platform/Engine.h"
#include "platform/Ui.h"

namespace ts {

namespace {
constexpr float kFadeRate = 0.5f;  // alpha per second: two seconds from opaque to clear
}

void Fade::Awake() {
    fade = gameObject().GetComponent<Image>();
    alpha = 1;
    if (fade) fade->colour.a = alpha;
}

void Fade::Update() {
    alpha -= kFadeRate * engine().DeltaTime();
    if (fade) fade->colour.a = alpha;
    if (alpha <= 0) engine().Destroy(&gameObject());
}

}  // namespace ts

#include "screens/ThemesScene.h"

#include "platform/Engine.h"
#include "play/PrefKeys.h"
#include "screens/Theme.h"

namespace ts {

namespace {
// The five cards drop in one after another, quicker than the title and back button.
constexpr ChoiceScreenLook kLook{
    .screen = "ThemesScene",
    .cards = 5,
    .key = prefkeys::kTheme,
    .fallback = prefkeys::kThemeDefault,
    .cardsAbove = 1.f,
    .cardMove = 0.2f,
    .frameMove = 0.4f,
    .enter = {0.1f, 0.25f, 0.45f, 0.65f, 0.85f},
    .leave = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
    .lastOut = 4,
    .backLeaves = 0.2f,
    .tintCards = false,
    .keepEveryPress = false,
};
}  // namespace

ThemesScene::ThemesScene() : ChoiceScreen(kLook) {}

// The background changes at once, behind the cards.
void ThemesScene::choiceMade(int theme) {
    Engine& e = engine();
    // Every theme object still showing goes (normally one; two presses in one frame leave two).
    for (GameObject* old : e.FindAllWithTag("Theme"))
        if (!old->PendingRemoval()) e.Destroy(old);
    GameObject* made = Theme::Create(e, theme);
    if (made)
        for (GameObject* child : made->Children())
            if (child->name == "Background") Theme::FitBackground(e, child);
}

}  // namespace ts

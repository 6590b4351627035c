#include "screens/TilesScene.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/PrefKeys.h"

namespace ts {

namespace {
// Like the main menu's cards, the first three drop in one after another; the fourth (the reading
// set) waits and drops in with the third, and leaves with it.
constexpr ChoiceScreenLook kLook{
    .screen = "TilesScene",
    .cards = kTileSets,
    .key = prefkeys::kTiles,
    .fallback = prefkeys::kTilesDefault,
    .cardsAbove = 1.2f,
    .cardMove = 0.35f,
    .frameMove = 0.35f,
    .enter = {0.2f, 0.35f, 0.5f, 0.5f},
    .leave = {0.f, 0.15f, 0.3f, 0.3f},
    .lastOut = 2,
    .backLeaves = 0.1f,
    .tintCards = true,
    .chosen = TilesScene::kChosen,
    .notChosen = TilesScene::kNotChosen,
    .keepEveryPress = true,
};
}  // namespace

TilesScene::TilesScene() : ChoiceScreen(kLook) {}

void TilesScene::Start() {
    ChoiceScreen::Start();
    showLayerColours();
}

void TilesScene::showLayerColours() {
    const bool on = engine().GetPreferences().GetInt(prefkeys::kLayerColours, 0) != 0;
    if (GameObject* label = engine().Find("LayerColoursLabel"))
        if (auto* text = label->GetComponent<Text>()) text->text = on ? Tr("Layer colours: on") : Tr("Layer colours: off");
}

bool TilesScene::otherButton(const std::string& name) {
    if (name != "LayerColours") return false;
    Preferences& prefs = engine().GetPreferences();
    prefs.SetInt(prefkeys::kLayerColours, prefs.GetInt(prefkeys::kLayerColours, 0) != 0 ? 0 : 1);
    prefs.Save();
    showLayerColours();
    return true;
}

}  // namespace ts

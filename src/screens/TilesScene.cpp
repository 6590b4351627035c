#include "screens/TilesScene.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "play/PrefKeys.h"
#include "screens/ScreenElements.h"

namespace ts {

using screens::MoveFromHome;

namespace {
constexpr float kMove = 0.35f;
}

void TilesScene::Start() {
    elements = screens::EnterThumbnailScreen(*this, "TilesScene");
    // The fourth card waits and drops in with the third.
    thumb4 = screens::Element(engine(), "TilesScene", "Thumb4");
    screens::PlaceFromHome(thumb4, 1.2f * screens::Height(engine()));
    MoveFromHome(*this, thumb4, 0, kMove, 0.5f);
    // A stored set the game does not have shows set 1, and so is marked.
    tint(ShownTileSet(engine().GetPreferences().GetInt(prefkeys::kTiles, prefkeys::kTilesDefault)));
    showLayerColours();
}

void TilesScene::showLayerColours() {
    const bool on = engine().GetPreferences().GetInt(prefkeys::kLayerColours, 0) != 0;
    if (GameObject* label = engine().Find("LayerColoursLabel"))
        if (auto* text = label->GetComponent<Text>()) text->text = on ? Tr("Layer colours: on") : Tr("Layer colours: off");
}

void TilesScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void TilesScene::tint(int chosen) {
    const ObjectRef* thumbs[kTileSets] = {&elements.thumb1, &elements.thumb2, &elements.thumb3, &thumb4};
    for (int i = 0; i < kTileSets; ++i)
        if (GameObject* o = thumbs[i]->Get()) {
            const bool on = i + 1 == chosen;
            if (auto* img = o->GetComponent<Image>()) img->colour = on ? kChosen : kNotChosen;
            if (GameObject* mark = o->FindChild("Chosen")) mark->SetActive(on);
        }
}

void TilesScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    if (leaving && name == "Back") return;  // already on the way out
    EventManager::Sound("touch", 1);
    command = name;
    int set = 0;
    for (int i = 1; i <= kTileSets; ++i)
        if (name == "Thumb" + std::to_string(i)) set = i;
    if (name == "LayerColours") {
        Preferences& prefs = e.GetPreferences();
        prefs.SetInt(prefkeys::kLayerColours, prefs.GetInt(prefkeys::kLayerColours, 0) != 0 ? 0 : 1);
        prefs.Save();
        showLayerColours();
        return;
    }
    if (set) {
        e.GetPreferences().SetInt(prefkeys::kTiles, set);
        e.GetPreferences().Save();
        tint(set);
        return;
    }
    if (name != "Back") return;
    leaving = true;
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    MoveFromHome(*this, elements.thumb1, 1.5f * h, kMove, 0);
    MoveFromHome(*this, elements.thumb2, 1.5f * h, kMove, 0.15f);
    MoveFromHome(*this, thumb4, 1.5f * h, kMove, 0.3f);
    MoveFromHome(*this, elements.thumb3, 1.5f * h, kMove, 0.3f, [this] {
        engine().LogLine(command);
        engine().LoadScene("MainScene");
    });
    MoveFromHome(*this, elements.title, 1.08f * h, kMove, 0);
    MoveFromHome(*this, elements.backButton, -0.58f * h, kMove, 0.1f);
}

}  // namespace ts

#include "screens/TilesScene.h"

#include "platform/Engine.h"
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
    tint(engine().GetPreferences().GetInt(prefkeys::kTiles, prefkeys::kTilesDefault));
}

void TilesScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void TilesScene::tint(int chosen) {
    const ObjectRef* thumbs[] = {&elements.thumb1, &elements.thumb2, &elements.thumb3};
    for (int i = 0; i < 3; ++i)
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
    int set = name == "Thumb1" ? 1 : name == "Thumb2" ? 2 : name == "Thumb3" ? 3 : 0;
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
    MoveFromHome(*this, elements.thumb3, 1.5f * h, kMove, 0.3f, [this] {
        engine().LogLine(command);
        engine().LoadScene("MainScene");
    });
    MoveFromHome(*this, elements.title, 1.08f * h, kMove, 0);
    MoveFromHome(*this, elements.backButton, -0.58f * h, kMove, 0.1f);
}

}  // namespace ts

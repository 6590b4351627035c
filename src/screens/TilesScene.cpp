#include "screens/TilesScene.h"

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "screens/PrefKeys.h"
#include "screens/ScreenElements.h"

namespace ts {

using screens::Element;
using screens::MoveY;
using screens::PlaceY;

namespace {
constexpr float kMove = 0.35f;
}

void TilesScene::Start() {
    Engine& e = engine();
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    thumb1 = Element(e, "TilesScene", "Thumb1");
    thumb2 = Element(e, "TilesScene", "Thumb2");
    thumb3 = Element(e, "TilesScene", "Thumb3");
    for (auto* t : {&thumb1, &thumb2, &thumb3}) PlaceY(*t, 1.7f * h);
    title = Element(e, "TilesScene", "Title");
    backButton = Element(e, "TilesScene", "ButtonBack");
    PlaceY(title, 1.5f * h);
    PlaceY(backButton, -0.5f * h);
    tint(e.Prefs().GetInt(prefkeys::kTiles, prefkeys::kTilesDefault));

    screens::EnterThumbnails(*this, thumb1, thumb2, thumb3);
    MoveY(*this, title, 0.92f * h, kMove, 0.45f);
    MoveY(*this, backButton, 0.08f * h, kMove, 0.45f);
}

void TilesScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void TilesScene::tint(int chosen) {
    const ObjectRef* thumbs[] = {&thumb1, &thumb2, &thumb3};
    for (int i = 0; i < 3; ++i)
        if (GameObject* o = thumbs[i]->Get())
            if (auto* img = o->GetComponent<Image>()) img->colour = (i + 1 == chosen) ? kChosen : kNotChosen;
}

void TilesScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    EventManager::Sound("touch", 1);
    command = name;
    int set = name == "Thumb1" ? 1 : name == "Thumb2" ? 2 : name == "Thumb3" ? 3 : 0;
    if (set) {
        e.Prefs().SetInt(prefkeys::kTiles, set);
        e.Prefs().Save();
        tint(set);
        return;
    }
    if (name != "Back") return;
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    MoveY(*this, thumb1, 2.f * h, kMove, 0);
    MoveY(*this, thumb2, 2.f * h, kMove, 0.15f);
    MoveY(*this, thumb3, 2.f * h, kMove, 0.3f, [this] {
        engine().LogLine(command);
        engine().LoadScene("MainScene");
    });
    MoveY(*this, title, 2.f * h, kMove, 0);
    MoveY(*this, backButton, -0.5f * h, kMove, 0.1f);
}

}  // namespace ts

#include "screens/TilesScene.h"

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "screens/PrefKeys.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::Element;
using screens::MoveFromHome;
using screens::PlaceFromHome;

namespace {
constexpr float kMove = 0.35f;
}

void TilesScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    thumb1 = Element(e, "TilesScene", "Thumb1");
    thumb2 = Element(e, "TilesScene", "Thumb2");
    thumb3 = Element(e, "TilesScene", "Thumb3");
    for (auto* t : {&thumb1, &thumb2, &thumb3}) PlaceFromHome(*t, 1.2f * h);
    title = Element(e, "TilesScene", "Title");
    backButton = Element(e, "TilesScene", "ButtonBack");
    PlaceFromHome(title, 0.58f * h);
    PlaceFromHome(backButton, -0.58f * h);
    tint(e.Prefs().GetInt(prefkeys::kTiles, prefkeys::kTilesDefault));

    screens::EnterThumbnails(*this, thumb1, thumb2, thumb3);
    MoveFromHome(*this, title, 0, kMove, 0.45f);
    MoveFromHome(*this, backButton, 0, kMove, 0.45f);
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
    if (leaving && name == "Back") return;  // already on the way out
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
    leaving = true;
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    MoveFromHome(*this, thumb1, 1.5f * h, kMove, 0);
    MoveFromHome(*this, thumb2, 1.5f * h, kMove, 0.15f);
    MoveFromHome(*this, thumb3, 1.5f * h, kMove, 0.3f, [this] {
        engine().LogLine(command);
        engine().LoadScene("MainScene");
    });
    MoveFromHome(*this, title, 1.08f * h, kMove, 0);
    MoveFromHome(*this, backButton, -0.58f * h, kMove, 0.1f);
}

}  // namespace ts

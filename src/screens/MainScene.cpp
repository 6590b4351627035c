#include "screens/MainScene.h"

#include "platform/Engine.h"
#include "play/EventManager.h"
#include "screens/PrefKeys.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::Element;
using screens::MoveY;
using screens::PlaceY;

namespace {
constexpr float kMove = 0.35f;
}

void MainScene::Start() {
    Engine& e = engine();
    if (!e.FindWithTag("Theme"))
        Theme::Create(e, e.Prefs().GetInt(prefkeys::kTheme, prefkeys::kThemeDefault));
    if (e.Screen().width > Theme::kWideScreen)
        if (GameObject* bg = e.Find("Background")) bg->SetLocalScale({2, 2, 1});
    EventManager::Sound("shuh", 1);

    thumb1 = Element(e, "MainScene", "Thumb1");
    thumb2 = Element(e, "MainScene", "Thumb2");
    thumb3 = Element(e, "MainScene", "Thumb3");
    title = Element(e, "MainScene", "Title");
    const float h = screens::Height(e);
    // The title stays out of sight on this screen.
    PlaceY(title, 1.8f * h);
    for (auto* t : {&thumb1, &thumb2, &thumb3}) PlaceY(*t, 1.8f * h);
    screens::EnterThumbnails(*this, thumb1, thumb2, thumb3);
}

void MainScene::Update() {
    if (engine().GetInput().backDown) engine().Quit();
}

void MainScene::ButtonsCallback(const std::string& name) {
    if (!canTouch) return;
    canTouch = false;
    command = name;
    EventManager::Sound("shuh", 1);
    EventManager::Sound("touch", 1);

    // The thumbnails leave in a wave that starts at the pressed one.
    const int pressed = command == "Play" ? 0 : command == "Themes" ? 1 : command == "Tiles" ? 2 : -1;
    const auto d = screens::ExitWave(pressed);
    const float top = 2.f * screens::Height(engine());
    MoveY(*this, thumb1, top, kMove, d[0]);
    MoveY(*this, thumb2, top, kMove, d[1]);
    MoveY(*this, thumb3, top, kMove, d[2], [this] { openChosenScreen(); });
}

void MainScene::openChosenScreen() {
    if (command == "Play") engine().LoadScene("ModeScene");
    else if (command == "Tiles") engine().LoadScene("TilesScene");
    else if (command == "Themes") engine().LoadScene("ThemesScene");
}

}  // namespace ts

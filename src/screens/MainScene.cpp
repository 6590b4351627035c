#include "screens/MainScene.h"

#include "platform/Engine.h"
#include "play/EventManager.h"
#include "screens/PrefKeys.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::Element;
using screens::PlaceY;

namespace {
constexpr float kMove = 0.35f;
}

void MainScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    Theme::FitBackground(e, e.Find("Background"));
    EventManager::Sound("shuh", 1);

    thumb1 = Element(e, "MainScene", "Thumb1");
    thumb2 = Element(e, "MainScene", "Thumb2");
    thumb3 = Element(e, "MainScene", "Thumb3");
    title = Element(e, "MainScene", "Title");
    const float h = screens::Height(e);
    // The title stays out of sight on this screen.
    PlaceY(title, 1.8f * h);
    // Above the screen by as much as a row's middle line lies below 1.8 h.
    for (auto* t : {&thumb1, &thumb2, &thumb3}) screens::PlaceFromHome(*t, 1.3f * h);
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
    const float up = 1.5f * screens::Height(engine());  // from the middle line to 2 h
    screens::MoveFromHome(*this, thumb1, up, kMove, d[0]);
    screens::MoveFromHome(*this, thumb2, up, kMove, d[1]);
    screens::MoveFromHome(*this, thumb3, up, kMove, d[2], [this] { openChosenScreen(); });
}

void MainScene::openChosenScreen() {
    if (command == "Play") engine().LoadScene("ModeScene");
    else if (command == "Tiles") engine().LoadScene("TilesScene");
    else if (command == "Themes") engine().LoadScene("ThemesScene");
}

}  // namespace ts

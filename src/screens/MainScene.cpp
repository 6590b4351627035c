#include "screens/MainScene.h"

#include "platform/Engine.h"
#include "play/EventManager.h"
#include "play/Lesson.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

namespace {
constexpr float kMove = 0.35f;
}

void MainScene::Start() {
    elements = screens::EnterThumbnailScreen(*this, "MainScene");
    Theme::FitBackground(engine(), engine().Find("Background"));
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
    if (command == "Statistics") {
        // A small button under the cards: the screen opens at once, the cards stay.
        engine().LoadScene("StatsScene");
        return;
    }

    // The thumbnails leave in a wave that starts at the pressed one.
    const int pressed = command == "Play" ? 0 : command == "Themes" ? 1 : command == "Tiles" ? 2 : -1;
    const auto d = screens::ExitWave(pressed);
    const float up = 1.5f * screens::Height(engine());  // from the middle line to 2 h
    screens::MoveFromHome(*this, elements.thumb1, up, kMove, d[0]);
    screens::MoveFromHome(*this, elements.thumb2, up, kMove, d[1]);
    screens::MoveFromHome(*this, elements.thumb3, up, kMove, d[2], [this] { openChosenScreen(); });
}

void MainScene::openChosenScreen() {
    if (command == "Play") engine().LoadScene("ModeScene");
    else if (command == "Tiles") engine().LoadScene("TilesScene");
    else if (command == "Themes") engine().LoadScene("ThemesScene");
    else if (command == "HowToPlay") StartLesson(engine());
    else if (command == "Settings") engine().LoadScene("SettingsScene");
    else if (command == "Daily") engine().LoadScene("DailyScene");
}

}  // namespace ts

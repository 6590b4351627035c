/*
 * Runs the size selection screen: the first press of a thumbnail, "Back" or Escape is stored in
 * command and locks out later ones, the elements fly out, and the end of the title's move loads
 * the scene that command names.
 */
#include "screens/ModeScene.h"

#include "platform/Engine.h"
#include "play/BoardModel.h"
#include "play/EventManager.h"
#include "screens/ScreenElements.h"

namespace ts {

using screens::MoveFromHome;

namespace {
constexpr float kMove = 0.35f;
}

void ModeScene::Start() {
    elements = screens::EnterThumbnailScreen(*this, "ModeScene");
}

void ModeScene::Update() {
    // Escape takes the button's path, so it too is ignored once a press has been accepted.
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void ModeScene::ButtonsCallback(const std::string& name) {
    if (!canTouch) return;
    canTouch = false;
    command = name;
    EventManager::Sound("shuh", 1);
    EventManager::Sound("touch", 1);

    // A size's thumbnails leave in a wave from the pressed one; "Back" lifts them together.
    int pressed = -1;
    // For "Back" no size matches and pressed stays -1, which the fixed delays below leave unused.
    for (size_t i = 0; i < kBoardSizes.size(); ++i)
        if (command == kBoardSizes[i].name) pressed = static_cast<int>(i);
    // On "Back" the thumbnails would end at 0.1 + 0.35 = 0.45 s, after the title's callback at
    // 0.35 s.
    const auto d = command == "Back" ? std::array<float, 3>{0.1f, 0.1f, 0.1f} : screens::ExitWave(pressed);
    const float h = screens::Height(engine());
    MoveFromHome(*this, elements.thumb1, 1.5f * h, kMove, d[0]);
    MoveFromHome(*this, elements.thumb2, 1.5f * h, kMove, d[1]);
    MoveFromHome(*this, elements.thumb3, 1.5f * h, kMove, d[2]);
    // The next screen comes when the title is out, 0.35 s after every press.
    MoveFromHome(*this, elements.title, 1.08f * h, kMove, 0, [this] { openChosenScreen(); });
    MoveFromHome(*this, elements.backButton, -0.58f * h, kMove, 0);
}

void ModeScene::openChosenScreen() {
    engine().LogLine(command);
    if (command == "Back") {
        engine().LoadScene("MainScene");
        return;
    }
    // The scene name is built from the size's name: "Medium" loads "MediumScene".
    for (const BoardSize& size : kBoardSizes)
        if (command == size.name) engine().LoadScene(command + "Scene");
}

}  // namespace ts

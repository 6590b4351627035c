#include "screens/ModeScene.h"

#include "platform/Engine.h"
#include "play/EventManager.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::Element;
using screens::MoveFromHome;
using screens::PlaceFromHome;

namespace {
constexpr float kMove = 0.35f;
}

void ModeScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    thumb1 = Element(e, "ModeScene", "Thumb1");
    thumb2 = Element(e, "ModeScene", "Thumb2");
    thumb3 = Element(e, "ModeScene", "Thumb3");
    for (auto* t : {&thumb1, &thumb2, &thumb3}) PlaceFromHome(*t, 1.3f * h);
    title = Element(e, "ModeScene", "Title");
    backButton = Element(e, "ModeScene", "ButtonBack");
    // The title rests near the top edge (0.92 h) and the back button near the bottom (0.08 h).
    PlaceFromHome(title, 0.58f * h);
    PlaceFromHome(backButton, -0.58f * h);

    screens::EnterThumbnails(*this, thumb1, thumb2, thumb3);
    MoveFromHome(*this, title, 0, kMove, 0.45f);
    MoveFromHome(*this, backButton, 0, kMove, 0.45f);
}

void ModeScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void ModeScene::ButtonsCallback(const std::string& name) {
    if (!canTouch) return;
    canTouch = false;
    command = name;
    EventManager::Sound("shuh", 1);
    EventManager::Sound("touch", 1);

    // A size's thumbnails leave in a wave from the pressed one; "Back" lifts them together.
    const int pressed = command == "Small" ? 0 : command == "Medium" ? 1 : command == "Large" ? 2 : -1;
    const auto d = command == "Back" ? std::array<float, 3>{0.1f, 0.1f, 0.1f} : screens::ExitWave(pressed);
    const float h = screens::Height(engine());
    MoveFromHome(*this, thumb1, 1.5f * h, kMove, d[0]);
    MoveFromHome(*this, thumb2, 1.5f * h, kMove, d[1]);
    MoveFromHome(*this, thumb3, 1.5f * h, kMove, d[2]);
    // The next screen comes when the title is out, 0.35 s after every press.
    MoveFromHome(*this, title, 1.08f * h, kMove, 0, [this] { openChosenScreen(); });
    MoveFromHome(*this, backButton, -0.58f * h, kMove, 0);
}

void ModeScene::openChosenScreen() {
    engine().LogLine(command);
    if (command == "Back") engine().LoadScene("MainScene");
    else if (command == "Small") engine().LoadScene("SmallScene");
    else if (command == "Medium") engine().LoadScene("MediumScene");
    else if (command == "Large") engine().LoadScene("LargeScene");
}

}  // namespace ts

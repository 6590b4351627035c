/*
 * Flies the theme selection in, applies a chosen theme on the spot and flies everything out again.
 * Start puts the five thumbnails, the title and the back button at offsets from their homes and
 * sends them home after staggered delays. Button names, and the back key read in Update, arrive in
 * ButtonsCallback, which either stores a thumbnail's number and swaps the theme object and the
 * mark, or starts the exit. The preference carries the choice to replaceTheme, so it has to be
 * written before that call.
 */
#include "screens/ThemesScene.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/EventManager.h"
#include "play/PrefKeys.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::Element;
using screens::MoveFromHome;
using screens::PlaceFromHome;

namespace {
constexpr float kThumbMove = 0.2f;
constexpr float kFrameMove = 0.4f;  // title and back button
constexpr float kEntryDelays[5] = {0.1f, 0.25f, 0.45f, 0.65f, 0.85f};
constexpr float kExitDelays[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
}  // namespace

void ThemesScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    for (int i = 0; i < 5; ++i) {
        thumbs[i] = Element(e, "ThemesScene", "Thumb" + std::to_string(i + 1));
        PlaceFromHome(thumbs[i], 1.f * h);
    }
    title = Element(e, "ThemesScene", "Title");
    backButton = Element(e, "ThemesScene", "ButtonBack");
    PlaceFromHome(title, 0.58f * h);
    PlaceFromHome(backButton, -0.58f * h);

    const int stored = e.GetPreferences().GetInt(prefkeys::kTheme, prefkeys::kThemeDefault);
    mark(stored >= 1 && stored <= 5 ? stored : 1);  // an unknown number shows theme 1
    for (int i = 0; i < 5; ++i) MoveFromHome(*this, thumbs[i], 0, kThumbMove, kEntryDelays[i]);
    MoveFromHome(*this, title, 0, kFrameMove, 0.45f);
    MoveFromHome(*this, backButton, 0, kFrameMove, 0.45f);
}

void ThemesScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void ThemesScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    // A thumbnail pressed during the exit still gets through and changes the theme.
    if (leaving && name == "Back") return;  // already on the way out
    EventManager::Sound("touch", 1);
    for (int i = 1; i <= 5; ++i)
        if (name == "Thumb" + std::to_string(i)) {
            e.GetPreferences().SetInt(prefkeys::kTheme, i);
            e.GetPreferences().Save();
            replaceTheme();
            mark(i);
            return;
        }
    if (name != "Back") return;
    leaving = true;
    EventManager::Sound("shuh", 1);
    command = name;
    const float h = screens::Height(e);
    for (int i = 0; i < 4; ++i) MoveFromHome(*this, thumbs[i], 1.5f * h, kThumbMove, kExitDelays[i]);
    // The scene change hangs on the last thumbnail because it finishes last: 0.5 + 0.2 = 0.7 s,
    // against 0.4 s for the title and 0.2 + 0.4 = 0.6 s for the back button.
    MoveFromHome(*this, thumbs[4], 1.5f * h, kThumbMove, kExitDelays[4], [this] {
        engine().LogLine(command);
        engine().LoadScene("MainScene");
    });
    MoveFromHome(*this, title, 1.08f * h, kFrameMove, 0);
    MoveFromHome(*this, backButton, -0.58f * h, kFrameMove, 0.2f);
}

void ThemesScene::mark(int chosen) {
    // Thumbnails that are gone or have no "Chosen" child are skipped. Theme numbers start at 1,
    // hence i + 1.
    for (int i = 0; i < 5; ++i)
        if (GameObject* o = thumbs[i].Get())
            if (GameObject* m = o->FindChild("Chosen")) m->SetActive(i + 1 == chosen);
}

void ThemesScene::replaceTheme() {
    Engine& e = engine();
    // Every theme object still showing goes (normally one; two presses in one frame leave two).
    for (GameObject* old : e.FindAllWithTag("Theme"))
        if (!old->PendingRemoval()) e.Destroy(old);
    GameObject* made = Theme::Create(e, e.GetPreferences().GetInt(prefkeys::kTheme, prefkeys::kThemeDefault));
    if (made)
        for (GameObject* child : made->Children())
            if (child->name == "Background") Theme::FitBackground(e, child);
}

}  // namespace ts

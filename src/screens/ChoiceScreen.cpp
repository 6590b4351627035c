/*
 * Runs a screen of choice cards from entry to exit, driven by the look given to it. Start finds
 * the elements, displaces them and sends them home; presses and the back key both go through
 * ButtonsCallback, which stores a card's number or calls leave, and the end of one card's flight
 * out loads the main menu.
 */
#include "screens/ChoiceScreen.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

using screens::MoveFromHome;
using screens::PlaceFromHome;

namespace {
// From 0.92 h the title starts at 1.5 h, and from 0.08 h the back button starts at -0.5 h, each
// half a screen outside.
constexpr float kFrameAbove = 0.58f;  // the title rests near the top edge (0.92 h), the back button near the bottom (0.08 h)
constexpr float kFrameEnters = 0.45f;
constexpr float kCardsLeaveTo = 1.5f, kTitleLeavesTo = 1.08f;
}  // namespace

void ChoiceScreen::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float h = screens::Height(e);
    for (int i = 0; i < look.cards; ++i) {
        cards[static_cast<size_t>(i)] = screens::Element(e, look.screen, "Thumb" + std::to_string(i + 1));
        PlaceFromHome(cards[static_cast<size_t>(i)], look.cardsAbove * h);
    }
    title = screens::Element(e, look.screen, "Title");
    backButton = screens::Element(e, look.screen, "ButtonBack");
    PlaceFromHome(title, kFrameAbove * h);
    PlaceFromHome(backButton, -kFrameAbove * h);
    // A stored choice the game does not have shows the first, and so is marked.
    const int stored = e.GetPreferences().GetInt(look.key, look.fallback);
    markChosen(stored >= 1 && stored <= look.cards ? stored : 1);
    for (int i = 0; i < look.cards; ++i)
        MoveFromHome(*this, cards[static_cast<size_t>(i)], 0, look.cardMove, look.enter[static_cast<size_t>(i)]);
    MoveFromHome(*this, title, 0, look.frameMove, kFrameEnters);
    MoveFromHome(*this, backButton, 0, look.frameMove, kFrameEnters);
}

void ChoiceScreen::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
}

void ChoiceScreen::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    // Only a repeated Back is dropped here; a card press during the flight out still goes through.
    if (leaving && name == "Back") return;  // already on the way out
    EventManager::Sound("touch", 1);
    if (look.keepEveryPress) command = name;
    // Asked first, so a screen may take over any name, even a card's or Back.
    if (otherButton(name)) return;
    for (int i = 1; i <= look.cards; ++i)
        if (name == "Thumb" + std::to_string(i)) {
            e.GetPreferences().SetInt(look.key, i);
            e.GetPreferences().Save();
            choiceMade(i);
            markChosen(i);
            return;
        }
    if (name == "Back") leave();
}

void ChoiceScreen::leave() {
    leaving = true;
    EventManager::Sound("shuh", 1);
    command = "Back";
    const float h = screens::Height(engine());
    for (int i = 0; i < look.cards; ++i) {
        std::function<void()> then;
        // One card carries the scene change, so it is requested once; the others pass an empty
        // function. lastOut has to be below cards, or no flight ends in the main menu.
        if (i == look.lastOut)
            then = [this] {
                // command is read when the flight ends: with keepEveryPress, a card pressed
                // meanwhile is logged in place of "Back".
                engine().LogLine(command);
                engine().LoadScene("MainScene");
            };
        MoveFromHome(*this, cards[static_cast<size_t>(i)], kCardsLeaveTo * h, look.cardMove, look.leave[static_cast<size_t>(i)],
                     std::move(then));
    }
    MoveFromHome(*this, title, kTitleLeavesTo * h, look.frameMove, 0);
    MoveFromHome(*this, backButton, -kFrameAbove * h, look.frameMove, look.backLeaves);
}

void ChoiceScreen::markChosen(int chosen) {
    for (int i = 0; i < look.cards; ++i)
        if (GameObject* o = cards[static_cast<size_t>(i)].Get()) {
            // Cards count from 0 here and choices from 1: choice 3 marks cards[2].
            const bool on = i + 1 == chosen;
            if (look.tintCards)
                if (auto* img = o->GetComponent<Image>()) img->colour = on ? look.chosen : look.notChosen;
            if (GameObject* mark = o->FindChild("Chosen")) mark->SetActive(on);
        }
}

}  // namespace ts

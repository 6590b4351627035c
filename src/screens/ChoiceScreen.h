#pragma once
// What the tile-set and theme screens share: a row of cards "Thumb1" to "ThumbN", the stored
// choice's card marked "Chosen", a title and a back button; everything flies in, a press on a
// card stores the choice at once, and "Back" (or Escape) flies everything out and returns to the
// main menu. Each screen gives its look and timing in a ChoiceScreenLook.
#include <array>
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"

namespace ts {

// How a choice screen looks and moves. Heights are shares of the screen height; times in seconds.
struct ChoiceScreenLook {
    static constexpr int kMaxCards = 5;
    const char* screen;         // the scene's name, for the log line of a missing element
    int cards;                  // "Thumb1" to "Thumb<cards>", at most kMaxCards
    const char* key;            // the preference the choice is stored under
    int fallback;               // the choice when none is stored
    float cardsAbove;           // the cards wait this far above their resting places
    float cardMove, frameMove;  // a card's flight, the title's and the back button's
    std::array<float, kMaxCards> enter, leave;  // each card's delay before it flies in, and out
    int lastOut;                // the card (from 0) whose flight out ends in the main menu
    float backLeaves;           // the back button's delay before it flies out
    bool tintCards;             // the chosen card's picture in `chosen`, the others in `notChosen`
    Color chosen{1, 1, 1, 1}, notChosen{1, 1, 1, 1};
    bool keepEveryPress;        // `command` keeps every press, not only "Back"
};

class ChoiceScreen : public Component {
public:
    std::string command;

    void Fields(FieldVisitor& v) override { v.Field("command", command); }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }  // only the back key
    // "Thumb1" to "Thumb<cards>", "Back", and the screen's own (otherButton).
    void ButtonsCallback(const std::string& name) override;

protected:
    explicit ChoiceScreen(const ChoiceScreenLook& look) : look(look) {}
    // Called once a card's choice (1 to cards) is stored, before its card is marked.
    virtual void choiceMade(int /*choice*/) {}
    // A button of the screen's own; true when `name` was one.
    virtual bool otherButton(const std::string& /*name*/) { return false; }

private:
    // Marks card `chosen` (1 to cards); other values mark none.
    void markChosen(int chosen);
    void leave();

    const ChoiceScreenLook& look;
    bool leaving = false;  // "Back" has sent everything out: a second one changes nothing
    std::array<ObjectRef, ChoiceScreenLook::kMaxCards> cards;
    ObjectRef title, backButton;
};

}  // namespace ts

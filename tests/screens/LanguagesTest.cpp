// The screens in another language: texts of the scenes as they load, and the texts the code makes
// (tooltips with a switch's state, the finish dialog's lines with their numbers and plurals).
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "screens/Menu.h"
#include "screens/ScreenWorld.h"
#include "support/Language.h"

namespace ts {
namespace {

using test::ScreenWorld;

// A missing object or component gives a marker such as "(no HelpsText)", so the failed comparison
// names what was looked for. That also keeps an absent label apart from a blank one: the ""
// expected of PlaceText below means the label is there and empty.
std::string TextOf(ScreenWorld& s, const char* name) {
    GameObject* o = s.w->Find(name);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "(no " + std::string(name) + ")";
}

std::string TooltipOf(ScreenWorld& s, const char* name) {
    GameObject* o = s.w->Find(name);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b ? b->tooltip : "(no " + std::string(name) + ")";
}

TEST(Languages, TheGameScreenAndItsFinishDialogSpeakThePlayersLanguage) {
    test::SpokenLanguage speak("pl");
    ASSERT_EQ(speak.Loaded(), "pl");
    ScreenWorld s;
    s.w.prefs.SetString("size", "Small");
    s.w.prefs.SetInt("form", 1);
    s.Open("GameScene");
    s.w.Step(30);
    EXPECT_EQ(TextOf(s, "NoMovesText"), "Brak ruchów");  // from the scene
    EXPECT_EQ(TooltipOf(s, "Hint"), "Podpowiedź (H)");   // from the code
    EXPECT_EQ(TooltipOf(s, "Sound"), "Dźwięk: wł. (M)");

    auto* menu = s.w->Find("Menu")->GetComponent<Menu>();
    // 75 seconds must read 01:15. With newBest set, the record line shows earlierBest, 90 seconds
    // as 01:30, and not the new best.
    menu->ShowFinishReport({.time = 75, .undos = 2, .hints = 5, .best = 75, .earlierBest = 90, .newBest = true, .place = 3, .of = 10});
    EXPECT_EQ(TextOf(s, "MenuTitle"), "Nowy rekord!");
    EXPECT_EQ(TextOf(s, "FinishText"), "Gra ukończona\nCzas - 01:15");
    EXPECT_EQ(TextOf(s, "BestTimeText"), "Poprzedni rekord - 01:30");
    EXPECT_EQ(TextOf(s, "HelpsText"), "2 cofnięcia, 5 podpowiedzi");
    EXPECT_EQ(TextOf(s, "PlaceText"), "Miejsce 3 z ostatnich 10");
    // Reported again on the same dialog: zero hints drop out together with their comma, one undo
    // takes the singular, and place 0 must blank the line the first report filled.
    menu->ShowFinishReport({.time = 75, .undos = 1, .hints = 0, .best = 60, .earlierBest = 60, .place = 0});
    EXPECT_EQ(TextOf(s, "HelpsText"), "1 cofnięcie");
    EXPECT_EQ(TextOf(s, "PlaceText"), "");
}

TEST(Languages, EachMenuCardShowsItsNameInTheLanguageAndEnglishComesBack) {
    // English runs last, after three other languages in the same process, so a text left over from
    // an earlier round would show up here.
    for (const auto& [language, play] : {std::pair{"de", "Spielen"}, {"ru", "Играть"}, {"tr", "Oyna"}, {"en", "Play"}}) {
        test::SpokenLanguage speak(language);
        ScreenWorld s;
        s.Open("MainScene");
        GameObject* card = s.w->Find("Thumb1");
        ASSERT_NE(card, nullptr);
        std::string shown;
        // The last non-empty text among the card's direct children counts; with none, shown stays
        // empty and the comparison fails.
        for (GameObject* c : card->Children())
            if (Text* t = c->GetComponent<Text>(); t && !t->text.empty()) shown = t->text;
        EXPECT_EQ(shown, play) << language;
    }
}

}  // namespace
}  // namespace ts

#pragma once
// A form list (the scenes "SmallScene", "MediumScene", "LargeScene"): two panels of form buttons
// slide in from the sides, the title comes down and the back button up. A form button slides
// the panels out, stores the size (from the scene's name) and the form, and opens the game;
// "Back" and Escape slide them out and return to the size selection. The screen moves its
// elements itself, at fixed speeds in pixels per second.
//
// When the panels hold no buttons in the scene data, one button per form template of the size
// ("Prefabs/Forms/<size>/<size><n>") is made from "Prefabs/UI/FormButton", named with its number.
// The forms are shown a page at a time: as many as fit with every text on the buttons readable,
// the first half of a page on the upper panel, all buttons one size. The page arrows beside the
// back button ("PagePrev", "PageNext"), the left and right keys and the wheel turn the pages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"

namespace ts {

class Engine;
class GameObject;
struct SavedGame;

class FormScene : public Component {
    TS_COMPONENT(FormScene)
public:
    float speed = 2200;  // panels, pixels per second
    bool moveIn = true;
    bool moveOut = false;
    std::string command;  // the last press: "Back" or a form number
    bool moveTitleDown = true;
    bool moveTitleUp = false;
    bool resumeChoice = true;
    bool showLayouts = true;   // each button shows its layout's shape, best time and a finished mark  // a form with an unfinished game asks "Continue" or "New game"
    int page = 0;              // the page of forms on show, from 0
    static constexpr float kTitleSpeed = 600;  // pixels per second

    void Fields(FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("moveIn", moveIn);
        v.Field("moveOut", moveOut);
        v.Field("command", command);
        v.Field("moveTitleDown", moveTitleDown);
        v.Field("moveTitleUp", moveTitleUp);
        v.Field("resumeChoice", resumeChoice);
        v.Field("showLayouts", showLayouts);
        v.Field("page", page);
    }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override {
        return moveIn || moveOut || moveTitleDown || moveTitleUp ? 0 : kOnInput;
    }
    // A form number ("1", "2", ...), "Back", or the answer "Continue" / "NewGame" to the question
    // a form with an unfinished game asks; "PlayDeal" (the last card) asks for a deal code, which
    // "DealPlay" deals and "DealCancel" leaves.
    void ButtonsCallback(const std::string& name) override;

    // The numbers of the form templates of `size`, ascending.
    [[nodiscard]] static std::vector<int> FormNumbers(Engine& engine, const std::string& size);
    // The size a form-list scene stands for ("MediumScene" -> "Medium"), or empty.
    [[nodiscard]] static std::string SizeOfScene(const std::string& sceneName);
    // The line under a form's best time that tells its best won without hints or undos ("★ 01:20"),
    // or empty with none.
    [[nodiscard]] static std::string CleanBestLine(float cleanBest);

    // The deal code typed so far while the code is asked for, or nothing.
    [[nodiscard]] const std::optional<std::string>& TypedDeal() const { return typedDeal; }
    // The form whose unfinished game is being asked about, or empty.
    [[nodiscard]] const std::string& ResumeQuestion() const { return resumeFor; }
    // The number of pages, and the most forms a page holds at this window shape.
    [[nodiscard]] int Pages() const;
    [[nodiscard]] int PerPage() const { return perPage; }

private:
    void buildButtons();
    void openChoice(const std::string& form, const SavedGame& g);
    void closeChoice();
    void dressButton(GameObject* button, const std::string& size, int number);
    void showCleanBest(GameObject* button, float clean);
    void leaveFor(const std::string& name);
    std::string resumeFor;
    std::optional<std::string> typedDeal;  // the code being typed while the deal entry shows
    void openDealEntry();
    void closeDealEntry();
    void typeDeal(const std::vector<std::string>& keys);
    // Deals a typed code, or says under the field what is wrong with it and changes nothing else.
    void playDeal(const std::string& text);
    void slideIn(float d);
    // True once both panels are out.
    bool slideOut(float d);
    void openChosenScreen();
    // Puts the buttons of `page` on the panels (the rest hidden) for the current window shape.
    void showPage();
    // The most buttons a page can hold with their texts readable, at least two.
    [[nodiscard]] int fittingPageSize() const;
    void turnPage(int by);
    void makePageArrows();

    ObjectRef panel1, panel2, title, backButton;
    std::vector<ObjectRef> formButtons;  // every form's button, in order
    ObjectRef pagePrev, pageNext;
    int perPage = 1;
    uint64_t pagedFor = 0;  // the layout pass the pages were worked out for
};

}  // namespace ts

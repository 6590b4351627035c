#pragma once
// An in-game dialog panel (the finish dialog "Menu", the rate dialog): it waits above the screen,
// slides down to the middle when shown, and when one of its buttons is pressed slides up out of
// view and then carries out that button's command. While it is shown the "Fade" image dims the
// board. Positions are the panel centre's y in screen pixels: waiting 1.8 H, shown 0.5 H, gone
// 1.5 H (H = screen height).
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "play/FinishDialog.h"

namespace ts {

class Menu : public Component, public FinishDialog {
    TS_COMPONENT(Menu)
public:
    float speed = 2000;   // pixels per second
    bool moveDown = false;
    bool moveUp = false;
    std::string cmd;      // run once the panel has left: "next", "yes", "no", "restart" or "statistics"
    // Store links. Only the rate link is opened ("yes"); the other is kept for a "more games" button.
    std::string STORE_RATE_URL = "market://details?id=org.twinstack.game";
    std::string STORE_MORE_URL = "market://search?q=pub:Twinstack";
    bool newBestTime = false;  // the finish dialog's title says "New best time!"

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    // At rest the dialog only follows layouts, which come with input (a resize).
    [[nodiscard]] double NextUpdate() const override { return moveDown || moveUp ? 0 : kOnInput; }
    // Buttons with target "Menu" send "Next", "Yes", "No", "Restart" or "Replay".
    bool Command(const std::string& command) override;

    // Dims the board, slides in and shows the time and best time stored for `FormName`.
    void ShowFinish(const std::string& FormName);
    // The game screen's call: the figures of the game just won, beyond the stored two.
    void ShowFinishReport(const FinishReport& report) override;
    // Dims the board and slides in.
    void ShowRate();
    void Next() { Leave("next"); }
    void Yes() { Leave("yes"); }
    void No() { Leave("no"); }
    void Restart() { Leave("restart"); }
    void Statistics() { Leave("statistics"); }
    void Replay() { Leave("replay"); }

private:
    void Leave(const char* command);
    void Dim();
    void showFigures(float played, int undos, int hints, const std::string& bestLine);
    // The place line and the clean-win mark; both hidden for a plain show.
    void showExtras(const std::string& placeLine, bool clean);
    void RunCommand();
    // Puts the panel's centre at `fraction` of the screen height. The panel owns its height on the
    // screen: a layout pass or a resized window cannot move it elsewhere. A sliding panel is put
    // at z 0; one being placed or at rest keeps its z.
    void PlaceAt(float fraction, bool sliding);
    float placed = 1.8f;  // the panel centre's y as a fraction of the screen height
    std::string deal, dailyDate;  // of the game the dialog tells, for "Replay this deal"
};

}  // namespace ts

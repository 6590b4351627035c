#pragma once
// The theme selection: a press on one of the five thumbnails stores the theme and replaces the
// background at once, and its card shows the "Chosen" frame and tick; "Back" (or Escape) flies
// everything out and returns to the main menu.
#include <string>

#include "screens/ChoiceScreen.h"

namespace ts {

class ThemesScene : public ChoiceScreen {
    TS_COMPONENT(ThemesScene)
public:
    // `command` is set by "Back" only.
    ThemesScene();

private:
    void choiceMade(int theme) override;
};

}  // namespace ts

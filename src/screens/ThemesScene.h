#pragma once
// The theme selection: a press on one of the five thumbnails stores the theme and replaces the
// background at once, and its card shows the "Chosen" frame and tick; "Back" (or Escape) flies
// everything out and returns to the main menu.
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"

namespace ts {

class ThemesScene : public Component {
    TS_COMPONENT(ThemesScene)
public:
    std::string command;  // set by "Back" only

    void Fields(FieldVisitor& v) override { v.Field("command", command); }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }  // only the back key
    // "Thumb1" to "Thumb5", "Back".
    void ButtonsCallback(const std::string& name) override;

private:
    bool leaving = false;  // "Back" has sent everything out: a second one changes nothing
    void replaceTheme();
    // Shows the "Chosen" mark on thumbnail `chosen` (1 to 5) only; other values mark none.
    void mark(int chosen);

    ObjectRef thumbs[5];
    ObjectRef title, backButton;
};

}  // namespace ts

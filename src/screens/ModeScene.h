#pragma once
// The size selection: three size thumbnails, a title and a back button fly in; a press flies
// them out and opens the form list of that size, or goes back to the main menu.
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"
#include "screens/ScreenElements.h"

namespace ts {

class ModeScene : public Component {
    TS_COMPONENT(ModeScene)
public:
    std::string command;
    bool canTouch = true;

    void Fields(FieldVisitor& v) override {
        v.Field("command", command);
        v.Field("canTouch", canTouch);
    }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    // Escape counts as "Back".
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }  // only the back key
    // "Small", "Medium", "Large" or "Back".
    void ButtonsCallback(const std::string& name) override;

private:
    void openChosenScreen();

    screens::ThumbnailElements elements;
};

}  // namespace ts

#pragma once
// The main menu: three thumbnails fly in from above; a press flies them out and opens the size
// selection, the tile-set selection or the theme selection. Escape quits. It also makes the
// background theme when there is none yet.
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"
#include "screens/ScreenElements.h"

namespace ts {

class MainScene : public Component {
    TS_COMPONENT(MainScene)
public:
    std::string command;   // the accepted press
    bool canTouch = true;  // the first accepted press ends all others

    void Fields(FieldVisitor& v) override {
        v.Field("command", command);
        v.Field("canTouch", canTouch);
    }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }  // only the back key
    // "Play", "Themes", "Tiles", or in the row of small buttons under the cards "Daily" (the daily
    // deal's calendar), "HowToPlay" (the lesson), "Statistics" and "Settings".
    void ButtonsCallback(const std::string& name) override;

private:
    void openChosenScreen();

    screens::ThumbnailElements elements;
};

}  // namespace ts

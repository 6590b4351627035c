#pragma once
// The tile-set selection: a press on one of the four thumbnails stores the set at once and
// marks it as the chosen one; "Back" (or Escape) flies everything out and returns to the main menu.
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"
#include "screens/ScreenElements.h"

namespace ts {

class TilesScene : public Component {
    TS_COMPONENT(TilesScene)
public:
    std::string command;  // the last press

    // The chosen set's card shows its "Chosen" frame and tick; the others are dimmed a little,
    // their pictures only (the names stay as bright as on the chosen card).
    static constexpr Color kChosen{1, 1, 1, 1};
    static constexpr Color kNotChosen{0.72f, 0.72f, 0.72f, 1};

    void Fields(FieldVisitor& v) override { v.Field("command", command); }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }  // only the back key
    // "Thumb1" to "Thumb4", "Back", "LayerColours" (switches the light colour per layer on the board).
    void ButtonsCallback(const std::string& name) override;

private:
    bool leaving = false;  // "Back" has sent everything out: a second one changes nothing
    // Marks thumbnail `chosen` (1 to kTileSets) and dims the others; other values mark none.
    void tint(int chosen);
    // The layer-colour switch's label, from the stored switch.
    void showLayerColours();

    screens::ThumbnailElements elements;
    ObjectRef thumb4;  // the reading set's card, beyond the three the thumbnail screens share
};

}  // namespace ts

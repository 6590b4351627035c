#pragma once
// The tile-set selection: a press on one of the four thumbnails stores the set at once and
// marks it as the chosen one; "Back" (or Escape) flies everything out and returns to the main menu.
// Under the cards, a switch lays a light colour per layer over the board's tiles.
#include <string>

#include "platform/Math.h"
#include "screens/ChoiceScreen.h"

namespace ts {

class TilesScene : public ChoiceScreen {
    TS_COMPONENT(TilesScene)
public:
    // `command` keeps the last press.
    TilesScene();

    // The chosen set's card shows its "Chosen" frame and tick; the others are dimmed a little,
    // their pictures only (the names stay as bright as on the chosen card).
    static constexpr Color kChosen{1, 1, 1, 1};
    static constexpr Color kNotChosen{0.72f, 0.72f, 0.72f, 1};

    void Start() override;

private:
    // "LayerColours" switches the light colour per layer on the board.
    bool otherButton(const std::string& name) override;
    // The layer-colour switch's label, from the stored switch.
    void showLayerColours();
};

}  // namespace ts

#pragma once
// What the game screen asks of the dialog that tells a finished game: an interface of the game's
// own, so that the game screen needs nothing of the screens that draw the dialog. The game screen
// finds it on the scene object named "Menu".
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "play/FinishRecords.h"

namespace ts {

class FinishDialog {
public:
    // Dims the board, slides in and tells the game of `report`: its time, the best time (a new
    // one with the best it beat), its place among the last times, and a mark for a game won
    // without hints or undos. A report that is not `recorded` (the layout editor's test play)
    // says that no record is kept instead.
    virtual void ShowFinishReport(const FinishReport& report) = 0;

    // The first component of `o` that is a finish dialog, or nullptr; valid while `o` lives.
    [[nodiscard]] static FinishDialog* Of(const GameObject& o) {
        for (const auto& c : o.Components())
            if (auto* d = dynamic_cast<FinishDialog*>(c.get())) return d;
        return nullptr;
    }

protected:
    FinishDialog() = default;
    ~FinishDialog() = default;
};

}  // namespace ts

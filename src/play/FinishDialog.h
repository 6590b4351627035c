#pragma once
// What the game screen asks of the dialog that tells a finished game: an interface of the game's
// own, so that the game screen needs nothing of the screens that draw the dialog. The game screen
// finds it on the scene object named "Menu".
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace ts {

class FinishDialog {
public:
    // Dims the board, slides in and shows the time and best time stored for `FormName`;
    // `newBestTime`: this game has just set the record.
    virtual void ShowFinish(const std::string& FormName, bool newBestTime) = 0;
    // The same for a board that keeps no record (the layout editor's test play): the time and the
    // undos of this game, and no best time.
    virtual void ShowFinishUnrecorded(float time, int undos) = 0;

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

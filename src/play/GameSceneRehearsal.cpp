// The game screen's rehearsal of a shuffle: each function a press of Shuffle and its landing call
// for the first time is called once ahead, in a quiet frame, so that a browser compiles it then
// and not in the frames of the player's first shuffle.
#include "play/FreeTileRules.h"
#include "play/GameScene.h"

namespace ts {

namespace {
constexpr int kRehearsalSteps = 3;
}

bool GameScene::Rehearsed() const { return rehearsalStep >= kRehearsalSteps; }

bool GameScene::rehearse() {
    if (Rehearsed() || paused || finished || !boardStill()) return false;
    rehearsing = true;
    switch (rehearsalStep++) {
        case 0: ButtonsCallback(""); break;  // a name of no button: the handler's own code alone
        case 1: Shuffle(); break;
        default:
            checkMoves();
            (void)TileSnapshot(engine()).HasFreePair(width);  // reads the board, changes nothing
            break;
    }
    rehearsing = false;
    return true;
}

}  // namespace ts

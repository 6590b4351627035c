// The game screen's rehearsal of a shuffle: each function a press of Shuffle and its landing call
// for the first time is called once ahead, in a quiet frame, so that a browser compiles it then
// and not in the frames of the player's first shuffle.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/RoutineScheduler.h"
#include "play/ClearSearch.h"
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
        case 0:
            ButtonsCallback("Shuffle");  // the press as far as the shuffle itself
            // The routine that sends the tiles off in the next frame: started, and stopped before it gets there.
            engine().GetRoutines().Stop(StartRoutine(shuffleNextFrameRoutine()));
            break;
        case 1: {
            Shuffle();
            // What the shuffle's own body calls that changes nothing here: the clock its new seed
            // comes from (the browser's first reading of the local time is slow), a tile's undo
            // record, and the layer colours, laid again as they are.
            (void)engine().GetDevice().ClockTicks();
            if (GameObject* t = engine().FindWithTag(kTileTag)) (void)recordOf(t);
            tintLayers();
            {
                // The arrangement's step, given one worked out ahead for no tiles: nothing drawn at random.
                ShuffleSet none;
                std::optional<PreparedShuffle> ahead{PreparedShuffle{}};
                ahead->placeOf = std::vector<size_t>{};
                (void)arrangeShuffle(none, ahead);
            }
            // The shuffle sorts the tiles with their ids, a sort of its own type: it is run on a
            // list as long, in no order and then in order.
            std::vector<std::pair<const GameObject*, size_t>> ids;
            for (size_t i = 0; i < 160; ++i) ids.emplace_back(nullptr, (i * 97) % 160);
            std::sort(ids.begin(), ids.end());
            std::swap(ids[3], ids[4]);
            std::sort(ids.begin(), ids.end());
            break;
        }
        default:
            checkMoves();
            (void)FreePairLeft();  // reads the board, changes nothing
            // The search after a landing takes the place of the last one: an empty one comes and goes.
            (void)ClearSearch(FreeTileGraph(std::vector<const TileGeometry*>{}, width), {}, {});
            break;
    }
    rehearsing = false;
    return true;
}

}  // namespace ts

// The game screen's clearing search: a hint that never leads into a dead end, and the warning
// that the board can no longer be cleared. The search runs in slices of a frame (the browser has
// no threads), over the tiles in play as the board stands still.
#include <chrono>
#include <climits>

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/FreeTileRules.h"
#include "play/GameScene.h"
#include "play/GameSceneParts.h"

namespace ts {

using namespace gamescene;

namespace {
// The banner's design sizes: one row for "No more moves", two for the dead end and its buttons.
constexpr Vec2 kNoMovesSize{440, 80};
constexpr Vec2 kDeadEndSize{520, 130};

// Gives the banner another design size about its centre (placeNoMoves then puts it in its place).
void ResizeBanner(GameObject& banner, Vec2 size) {
    auto* rt = banner.GetComponent<RectTransform>();
    if (!rt) return;
    const Vec2 c{(rt->offsetMin.x + rt->offsetMax.x) / 2, (rt->offsetMin.y + rt->offsetMax.y) / 2};
    rt->offsetMin = {c.x - size.x / 2, c.y - size.y / 2};
    rt->offsetMax = {c.x + size.x / 2, c.y + size.y / 2};
    rt->Layout();
}
}  // namespace

bool GameScene::boardStill() const {
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        const Bone* b = BoneOf(o);
        if (!b) continue;
        const BoneMotion& m = b->Motion();
        if (m.shuffleForward || m.shuffleBack || m.moveToPosition) return false;
    }
    return true;
}

std::vector<int> GameScene::searchKeyNow() const { return searchKeyOf(board); }

std::vector<int> GameScene::searchKeyOf(const Board& board) {
    std::vector<int> key = MatchClasses(board);
    for (size_t p = 0; p < key.size(); ++p)
        if (!board.InPlay(p)) key[p] = INT_MIN;
    return key;
}

ClearVerdict GameScene::BoardVerdict() const {
    if (!safeHint && !deadEndWarning) return ClearVerdict::Unknown;
    if (!clearSearch || searchKey != searchKeyNow()) return ClearVerdict::Searching;
    return clearSearch->Verdict();
}

size_t GameScene::StepsToClearable() const {
    return clearableSteps < history.size() ? history.size() - clearableSteps : 0;
}

void GameScene::SearchBoard() {
    if (!safeHint && !deadEndWarning) return;
    const BoardNow now = boardNow();
    std::vector<int> key = searchKeyOf(now.board);
    // By place: an undo makes its tiles again, so the objects are read anew even for the same board.
    searchTiles.assign(now.on.begin(), now.on.end());
    if (clearSearch && key == searchKey) return;
    searchKey = std::move(key);
    clearSearch = ClearSearchOf(now.board, 400'000, true);
}

void GameScene::runSearch(double milliseconds) {
    if (!clearSearch || clearSearch->Verdict() != ClearVerdict::Searching) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double, std::milli>(milliseconds));
    if (clearSearch->Run(SIZE_MAX, until) != ClearVerdict::Searching) onVerdict();
}

void GameScene::onVerdict() {
    const ClearVerdict v = clearSearch->Verdict();
    const bool hint = hintPending;
    hintPending = false;
    if (v == ClearVerdict::Clearable) {
        clearableSteps = history.size();
        deadEndSaid = false;
        if (hint) {
            const auto& line = clearSearch->Line();
            if (line.empty()) return;
            GameObject* a = line[0].first < searchTiles.size() ? searchTiles[line[0].first].Get() : nullptr;
            GameObject* b = line[0].second < searchTiles.size() ? searchTiles[line[0].second].Get() : nullptr;
            if (a && b) showHintPair(a, b);
            else plainHint();
        }
    } else if (v == ClearVerdict::NotClearable) {
        const bool afterPair = !history.empty() && !history.back().shuffle;
        // With no free pair left "No more moves" says it all. Asked for a hint, the player hears
        // of the dead end whatever the switch; otherwise it is said once.
        if (!FreePairLeft()) {
            if (hint) showNoMoves(true);
        } else if (hint || (deadEndWarning && !deadEndSaid && afterPair)) {
            showDeadEnd();
        }
        // Said after a pair (a deal or a shuffle that could not be helped is the game's, not the
        // player's doing), then not again until the board is clearable once more.
        if (hint || afterPair) deadEndSaid = true;
    } else if (hint) {
        plainHint();  // undecided within the budget: any free pair
    }
}

void GameScene::showHintPair(GameObject* a, GameObject* b) {
    const BoardNow now = boardNow();
    const size_t pa = placeInPlay(now, a), pb = placeInPlay(now, b);
    if (pa == SIZE_MAX || pb == SIZE_MAX || !IsFree(now.board, pa) || !IsFree(now.board, pb)) return plainHint();
    showHint(now, pa, pb);
}

void GameScene::showHint(const BoardNow& now, size_t pa, size_t pb) {
    Bone* a = BoneOf(now.on[pa]);
    Bone* b = BoneOf(now.on[pb]);
    if (!a || !b) return;
    const Openness oa = OpennessOf(now.board, pa), ob = OpennessOf(now.board, pb);
    ++hints;
    a->ShowHint();
    b->ShowHint();
    startWiggle(*a, oa.left, oa.right);
    startWiggle(*b, ob.left, ob.right);
}

bool GameScene::DeadEndShown() const {
    GameObject* banner = engine().Find("NoMoves");
    GameObject* text = banner ? banner->FindChild("DeadEndText") : nullptr;
    return banner && banner->ActiveInHierarchy() && text && text->ActiveSelf();
}

void GameScene::showDeadEnd() {
    GameObject* banner = engine().Find("NoMoves");
    if (!banner) return;
    showNoMoves(false);
    const bool undo = undoEnabled && StepsToClearable() > 0;
    for (const char* name : {"NoMovesText", "NoMovesShuffle"})
        if (GameObject* o = banner->FindChild(name)) o->SetActive(false);
    for (const char* name : {"DeadEndText", "DeadEndShuffle"})
        if (GameObject* o = banner->FindChild(name)) o->SetActive(true);
    if (GameObject* o = banner->FindChild("DeadEndUndo")) {
        o->SetActive(undo);
        // Alone, the Shuffle button stands in the middle.
        if (GameObject* s = banner->FindChild("DeadEndShuffle"))
            if (auto* rt = s->GetComponent<RectTransform>()) {
                const float w = rt->offsetMax.x - rt->offsetMin.x;
                rt->offsetMin.x = undo ? 10 : -w / 2;
                rt->offsetMax.x = rt->offsetMin.x + w;
            }
    }
    banner->SetActive(true);
    ResizeBanner(*banner, kDeadEndSize);
    noMovesPlacedFor.clear();
    placeNoMoves();
}

void GameScene::undoToClearable() {
    // Back to the last position the search knew could be cleared, one step at a time.
    for (size_t steps = StepsToClearable(); steps > 0 && !history.empty(); --steps) Undo();
}

void GameScene::plainHint() {
    const BoardNow now = boardNow();
    if (const auto pair = FirstFreePair(now.board)) return showHint(now, pair->first, pair->second);
    // No pair to show: say so, with the way out.
    if (now.board.TilesLeft() > 0) showNoMoves(true);
}

// The banner in its "No more moves" look: one row, the text and the Shuffle button.
void GameScene::showNoMoves(bool on) {
    if (!noMovesBanner) on = false;
    GameObject* banner = engine().Find("NoMoves");
    if (!banner) return;
    const bool wasDeadEnd = DeadEndShown() || (banner->FindChild("DeadEndText") && banner->FindChild("DeadEndText")->ActiveSelf());
    if (on && (!banner->ActiveSelf() || wasDeadEnd)) {
        noMovesPlacedFor.clear();
        for (const char* name : {"NoMovesText", "NoMovesShuffle"})
            if (GameObject* o = banner->FindChild(name)) o->SetActive(true);
        for (const char* name : {"DeadEndText", "DeadEndShuffle", "DeadEndUndo"})
            if (GameObject* o = banner->FindChild(name)) o->SetActive(false);
    }
    banner->SetActive(on);
    if (on && wasDeadEnd) ResizeBanner(*banner, kNoMovesSize);
    if (on) placeNoMoves();
}

}  // namespace ts

// The game screen's clearing search: a hint that never leads into a dead end, and the warning
// that the board can no longer be cleared. The search runs in slices of a frame (the browser has
// no threads), over the tiles in play as the board stands still.
#include <chrono>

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

std::vector<std::array<float, 4>> GameScene::searchKeyNow() const {
    std::vector<std::array<float, 4>> key;
    const GameObject* form = Form.Get();
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        const Bone* b = BoneOf(o);
        if (!b || !b->active) continue;
        const Vec3 p = form ? form->InverseTransformPoint(b->BoardPosition()) : b->BoardPosition();
        key.push_back({p.x, p.y, p.z, static_cast<float>(MatchClass(b->type, b->group))});
    }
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
    std::vector<std::array<float, 4>> key = searchKeyNow();
    TileSnapshot snap(engine());
    if (clearSearch && key == searchKey) {
        // The same board (an undo makes its tiles again): only the objects are new.
        searchTiles.clear();
        for (const TileGeometry& t : snap.Tiles())
            if (t.active) searchTiles.emplace_back(t.object);
        return;
    }
    std::vector<TileGeometry> inPlay;
    std::vector<int> classes;
    searchTiles.clear();
    for (const TileGeometry& t : snap.Tiles()) {
        if (!t.active) continue;
        inPlay.push_back(t);
        classes.push_back(MatchClass(t.bone->type, t.bone->group));
        searchTiles.emplace_back(t.object);
    }
    searchKey = std::move(key);
    FreeTileGraph graph(std::span<const TileGeometry>(inPlay), width);
    clearSearch = std::make_unique<ClearSearch>(std::move(graph), std::move(classes), std::vector<uint8_t>(inPlay.size(), 1),
                                                 400'000, true);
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
        if (!TileSnapshot(engine()).HasFreePair(width)) {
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
    TileSnapshot snap(engine());
    const TileGeometry* ga = snap.Find(a);
    const TileGeometry* gb = snap.Find(b);
    if (!ga || !gb) return plainHint();
    const Openness oa = snap.Evaluate(*ga, width), ob = snap.Evaluate(*gb, width);
    if (!oa.Free() || !ob.Free()) return plainHint();
    ++hints;
    ga->bone->ShowHint();
    gb->bone->ShowHint();
    startWiggle(*ga->bone, oa.left, oa.right);
    startWiggle(*gb->bone, ob.left, ob.right);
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
    TileSnapshot snap(engine());
    const auto& tiles = snap.Tiles();
    for (const TileGeometry& a : tiles) {
        // An inactive tile has no partner, so its openness is not asked for.
        if (!a.active) continue;
        const Openness oa = snap.Evaluate(a, width);
        if (!oa.Free()) continue;
        for (const TileGeometry& b : tiles) {
            if (b.object == a.object || !b.active) continue;
            if (!TilesMatch(a.bone->type, a.bone->group, b.bone->type, b.bone->group)) continue;
            const Openness ob = snap.Evaluate(b, width);
            if (!ob.Free()) continue;
            ++hints;
            a.bone->ShowHint();
            b.bone->ShowHint();
            startWiggle(*a.bone, oa.left, oa.right);
            startWiggle(*b.bone, ob.left, ob.right);
            return;
        }
    }
    // No pair to show: say so, with the way out.
    for (const TileGeometry& t : tiles)
        if (t.active) {
            showNoMoves(true);
            return;
        }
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

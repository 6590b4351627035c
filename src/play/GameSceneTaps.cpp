// The game screen's taps and matching: the free-tile rules asked of a tapped tile, selection, pairs.
#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/RoutineScheduler.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/AdScheduler.h"
#include "play/Bone.h"
#include "play/EventManager.h"
#include "play/FinishDialog.h"
#include "play/FormList.h"
#include "play/FreeTileRules.h"
#include "play/GameSceneParts.h"
#include "play/Lesson.h"
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

namespace ts {

using namespace gamescene;

std::optional<Openness> GameScene::opennessOf(GameObject* tile) const {
    // A tile out of play (flying to the tray, taken) is judged on its place with the others as they are.
    const size_t id = tile ? tileId(tile) : tileRefs.size();
    if (id >= tilePlace.size() || tilePlace[id] < 0 || static_cast<size_t>(tilePlace[id]) >= board.Size()) return std::nullopt;
    return OpennessOf(board, static_cast<size_t>(tilePlace[id]));
}

bool GameScene::IsOpenLeft(GameObject* tile) const {
    const auto o = opennessOf(tile);
    return o && o->left;
}

bool GameScene::IsOpenRight(GameObject* tile) const {
    const auto o = opennessOf(tile);
    return o && o->right;
}

bool GameScene::IsOpenAbove(GameObject* tile) const {
    const auto o = opennessOf(tile);
    return o && o->above;
}

void GameScene::startWiggle(Bone& b, bool openLeft, bool openRight) {
    if (openLeft) b.Selection(true, -1);
    else if (openRight) b.Selection(true, +1);
}

namespace {
constexpr const char* kHeldGlowName = "HeldGlow";

GameObject* HeldGlowOf(GameObject* tile) {
    if (!tile) return nullptr;
    for (GameObject* c : tile->Children())
        if (c->name == kHeldGlowName) return c;
    return nullptr;
}
}  // namespace

std::vector<GameObject*> GameScene::OutlinedHolders() const {
    std::vector<GameObject*> out;
    for (const ObjectRef& r : outlined)
        if (GameObject* g = HeldGlowOf(r.Get()); g && g->ActiveSelf()) out.push_back(r.Get());
    return out;
}

void GameScene::clearHolders() {
    for (const ObjectRef& r : outlined)
        if (GameObject* g = HeldGlowOf(r.Get())) g->SetActive(false);
    outlined.clear();
}

void GameScene::outlineHolders(const std::vector<GameObject*>& holders) {
    engine().GetRoutines().Stop(holdersShown);
    clearHolders();
    for (GameObject* t : holders) {
        GameObject* glow = HeldGlowOf(t);
        if (!glow) {
            // The hint glow's frame and place, over the board's tiles (orders below 1000).
            const nlohmann::ordered_json desc = {
                {"name", kHeldGlowName},
                {"components",
                 {{"SpriteRenderer",
                   {{"sprite", kHeldGlowSprite}, {"order", 991}, {"size", {0.859375, 1.046875}}, {"pivot", {0.52955, 0.52612}}}}}}};
            glow = engine().InstantiateJson(desc, t, "Bone");
            if (!glow) continue;
        }
        glow->SetActive(true);
        glow->SetLocalPosition({0, 0, 0});
        outlined.emplace_back(t);
    }
    if (!outlined.empty()) holdersShown = StartRoutine(holdersRoutine());
}

Routine GameScene::holdersRoutine() {
    co_await WaitSeconds{kHoldersShown};
    clearHolders();
}

void GameScene::handleTap(Vec2 pixel) {
    // Tiles out of play (flying to the tray, lying in it, on a shuffle flight) are seen through:
    // the tap is meant for the tile in play beneath.
    BoxCollider* hit = engine().Raycast(engine().ScreenToWorld(pixel), [](const GameObject& o) {
        const Bone* b = o.tag == kTileTag ? o.GetComponent<Bone>() : nullptr;
        return !b || b->active;
    });
    GameObject* tapped = hit ? &hit->gameObject() : nullptr;
    const bool onTile = tapped && tapped->tag == kTileTag && tapped->GetComponent<Bone>();
    // On small tiles a finger lands beside the free tile it meant, in a gap or on the edge of a
    // blocked neighbour: the tap goes to the nearest free tile within reach.
    if (GameObject* near = nearFreeTile(engine().ScreenToWorld(pixel), onTile ? tapped : nullptr)) {
        tapTile(near);
        return;
    }
    if (!onTile) {
        // The empty table (not a tile lying in the tray): the selection is taken back.
        GameObject* first = firstBone.Get();
        if (first && tapEmptyDeselects && !hit && !engine().Raycast(engine().ScreenToWorld(pixel))) {
            Bone* fb = BoneOf(first);
            SetTileColour(fb, kNormalColour);
            if (fb) fb->Selection(false, 0);
            firstBone.Reset();
        }
        return;
    }
    tapTile(tapped);
}

GameObject* GameScene::nearFreeTile(Vec2 world, GameObject* under) const {
    constexpr float kReach = 0.2f;  // how far beside a tile a tap still reaches it, in tile sizes
    const TileSnapshot s(engine());  // what is drawn where: the rectangles the finger may be near
    const BoardNow now = boardNow();
    auto free = [&](const GameObject* o) {
        const size_t p = placeInPlay(now, o);
        return p != SIZE_MAX && IsFree(now.board, p);
    };
    if (under && free(under)) return nullptr;  // the tile under the finger is free: it is the one
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (const TileGeometry& t : s.Tiles()) {
        if (!t.active || !t.hasCollider || t.bounds.Width() <= 0 || t.bounds.Height() <= 0) continue;
        // The distance outside the tile's rectangle, in tile widths and heights.
        const float dx = std::max({0.f, t.bounds.minX - world.x, world.x - t.bounds.maxX}) / t.bounds.Width();
        const float dy = std::max({0.f, t.bounds.minY - world.y, world.y - t.bounds.maxY}) / t.bounds.Height();
        if (dx > kReach || dy > kReach) continue;
        const float d = std::hypot(dx, dy);
        if ((!best || d < bestDistance) && free(t.object)) {
            best = t.object;
            bestDistance = d;
        }
    }
    return best;
}

void GameScene::tapTile(GameObject* tapped) {
    Bone* tb = BoneOf(tapped);
    if (!tb) return;

    const BoardNow now = boardNow();
    const size_t id = tileId(tapped);
    if (id >= tilePlace.size() || tilePlace[id] < 0 || static_cast<size_t>(tilePlace[id]) >= now.board.Size()) return;
    const auto place = static_cast<size_t>(tilePlace[id]);
    const Openness open = OpennessOf(now.board, place);
    if (!open.Free()) {
        tb->WrongRotation();
        // A player learns the rule by playing: the tiles that hold this one light up for a moment.
        std::vector<GameObject*> holders;
        for (const size_t h : Holders(now.board, place))
            if (now.on[h]) holders.push_back(now.on[h]);
        outlineHolders(holders);
        ++heldTaps;
        if (Lesson* l = ActiveLesson(engine())) l->Saw(Lesson::Did::HeldTap);
        return;
    }

    GameObject* first = firstBone.Get();
    if (first && !secondBone.Get()) {
        Bone* fb = BoneOf(first);
        if (first == tapped) {
            SetTileColour(fb, kNormalColour);
            if (fb) fb->Selection(false, 0);
            firstBone.Reset();
            return;
        }
        secondBone = tapped;
        SetTileColour(fb, kNormalColour);
        SetTileColour(tb, kNormalColour);
        // The faces are the board's: what a tile object shows follows from them.
        const size_t firstPlace = placeInPlay(now, first);
        const bool match = fb && tb->active && firstPlace != SIZE_MAX && TilesMatch(board.FaceAt(firstPlace), board.FaceAt(place));
        if (!match) {
            if (fb) fb->Selection(false, 0);
            firstBone.Reset();
            secondBone.Reset();
            return;
        }
        dispatchPair(first, tapped);
        return;
    }

    if (!firstBone.Get() && tb->active) {
        firstBone = tapped;
        SetTileColour(tb, kSelectedColour);
        startWiggle(*tb, open.left, open.right);
    }
}

void GameScene::dispatchPair(GameObject* first, GameObject* second) {
    Bone* a = BoneOf(first);
    Bone* b = BoneOf(second);
    a->Selection(false, 0);
    b->Selection(false, 0);
    // Kept even with undo switched off: a kept game accounts for every tile taken.
    history.push_back({false, {recordOf(first), recordOf(second)}});
    const int pa = history.back().tiles[0].place, pb = history.back().tiles[1].place;
    const bool groupPair = pa >= 0 && pb >= 0 && static_cast<size_t>(std::max(pa, pb)) < board.Size() &&
                           board.FaceAt(static_cast<size_t>(pa)).group >= 1 &&
                           board.FaceAt(static_cast<size_t>(pa)).group == board.FaceAt(static_cast<size_t>(pb)).group;
    if (pa >= 0 && pb >= 0 && static_cast<size_t>(std::max(pa, pb)) < board.Size()) {
        if (std::optional<Board> next = Take(board, static_cast<size_t>(pa), static_cast<size_t>(pb))) board = std::move(*next);
        else {
            // Not a pair the rules allow (a board set up by hand): both leave play all the same.
            board.SetInPlay(static_cast<size_t>(pa), false);
            board.SetInPlay(static_cast<size_t>(pb), false);
        }
    }
    progress = true;
    ++matchCount;
    noteStatistics();
    for (GameObject* o : {first, second})
        if (size_t id = tileId(o); id < matchOrder.size()) matchOrder[id] = matchCount;
    a->taken = b->taken = matchCount;
    const Vec3 p1 = first->Position(), p2 = second->Position();
    const float d = Vec3::Distance(p1, p2);
    const Vec3 cross = p1 + (p2 - p1).Normalized() * (d * 0.5f);
    a->boundedBone = second;
    b->boundedBone = first;
    a->Move(cross);
    b->Move(cross);
    // Move chose each tile's tray slot: an undo that lays this pair back in the tray uses the same.
    history.back().tiles[0].side = a->Motion().signX;
    history.back().tiles[1].side = b->Motion().signX;
    EventManager::Sound("move", 1.1f - Vec3::Distance(first->Position(), second->Position()) / 100.f);
    a->active = false;
    b->active = false;
    firstBone.Reset();
    secondBone.Reset();
    // Every pair is kept at once: a phone may end a page in the background without a word.
    KeepGame();
    if (Lesson* l = ActiveLesson(engine())) l->Saw(groupPair ? Lesson::Did::GroupPair : Lesson::Did::Pair);
}

}  // namespace ts

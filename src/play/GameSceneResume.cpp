// The game screen's unfinished games: kept in the data folder when the screen goes (Home, Escape,
// the window closed) or the window is hidden, and put back when the form is played again.
#include <algorithm>

#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "play/Bone.h"
#include "play/GameScene.h"
#include "play/SavedGame.h"

namespace ts {

namespace {
Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }
bool OnShuffleFlight(const Bone& b) { return b.Motion().shuffleForward || b.Motion().shuffleBack; }
}  // namespace

void GameScene::OnDestroy() { KeepGame(); }

bool GameScene::hasProgress() const { return progress; }

void GameScene::KeepGame() {
    // A board just dealt and left untouched is not worth a "Continue" next time.
    if (!resumeGames || gameKey.empty() || finished || !hasProgress() || engine().DataFolder().empty()) return;
    SavedGame g;
    g.form = gameKey;
    g.tileCount = static_cast<int>(tileRefs.size());
    g.tileSet = tileSetInUse;
    g.time = time;
    g.undos = undos;

    // Of the taken tiles still about (in the tray or on their way to it), only the last pair
    // stays in the tray, as the next landing would leave it.
    int lastPair = 0;
    for (size_t id = 0; id < tileRefs.size(); ++id)
        if (Bone* b = BoneOf(tileRefs[id].Get()); b && !b->active && !OnShuffleFlight(*b))
            lastPair = std::max(lastPair, matchOrder[id]);
    for (size_t id = 0; id < tileRefs.size(); ++id) {
        GameObject* o = tileRefs[id].Get();
        Bone* b = BoneOf(o);
        if (!b) continue;  // taken long ago
        SavedGame::Tile t;
        t.id = static_cast<int>(id);
        t.type = b->type;
        t.order = b->Sprite() ? b->Sprite()->order : 0;
        if (b->active || OnShuffleFlight(*b)) {
            const Vec3 rest = b->RestingPosition();
            t.at = o->Parent() ? o->Parent()->InverseTransformPoint(rest) : rest;
            g.board.push_back(t);
        } else if (lastPair > 0 && matchOrder[id] == lastPair) {
            t.side = b->Motion().signX < 0 ? -1.f : 1.f;
            g.tray.push_back(t);
        }
    }
    for (const UndoStep& step : history) {
        SavedGame::Step s{step.shuffle, {}};
        for (const TileRecord& r : step.tiles)
            s.tiles.push_back(
                {static_cast<int>(r.id), r.localPosition, r.localScale, r.order, r.type, r.layer, r.side});
        g.history.push_back(std::move(s));
    }
    if (WriteSavedGame(engine(), g))
        engine().LogLine("Kept the unfinished game of " + gameKey + " (" + std::to_string(g.board.size()) +
                         " tiles left, " + FormatTime(time) + ")");
}

bool GameScene::restoreGame() {
    Engine& e = engine();
    std::optional<SavedGame> g = ReadSavedGame(e, gameKey);
    if (!g) return false;
    const size_t n = tileRefs.size();
    bool fits = static_cast<size_t>(g->tileCount) == n;
    for (size_t id = 0; fits && id < n; ++id) fits = BoneOf(tileRefs[id].Get()) && tileParents[id].Get();
    if (!fits) {
        KeepSavedGameAside(e, gameKey,
                           "does not fit the form (" + std::to_string(g->tileCount) + " tiles, the form has " +
                               std::to_string(n) + ")");
        return false;
    }

    std::vector<const SavedGame::Tile*> onBoard(n, nullptr), inTray(n, nullptr);
    for (const auto& t : g->board) onBoard[static_cast<size_t>(t.id)] = &t;
    for (const auto& t : g->tray) inTray[static_cast<size_t>(t.id)] = &t;
    auto face = [&](Bone* b, int type) {
        const std::string image = FaceImage(bonesImages, type);
        b->type = type;
        b->group = GroupOfImage(image);
        if (b->Sprite()) b->Sprite()->sprite = TileImagePath(g->tileSet, image);
    };
    for (size_t id = 0; id < n; ++id) {
        GameObject* o = tileRefs[id].Get();
        Bone* b = BoneOf(o);
        if (const SavedGame::Tile* t = onBoard[id]) {
            face(b, t->type);
            if (b->Sprite()) b->Sprite()->order = t->order;
            // Flies in as a deal does (from where the deal launched it) to its kept place.
            const Vec3 place = tileParents[id].Get()->TransformPoint(t->at);
            o->SetPosition({place.x, o->Position().y, place.z});
            b->MoveToPosition(place);
        } else if (const SavedGame::Tile* t = inTray[id]) {
            face(b, t->type);
            b->RestInTray(t->side);
        } else {
            // Taken earlier: out of the tile list at once, gone at the end of the frame.
            b->active = false;
            o->tag = "Untagged";
            e.Destroy(o);
        }
    }
    history.clear();
    for (const SavedGame::Step& s : g->history) {
        UndoStep step{s.shuffle, {}};
        for (const SavedGame::Record& r : s.tiles) {
            const std::string image = FaceImage(bonesImages, r.type);
            TileRecord rec;
            rec.id = static_cast<size_t>(r.id);
            rec.parent = tileParents[rec.id];
            rec.localPosition = r.at;
            rec.localScale = r.scale;
            rec.order = r.order;
            rec.type = r.type;
            rec.group = GroupOfImage(image);
            rec.layer = r.layer;
            rec.sprite = TileImagePath(g->tileSet, image);
            rec.side = r.side;
            step.tiles.push_back(std::move(rec));
        }
        history.push_back(std::move(step));
    }
    // The pairs were taken in the order of the history: the tray's pair is the newest of them,
    // and an undo finds the one before it there.
    matchOrder.assign(n, 0);
    matchCount = 0;
    for (const UndoStep& step : history) {
        if (step.shuffle) continue;
        ++matchCount;
        for (const TileRecord& r : step.tiles) matchOrder[r.id] = matchCount;
    }
    // Kept without a history (undo switched off): the tray's pair is the newest all the same.
    const auto untold = [&](const SavedGame::Tile& t) { return matchOrder[static_cast<size_t>(t.id)] == 0; };
    if (std::any_of(g->tray.begin(), g->tray.end(), untold)) {
        ++matchCount;
        for (const auto& t : g->tray)
            if (untold(t)) matchOrder[static_cast<size_t>(t.id)] = matchCount;
    }
    for (const auto& t : g->tray) {
        const auto id = static_cast<size_t>(t.id);
        if (Bone* b = BoneOf(tileRefs[id].Get())) b->taken = matchOrder[id];
    }
    tileSetInUse = g->tileSet;
    time = g->time;
    undos = g->undos;
    progress = true;
    movesCheckDue = true;
    e.LogLine("Continuing the unfinished game of " + gameKey + " (" + std::to_string(g->board.size()) + " tiles left, " +
              FormatTime(time) + ")");
    return true;
}

}  // namespace ts

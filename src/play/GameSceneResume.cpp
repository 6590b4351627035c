// The game screen's unfinished games: kept in the data folder when the screen goes (Home, Escape,
// the window closed) or the window is hidden, and put back when the form is played again.
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "play/Bone.h"
#include "play/GameScene.h"
#include "play/GameStats.h"
#include "play/SavedGame.h"
#include "play/TestPlay.h"

namespace ts {

namespace {
Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }
bool OnShuffleFlight(const Bone& b) { return b.Motion().shuffleForward || b.Motion().shuffleBack; }
}  // namespace

void GameScene::OnDestroy() {
    noteStatistics();
    KeepGame();
}

bool GameScene::hasProgress() const { return progress; }

bool GameScene::recordsStatistics() const { return keepStatistics && !relaxedPlay && !ActiveTestPlay(engine()); }

void GameScene::startStatistics() {
    const std::string form = FormName();
    if (!recordsStatistics() || form.empty()) return;
    // A kept game continued is the game it was; a fresh deal gives up the form's game in play,
    // which so counts as lost.
    if (progress) statsId = OpenGameOf(engine(), form);
    else AbandonOpenGame(engine(), form);
}

void GameScene::noteStatistics() {
    // A game counts as started with its first pair taken: a deal left untouched is no game.
    const std::string form = FormName();
    if (!recordsStatistics() || finished || form.empty() || matchCount == 0) return;
    if (statsId.empty()) statsId = BeginGameRecord(engine(), form, time, hints, undos, deal);
    else UpdateGameRecord(engine(), statsId, time, hints, undos);
}

void GameScene::KeepGame() {
    // A board just dealt and left untouched is not worth a "Continue" next time.
    // The daily deal is played in one sitting: the game kept of its form stays as it was.
    if (!resumeGames || gameKey.empty() || finished || !hasProgress() || engine().DataFolder().empty() ||
        keepLeftAlone || !dailyDate.empty())
        return;
    SavedGame g;
    g.form = gameKey;
    g.tileCount = static_cast<int>(tileRefs.size());
    g.tileSet = tileSetInUse;
    g.time = time;
    g.undos = undos;
    g.hints = hints;
    g.deal = deal;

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
        const bool onBoard = tilePlace[id] >= 0 && static_cast<size_t>(tilePlace[id]) < board.Size() &&
                             board.InPlay(static_cast<size_t>(tilePlace[id]));
        if (onBoard) t.type = board.FaceAt(static_cast<size_t>(tilePlace[id])).type;
        if (b->active || OnShuffleFlight(*b)) {
            const Vec3 rest = b->RestingPosition();
            t.at = o->Parent() ? o->Parent()->InverseTransformPoint(rest) : rest;
            g.board.push_back(t);
        } else if (lastPair > 0 && matchOrder[id] == lastPair) {
            t.side = b->Motion().signX < 0 ? -1.f : 1.f;
            g.tray.push_back(t);
        }
    }
    if (g.board.empty()) {
        // The last pair is on its way to the tray: nothing is left to continue.
        RemoveSavedGame(engine(), gameKey);
        return;
    }
    for (const UndoStep& step : history) {
        SavedGame::Step s{step.shuffle, {}};
        for (const StepTile& r : step.tiles) {
            // The kept form names the place and also spells out where it lies and how it draws.
            const bool known = r.place >= 0 && static_cast<size_t>(r.place) < formPlaces.size() && r.id < tileParents.size() &&
                               tileParents[r.id].Get() && tileParents[static_cast<size_t>(r.place)].Get();
            const auto place = static_cast<size_t>(std::max(r.place, 0));
            s.tiles.push_back({static_cast<int>(r.id), known ? placeUnder(place, r.id) : Vec3{},
                               r.id < formPlaces.size() ? formPlaces[r.id].scale : Vec3{1, 1, 1}, known ? formPlaces[place].order : 0,
                               r.face.type, known ? formPlaces[place].layer : 0, r.side, r.place});
        }
        g.history.push_back(std::move(s));
    }
    if (WriteSavedGame(engine(), g))
        engine().LogLine("Kept the unfinished game of " + gameKey + " (" + std::to_string(g.board.size()) +
                         " tiles left, " + FormatTime(time) + ")");
}

Vec3 GameScene::placeUnder(size_t place, size_t id) const {
    GameObject* from = tileParents[place].Get();
    GameObject* to = tileParents[id].Get();
    return to->InverseTransformPoint(from->TransformPoint(formPlaces[place].at));
}

bool GameScene::restoreGame() {
    Engine& e = engine();
    KeptFile found = KeptFile::None;
    std::optional<SavedGame> g = ReadSavedGame(e, gameKey, &found);
    keepLeftAlone = found == KeptFile::LeftAlone;
    if (!g) return false;
    if (const std::string fault = placeKeptGame(*g); !fault.empty()) {
        keepLeftAlone = !KeepSavedGameAside(e, gameKey, fault);
        return false;
    }
    layKeptTiles(*g);
    restoreHistory(*g);
    tileSetInUse = g->tileSet;
    time = g->time;
    undos = g->undos;
    hints = g->hints;
    // A game kept before deals had codes continues without one: no code is better than a wrong one.
    deal = g->deal;
    progress = true;
    movesCheckDue = true;
    e.LogLine("Continuing the unfinished game of " + gameKey + " (" + std::to_string(g->board.size()) + " tiles left, " +
              FormatTime(time) + ")");
    return true;
}

std::string GameScene::placeKeptGame(SavedGame& g) const {
    const size_t n = tileRefs.size();
    bool fits = static_cast<size_t>(g.tileCount) == n;
    for (size_t id = 0; fits && id < n; ++id) fits = BoneOf(tileRefs[id].Get()) && tileParents[id].Get();
    // Places are compared in the form root's units, where they lie one layer apart.
    std::vector<Vec3> places;
    GameObject* root = Form.Get();
    for (size_t k = 0; fits && root && k < n; ++k)
        places.push_back(root->InverseTransformPoint(tileParents[k].Get()->TransformPoint(formPlaces[k].at)));
    auto placeAt = [&](int id, Vec3 at) {
        const Vec3 p = root->InverseTransformPoint(tileParents[static_cast<size_t>(id)].Get()->TransformPoint(at));
        for (size_t k = 0; k < places.size(); ++k)
            if (std::abs(p.x - places[k].x) < 0.01f && std::abs(p.y - places[k].y) < 0.01f &&
                std::abs(p.z - places[k].z) < 0.01f)
                return static_cast<int>(k);
        return -1;
    };
    if (!fits || !root)
        return "does not fit the form (" + std::to_string(g.tileCount) + " tiles, the form has " + std::to_string(n) + ")";
    if (std::string where = PlaceSavedGame(g, placeAt); !where.empty()) return "does not fit the form (" + where + ")";
    return {};
}

void GameScene::layKeptTiles(const SavedGame& g) {
    const size_t n = tileRefs.size();
    std::vector<const SavedGame::Tile*> onBoard(n, nullptr), inTray(n, nullptr);
    for (const auto& t : g.board) onBoard[static_cast<size_t>(t.id)] = &t;
    for (const auto& t : g.tray) inTray[static_cast<size_t>(t.id)] = &t;
    auto face = [&](Bone* b, int type) {
        const std::string image = FaceImage(bonesImages, type);
        b->type = type;
        b->group = GroupOfImage(image);
        if (b->Sprite()) {
            b->Sprite()->sprite = TileImagePath(g.tileSet, image);
            b->Sprite()->shadow = TileImagePath(g.tileSet, kTileShadowImage);
        }
    };
    // The board as kept: the faces on their places in play, every other place out of play.
    std::vector<Face> faces(layout ? layout->Size() : 0);
    std::vector<uint8_t> inPlay(faces.size(), 0);
    for (size_t id = 0; id < n; ++id) {
        GameObject* o = tileRefs[id].Get();
        Bone* b = BoneOf(o);
        if (const SavedGame::Tile* t = onBoard[id]) {
            // Drawn and layered as its place is.
            const auto place = static_cast<size_t>(t->place);
            face(b, t->type);
            if (place < faces.size()) {
                faces[place] = {b->type, b->group};
                inPlay[place] = 1;
            }
            if (b->Sprite()) b->Sprite()->order = formPlaces[place].order;
            b->layer = formPlaces[place].layer;
            tilePlace[id] = t->place;
            // Flies in as a deal does (from where the deal launched it) to its kept place.
            const Vec3 to = tileParents[id].Get()->TransformPoint(placeUnder(place, id));
            o->SetPosition({to.x, o->Position().y, to.z});
            b->MoveToPosition(to);
        } else if (const SavedGame::Tile* t = inTray[id]) {
            face(b, t->type);
            b->RestInTray(t->side);
        } else {
            // Taken earlier: out of the tile list at once, gone at the end of the frame.
            b->active = false;
            o->tag = "Untagged";
            engine().Destroy(o);
        }
    }
    if (!layout) return;
    board = Board(layout, std::move(faces));
    for (size_t p = 0; p < inPlay.size(); ++p)
        if (!inPlay[p]) board.SetInPlay(p, false);
}

void GameScene::restoreHistory(const SavedGame& g) {
    history.clear();
    for (const SavedGame::Step& s : g.history) {
        UndoStep step{s.shuffle, {}};
        // A kept record names its place (found from its position in an older file): the move is
        // that tile, that place and its face; its drawing follows from them.
        for (const SavedGame::Record& r : s.tiles)
            step.tiles.push_back({static_cast<size_t>(r.id), r.place, {r.type, GroupOfImage(FaceImage(bonesImages, r.type))}, r.side});
        history.push_back(std::move(step));
    }
    // The pairs were taken in the order of the history: the tray's pair is the newest of them,
    // and an undo finds the one before it there.
    matchOrder.assign(tileRefs.size(), 0);
    matchCount = 0;
    for (const UndoStep& step : history) {
        if (step.shuffle) continue;
        ++matchCount;
        for (const StepTile& r : step.tiles) {
            matchOrder[r.id] = matchCount;
            tilePlace[r.id] = r.place;
            // A taken tile's face stays on its place out of play, as a pair taken leaves it.
            if (r.place >= 0 && static_cast<size_t>(r.place) < board.Size() && !board.InPlay(static_cast<size_t>(r.place)))
                board.SetFace(static_cast<size_t>(r.place), r.face);
        }
    }
    for (const auto& t : g.tray) {
        const auto id = static_cast<size_t>(t.id);
        if (Bone* b = BoneOf(tileRefs[id].Get())) b->taken = matchOrder[id];
    }
}

}  // namespace ts

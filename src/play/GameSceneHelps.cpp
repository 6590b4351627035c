// The game screen's helps: hint, free-tile highlight, shuffle, undo, pause and the no-moves banner.
#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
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

void GameScene::Hint() {
    if (Lesson* l = ActiveLesson(engine())) l->Saw(Lesson::Did::Hint);
    if (Bone* f = BoneOf(firstBone.Get())) f->Selection(false, 0);
    firstBone.Reset();
    secondBone.Reset();
    // A shuffle or an undo still flying: the search waits for the board, the hint does not.
    if (!safeHint || !boardStill()) return plainHint();
    SearchBoard();
    hintPending = true;
    if (clearSearch->Verdict() != ClearVerdict::Searching) return onVerdict();
    // Most boards are decided within the press's own slice; the others answer in a later frame.
    runSearch(searchSliceMs);
}

RoutineId GameScene::Backlight(float delay, bool reset) { return StartRoutine(backlightRoutine(delay, reset)); }

void GameScene::RefreshHighlight(bool reset) {
    // The selected tile keeps its colour; tiles out of play (flying, in the tray) are left alone.
    GameObject* selected = firstBone.Get();
    if (backlightON) {
        const BoardNow now = boardNow();
        for (size_t p = 0; p < now.on.size(); ++p) {
            Bone* b = BoneOf(now.on[p]);
            if (!b || now.on[p] == selected) continue;
            if (IsFree(now.board, p)) b->FadeIn();
            else b->FadeOut();
        }
    }
    if (reset) {
        for (GameObject* o : engine().FindAllWithTag(kTileTag))
            if (Bone* b = BoneOf(o); b && b->active && o != selected) b->FadeIn();
    }
}

Routine GameScene::backlightRoutine(float delay, bool reset) {
    if (delay > 0) co_await WaitSeconds{delay};
    else co_await NextFrame{};

    RefreshHighlight(reset);
    co_await NextFrame{};
}

void GameScene::Shuffle() {
    if (rehearsing) return;
    if (Lesson* l = ActiveLesson(engine())) l->Saw(Lesson::Did::Shuffle);
    firstBone.Reset();
    secondBone.Reset();
    finishDeal();  // places are read from the layout, never from tiles still flying in
    if (solvableShuffle) {
        // Pressed again while the last shuffle still flies: that one lands first. Tiles in flight
        // are out of play, and an arrangement worked out without them could not be counted on.
        engine().ForEachWithTag(kTileTag, [](GameObject* o) {
            if (Bone* b = BoneOf(o)) b->FinishShuffle();
        });
    }
    ShuffleSet set = shuffleSet();
    if (set.tiles.empty()) return;
    std::optional<PreparedShuffle> prepared = takePrepared(set);

    // The undo step: read with the arrangement when that holds, so that the press does less.
    UndoStep step{true, {}};
    if (prepared && prepared->record.size() == set.tiles.size()) {
        step.tiles = std::move(prepared->record);
    } else {
        step.tiles.reserve(set.tiles.size());
        for (size_t k = 0; k < set.tiles.size(); ++k) step.tiles.push_back(recordOf(&set.tiles[k]->gameObject(), set.ids[k]));
    }
    history.push_back(std::move(step));
    progress = true;
    showNoMoves(false);

    reseed();
    const std::vector<size_t> placeOf = arrangeShuffle(set, prepared);
    // The board first: each place takes the face of the tile sent to it.
    std::vector<std::pair<size_t, Face>> moved;
    for (size_t k = 0; k < set.tiles.size(); ++k) {
        const size_t id = set.ids[k];
        const int to = set.places[placeOf[k]].place;
        if (id < tilePlace.size() && tilePlace[id] >= 0 && static_cast<size_t>(tilePlace[id]) < board.Size() && to >= 0 &&
            static_cast<size_t>(to) < board.Size())
            moved.emplace_back(static_cast<size_t>(to), board.FaceAt(static_cast<size_t>(tilePlace[id])));
    }
    for (const auto& [place, face] : moved) board.SetFace(place, face);
    for (size_t k = 0; k < set.tiles.size(); ++k) {
        Bone* b = set.tiles[k];
        const ShufflePlace& to = set.places[placeOf[k]];
        if (b->Sprite()) b->Sprite()->order = to.order;
        // The tile takes the layer of its new place with it.
        if (const size_t id = set.ids[k]; id < tilePlace.size() && to.place >= 0) {
            tilePlace[id] = to.place;
            b->layer = formPlaces[static_cast<size_t>(to.place)].layer;
        }
        b->Shuffle({0, 0, 0}, to.position);
    }
    tintLayers();  // each tile takes its new layer's colour
    Backlight(1, false);
    movesCheckDue = true;
}

GameScene::ShuffleSet GameScene::shuffleSet() {
    // Each tile's id, looked up once: asking tileId for every tile walks the list for each.
    std::vector<std::pair<const GameObject*, size_t>> ids;
    ids.reserve(tileRefs.size());
    for (size_t i = 0; i < tileRefs.size(); ++i)
        if (const GameObject* t = tileRefs[i].Get()) ids.emplace_back(t, i);
    std::sort(ids.begin(), ids.end());
    const std::vector<GameObject*> tiles = engine().FindAllWithTag(kTileTag);
    ShuffleSet set;
    set.tiles.reserve(tiles.size());
    set.ids.reserve(tiles.size());
    set.places.reserve(tiles.size());
    for (GameObject* o : tiles) {
        Bone* b = BoneOf(o);
        if (!b || !b->active) continue;
        // A wiggling tile is read at its resting place, so every tile lands on the layout's grid.
        b->Selection(false, 0);
        set.tiles.push_back(b);
        const auto found = std::lower_bound(ids.begin(), ids.end(), std::pair<const GameObject*, size_t>{o, 0});
        const size_t id = found != ids.end() && found->first == o ? found->second : tileRefs.size();
        set.ids.push_back(id);
        set.places.push_back({o->Position(), b->Sprite() ? b->Sprite()->order : 0, id < tilePlace.size() ? tilePlace[id] : -1});
        b->FadeIn();
    }
    return set;
}

std::optional<GameScene::PreparedShuffle> GameScene::takePrepared(const ShuffleSet& set) {
    // An arrangement worked out ahead holds while the same tiles stand where they stood then.
    std::optional<PreparedShuffle> prepared = std::move(preparedShuffle);
    preparedShuffle.reset();
    shufflePrepDue = false;  // the next one is worked out once this shuffle has landed
    if (prepared && (!prepared->searched || prepared->tiles.size() != set.tiles.size() ||
                     prepared->zoom != (Form.Get() ? Form.Get()->LocalScale() : Vec3{})))
        prepared.reset();
    for (size_t k = 0; prepared && k < set.tiles.size(); ++k) {
        const GameObject& o = set.tiles[k]->gameObject();
        const ShuffleTile f = shuffleFaceAt(set.places[k].place);
        if (prepared->tiles[k] != PreparedShuffle::Tile{&o, o.Position(), f.type, f.group, set.places[k].order})
            prepared.reset();
    }
    return prepared;
}

std::vector<size_t> GameScene::arrangeShuffle(ShuffleSet& set, std::optional<PreparedShuffle>& prepared) {
    Device& dev = engine().GetDevice();
    std::optional<std::vector<size_t>> placeOf;
    if (solvableShuffle && prepared && prepared->placeOf) {
        placeOf = std::move(prepared->placeOf);
    } else if (solvableShuffle) {
        std::vector<ShuffleTile> faces;
        for (const ShufflePlace& p : set.places) faces.push_back(shuffleFaceAt(p.place));
        placeOf = shufflePlaces(set.ids, faces, dev);
        if (!placeOf) engine().LogLine("Shuffle: no winnable arrangement found; the tiles go in random order");
    }
    if (placeOf) return *placeOf;
    MergeSortBy(set.places, [&dev](const ShufflePlace&, const ShufflePlace&) { return 1 - 2 * dev.RandomRange(0, 3); });
    std::vector<size_t> plain(set.tiles.size());
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = k;
    return plain;
}

void GameScene::pressShuffle() {
    if (rehearsing) return;
    if (!shuffleNextFrame) return Shuffle();
    if (shuffleDue) return;  // pressed twice in one frame: one shuffle
    shuffleDue = true;
    StartRoutine(shuffleNextFrameRoutine());
}

Routine GameScene::shuffleNextFrameRoutine() {
    co_await NextFrame{};
    shuffleDue = false;
    if (!finished) Shuffle();
}

size_t GameScene::tileId(const GameObject* o) const {
    for (size_t i = 0; i < tileRefs.size(); ++i)
        if (tileRefs[i].Get() == o) return i;
    return tileRefs.size();
}

GameScene::StepTile GameScene::recordOf(GameObject* tile) const { return recordOf(tile, tileId(tile)); }

GameScene::StepTile GameScene::recordOf(GameObject* tile, size_t id) const {
    StepTile r;
    r.id = id;
    if (r.id < tilePlace.size()) r.place = tilePlace[r.id];
    if (r.place >= 0 && static_cast<size_t>(r.place) < board.Size()) r.face = board.FaceAt(static_cast<size_t>(r.place));
    else if (const Bone* b = BoneOf(tile)) r.face = {b->type, b->group};
    return r;
}

std::optional<Vec3> GameScene::placeInWorld(int place, size_t id) const {
    if (place < 0 || static_cast<size_t>(place) >= formPlaces.size() || id >= tileParents.size()) return std::nullopt;
    const GameObject* parent = tileParents[id].Get();
    if (!parent || !tileParents[static_cast<size_t>(place)].Get()) return std::nullopt;
    return parent->TransformPoint(placeUnder(static_cast<size_t>(place), id));
}

void GameScene::Undo() {
    if (!undoEnabled || finished || paused) return;
    // The lesson's step is the press itself: a pair undone earlier leaves nothing to take back.
    if (Lesson* l = ActiveLesson(engine())) l->Saw(Lesson::Did::Undo);
    if (history.empty()) return;
    UndoStep step = std::move(history.back());
    history.pop_back();
    ++undos;
    if (Bone* f = BoneOf(firstBone.Get())) f->Selection(false, 0);
    firstBone.Reset();
    secondBone.Reset();
    finishDeal();
    showNoMoves(false);

    // The board goes back first: the move in reverse (each tile's face on the place it stood on,
    // in play there).
    for (const StepTile& r : step.tiles)
        if (r.id < tileRefs.size() && r.place >= 0 && static_cast<size_t>(r.place) < board.Size() && placeInWorld(r.place, r.id)) {
            board.SetFace(static_cast<size_t>(r.place), r.face);
            board.SetInPlay(static_cast<size_t>(r.place), true);
        }
    for (const StepTile& r : step.tiles) {
        if (r.id >= tileRefs.size()) continue;
        const std::optional<Vec3> at = placeInWorld(r.place, r.id);
        if (!at) continue;
        const Vec3 place = *at;
        const FormPlace& where = formPlaces[static_cast<size_t>(r.place)];
        GameObject* tile = tileRefs[r.id].Get();
        if (step.shuffle) {
            // The tile flies back to where the shuffle found it, with that place's draw order.
            Bone* b = BoneOf(tile);
            if (!b) continue;
            if (b->Sprite()) b->Sprite()->order = where.order;
            b->layer = where.layer;
            tilePlace[r.id] = r.place;
            b->Shuffle({0, 0, 0}, place);
            continue;
        }
        // A matched tile is made again where the old one is now (flying, or in the tray), and
        // flies back to its place. The old one leaves the tile list at once.
        Vec3 from = place;
        if (tile) {
            from = tile->Position();
            tile->tag = "Untagged";
            if (Bone* old = BoneOf(tile)) old->active = false;
            engine().Destroy(tile);
        } else if (GameObject* box = engine().Find("Box")) {
            from = box->Position();
        }
        if (r.id < matchOrder.size()) matchOrder[r.id] = 0;
        tilePlace[r.id] = r.place;
        GameObject* made = remakeTile(r);
        if (!made) continue;
        if (Bone* b = BoneOf(made)) {
            made->SetPosition({from.x, from.y, place.z});
            b->MoveToPosition(place);
        }
    }
    // The tray looks as it would had the undone pair never been taken.
    if (!step.shuffle) showTrayPair();
    tintLayers();
    Backlight(step.shuffle ? 1.f : 0.6f, false);
    movesCheckDue = true;
}

GameObject* GameScene::remakeTile(const StepTile& r) {
    if (r.id >= tileRefs.size() || !placeInWorld(r.place, r.id)) return nullptr;
    GameObject* parent = tileParents[r.id].Get();
    // The tile as its place and face draw it: the form's place, the tile's own scale, the set in use.
    const FormPlace& where = formPlaces[static_cast<size_t>(r.place)];
    const Vec3 at = placeUnder(static_cast<size_t>(r.place), r.id);
    const Vec3 scale = formPlaces[r.id].scale;
    nlohmann::ordered_json desc = {
        {"prefab", "Prefabs/Bone"},
        {"position", {at.x, at.y, at.z}},
        {"scale", {scale.x, scale.y, scale.z}},
        {"components",
         {{"SpriteRenderer", {{"sprite", TileImagePath(tileSetInUse, FaceImage(bonesImages, r.face.type))}, {"order", where.order}}},
          {"Bone", {{"type", r.face.type}, {"group", r.face.group}, {"layer", where.layer}}}}}};
    GameObject* made = engine().InstantiateJson(desc, parent, "undo");
    if (made && r.id < tileRefs.size()) tileRefs[r.id] = made;
    if (Bone* b = made ? BoneOf(made) : nullptr) b->reducedMotion = reducedMotion;
    return made;
}

void GameScene::showTrayPair() {
    auto last = std::find_if(history.rbegin(), history.rend(), [](const UndoStep& s) { return !s.shuffle; });
    if (last == history.rend()) return;
    for (size_t k = 0; k < last->tiles.size(); ++k) {
        const StepTile& r = last->tiles[k];
        if (r.id >= tileRefs.size()) continue;
        // Still about (in the tray, or on its way there): it shows by itself.
        if (GameObject* o = tileRefs[r.id].Get(); o && !o->PendingRemoval() && BoneOf(o)) continue;
        GameObject* made = remakeTile(r);
        if (Bone* b = BoneOf(made)) {
            // A record from before tray slots were kept: the pair's first tile took the left slot.
            const float side = r.side != 0 ? r.side : (k == 0 ? -1.f : 1.f);
            b->RestInTray(side);
            b->taken = matchOrder[r.id];
        }
    }
}

void GameScene::SetPaused(bool on) {
    if (finished) on = false;
    paused = on;
    if (GameObject* cover = engine().Find("PauseCover")) cover->SetActive(on);
}

bool GameScene::NoMovesShown() const {
    GameObject* banner = engine().Find("NoMoves");
    return banner && banner->ActiveInHierarchy();
}

void GameScene::placeNoMoves() { PlaceBanner(engine().Find("NoMoves"), noMovesPlacedFor); }

namespace {

// Canvas units to pixels for an element: the scale of the outermost canvas above it.
float CanvasScale(const GameObject& element) {
    float cs = 1;
    for (GameObject* p = element.Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>()) cs = c->ScaleFactor();
    return cs;
}

// What a banner must leave in sight, in screen pixels: the game's buttons and plates and the tray.
std::vector<Rect> KeepClearOf(Engine& e, const GameObject* banner) {
    std::vector<Rect> keepClear;
    for (const char* name : {"ButtonBar", "TimerPlate", "BestTime", "Undo", "Pause", "TilesLeftPlate", "NoMoves", "LessonPanel"})
        if (GameObject* o = e.Find(name); o && o != banner && o->ActiveInHierarchy()) {
            // A board played from memory (a lesson, the editor's test play) never shows a best time.
            if (o->name == "BestTime" && ActiveTestPlay(e)) continue;
            if (auto* r = o->GetComponent<RectTransform>()) keepClear.push_back(r->ScreenRect());
        }
    if (GameObject* box = e.Find("Box"))
        if (auto* sr = box->GetComponent<SpriteRenderer>()) {
            Vec2 c[4];
            sr->WorldQuad(c);
            for (Vec2& p : c) p = e.WorldToScreen(p);
            keepClear.push_back(Rect::Around(c));
        }
    return keepClear;
}

// The layout's bounds on the screen, in pixels; empty when there is no board.
Rect BoardOnScreen(Engine& e, const GameObject* form, const Rect& layoutBounds) {
    if (!form || layoutBounds.Width() <= 0) return {};
    const Vec3 a = form->TransformPoint({layoutBounds.minX, layoutBounds.minY, 0});
    const Vec3 b = form->TransformPoint({layoutBounds.maxX, layoutBounds.maxY, 0});
    const Vec2 pa = e.WorldToScreen({a.x, a.y}), pb = e.WorldToScreen({b.x, b.y});
    return {std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
}

// The smallest size of the texts shown under `root`; 1e9 when there are none.
float SmallestTextUnder(const GameObject& root) {
    float smallest = 1e9f;
    std::vector<GameObject*> under(root.Children().begin(), root.Children().end());
    while (!under.empty()) {
        GameObject* o = under.back();
        under.pop_back();
        if (auto* text = o->GetComponent<Text>(); text && o->ActiveInHierarchy()) smallest = std::min(smallest, text->fontSize);
        under.insert(under.end(), o->Children().begin(), o->Children().end());
    }
    return smallest;
}

float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
    const float h = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
    return w > 0 && h > 0 ? w * h : 0.f;
}

// Scans the screen for the centre of a banner of `size` pixels that covers none of `keepClear`
// and least of the board, nearest the middle of the board's upper edge.
Vec2 BannerSpot(Vec2 size, const Rect& board, const std::vector<Rect>& keepClear, float W, float H) {
    const float bw = size.x, bh = size.y;
    const float margin = 0.015f * std::min(W, H);
    const Vec2 want{board.Width() > 0 ? (board.minX + board.maxX) / 2 : W / 2,
                    board.Height() > 0 ? board.maxY + bh / 2 + margin : H * 0.8f};
    constexpr int kSteps = 48;
    float bestScore = 1e30f;
    Vec2 at = want;
    for (int iy = 0; iy <= kSteps; ++iy)
        for (int ix = 0; ix <= kSteps; ++ix) {
            const float cx = margin + bw / 2 + (W - 2 * margin - bw) * static_cast<float>(ix) / kSteps;
            const float cy = margin + bh / 2 + (H - 2 * margin - bh) * static_cast<float>(iy) / kSteps;
            const Rect r{cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2};
            const Rect padded{r.minX - margin, r.minY - margin, r.maxX + margin, r.maxY + margin};
            float covered = 0;
            for (const Rect& c : keepClear) covered += Overlap(padded, c);
            const float score = covered * 1e6f + Overlap(r, board) * 10.f + std::hypot(cx - want.x, cy - want.y);
            if (score < bestScore) {
                bestScore = score;
                at = {cx, cy};
            }
        }
    return at;
}

// Lays out every element under `root` again, after `root` moved or was scaled.
void LayOutChildren(const GameObject& root) {
    std::vector<GameObject*> stack(root.Children().begin(), root.Children().end());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (auto* c = g->GetComponent<RectTransform>()) c->Layout();
        stack.insert(stack.end(), g->Children().begin(), g->Children().end());
    }
}

}  // namespace

void GameScene::PlaceBanner(GameObject* banner, std::vector<float>& placedFor) {
    Engine& e = engine();
    auto* rt = banner ? banner->GetComponent<RectTransform>() : nullptr;
    if (!rt || !banner->ActiveInHierarchy()) return;
    const float W = static_cast<float>(e.Screen().width), H = static_cast<float>(e.Screen().height);
    const float cs = CanvasScale(*banner);  // canvas units to pixels
    const std::vector<Rect> keepClear = KeepClearOf(e, banner);
    const Rect board = BoardOnScreen(e, Form.Get(), layoutBounds);
    // Placed again only when the screen, the board or what it must leave in sight changed.
    std::vector<float> key{W, H, board.minX, board.minY, board.maxX, board.maxY};
    for (const Rect& r : keepClear) key.insert(key.end(), {r.minX, r.minY});
    if (key == placedFor) return;
    placedFor = key;

    // The design size at a scale whose smallest text (the button's) is at least the menus' floor
    // (14 px per 400 px of the shorter side), and never wider than the screen.
    const Vec2 design = rt->Size();
    const float smallest = SmallestTextUnder(*banner);
    const float floorPx = 14.f * std::min(W, H) / 400.f;
    float k = smallest < 1e9f ? std::max(1.f, floorPx / (smallest * cs) * 1.02f) : 1.f;
    k = std::min(k, 0.96f * W / (design.x * cs));
    const Vec2 at = BannerSpot({design.x * k * cs, design.y * k * cs}, board, keepClear, W, H);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->fitParent = false;
    rt->offsetMin = {at.x / cs - design.x / 2, at.y / cs - design.y / 2};
    rt->offsetMax = {at.x / cs + design.x / 2, at.y / cs + design.y / 2};
    banner->SetLocalScale({k, k, 1});
    rt->Layout();
    LayOutChildren(*banner);
}

void GameScene::checkMoves() {
    if (rehearsing) return;
    // Judged once the board stands still: no tile on a shuffle flight or flying back to its place.
    // (Asked every frame while a shuffle flies: the tiles are looked at in place, no list made.)
    bool inPlay = false, flying = false;
    engine().ForEachWithTag(kTileTag, [&](GameObject* o) {
        const Bone* b = BoneOf(o);
        if (!b) return;
        const BoneMotion& m = b->Motion();
        flying |= m.shuffleForward || m.shuffleBack || m.moveToPosition;
        inPlay |= b->active;
    });
    if (flying) return;
    movesCheckDue = false;
    showNoMoves(inPlay && !FreePairLeft());
    if (inPlay) searchDue = true;
    shufflePrepDue = true;  // from the next frame: this one has read the board once already
}

void GameScene::prepareShuffle() {
    if (!solvableShuffle) {
        shufflePrepDue = false;
        preparedShuffle.reset();
        return;
    }
    if (!shufflePrepDue) {
        // The second frame: the search, over what the first one read.
        PreparedShuffle& p = *preparedShuffle;
        reseed();
        p.placeOf = shufflePlaces(p.ids, p.faces, engine().GetDevice());
        p.searched = true;
        p.ids = {};
        p.faces = {};
        return;
    }
    // The first frame, once no tile flies: the places as the tiles stand on them.
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o)) {
            const BoneMotion& m = b->Motion();
            if (m.shuffleForward || m.shuffleBack || m.moveToPosition) return;
        }
    shufflePrepDue = false;
    PreparedShuffle p;
    if (const GameObject* form = Form.Get()) p.zoom = form->LocalScale();
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(o);
        if (!b || !b->active) continue;
        const size_t id = tileId(o);
        const ShuffleTile f = shuffleFaceAt(id < tilePlace.size() ? tilePlace[id] : -1);
        p.tiles.push_back({o, o->Position(), f.type, f.group, b->Sprite() ? b->Sprite()->order : 0});
        p.faces.push_back(f);
        p.ids.push_back(id);
        p.record.push_back(recordOf(o, p.ids.back()));
    }
    preparedShuffle = std::move(p);
}

}  // namespace ts

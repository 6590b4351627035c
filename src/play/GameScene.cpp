#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

namespace ts {

namespace {
constexpr float kLaunchMargin = 3;        // tiles fly in from this far beyond the view's edge
constexpr float kZoomMin = 0.7f, kZoomMax = 1.4f;
constexpr int kFinishCheckMaxTiles = 10;  // more tile objects than this: the board is not done
const char* const kFallbackSize = kBoardSizes[0].name;
constexpr int kFallbackForm = 1;

Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }

void SetTileColour(Bone* b, Color c) {
    if (b) b->Mark(c);
}
}  // namespace

void GameScene::Fields(FieldVisitor& v) {
    v.Field("Form", Form);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("firstBone", firstBone);
    v.Field("secondBone", secondBone);
    v.Field("backlightON", backlightON);
    v.Field("time", time);
    v.Field("timeLabel", timeLabel);
    v.Field("finished", finished);
    v.Field("zoomBase", zoomBase);
    v.Field("solvableShuffle", solvableShuffle);
    v.Field("noMovesBanner", noMovesBanner);
    v.Field("undoEnabled", undoEnabled);
    v.Field("undos", undos);
    v.Field("paused", paused);
    v.Field("resumeGames", resumeGames);
    v.Field("keyboardPlay", keyboardPlay);
    v.Field("wheelZoom", wheelZoom);
    v.Field("dragToPan", dragToPan);
    v.Field("tapEmptyDeselects", tapEmptyDeselects);
    v.Field("rememberSettings", rememberSettings);
    v.Field("zoomStep", zoomStep);
    v.Field("celebration", celebration);
}

void GameScene::OnEnable() {
    backlightSubscription = EventManager::OnBacklightEvent().Listen(MakeHandler(this, &GameScene::onBacklight));
    checkFinishSubscription = EventManager::OnCheckFinishEvent().Listen(MakeHandler(this, &GameScene::onCheckFinish));
}

void GameScene::OnDisable() {
    backlightSubscription.Reset();
    checkFinishSubscription.Reset();
}

// ---------------------------------------------------------------- the deal

void GameScene::Start() {
    if (rememberSettings) backlightON = engine().GetPreferences().GetInt(prefkeys::kBacklight, 1) != 0;
    initBonesSettings();
    setupBones();
    UpdateBoxPosition(0);
    if (resumeGames && !gameKey.empty() && HasSavedGame(engine(), gameKey)) restoreGame();
    best = engine().GetPreferences().GetFloat(prefkeys::kBestTimePrefix + FormName(), 0.f);
    if (GameObject* t = engine().Find("Timer"); t && t->GetComponent<Text>()) timeLabel = t;
    setupButtons();
    SetPaused(false);
    showNoMoves(false);
    if (!undoEnabled)
        if (GameObject* u = engine().Find("Undo")) u->SetActive(false);
    Backlight(1, false);
    if (AdScheduler* ads = AdScheduler::Current()) ads->Show();
}

void GameScene::reseed() {
    engine().GetDevice().Seed(static_cast<uint32_t>(engine().GetDevice().ClockTicks()));
}

void GameScene::initBonesSettings() {
    bonesImages = MakeFaceTable();
    reseed();
    replace.fill(0);
    std::array<bool, kFaceCount + 1> used{};
    for (int n = 1; n <= kFaceCount; ++n) {
        int v;
        do v = engine().GetDevice().RandomRange(1, kFaceCount + 1);
        while (used[v]);
        used[v] = true;
        replace[n] = v;
    }
}

GameObject* GameScene::loadForm() {
    gameKey.clear();
    if (TestPlay* test = ActiveTestPlay(engine())) {
        GameObject* root = engine().InstantiateJson(test->form, nullptr, "Test play");
        if (root) root->SetRotation(0);
        else engine().LogLine("Test play: the form cannot be made; the board stays empty");
        return root;
    }
    Preferences& prefs = engine().GetPreferences();
    const std::string size = prefs.GetString(prefkeys::kSize, prefkeys::kSizeDefault);
    const int number = prefs.GetInt(prefkeys::kForm, prefkeys::kFormDefault);
    const std::string path = FormPath(size, number);
    GameObject* root = IsSafeAssetPath(path) ? engine().Instantiate(path, {0, 0, 0}) : nullptr;
    if (root) gameKey = size + std::to_string(number);
    if (!root) {
        // A damaged store must not leave the player in front of an empty board.
        const std::string fallback = FormPath(kFallbackSize, kFallbackForm);
        engine().LogLine("No form at \"" + path + "\" (size \"" + size + "\", form " + std::to_string(number) +
                         "); playing \"" + fallback + "\" instead");
        root = engine().Instantiate(fallback, {0, 0, 0});
        if (root) gameKey = kFallbackSize + std::to_string(kFallbackForm);
        if (!root) engine().LogLine("The fallback form \"" + fallback + "\" is missing too; the board stays empty");
    }
    if (root) root->SetRotation(0);
    return root;
}

void GameScene::setupBones() {
    GameObject* root = loadForm();
    Form = root;
    fitBoard(root);
    viewHome = engine().GetCamera().position;
    // The player's last zoom step, taken as the buttons take it, before the tiles read their places.
    const int steps = rememberSettings ? std::clamp(engine().GetPreferences().GetInt(prefkeys::kZoomStep, 0), -8, 8) : 0;
    for (int k = 0; k < std::abs(steps) && root; ++k) {
        const float d = (steps > 0 ? 0.1f : -0.1f) * zoomBase;
        const float sc = root->LocalScale().x;
        if ((d < 0 && sc < kZoomMin * zoomBase) || (d > 0 && sc > kZoomMax * zoomBase)) break;
        const Vec3 ls = root->LocalScale();
        root->SetLocalScale({ls.x + d, ls.y + d, ls.z});
        UpdateBoxPosition(d);
        zoomStep += steps > 0 ? 1 : -1;
    }

    std::vector<GameObject*> tiles = engine().FindAllWithTag(kTileTag);
    const size_t half = tiles.size() / 2;
    const Rect view = CameraBounds();
    const float top = view.maxY + kLaunchMargin;
    const float bottom = view.minY - kLaunchMargin;

    int tileSet = engine().GetPreferences().GetInt(prefkeys::kTiles, prefkeys::kTilesDefault);
    if (tileSet < 1 || tileSet > 3) {
        engine().LogLine("Stored tile set " + std::to_string(tileSet) + " does not exist; showing tile set 1");
        tileSet = 1;
    }
    tileSetInUse = tileSet;

    int unplayable = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        GameObject* t = tiles[i];
        Bone* b = t->GetComponent<Bone>();
        if (!b) continue;
        const int designerId = b->type;
        const int dealt = designerId >= 0 && designerId < static_cast<int>(replace.size()) ? replace[designerId] : 0;
        const std::string image = FaceImage(bonesImages, dealt);
        if (image.empty()) {
            // A face the designer never assigned: parked off the board and out of play for good, so
            // the rest can still be cleared and the finish check is not held up by it.
            t->SetPosition({7, 0, 0});
            b->group = 0;
            b->active = false;
            t->tag = "Untagged";
            t->SetActive(false);
            ++unplayable;
            continue;
        }
        if (b->Sprite()) {
            b->Sprite()->sprite = TileImagePath(tileSet, image);
            b->Sprite()->colour = kNormalColour;
        }
        b->type = dealt;
        b->group = GroupOfImage(image);
        tileRefs.emplace_back(t);
        tileParents.emplace_back(t->Parent());
        const Vec3 p = t->Position();
        t->SetPosition({p.x, i < half ? top : bottom, p.z});
        b->MoveToPosition(p);
    }
    matchOrder.assign(tileRefs.size(), 0);
    if (unplayable > 0)
        engine().LogLine("Form \"" + FormName() + "\": " + std::to_string(unplayable) +
                         " tile(s) with a face id outside 1..42 left out of play");
}

Rect GameScene::CameraBounds() const {
    const Camera& cam = engine().GetCamera();
    const ScreenSize s = engine().Screen();
    const float aspect = static_cast<float>(s.width) / static_cast<float>(std::max(1, s.height));
    const float halfH = cam.orthographicSize;
    const float halfW = aspect * cam.orthographicSize;
    return {cam.position.x - halfW, cam.position.y - halfH, cam.position.x + halfW, cam.position.y + halfH};
}

Rect GameScene::PlayArea() const {
    Rect area = CameraBounds();
    GameObject* bar = engine().Find("ButtonBar");
    auto* rt = bar && bar->ActiveInHierarchy() ? bar->GetComponent<RectTransform>() : nullptr;
    if (!rt) return area;
    const Rect r = rt->ScreenRect();
    const Vec2 hi = engine().ScreenToWorld({r.maxX, r.maxY});
    if (r.Height() >= r.Width()) area.minX = std::max(area.minX, hi.x);  // down the left side
    else area.minY = std::max(area.minY, hi.y);                          // along the bottom
    return area;
}

namespace {
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}
// Whether `inner` lies wholly inside `outer`.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}
}  // namespace

void GameScene::fitBoard(GameObject* root) {
    zoomBase = 1;
    boardAtOne = {};
    cameraHome = engine().GetCamera().position;
    if (!root) return;
    // The board as the form lays it out, around the form root, at the form's own scale.
    std::optional<Rect> board;
    const Vec3 p = root->Position();
    for (GameObject* t : engine().FindAllWithTag(kTileTag))
        if (auto* sr = t->GetComponent<SpriteRenderer>()) {
            Vec2 c[4];
            sr->WorldQuad(c);
            Rect r = Rect::Around(c);
            r = {r.minX - p.x, r.minY - p.y, r.maxX - p.x, r.maxY - p.y};
            board = board ? Union(*board, r) : r;
        }
    if (!board || board->Width() <= 0 || board->Height() <= 0) return;
    boardAtOne = *board;
    const Fit fit = fitFor(boardAtOne);
    zoomBase = fit.scale;
    const Vec3 ls = root->LocalScale();
    root->SetLocalScale({ls.x * zoomBase, ls.y * zoomBase, ls.z});
    engine().GetCamera().position = cameraHome + Vec3{fit.shift.x, fit.shift.y, 0};
    UpdateBoxPosition(0);
}

GameScene::Fit GameScene::fitFor(const Rect& board) {
    // The board keeps clear of the timer (top right) and the tray (bottom right): it either stays
    // left of both or between them, whichever shows it larger.
    engine().GetCamera().position = cameraHome;
    UpdateBoxPosition(0);
    const Rect area = PlayArea();
    Rect timer{area.maxX, area.maxY, area.maxX, area.maxY}, tray = timer;
    // The timer with the buttons beside it, where the scene groups them.
    GameObject* status = engine().Find("StatusBar");
    if (GameObject* t = status ? status : engine().Find("TimerPlate"))
        if (auto* rt = t->GetComponent<RectTransform>(); rt && t->ActiveInHierarchy()) {
            const Rect r = rt->ScreenRect();
            const Vec2 lo = engine().ScreenToWorld({r.minX, r.minY}), hi = engine().ScreenToWorld({r.maxX, r.maxY});
            timer = {lo.x, lo.y, hi.x, hi.y};
        }
    if (GameObject* b = engine().Find("Box"))
        if (auto* sr = b->GetComponent<SpriteRenderer>()) {
            Vec2 c[4];
            sr->WorldQuad(c);
            tray = Rect::Around(c);
        }
    constexpr float kMargin = 0.08f;  // world units between the board and what is around it
    const Rect beside{area.minX + kMargin, area.minY + kMargin, std::min({area.maxX, timer.minX, tray.minX}) - kMargin,
                      area.maxY - kMargin};
    const Rect between{area.minX + kMargin, std::max(area.minY, tray.maxY) + kMargin, area.maxX - kMargin,
                       std::min(area.maxY, timer.minY) - kMargin};
    // A board that fits as it is keeps the form's own place and scale.
    const Vec3 root = Form.Get() ? Form.Get()->Position() : Vec3{};
    const Rect placed{root.x + board.minX, root.y + board.minY, root.x + board.maxX, root.y + board.maxY};
    if (Inside(placed, beside) || Inside(placed, between)) return {1, {0, 0}};

    float best = 0;
    Rect target = beside;
    for (const Rect& r : {beside, between}) {
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        const float k = std::min(r.Width() / board.Width(), r.Height() / board.Height());
        if (k > best) {
            best = k;
            target = r;
        }
    }
    if (best <= 0) return {1, {0, 0}};
    const float scale = std::min(1.f, best);
    // The view moves so that the scaled board's centre shows at the target's centre; the zoom
    // goes on scaling the board about the form root.
    const Vec2 c = board.Center();
    return {scale, {root.x + c.x * scale - target.Center().x, root.y + c.y * scale - target.Center().y}};
}

void GameScene::refit() {
    GameObject* form = Form.Get();
    if (!form || boardAtOne.Width() <= 0 || zoomBase <= 0) {
        UpdateBoxPosition(0);
        return;
    }
    const Fit fit = fitFor(boardAtOne);
    engine().GetCamera().position = cameraHome + Vec3{fit.shift.x, fit.shift.y, 0};
    viewHome = engine().GetCamera().position;  // a view dragged aside comes back to the new fit
    const float s = form->LocalScale().x;
    const float wanted = s * fit.scale / zoomBase;  // the player's zoom step is kept
    zoomBase = fit.scale;
    if (std::abs(wanted - s) > 1e-5f) ScaleBones(wanted - s);
    else UpdateBoxPosition(0);
}

std::string GameScene::FormName() const {
    GameObject* f = Form.Get();
    return f ? f->name : std::string();
}

// ---------------------------------------------------------------- free-tile rules

bool GameScene::IsOpenLeft(GameObject* tile) const {
    TileSnapshot s(engine());
    const TileGeometry* g = s.Find(tile);
    return g && s.IsOpenLeft(*g, width);
}

bool GameScene::IsOpenRight(GameObject* tile) const {
    TileSnapshot s(engine());
    const TileGeometry* g = s.Find(tile);
    return g && s.IsOpenRight(*g, width);
}

bool GameScene::IsOpenAbove(GameObject* tile) const {
    TileSnapshot s(engine());
    const TileGeometry* g = s.Find(tile);
    return g && s.IsOpenAbove(*g);
}

// ---------------------------------------------------------------- the frame: timer and taps

double GameScene::NextUpdate() const {
    if (finished) return kOnInput;
    if (movesCheckDue) return 0;
    if (paused) return kOnInput;
    // The label shows whole seconds of the time rounded to the millisecond: it changes half a
    // millisecond before each whole second. A fifth of a millisecond later is safely past it.
    const long long ms = std::llround(static_cast<double>(time) * 1000.0);
    const double change = static_cast<double>(ms / 1000 + 1) - 0.0005;
    return engine().Clock() + std::max(0.0, change - static_cast<double>(time)) + 0.0002;
}

void GameScene::Update() {
    // A resized window shows more or less of the world: the board is fitted to it again (the
    // player's zoom step kept) and the tray follows the corner of the play area.
    if (const ScreenSize now = engine().Screen(); now.width != placedFor.width || now.height != placedFor.height)
        refit();
    const Input& in = engine().GetInput();
    if (in.backDown && !engine().Find("CrossPromo"))
        engine().LoadScene(FormListScene(engine()));
    // A hidden window may never come back (the system ends the program): keep the game now.
    if (in.hidden && !wasHidden) KeepGame();
    wasHidden = in.hidden;
    showCounters();
    if (finished) return;

    if (in.KeyDown("p")) SetPaused(!paused);
    if (in.KeyDown("ctrl+z")) Undo();
    if (keyboardPlay) handleKeys(in);

    // The clock of the game stops while the window can't be seen (minimised, hidden) and while
    // the player pauses.
    if (!in.hidden && !paused) time += engine().DeltaTime();
    if (GameObject* label = timeLabel.Get())
        if (auto* text = label->GetComponent<Text>()) text->text = FormatTime(time);

    if (movesCheckDue) checkMoves();
    if (!paused) handlePointer(in);
    else pressing = panning = false;
}

void GameScene::startWiggle(Bone& b, bool openLeft, bool openRight) {
    if (openLeft) b.Selection(true, -1);
    else if (openRight) b.Selection(true, +1);
}

void GameScene::handleTap(Vec2 pixel) {
    // Tiles out of play (flying to the tray, lying in it, on a shuffle flight) are seen through:
    // the tap is meant for the tile in play beneath.
    BoxCollider* hit = engine().Raycast(engine().ScreenToWorld(pixel), [](const GameObject& o) {
        const Bone* b = o.tag == kTileTag ? o.GetComponent<Bone>() : nullptr;
        return !b || b->active;
    });
    GameObject* tapped = hit ? &hit->gameObject() : nullptr;
    if (!tapped || tapped->tag != kTileTag || !tapped->GetComponent<Bone>()) {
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

void GameScene::tapTile(GameObject* tapped) {
    Bone* tb = BoneOf(tapped);
    if (!tb) return;

    TileSnapshot snap(engine());
    const TileGeometry* g = snap.Find(tapped);
    if (!g) return;
    const Openness open = snap.Evaluate(*g, width);
    if (!open.Free()) {
        tb->WrongRotation();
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
        const bool match = fb && tb->active && (fb->type == tb->type || (fb->group >= 1 && fb->group == tb->group));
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
    if (undoEnabled) history.push_back({false, {recordOf(first), recordOf(second)}});
    progress = true;
    ++matchCount;
    for (GameObject* o : {first, second})
        if (size_t id = tileId(o); id < matchOrder.size()) matchOrder[id] = matchCount;
    const Vec3 p1 = first->Position(), p2 = second->Position();
    const float d = Vec3::Distance(p1, p2);
    const Vec3 cross = p1 + (p2 - p1).Normalized() * (d * 0.5f);
    a->boundedBone = second;
    b->boundedBone = first;
    a->Move(cross);
    b->Move(cross);
    EventManager::Sound("move", 1.1f - Vec3::Distance(first->Position(), second->Position()) / 100.f);
    a->active = false;
    b->active = false;
    firstBone.Reset();
    secondBone.Reset();
}

// ---------------------------------------------------------------- finish

void GameScene::onBacklight() {
    Backlight(0, false);
    movesCheckDue = true;  // a pair has landed
}

void GameScene::onCheckFinish() {
    // Once finished, a later landing (two pairs flying together) must not show the dialog again:
    // that would turn round a dialog already leaving with the player's command.
    if (finished) return;
    std::vector<GameObject*> tiles = engine().FindAllWithTag(kTileTag);
    if (tiles.size() > static_cast<size_t>(kFinishCheckMaxTiles)) return;
    for (GameObject* t : tiles)
        if (Bone* b = BoneOf(t); b && b->active) return;

    finished = true;
    const std::string name = FormName();
    Preferences& prefs = engine().GetPreferences();
    prefs.SetFloat(prefkeys::kTimePrefix + name, time);
    prefs.SetInt(prefkeys::kUndosPrefix + name, undos);
    const float record = prefs.GetFloat(prefkeys::kBestTimePrefix + name, 0.f);
    const bool recordFell = record > 0.f && record > time;
    if (record == 0.f || record > time) {
        best = time;  // beside the timer too
        prefs.SetFloat(prefkeys::kBestTimePrefix + name, time);
        prefs.SetInt(prefkeys::kBestUndosPrefix + name, undos);  // how the record was made
    }
    if (!gameKey.empty()) RemoveSavedGame(engine(), gameKey);
    showNoMoves(false);
    SetPaused(false);
    if (GameObject* c = engine().Find("Cursor")) c->SetActive(false);

    if (celebration) StartRoutine(celebrate(recordFell));
    else showFinish(recordFell);
}

void GameScene::showFinish(bool recordFell) {
    if (GameObject* menu = engine().Find("Menu"))
        if (FinishDialog* dialog = FinishDialog::Of(*menu)) dialog->ShowFinish(FormName(), recordFell);
}

Routine GameScene::celebrate(bool recordFell) {
    // Sparks rise from a few points over the board, one after the other, then the dialog comes.
    const Rect board = BoardBounds();
    constexpr int kBursts = 5;
    for (int k = 0; k < kBursts; ++k) {
        const float fx = 0.15f + 0.7f * static_cast<float>((k * 3) % kBursts) / (kBursts - 1);
        const float fy = 0.3f + 0.4f * static_cast<float>(k % 2);
        nlohmann::ordered_json desc = {
            {"name", "Celebration"},
            {"position", {board.minX + board.Width() * fx, board.minY + board.Height() * fy, -20}},
            {"components",
             {{"ParticleSystem",
               {{"sprite", "Images/UI/spark"}, {"duration", 0.2}, {"burst", 40}, {"rate", 40}, {"speedMin", 1.2},
                {"speedMax", 3.6}, {"lifetimeMin", 0.5}, {"lifetimeMax", 1.1}, {"startSize", 0.36}, {"endSize", 0.05},
                {"colour", {1, 0.88, 0.45, 1}}, {"colourOverLife", true}, {"endColour", {1, 0.55, 0.3, 1}},
                {"gravity", 2.2}, {"order", 2100}}},
              {"DestroyParticles", nlohmann::ordered_json::object()}}}};
        if (GameObject* fx2 = engine().InstantiateJson(desc, nullptr, "celebration"))
            if (auto* ps = fx2->GetComponent<ParticleSystem>()) ps->Play();
        if (k == 0) EventManager::Sound("box", 1.2f);
        co_await WaitSeconds{0.18f};
    }
    co_await WaitSeconds{0.6f};
    showFinish(recordFell);
}

// ---------------------------------------------------------------- helps

void GameScene::Hint() {
    if (Bone* f = BoneOf(firstBone.Get())) f->Selection(false, 0);
    firstBone.Reset();
    secondBone.Reset();

    TileSnapshot snap(engine());
    const auto& tiles = snap.Tiles();
    for (const TileGeometry& a : tiles) {
        // An inactive tile has no partner, so its openness is not asked for.
        if (!a.active) continue;
        const Openness oa = snap.Evaluate(a, width);
        if (!oa.Free()) continue;
        for (const TileGeometry& b : tiles) {
            if (b.object == a.object || !b.active) continue;
            if (a.bone->type != b.bone->type && !(a.bone->group >= 1 && a.bone->group == b.bone->group)) continue;
            const Openness ob = snap.Evaluate(b, width);
            if (!ob.Free()) continue;
            SetTileColour(a.bone, kHintColour);
            SetTileColour(b.bone, kHintColour);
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

RoutineId GameScene::Backlight(float delay, bool reset) { return StartRoutine(backlightRoutine(delay, reset)); }

void GameScene::RefreshHighlight(bool reset) {
    // The selected tile keeps its colour; tiles out of play (flying, in the tray) are left alone.
    GameObject* selected = firstBone.Get();
    if (backlightON) {
        TileSnapshot snap(engine());
        for (const TileGeometry& t : snap.Tiles()) {
            if (!t.active || t.object == selected) continue;
            if (snap.Evaluate(t, width).Free()) t.bone->FadeIn();
            else t.bone->FadeOut();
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

void GameScene::finishDeal() {
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o)) b->FinishFlyIn();
}

void GameScene::Shuffle() {
    firstBone.Reset();
    secondBone.Reset();
    finishDeal();  // places are read from the layout, never from tiles still flying in

    struct Place {
        Vec3 position;
        int order;
    };
    std::vector<Bone*> inPlay;
    std::vector<Place> places;
    UndoStep step{true, {}};
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(o);
        if (!b || !b->active) continue;
        // A wiggling tile is read at its resting place, so every tile lands on the layout's grid.
        b->Selection(false, 0);
        inPlay.push_back(b);
        places.push_back({o->Position(), b->Sprite() ? b->Sprite()->order : 0});
        if (undoEnabled) step.tiles.push_back(recordOf(o));
        b->FadeIn();
    }
    if (inPlay.empty()) return;
    if (undoEnabled) history.push_back(std::move(step));
    progress = true;
    showNoMoves(false);

    reseed();
    Device& dev = engine().GetDevice();
    // placeOf[k]: the place tile k goes to.
    std::optional<std::vector<size_t>> placeOf;
    if (solvableShuffle) {
        // The tiles still stand on their places: their geometry is the places'.
        TileSnapshot snap(engine());
        std::vector<const TileGeometry*> geometry;
        std::vector<ShuffleTile> faces;
        for (Bone* b : inPlay) {
            geometry.push_back(snap.Find(&b->gameObject()));
            faces.push_back({b->type, b->group});
        }
        placeOf = SolvableArrangement(FreeTileGraph(geometry, width), faces, dev, shuffleBudget);
        if (!placeOf) engine().LogLine("Shuffle: no winnable arrangement found; the tiles go in random order");
    }
    if (!placeOf) {
        MergeSortBy(places, [&dev](const Place&, const Place&) { return 1 - 2 * dev.RandomRange(0, 3); });
        placeOf.emplace(inPlay.size());
        for (size_t k = 0; k < inPlay.size(); ++k) (*placeOf)[k] = k;
    }

    for (size_t k = 0; k < inPlay.size(); ++k) {
        Bone* b = inPlay[k];
        const Place& to = places[(*placeOf)[k]];
        if (b->Sprite()) b->Sprite()->order = to.order;
        b->Shuffle({0, 0, 0}, to.position);
    }
    Backlight(1, false);
    movesCheckDue = true;
}

// ---------------------------------------------------------------- undo, pause, no more moves

size_t GameScene::tileId(const GameObject* o) const {
    for (size_t i = 0; i < tileRefs.size(); ++i)
        if (tileRefs[i].Get() == o) return i;
    return tileRefs.size();
}

GameScene::TileRecord GameScene::recordOf(GameObject* tile) const {
    TileRecord r;
    r.id = tileId(tile);
    r.parent = tile->Parent();
    r.localPosition = tile->LocalPosition();
    r.localScale = tile->LocalScale();
    if (Bone* b = BoneOf(tile)) {
        r.type = b->type;
        r.group = b->group;
        r.layer = b->layer;
        if (b->Sprite()) {
            r.order = b->Sprite()->order;
            r.sprite = b->Sprite()->sprite;
        }
    }
    return r;
}

void GameScene::Undo() {
    if (!undoEnabled || finished || paused || history.empty()) return;
    UndoStep step = std::move(history.back());
    history.pop_back();
    ++undos;
    if (Bone* f = BoneOf(firstBone.Get())) f->Selection(false, 0);
    firstBone.Reset();
    secondBone.Reset();
    finishDeal();
    showNoMoves(false);

    for (const TileRecord& r : step.tiles) {
        if (r.id >= tileRefs.size()) continue;
        GameObject* parent = r.parent.Get();
        if (!parent) parent = Form.Get();
        if (!parent) continue;
        GameObject* tile = tileRefs[r.id].Get();
        const Vec3 place = parent->TransformPoint(r.localPosition);
        if (step.shuffle) {
            // The tile flies back to where the shuffle found it, with that place's draw order.
            Bone* b = BoneOf(tile);
            if (!b) continue;
            if (b->Sprite()) b->Sprite()->order = r.order;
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
        nlohmann::ordered_json desc = {
            {"prefab", "Prefabs/Bone"},
            {"position", {r.localPosition.x, r.localPosition.y, r.localPosition.z}},
            {"scale", {r.localScale.x, r.localScale.y, r.localScale.z}},
            {"components",
             {{"SpriteRenderer", {{"sprite", r.sprite}, {"order", r.order}}},
              {"Bone", {{"type", r.type}, {"group", r.group}, {"layer", r.layer}}}}}};
        GameObject* made = engine().InstantiateJson(desc, parent, "undo");
        if (!made) continue;
        tileRefs[r.id] = made;
        if (Bone* b = BoneOf(made)) {
            made->SetPosition({from.x, from.y, place.z});
            b->MoveToPosition(place);
        }
    }
    Backlight(step.shuffle ? 1.f : 0.6f, false);
    movesCheckDue = true;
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

void GameScene::showNoMoves(bool on) {
    if (!noMovesBanner) on = false;
    if (GameObject* banner = engine().Find("NoMoves")) banner->SetActive(on);
}

void GameScene::checkMoves() {
    // Judged once the board stands still: no tile on a shuffle flight or flying back to its place.
    bool inPlay = false;
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(o);
        if (!b) continue;
        const BoneMotion& m = b->Motion();
        if (m.shuffleForward || m.shuffleBack || m.moveToPosition) return;
        inPlay |= b->active;
    }
    movesCheckDue = false;
    showNoMoves(inPlay && !TileSnapshot(engine()).HasFreePair(width));
}

// ---------------------------------------------------------------- zoom, tray, buttons

void GameScene::ScaleBones(float delta) {
    GameObject* form = Form.Get();
    if (!form) return;
    const float s = form->LocalScale().x;
    if (delta < 0 && s < kZoomMin * zoomBase) return;
    if (delta > 0 && s > kZoomMax * zoomBase) return;

    firstBone.Reset();
    secondBone.Reset();
    finishDeal();  // a fly-in's target would not follow the zoom
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o)) b->Selection(false, 0);

    const Vec3 ls = form->LocalScale();
    form->SetLocalScale({ls.x + delta, ls.y + delta, ls.z});
    // Shuffle flights aim at world places of the old zoom; they follow the board like the tiles do.
    if (ls.x != 0 && ls.y != 0)
        for (GameObject* o : engine().FindAllWithTag(kTileTag))
            if (Bone* b = BoneOf(o)) b->FollowZoom((ls.x + delta) / ls.x, (ls.y + delta) / ls.y);
    UpdateBoxPosition(delta);
    Backlight(0.1f, false);
}

bool GameScene::PlayerZoom(int direction) {
    GameObject* form = Form.Get();
    const float before = form ? form->LocalScale().x : 0.f;
    ScaleBones(0.1f * zoomBase * static_cast<float>(direction));
    if (!form || form->LocalScale().x == before) return false;
    zoomStep += direction > 0 ? 1 : -1;
    if (rememberSettings) engine().GetPreferences().SetInt(prefkeys::kZoomStep, zoomStep);
    return true;
}

void GameScene::UpdateBoxPosition(float scaleDelta) {
    GameObject* box = engine().Find("Box");
    if (!box) return;
    const Vec3 ls = box->LocalScale();
    box->SetLocalScale({ls.x + scaleDelta, ls.y + scaleDelta, ls.z});
    const Rect view = PlayArea();
    placedFor = engine().Screen();
    const float bx = ls.x + scaleDelta, by = ls.y + scaleDelta;
    box->SetPosition({view.maxX - 0.8f * bx, view.minY + 0.48f * by, 0});
    // Only what is in the tray follows it: a pair on its curve or a tile on a shuffle flight is
    // elsewhere on its own way.
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o); b && !b->active && b->FollowsTray()) b->UpdatePositionInBox();
}

void GameScene::ButtonsCallback(const std::string& name) {
    EventManager::Sound("touch", 1.f);
    if (name == "Main") {
        TestPlay* test = ActiveTestPlay(engine());
        engine().LoadScene(test ? test->returnScene : "MainScene");
    } else if (name == "Hint") {
        Hint();
    } else if (name == "Shuffle") {
        Shuffle();
    } else if (name == "Backlight") {
        backlightON = !backlightON;
        Backlight(0, !backlightON);
        if (rememberSettings) engine().GetPreferences().SetInt(prefkeys::kBacklight, backlightON ? 1 : 0);
        showToggles();
    } else if (name == "SizeMinus") {
        PlayerZoom(-1);
    } else if (name == "SizePlus") {
        PlayerZoom(+1);
    } else if (name == "Sound") {
        EventManager::Sound("enable", 1.f);  // the sound player switches and stores the switch
        showToggles();
    } else if (name == "Undo") {
        Undo();
    } else if (name == "Pause") {
        SetPaused(!paused);
    } else if (name == "PauseCover") {
        SetPaused(false);
    } else if (name == "NoMovesShuffle") {
        Shuffle();
    }
}

}  // namespace ts

// The game screen's deal: the form, the faces dealt to it, the tiles flying in.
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
#include "platform/UserData.h"
#include "play/AdScheduler.h"
#include "play/Bone.h"
#include "play/EventManager.h"
#include "play/FinishDialog.h"
#include "play/FormList.h"
#include "play/FreeTileRules.h"
#include "play/GameSceneParts.h"
#include "play/Lesson.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

namespace ts {

using namespace gamescene;

namespace {

// The middle of every shipped form's layer-0 extent (tile places with their layer's drawing
// shift taken out): the middle of the grid's odd points, which the form generator centres on.
constexpr Vec2 kFormMiddle{0, 0.44f};

void CollectTiles(GameObject& o, std::vector<GameObject*>& out) {
    for (GameObject* c : o.Children()) {
        if (c->tag == kTileTag) out.push_back(c);
        CollectTiles(*c, out);
    }
}

// A form drawn anywhere on the editor's grid is dealt where the shipped ones lie: its layers move
// so that the middle of its layer-0 extent comes to kFormMiddle. The tiles keep their places under
// their layers, so a kept game of the form still fits it.
void CentreForm(GameObject& root) {
    std::vector<GameObject*> tiles;
    CollectTiles(root, tiles);
    std::optional<Rect> extent;
    const Vec3 origin = root.Position();
    for (GameObject* t : tiles) {
        const Vec3 p = t->Position() - origin;
        const float layer = -p.z;
        const Vec2 at{p.x - kFormLayerShift.x * layer, p.y - kFormLayerShift.y * layer};
        // A tile far off any grid (a damaged file) must not pull the whole board after it.
        constexpr float kFar = 100;
        if (!(std::abs(at.x) < kFar && std::abs(at.y) < kFar)) continue;
        if (!extent) extent = Rect{at.x, at.y, at.x, at.y};
        extent = Rect{std::min(extent->minX, at.x), std::min(extent->minY, at.y), std::max(extent->maxX, at.x),
                      std::max(extent->maxY, at.y)};
    }
    if (!extent) return;
    const Vec2 shift{kFormMiddle.x - extent->Center().x, kFormMiddle.y - extent->Center().y};
    if (std::abs(shift.x) < 1e-3f && std::abs(shift.y) < 1e-3f) return;
    for (GameObject* c : root.Children()) {
        const Vec3 lp = c->LocalPosition();
        c->SetLocalPosition({lp.x + shift.x, lp.y + shift.y, lp.z});
    }
}

// A form file keeps its layers at the editor's thin step; the board draws them at kLayerShift, and
// the colliders go with the tiles so that taps and the free-tile rules see what is drawn.
void RaiseLayers(GameObject& root) {
    std::vector<GameObject*> tiles;
    CollectTiles(root, tiles);
    for (GameObject* t : tiles) {
        const Vec2 up = FormRaise(t->Position().z - root.Position().z);
        const Vec3 lp = t->LocalPosition();
        t->SetLocalPosition({lp.x + up.x, lp.y + up.y, lp.z});
    }
}

}  // namespace

void GameScene::Start() {
    if (rememberSettings) ApplyPlayerSwitches(engine().GetPreferences(), *this);
    layerColours = engine().GetPreferences().GetInt(prefkeys::kLayerColours, layerColours ? 1 : 0) != 0;
    // A lesson board is never meant to be cleared: no banner offers a shuffle, no ad interrupts.
    const bool lesson = ActiveLesson(engine()) != nullptr;
    // Its fit leaves the lesson's panel room above it.
    if (lesson) {
        noMovesBanner = false;
        panelRoom = 0.32f;
    }
    initBonesSettings();
    placeBar();
    // The plates over the board come first: the board's fit leaves them room.
    if (!engine().Find("GameExtras")) engine().Instantiate("Prefabs/UI/GameExtras", {0, 0, 0});
    setupBones();
    UpdateBoxPosition(0);
    if (resumeGames && !gameKey.empty() && HasSavedGame(engine(), gameKey)) restoreGame();
    tintLayers();
    applyMotion();
    startStatistics();
    best = ActiveTestPlay(engine()) ? 0.f : engine().GetPreferences().GetFloat(prefkeys::kBestTimePrefix + FormName(), 0.f);
    if (GameObject* t = engine().Find("Timer"); t && t->GetComponent<Text>()) timeLabel = t;
    setupButtons();
    SetPaused(false);
    showNoMoves(false);
    if (!undoEnabled)
        if (GameObject* u = engine().Find("Undo")) u->SetActive(false);
    Backlight(1, false);
    shufflePrepDue = true;
    if (AdScheduler* ads = AdScheduler::Current(); ads && !lesson) ads->Show();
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
    // A lesson board shows the faces its steps talk about.
    if (TestPlay* test = ActiveTestPlay(engine()); test && test->fixedFaces)
        for (int n = 1; n <= kFaceCount; ++n) replace[static_cast<size_t>(n)] = n;
}

GameObject* GameScene::loadForm() {
    gameKey.clear();
    if (TestPlay* test = ActiveTestPlay(engine())) {
        GameObject* root = engine().InstantiateJson(test->form, nullptr, "Test play");
        if (root) {
            root->SetRotation(0);
            CentreForm(*root);
            RaiseLayers(*root);
        } else {
            engine().LogLine("Test play: the form cannot be made; the board stays empty");
        }
        return root;
    }
    Preferences& prefs = engine().GetPreferences();
    const std::string size = prefs.GetString(prefkeys::kSize, prefkeys::kSizeDefault);
    const int number = prefs.GetInt(prefkeys::kForm, prefkeys::kFormDefault);
    const std::string path = FormPath(size, number);
    GameObject* root = IsSafeAssetPath(path) ? engine().Instantiate(path, {0, 0, 0}) : nullptr;
    if (root) gameKey = size + std::to_string(number);
    // The player's own forms lie wherever they were drawn; the game's are placed as they are.
    if (root && IsInUserDataDir(engine().GetAssets().Resolve(path, ".json"))) CentreForm(*root);
    if (!root) {
        // A damaged store must not leave the player in front of an empty board.
        const std::string fallback = FormPath(kFallbackSize, kFallbackForm);
        engine().LogLine("No form at \"" + path + "\" (size \"" + size + "\", form " + std::to_string(number) +
                         "); playing \"" + fallback + "\" instead");
        root = engine().Instantiate(fallback, {0, 0, 0});
        if (root) gameKey = kFallbackSize + std::to_string(kFallbackForm);
        if (!root) engine().LogLine("The fallback form \"" + fallback + "\" is missing too; the board stays empty");
    }
    if (root) {
        root->SetRotation(0);
        RaiseLayers(*root);
    }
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
    if (ShownTileSet(tileSet) != tileSet) {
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
            b->Sprite()->shadow = TileImagePath(tileSet, kTileShadowImage);
            b->Sprite()->colour = kNormalColour;
        }
        b->type = dealt;
        b->group = GroupOfImage(image);
        tilePlace.push_back(static_cast<int>(tileRefs.size()));
        tileRefs.emplace_back(t);
        tileParents.emplace_back(t->Parent());
        formPlaces.push_back({t->LocalPosition(), t->LocalScale(), b->Sprite() ? b->Sprite()->order : 0, b->layer});
        const Vec3 p = t->Position();
        t->SetPosition({p.x, i < half ? top : bottom, p.z});
        b->MoveToPosition(p);
    }
    matchOrder.assign(tileRefs.size(), 0);
    if (unplayable > 0)
        engine().LogLine("Form \"" + FormName() + "\": " + std::to_string(unplayable) +
                         " tile(s) with a face id outside 1..42 left out of play");
}

void GameScene::tintLayers() {
    const std::string band = layerColours ? TileImagePath(tileSetInUse, kTileBandImage) : std::string();
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o); b && b->Sprite()) {
            b->Sprite()->overlay = band;
            b->Sprite()->overlayColour = LayerTint(b->layer);
        }
}

void GameScene::finishDeal() {
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o)) b->FinishFlyIn();
}

}  // namespace ts

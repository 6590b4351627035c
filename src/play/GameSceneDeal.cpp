// The game screen's deal: the form, the faces dealt to it, the tiles flying in.
#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "platform/UserData.h"
#include "play/AdScheduler.h"
#include "play/Board.h"
#include "play/Bone.h"
#include "play/DealRequest.h"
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

namespace {
// A tile's place as the rules read it (nothing without a snapshot entry: a place that holds nothing).
BoardPlace PlaceOf(const TileGeometry* g, int order) {
    if (!g) return {};
    return {g->position, g->bounds, {g->scaleX, g->scaleY}, order};
}
}  // namespace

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
    // A deal asked for by code is a new game of its form, whatever game of it was kept.
    if (resumeGames && !asked && !gameKey.empty() && HasSavedGame(engine(), gameKey)) restoreGame();
    if (!deal.empty() && !ActiveTestPlay(engine())) engine().GetPreferences().SetString(prefkeys::kLastDealPrefix + FormName(), deal);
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
}

GameObject* GameScene::loadForm() {
    gameKey.clear();
    asked.reset();
    dealt = {};
    if (DealRequest* r = ActiveDealRequest(engine())) {
        std::string why;
        if (auto code = ParseDealCode(r->code, why)) {
            asked = code;
            dailyDate = r->date;
        } else {
            engine().LogLine("Deal \"" + r->code + "\" not dealt: " + why);
        }
        engine().Destroy(&r->gameObject());
    }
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
    const std::string size = asked ? asked->size : prefs.GetString(prefkeys::kSize, prefkeys::kSizeDefault);
    const int number = asked ? asked->form : prefs.GetInt(prefkeys::kForm, prefkeys::kFormDefault);
    const std::string path = FormPath(size, number);
    GameObject* root = IsSafeAssetPath(path) ? engine().Instantiate(path, {0, 0, 0}) : nullptr;
    if (root) {
        gameKey = size + std::to_string(number);
        dealt = {size, number, 0};
    }
    // The player's own forms lie wherever they were drawn; the game's are placed as they are.
    if (root && IsInUserDataDir(engine().GetAssets().Resolve(path, ".json"))) CentreForm(*root);
    if (!root) {
        // A damaged store must not leave the player in front of an empty board.
        const std::string fallback = FormPath(kFallbackSize, kFallbackForm);
        engine().LogLine("No form at \"" + path + "\" (size \"" + size + "\", form " + std::to_string(number) +
                         "); playing \"" + fallback + "\" instead");
        root = engine().Instantiate(fallback, {0, 0, 0});
        if (root) {
            gameKey = kFallbackSize + std::to_string(kFallbackForm);
            dealt = {kFallbackSize, kFallbackForm, 0};
        }
        asked.reset();  // its form is not the one dealt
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
    // Dealt at the form's own scale and place, before the fit: the window's shape must not
    // change what a code deals.
    std::vector<GameObject*> tiles = engine().FindAllWithTag(kTileTag);
    const TileSnapshot dealtAt(engine());
    const std::vector<int> faces = dealFaces(tiles, dealtAt);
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
    std::vector<BoardPlace> places;
    std::vector<Face> dealtFaces;
    for (size_t i = 0; i < tiles.size(); ++i) {
        GameObject* t = tiles[i];
        Bone* b = t->GetComponent<Bone>();
        if (!b) continue;
        const int face = faces[i];
        const std::string image = FaceImage(bonesImages, face);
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
        b->type = face;
        b->group = GroupOfImage(image);
        tilePlace.push_back(static_cast<int>(tileRefs.size()));
        tileRefs.emplace_back(t);
        tileParents.emplace_back(t->Parent());
        formPlaces.push_back({t->LocalPosition(), t->LocalScale(), b->Sprite() ? b->Sprite()->order : 0, b->layer});
        places.push_back(PlaceOf(dealtAt.Find(t), b->Sprite() ? b->Sprite()->order : 0));
        dealtFaces.push_back({b->type, b->group});
        const Vec3 p = t->Position();
        t->SetPosition({p.x, i < half ? top : bottom, p.z});
        b->MoveToPosition(p);
    }
    layout = std::make_shared<const BoardLayout>(std::move(places), width);
    board = Board(layout, std::move(dealtFaces));
    matchOrder.assign(tileRefs.size(), 0);
    if (unplayable > 0)
        engine().LogLine("Form \"" + FormName() + "\": " + std::to_string(unplayable) +
                         " tile(s) with a face id outside 1..42 left out of play");
}

std::vector<int> GameScene::dealFaces(const std::vector<GameObject*>& tiles, const TileSnapshot& dealtAt) {
    // How many numbers are tried before a board is dealt as its faces fall.
    constexpr int kNumbersTried = 20;
    DealCode code = dealt;
    code.number = asked && !dealt.size.empty() ? asked->number : engine().GetDevice().RandomRange(1, kDealNumbers + 1);
    std::vector<int> faces(tiles.size(), 0);
    auto designer = [](GameObject* t) {
        const Bone* b = t->GetComponent<Bone>();
        return b && b->type >= 0 && b->type < static_cast<int>(std::tuple_size_v<decltype(replace)>) ? b->type : 0;
    };
    const int first = code.number;
    // A lesson board shows the faces its steps talk about: each designer id is its own face.
    const TestPlay* test = ActiveTestPlay(engine());
    const bool fixedFaces = test && test->fixedFaces;
    auto plain = [&] {
        DealRandom random(code);
        replace = DealFaces(random);
        if (fixedFaces)
            for (int n = 1; n <= kFaceCount; ++n) replace[static_cast<size_t>(n)] = n;
        for (size_t i = 0; i < tiles.size(); ++i) faces[i] = replace[static_cast<size_t>(designer(tiles[i]))];
        return random;
    };
    for (int tried = 0;; ++tried) {
        DealRandom random = plain();
        // A test play deals the design's faces where the designer put them: that is what it tests.
        if (!winnableDeal || ActiveTestPlay(engine())) break;
        // The faces go to the places in an order that clears them: the search plays the form backwards.
        std::vector<size_t> playable;
        std::vector<Face> shown;
        std::vector<BoardPlace> places;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const std::string image = FaceImage(bonesImages, faces[i]);
            const TileGeometry* g = dealtAt.Find(tiles[i]);
            if (image.empty() || !g) continue;
            playable.push_back(i);
            shown.push_back({faces[i], GroupOfImage(image)});
            places.push_back(PlaceOf(g, 0));
        }
        const Board designed(std::move(places), std::move(shown));
        const auto winnable = WinnableFaces(designed, random, {.attempts = dealAttempts, .milliseconds = 1e12});
        if (winnable) {
            for (size_t k = 0; k < playable.size(); ++k) faces[playable[k]] = (*winnable)[k].type;
            if (code.number != first)
                engine().LogLine("Deal " + DealCode{code.size, code.form, first}.Text() +
                                 ": no winnable arrangement within the budget; dealt " + code.Text() + " instead");
            break;
        }
        if (tried + 1 >= kNumbersTried) {
            // Nothing wins (a form that cannot be cleared at all): the asked number, as its faces fall,
            // so that the code shown still deals this board.
            code.number = first;
            plain();
            engine().LogLine("Deal " + code.Text() + ": no winnable arrangement within " + std::to_string(kNumbersTried) +
                             " numbers; dealt as the faces fall");
            break;
        }
        code.number = NextDealNumber(code.number);
    }
    dealt.number = code.number;
    deal = dealt.size.empty() ? std::string() : dealt.Text();
    return faces;
}

void GameScene::tintLayers() {
    const std::string band = layerColours ? TileImagePath(tileSetInUse, kTileBandImage) : std::string();
    engine().ForEachWithTag(kTileTag, [&](GameObject* o) {
        if (Bone* b = BoneOf(o); b && b->Sprite()) {
            if (b->Sprite()->overlay != band) b->Sprite()->overlay = band;
            b->Sprite()->overlayColour = LayerTint(b->layer);
        }
    });
}

void GameScene::finishDeal() {
    engine().ForEachWithTag(kTileTag, [](GameObject* o) {
        if (Bone* b = BoneOf(o)) b->FinishFlyIn();
    });
}

}  // namespace ts

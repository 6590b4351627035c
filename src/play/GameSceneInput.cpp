// The game screen's keyboard, wheel and drag, and what it shows beside the board: the cursor,
// the toggle buttons' states, the keys in the buttons' tooltips, the best time and the tiles left.
#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/FreeTileRules.h"
#include "play/GameScene.h"
#include "play/GameSceneParts.h"
#include "play/PrefKeys.h"

namespace ts {

namespace {
constexpr float kDragSlop = 8;       // pixels a press may wander and still be a tap
constexpr int kMostWheelSteps = 4;   // zoom steps one frame's wheel may take
constexpr const char* kCursorSprite = "Images/UI/cursor";

Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }

// The game's keys: each presses the button of that name, which names the key in its tooltip.
struct KeyBinding {
    const char* button;
    const char* key;
    const char* tooltip;
};
constexpr KeyBinding kKeys[] = {
    {"Hint", "h", TrLater("Hint (H)")},
    {"Shuffle", "s", TrLater("Shuffle (S)")},
    {"SizeMinus", "minus", TrLater("Zoom out (\xE2\x88\x92)")},
    {"SizePlus", "plus", TrLater("Zoom in (+)")},
    {"Undo", "u", TrLater("Undo (U or Ctrl+Z)")},
    {"Main", "home", TrLater("Main menu (Home)")},
    {"Settings", "o", TrLater("Settings (O)")},
    {"Backlight", "l", nullptr},  // tooltips with the switch's state: showToggles
    {"Sound", "m", nullptr},
};

void SetTooltip(Engine& e, const char* button, const std::string& text) {
    if (GameObject* o = e.Find(button))
        if (auto* b = o->GetComponent<Button>()) b->tooltip = text;
}

void SetText(Engine& e, const char* name, const std::string& text) {
    if (GameObject* o = e.Find(name))
        if (auto* t = o->GetComponent<Text>()) t->text = text;
}
}  // namespace

// ---------------------------------------------------------------- buttons, toggles, counters

void GameScene::setupButtons() {
    Engine& e = engine();
    for (const KeyBinding& k : kKeys)
        if (k.tooltip) SetTooltip(e, k.button, Tr(k.tooltip));
    SetTooltip(e, "Pause", Tr("Pause (P)"));
    SetTooltip(e, "NoMovesShuffle", Tr("Shuffle (S)"));
    showToggles();

    // Where the board's corner is, whatever is taken later: every tile's place at the start.
    GameObject* form = Form.Get();
    bool any = false;
    for (GameObject* t : e.FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(t);
        auto* c = t->GetComponent<BoxCollider>();
        if (!b || !c || !form) continue;
        const Rect r = c->WorldBounds();
        const Vec3 at = b->RestingPosition(), now = t->Position();
        const Vec3 lo = form->InverseTransformPoint({r.minX + at.x - now.x, r.minY + at.y - now.y, 0});
        const Vec3 hi = form->InverseTransformPoint({r.maxX + at.x - now.x, r.maxY + at.y - now.y, 0});
        const Rect local{lo.x, lo.y, hi.x, hi.y};
        layoutBounds = any ? Rect{std::min(layoutBounds.minX, local.minX), std::min(layoutBounds.minY, local.minY),
                                  std::max(layoutBounds.maxX, local.maxX), std::max(layoutBounds.maxY, local.maxY)}
                           : local;
        any = true;
    }
    showCounters();
}

void GameScene::showToggles() {
    Engine& e = engine();
    const bool sound = e.GetPreferences().GetInt(prefkeys::kSound, 1) != 0;
    if (GameObject* o = e.Find("Backlight"))
        if (auto* img = o->GetComponent<Image>())
            img->sprite = backlightON ? "Images/UI/btn_backlight" : "Images/UI/btn_backlight_off";
    if (GameObject* o = e.Find("Sound"))
        if (auto* img = o->GetComponent<Image>()) img->sprite = sound ? "Images/UI/btn_sound" : "Images/UI/btn_sound_off";
    SetTooltip(e, "Backlight", backlightON ? Tr("Free-tile highlight: on (L)") : Tr("Free-tile highlight: off (L)"));
    SetTooltip(e, "Sound", sound ? Tr("Sound: on (M)") : Tr("Sound: off (M)"));
}

int GameScene::TilesLeft() const {
    int n = 0;
    engine().ForEachWithTag(kTileTag, [&](GameObject* o) {
        if (Bone* b = BoneOf(o); b && (b->active || b->Motion().shuffleForward || b->Motion().shuffleBack)) ++n;
    });
    return n;
}

void GameScene::showCounters() {
    Engine& e = engine();
    const int count = TilesLeft();
    ShownCounters now{best, deal, count, relaxedPlay, CurrentLanguage()};
    if (now != shownCounters) {
        SetText(e, "BestTime", best > 0 && !relaxedPlay ? Fill(Tr("best %s"), {FormatTime(best)}) : std::string());
        SetText(e, "DealCode", deal.empty() ? std::string() : Fill(Tr("Deal %s"), {deal}));
        SetText(e, "TilesLeft",
                Fill(TrN("%d tile left", "%d tiles left", static_cast<unsigned long>(std::max(count, 0))), {std::to_string(count)}));
        shownCounters = std::move(now);
    }

    // The plate sits on the board's top-left corner, kept on the screen beside the button bar.
    if (!tilesLeftPlate)
        if (GameObject* p = e.Find("TilesLeftPlate")) tilesLeftPlate = p->Ref();
    if (!buttonBar)
        if (GameObject* b = e.Find("ButtonBar")) buttonBar = b->Ref();
    GameObject* plate = tilesLeftPlate.Get();
    GameObject* form = Form.Get();
    auto* rt = plate ? plate->GetComponent<RectTransform>() : nullptr;
    if (!rt || !form || layoutBounds.Width() <= 0) return;
    float scale = 1;
    for (GameObject* p = plate->Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>()) scale = c->ScaleFactor();
    const Vec3 corner = form->TransformPoint({layoutBounds.minX, layoutBounds.maxY, 0});
    const Vec2 px = e.WorldToScreen({corner.x, corner.y});
    const Vec2 size = rt->Size();
    const float w = static_cast<float>(e.Screen().width) / scale, h = static_cast<float>(e.Screen().height) / scale;
    float left = 116, right = w - 8;  // beside the button bar
    if (GameObject* bar = buttonBar.Get())
        if (auto* br = bar->GetComponent<RectTransform>(); br && bar->ActiveInHierarchy()) {
            // A column at one edge pushes the plate off it; a row along the bottom of a portrait
            // window leaves the whole width free.
            const Rect r = br->ScreenRect();
            left = 8.f;
            if (r.Height() > r.Width() && barPlacedRight) right = std::min(right, r.minX / scale - 8);
            else if (r.Height() > r.Width()) left = std::max(8.f, r.maxX / scale + 8);
        }
    Vec2 at{px.x / scale, px.y / scale + gamescene::kPlateGap * size.y};
    at.x = std::clamp(at.x, left, std::max(left, right - size.x));
    at.y = std::clamp(at.y, 8.f, std::max(8.f, h - size.y - 8));
    rt->SetAnchoredPosition(at);
    placeNoMoves();  // the plate may have moved under it
}

// ---------------------------------------------------------------- the keyboard

GameObject* GameScene::CursorTile() const {
    GameObject* c = engine().Find("Cursor");
    return c && c->ActiveSelf() ? cursorTile.Get() : nullptr;
}

void GameScene::handleKeys(const Input& in) {
    if (in.keys.empty()) {
        showCursor();
        return;
    }
    if (!paused) {
        for (const KeyBinding& k : kKeys)
            if (in.KeyDown(k.key)) ButtonsCallback(k.button);
        if (in.KeyDown("left")) moveCursor({-1, 0});
        if (in.KeyDown("right")) moveCursor({1, 0});
        if (in.KeyDown("up")) moveCursor({0, 1});
        if (in.KeyDown("down")) moveCursor({0, -1});
        if (in.KeyDown("enter") || in.KeyDown("space"))
            if (GameObject* t = CursorTile()) tapTile(t);
    }
    showCursor();
}

void GameScene::moveCursor(Vec2 d) {
    Engine& e = engine();
    GameObject* cursor = e.Find("Cursor");
    if (!cursor) {
        nlohmann::ordered_json desc = {
            {"name", "Cursor"},
            {"components", {{"SpriteRenderer", {{"sprite", kCursorSprite}, {"order", 1500}, {"size", {0.84, 1.02}}}}}}};
        cursor = e.InstantiateJson(desc, nullptr, "GameScene");
        if (!cursor) return;
    }
    // The cursor stops on tiles in play that nothing lies on: those a tap can reach.
    TileSnapshot snap(e);  // where the tiles are drawn: the cursor moves over the picture
    const BoardNow now = boardNow();
    std::vector<const TileGeometry*> stops;
    for (const TileGeometry& g : snap.Tiles()) {
        const size_t p = g.active ? placeInPlay(now, g.object) : SIZE_MAX;
        if (p != SIZE_MAX && OpennessOf(now.board, p).above) stops.push_back(&g);
    }
    if (stops.empty()) return;
    auto at = [](const TileGeometry* g) {
        const Vec3 p = g->object->GetComponent<Bone>()->RestingPosition();
        return Vec2{p.x, p.y};
    };
    GameObject* from = cursor->ActiveSelf() ? cursorTile.Get() : nullptr;
    const TileGeometry* fromGeo = nullptr;
    for (const TileGeometry* g : stops)
        if (g->object == from) fromGeo = g;
    if (!fromGeo) {
        // First press: the selected tile, else the reachable tile nearest the middle of the view.
        const Vec2 mid{e.GetCamera().position.x, e.GetCamera().position.y};
        const TileGeometry* pick = nullptr;
        float bestD = 0;
        for (const TileGeometry* g : stops) {
            const float dd = (at(g) - mid).x * (at(g) - mid).x + (at(g) - mid).y * (at(g) - mid).y;
            if (g->object == firstBone.Get()) {
                pick = g;
                break;
            }
            if (!pick || dd < bestD) pick = g, bestD = dd;
        }
        cursorTile = pick->object;
        cursor->SetActive(true);
        return;
    }
    // The nearest tile that way: distance along the way counts once, sideways twice, and a tile
    // more than 60 degrees off the way only when nothing lies within.
    const Vec2 p0 = at(fromGeo);
    const TileGeometry* pick = nullptr;
    float bestCost = 0;
    bool pickInCone = false;
    for (const TileGeometry* g : stops) {
        if (g == fromGeo) continue;
        const Vec2 v = at(g) - p0;
        const float along = v.x * d.x + v.y * d.y;
        const float side = std::abs(v.x * d.y - v.y * d.x);
        if (along <= 1e-3f) continue;
        const bool inCone = side <= along * 1.7320508f;
        const float cost = along + 2 * side;
        if (!pick || (inCone && !pickInCone) || (inCone == pickInCone && cost < bestCost)) {
            pick = g;
            bestCost = cost;
            pickInCone = inCone;
        }
    }
    if (pick) cursorTile = pick->object;
}

void GameScene::showCursor() {
    GameObject* cursor = engine().Find("Cursor");
    if (!cursor || !cursor->ActiveSelf()) return;
    Bone* b = BoneOf(cursorTile.Get());
    if (!b || !b->active) {
        // Its tile was taken: the cursor goes to the nearest one left.
        cursorTile.Reset();
        cursor->SetActive(false);
        moveCursor({0, 0});
        if (!cursorTile.Get()) return;
        b = BoneOf(cursorTile.Get());
    }
    const Vec3 p = cursorTile.Get()->Position();
    const Vec3 s = cursorTile.Get()->WorldScale();
    cursor->SetPosition({p.x, p.y, p.z - 0.01f});
    cursor->SetLocalScale({s.x, s.y, 1});
}

// ---------------------------------------------------------------- the pointer: taps, wheel, drag

Rect GameScene::BoardBounds() const {
    std::optional<Rect> r;
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(o);
        auto* c = o->GetComponent<BoxCollider>();
        if (!b || !c || !(b->active || b->Motion().shuffleForward || b->Motion().shuffleBack)) continue;
        const Vec3 at = b->RestingPosition(), now = o->Position();
        Rect t = c->WorldBounds();
        t = {t.minX + at.x - now.x, t.minY + at.y - now.y, t.maxX + at.x - now.x, t.maxY + at.y - now.y};
        r = r ? Rect{std::min(r->minX, t.minX), std::min(r->minY, t.minY), std::max(r->maxX, t.maxX),
                     std::max(r->maxY, t.maxY)}
              : t;
    }
    if (r) return *r;
    const Vec3 p = Form.Get() ? Form.Get()->Position() : Vec3{};
    return {p.x, p.y, p.x, p.y};
}

bool GameScene::boardLargerThanView() const {
    const Rect b = BoardBounds(), v = CameraBounds();
    return b.Width() > v.Width() || b.Height() > v.Height();
}

void GameScene::clampView() {
    const Rect b = BoardBounds(), v = CameraBounds();
    if (b.Width() <= 0 || b.Height() <= 0) return;
    Vec3& cam = engine().GetCamera().position;
    const float halfW = v.Width() * 0.5f, halfH = v.Height() * 0.5f;
    // A board larger than the view fills it; a smaller one stays wholly in it. Where the scene
    // put the camera is always allowed.
    auto clampAxis = [](float c, float lo, float hi, float home) {
        if (lo > hi) std::swap(lo, hi);
        return std::clamp(c, std::min(lo, home), std::max(hi, home));
    };
    cam.x = clampAxis(cam.x, b.minX + halfW, b.maxX - halfW, viewHome.x);
    cam.y = clampAxis(cam.y, b.minY + halfH, b.maxY - halfH, viewHome.y);
}

void GameScene::Pan(Vec2 world) {
    Vec3& cam = engine().GetCamera().position;
    cam.x += world.x;
    cam.y += world.y;
    clampView();
    UpdateBoxPosition(0);
}

void GameScene::zoomAbout(Vec2 pixel, int direction) {
    GameObject* form = Form.Get();
    if (!form) return;
    const Vec2 under = engine().ScreenToWorld(pixel);
    const Vec3 origin = form->Position();
    const float before = form->LocalScale().x;
    PlayerZoom(direction);
    const float after = form->LocalScale().x;
    if (after == before || before == 0) return;
    if (direction < 0 && !boardLargerThanView()) return;  // back at the fitted view
    // The board point under the pointer moved away from the form root with the scale: the view
    // follows it, so it stays under the pointer.
    const float k = after / before;
    Pan({(under.x - origin.x) * (k - 1), (under.y - origin.y) * (k - 1)});
}

void GameScene::handlePointer(const Input& in) {
    if (wheelZoom && in.wheel != 0) {
        if (wheelRest * in.wheel < 0) wheelRest = 0;  // turned the other way: start the count afresh
        wheelRest += in.wheel;
        for (int k = 0; k < kMostWheelSteps && std::abs(wheelRest) >= 1; ++k) {
            const float d = wheelRest > 0 ? 1.f : -1.f;
            zoomAbout(in.pointerPosition, d > 0 ? 1 : -1);
            wheelRest -= d;
        }
        if (std::abs(wheelRest) >= 1) wheelRest = 0;  // a flood of wheel: the rest is dropped
    }

    if (!pressing && !in.pointerDown) return;  // nothing pressed: the board's bounds are not asked
    // Only a board that can be dragged waits for the release to tell a tap from a drag.
    if (!pressing && !(dragToPan && boardLargerThanView())) {
        if (in.pointerDown) {
            if (GameObject* c = engine().Find("Cursor")) c->SetActive(false);
            handleTap(in.pointerPosition);
        }
        return;
    }
    if (in.pointerDown) {
        pressing = true;
        panning = false;
        pressPixel = in.pointerPosition;
        pressCamera = engine().GetCamera().position;
    }
    if (!pressing) return;
    const Vec2 moved = in.pointerPosition - pressPixel;
    if (!panning && std::sqrt(moved.x * moved.x + moved.y * moved.y) > kDragSlop) panning = true;
    if (panning) {
        const float unitsPerPixel = 2.f * engine().GetCamera().orthographicSize / static_cast<float>(std::max(1, engine().Screen().height));
        Vec3& cam = engine().GetCamera().position;
        const Vec3 now = cam;
        const Vec3 wanted{pressCamera.x - moved.x * unitsPerPixel, pressCamera.y - moved.y * unitsPerPixel, now.z};
        Pan({wanted.x - now.x, wanted.y - now.y});
    }
    if (in.pointerUp || !in.pointerHeld) {
        if (!panning) {
            if (GameObject* c = engine().Find("Cursor")) c->SetActive(false);
            handleTap(pressPixel);
        }
        pressing = panning = false;
    }
}

}  // namespace ts

// The game screen's zoom and tray: the board fitted to the view, zoom steps, the tray in its corner.
#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/AdScheduler.h"
#include "play/Bone.h"
#include "play/EventManager.h"
#include "play/FinishDialog.h"
#include "play/FormList.h"
#include "play/FreeTileRules.h"
#include "play/GameSceneParts.h"
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

namespace ts {

using namespace gamescene;

namespace {
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}
// Whether `inner` lies wholly inside `outer`.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}
}  // namespace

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
    const Vec2 lo = engine().ScreenToWorld({r.minX, r.minY});
    const float middle = static_cast<float>(engine().Screen().width) * 0.5f;
    if (r.Height() < r.Width()) area.minY = std::max(area.minY, hi.y);  // along the bottom
    else if (r.minX > middle) area.maxX = std::min(area.maxX, lo.x);    // down the right side
    else area.minX = std::max(area.minX, hi.x);                          // down the left side
    return area;
}

void GameScene::placeBar() {
    Engine& e = engine();
    const ScreenSize s = e.Screen();
    const bool right = leftHanded && s.width >= s.height;
    GameObject* bar = e.Find("ButtonBar");
    auto* rt = bar ? bar->GetComponent<RectTransform>() : nullptr;
    auto* portrait = bar ? bar->GetComponent<PortraitRect>() : nullptr;
    if (right == barPlacedRight || !rt || !portrait) return;
    barPlacedRight = right;
    // The bar's width and a margin on each side, in canvas units (the screen is wide when it
    // goes right).
    if (right) barShift = rt->offsetMax.x - rt->offsetMin.x + 16.f;
    portrait->MirrorWide(*rt);
    // The timer's group at the top right steps left of the bar, and back.
    if (GameObject* status = e.Find("StatusBar"))
        if (auto* srt = status->GetComponent<RectTransform>()) {
            const float dx = right ? -barShift : barShift;
            srt->offsetMin.x += dx;
            srt->offsetMax.x += dx;
        }
    e.LayoutUi();
}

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
    // The tiles-left plate rides on the board's top-left corner: the board leaves it a row above.
    float plateRow = 0;
    if (GameObject* plate = engine().Find("TilesLeftPlate"))
        if (auto* rt = plate->GetComponent<RectTransform>(); rt && plate->ActiveInHierarchy()) {
            const float px = rt->ScreenRect().Height() * (1 + kPlateGap);
            plateRow = engine().ScreenToWorld({0, px}).y - engine().ScreenToWorld({0, 0}).y;
        }
    constexpr float kMargin = 0.08f;  // world units between the board and what is around it
    plateRow += std::clamp(panelRoom, 0.f, 0.6f) * area.Height();
    const Rect beside{area.minX + kMargin, area.minY + kMargin, std::min({area.maxX, timer.minX, tray.minX}) - kMargin,
                      area.maxY - kMargin - plateRow};
    const Rect between{area.minX + kMargin, std::max(area.minY, tray.maxY) + kMargin, area.maxX - kMargin,
                       std::min(area.maxY, timer.minY) - kMargin - plateRow};
    // The board fills the room it is given, larger than the form lays it out as well as smaller:
    // on a wide window or a phone on its side a small form would otherwise use a third of it.
    // Without `fillView` a board that fits as it is keeps the form's own place and scale.
    const Vec3 root = Form.Get() ? Form.Get()->Position() : Vec3{};
    const Rect placed{root.x + board.minX, root.y + board.minY, root.x + board.maxX, root.y + board.maxY};
    if (!fillView && (Inside(placed, beside) || Inside(placed, between))) return {1, {0, 0}};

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
    const float scale = fillView ? best : std::min(1.f, best);
    // The view moves so that the scaled board's centre shows at the target's centre; the zoom
    // goes on scaling the board about the form root.
    const Vec2 c = board.Center();
    return {scale, {root.x + c.x * scale - target.Center().x, root.y + c.y * scale - target.Center().y}};
}

void GameScene::refit() {
    placeBar();  // the bar changes sides with the window's shape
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
    // Zoomed out until the whole board fits the view again, it shows where the fit placed it: a
    // view moved aside would leave it off to one side, partly under the button bar, and a board
    // that fits cannot be dragged back.
    if (direction < 0 && !boardLargerThanView()) {
        Vec3& cam = engine().GetCamera().position;
        cam.x = viewHome.x;
        cam.y = viewHome.y;
        UpdateBoxPosition(0);
    }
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

}  // namespace ts

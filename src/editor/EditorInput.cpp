#include <algorithm>
#include <cmath>

#include "editor/Editor.h"
#include "editor/EditorCheck.h"
#include "editor/EditorParts.h"
#include "play/BoardModel.h"

// The editor's frame: the pointer (place, select, paint, drag, delete, wheel, pan) and the keys.
namespace ts {

using namespace editor;

namespace {

constexpr float kDragSlop = 6;  // pixels the pointer moves before a press becomes a drag

}  // namespace

GameObject* Editor::hitTest(Vec2 pixel) const {
    // Where a point and a tile overlap under the pointer, a tile of the current layer wins (so it
    // can be painted and deleted anywhere on its face), then a point (so a tile can be placed over
    // the layer below), then whatever lies nearest the viewer.
    Engine& e = engine();
    const Vec2 world = e.ScreenToWorld(pixel);
    GameObject* best = nullptr;
    int bestRank = 0, bestOrder = 0;
    float bestZ = 0;
    for (const auto& o : e.Objects()) {
        auto* c = o->GetComponent<BoxCollider>();
        if (!c || !c->IsActiveAndEnabled() || o->PendingRemoval() || !c->WorldBounds().Contains(world)) continue;
        Bone* b = o->tag == kTileTag ? BoneOf(o.get()) : nullptr;
        const int rank = b && b->layer == currentLayer ? 0 : o->tag == "Point" ? 1 : 2;
        const float z = o->Position().z;
        SpriteRenderer* s = SpriteOf(o.get());
        const int order = s ? s->order : 0;
        if (!best || rank < bestRank || (rank == bestRank && (z < bestZ || (z == bestZ && order >= bestOrder)))) {
            best = o.get();
            bestRank = rank;
            bestZ = z;
            bestOrder = order;
        }
    }
    return best;
}

// ---------------------------------------------------------------- the frame

void Editor::Update() {
    Engine& e = engine();
    if (e.Screen().width != fittedWidth || e.Screen().height != fittedHeight || currentLayer != fittedLayer) fitView();
    const Input& in = e.GetInput();
    reportCheck();
    pollLiveCheck();
    if (AskingToSave()) {
        // The design is not edited under the question: Enter saves, Escape goes back to it.
        if (in.KeyDown("enter")) ButtonsCallback("SaveChangesSave");
        else if (in.backDown) closeSaveQuestion();
        return;
    }
    updateTooltip();
    handleKeys(in);
    if (AskingToSave()) return;
    dropDraggedTile(in);
    followPan(in);
    if (in.pointerDown && !pointerPressed(in)) return;
    if (in.rightDown) rightPressed(in);
    if (in.wheel != 0) wheelTurned(in);
}

// The check started by a save says its verdict once it is done.
void Editor::reportCheck() {
    if (!check || !check->Done()) return;
    const formcheck::Report& r = check->Result();
    const std::string verdict = Verdict(r);
    engine().LogLine("Editor: check of " + r.name + ": " + verdict);
    showMessage(check->saved + verdict, r.faults.empty());
    check.reset();
}

// A press on a tile of the current layer may become a drag to another point: let go past the
// slop, the tile moves to the nearest point of its layer.
void Editor::dropDraggedTile(const Input& in) {
    if (dragId && in.pointerHeld && !in.pointerDown) return;  // still dragging
    if (!dragId || !in.pointerUp || in.pointerDown) {
        dragId = 0;
        return;
    }
    const int id = dragId;
    dragId = 0;
    const Vec2 d = in.pointerPosition - dragFrom;
    if (std::abs(d.x) + std::abs(d.y) <= kDragSlop) return;
    const DesignTile* t = design.Find(id);
    if (!t) return;
    const Vec2 w = engine().ScreenToWorld(in.pointerPosition);
    const Vec3 origin = grid().Point(t->layer, {0, 0});
    const Cell to{static_cast<int>(std::lround((w.x - origin.x) / (width * 0.5f))),
                  static_cast<int>(std::lround((origin.y - w.y) / (height * 0.5f)))};
    if (!edit([&](ts::Design& next) { return MoveMirrored(next, grid(), id, to, mirror); }))
        showMessage(Tr("Not moved: that point is taken or off the grid."), false);
}

// The view is dragged by the left button (or a finger) pressed on empty space, or by the right
// button pressed anywhere but on a tile of the current layer (a right click there deletes it).
void Editor::followPan(const Input& in) {
    if (!panning) return;
    const bool held = panRight ? in.rightHeld : in.pointerHeld;
    if (held) {
        Engine& e = engine();
        const Vec2 a = e.ScreenToWorld(panFrom), b = e.ScreenToWorld(in.pointerPosition);
        pan = pan - (b - a);
        panFrom = in.pointerPosition;
        applyView();
    }
    if (!held || (panRight ? in.rightUp : in.pointerUp)) panning = false;
}

bool Editor::pointerPressed(const Input& in) {
    GameObject* hit = hitTest(in.pointerPosition);
    if (!hit) {
        panning = true;
        panRight = false;
        panFrom = in.pointerPosition;
        return true;
    }
    if (hit->tag == "Point" && !placeAtPoint(*hit)) return false;
    if (hit->tag == kTileTag) pressTile(*hit, in);
    if (hit->tag == "TileThumb") chooseThumb(*hit);
    return true;
}

// A tile on a free point of the current layer (and its mirror); false when the point is taken.
bool Editor::placeAtPoint(const GameObject& point) {
    const Vec3 p = point.Position();
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        const Vec3 q = o->Position();
        if (!o->PendingRemoval() && q.x == p.x && q.y == p.y) return false;
    }
    const std::optional<Cell> c = grid().CellAt(currentLayer, {p.x, p.y});
    int placed = 0;
    if (c && edit([&](ts::Design& d) { return PlaceMirrored(d, grid(), currentLayer, *c, mirror, &placed); })) {
        selectedId = placed;
        selectedBone = objectOf(placed);
    }
    return true;
}

// Selects the tile; one of the current layer takes the chosen face and may start a drag.
void Editor::pressTile(GameObject& tile, const Input& in) {
    const int id = idOf(&tile);
    selectedId = id;
    selectedBone = &tile;
    Bone* b = BoneOf(&tile);
    Bone* thumb = BoneOf(SelectedThumb());
    const bool here = b && b->layer == currentLayer;
    if (thumb && here && id) edit([&](ts::Design& d) { return Paint(d, id, thumb->type); });
    if (here && id && !in.pointerUp) {
        dragId = id;
        dragFrom = in.pointerPosition;
    }
}

// The face that tiles take when pressed, marked green among the others.
void Editor::chooseThumb(GameObject& thumb) {
    selectedThumb = &thumb;
    for (GameObject* t : engine().FindAllWithTag("TileThumb"))
        if (SpriteRenderer* s = SpriteOf(t)) s->colour = {1, 1, 1, s->colour.a};
    if (SpriteRenderer* s = SpriteOf(&thumb)) s->colour = {0.1f, 1, 0.1f, s->colour.a};
}

// A right click on a tile of the current layer deletes it; held anywhere else, it drags the view.
void Editor::rightPressed(const Input& in) {
    bool removed = false;
    if (GameObject* hit = hitTest(in.pointerPosition); hit && hit->tag == kTileTag)
        if (Bone* b = BoneOf(hit); b && b->layer == currentLayer)
            if (const int id = idOf(hit)) removed = edit([&](ts::Design& d) { return RemoveMirrored(d, grid(), id, mirror); });
    if (!removed && !panning && in.rightHeld) {
        panning = true;
        panRight = true;
        panFrom = in.pointerPosition;
    }
}

// Over a tile the wheel moves it in the draw order; elsewhere it zooms about the pointer.
void Editor::wheelTurned(const Input& in) {
    if (GameObject* hit = hitTest(in.pointerPosition); hit && hit->tag == kTileTag) {
        selectedId = idOf(hit);
        selectedBone = hit;
        if (in.wheel > 0) ZUp();
        else ZDown();
        return;
    }
    Engine& e = engine();
    const Vec2 before = e.ScreenToWorld(in.pointerPosition);
    zoom = std::clamp(zoom * (in.wheel > 0 ? 1.25f : 0.8f), 1.f, 6.f);
    applyView();
    const Vec2 after = e.ScreenToWorld(in.pointerPosition);
    pan = pan + (before - after);
    applyView();
}

void Editor::handleKeys(const Input& in) {
    for (const std::string& k : in.keys) {
        if (k == "ctrl+z") Undo();
        else if (k == "ctrl+y") Redo();
        else if (k == "ctrl+s") Save();
        else if (k == "delete" || k == "backspace") {
            if (const DesignTile* t = design.Find(selectedId); t && t->layer == currentLayer) {
                const int id = selectedId;
                edit([&](ts::Design& d) { return RemoveMirrored(d, grid(), id, mirror); });
            }
        } else if (k == "left" || k == "right" || k == "up" || k == "down") {
            // The selected tile one point over on its layer (a tile moves a half tile at a time).
            const DesignTile* t = design.Find(selectedId);
            if (!t || t->layer != currentLayer) continue;
            const std::optional<Cell> c = grid().CellAt(t->layer, {t->position.x, t->position.y});
            if (!c) continue;
            const Cell to{c->column + (k == "left" ? -1 : k == "right" ? 1 : 0), c->row + (k == "up" ? -1 : k == "down" ? 1 : 0)};
            const int id = selectedId;
            edit([&](ts::Design& d) { return MoveMirrored(d, grid(), id, to, mirror); });
        } else if (k == "pageup") CreateLayer();
        else if (k == "pagedown") LayerDown();
        else if (k == "plus") ButtonsCallback("ZoomIn");
        else if (k == "minus") ButtonsCallback("ZoomOut");
        else if (k == "f") FillFaces();
        if (AskingToSave()) return;
    }
    if (in.backDown) leave();
}

void Editor::leave() {
    Engine& e = engine();
    if (!HasUnsavedChanges()) {
        e.LogLine("Editor: left with Escape");
        e.Quit();
        return;
    }
    askToSave();
}

double Editor::NextUpdate() const {
    constexpr double kCheckPoll = 0.1;  // seconds between looks at a running check
    double due = check || live ? engine().Clock() + kCheckPoll : kOnInput;
    if (liveDue >= 0) due = std::min(due, liveDue);
    if (!tooltipSettled) due = std::min(due, restSince + static_cast<double>(kTooltipDelay));
    return due;
}

}  // namespace ts

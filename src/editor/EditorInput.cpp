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
    if (check && check->Done()) {
        const formcheck::Report& r = check->Result();
        const std::string verdict = Verdict(r);
        e.LogLine("Editor: check of " + r.name + ": " + verdict);
        showMessage(check->saved + verdict, r.faults.empty());
        check.reset();
    }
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

    // A press on a tile of the current layer may become a drag to another point; one on empty
    // space drags the view.
    if (dragId && in.pointerHeld && !in.pointerDown) {
    } else if (dragId && in.pointerUp && !in.pointerDown) {
        const int id = dragId;
        dragId = 0;
        const Vec2 d = in.pointerPosition - dragFrom;
        if (std::abs(d.x) + std::abs(d.y) > kDragSlop)
            if (const DesignTile* t = design.Find(id)) {
                const Vec2 w = e.ScreenToWorld(in.pointerPosition);
                // The nearest point of the tile's layer to where it was let go.
                const Vec3 origin = grid().Point(t->layer, {0, 0});
                const Cell to{static_cast<int>(std::lround((w.x - origin.x) / (width * 0.5f))),
                              static_cast<int>(std::lround((origin.y - w.y) / (height * 0.5f)))};
                if (!edit([&](ts::Design& next) { return MoveMirrored(next, grid(), id, to, mirror); }))
                    showMessage(Tr("Not moved: that point is taken or off the grid."), false);
            }
    } else {
        dragId = 0;
    }
    // The view is dragged by the left button (or a finger) pressed on empty space, or by the right
    // button pressed anywhere but on a tile of the current layer (a right click there deletes it).
    if (panning) {
        const bool held = panRight ? in.rightHeld : in.pointerHeld;
        if (held) {
            const Vec2 a = e.ScreenToWorld(panFrom), b = e.ScreenToWorld(in.pointerPosition);
            pan = pan - (b - a);
            panFrom = in.pointerPosition;
            applyView();
        }
        if (!held || (panRight ? in.rightUp : in.pointerUp)) panning = false;
    }

    if (in.pointerDown) {
        GameObject* hit = hitTest(in.pointerPosition);
        if (!hit) {
            panning = true;
            panRight = false;
            panFrom = in.pointerPosition;
        } else {
            if (hit->tag == "Point") {
                const Vec3 p = hit->Position();
                for (GameObject* o : e.FindAllWithTag(kTileTag)) {
                    const Vec3 q = o->Position();
                    if (!o->PendingRemoval() && q.x == p.x && q.y == p.y) return;  // occupied: this frame's input ends
                }
                const std::optional<Cell> c = grid().CellAt(currentLayer, {p.x, p.y});
                int placed = 0;
                if (c && edit([&](ts::Design& d) { return PlaceMirrored(d, grid(), currentLayer, *c, mirror, &placed); })) {
                    selectedId = placed;
                    selectedBone = objectOf(placed);
                }
            }
            if (hit->tag == kTileTag) {
                const int id = idOf(hit);
                selectedId = id;
                selectedBone = hit;
                Bone* b = BoneOf(hit);
                Bone* thumb = BoneOf(SelectedThumb());
                const bool here = b && b->layer == currentLayer;
                if (thumb && here && id) edit([&](ts::Design& d) { return Paint(d, id, thumb->type); });
                if (here && id && !in.pointerUp) {
                    dragId = id;
                    dragFrom = in.pointerPosition;
                }
            }
            if (hit->tag == "TileThumb") {
                selectedThumb = hit;
                for (GameObject* t : e.FindAllWithTag("TileThumb"))
                    if (SpriteRenderer* s = SpriteOf(t)) s->colour = {1, 1, 1, s->colour.a};
                if (SpriteRenderer* s = SpriteOf(hit)) s->colour = {0.1f, 1, 0.1f, s->colour.a};
            }
        }
    }

    if (in.rightDown) {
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

    if (in.wheel != 0) {
        // Over a tile the wheel moves it in the draw order; elsewhere it zooms about the pointer.
        if (GameObject* hit = hitTest(in.pointerPosition); hit && hit->tag == kTileTag) {
            selectedId = idOf(hit);
            selectedBone = hit;
            if (in.wheel > 0) ZUp();
            else ZDown();
        } else {
            const Vec2 before = e.ScreenToWorld(in.pointerPosition);
            zoom = std::clamp(zoom * (in.wheel > 0 ? 1.25f : 0.8f), 1.f, 6.f);
            applyView();
            const Vec2 after = e.ScreenToWorld(in.pointerPosition);
            pan = pan + (before - after);
            applyView();
        }
    }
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

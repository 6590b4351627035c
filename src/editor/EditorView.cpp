#include <algorithm>
#include <cmath>
#include <optional>

#include "editor/Editor.h"
#include "editor/EditorParts.h"
#include "platform/Tooltips.h"

// What the editor shows where: the view over the grid (fitted, zoomed and panned), the controls
// beside it or folded into a bar, and the tooltips.
namespace ts {

using namespace editor;

namespace {

// The controls, row by row: one name fills its row, two share it.
const std::vector<std::vector<const char*>> kRows = {
    {"LayerDown", "LayerUp"}, {"DeleteLayer", "CopyLayerUp"}, {"Undo", "Redo"},       {"ZDown", "ZUp"},
    {"Clear", "New"},         {"MirrorLeftRight", "MirrorTopBottom"}, {"FillFaces", "ShowFree"},
    {"ZoomOut", "ZoomIn"},    {"Save", "TestPlay"}};

void Place(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
    if (!o) return;
    if (auto* rt = o->GetComponent<RectTransform>()) {
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->offsetMin = offsetMin;
        rt->offsetMax = offsetMax;
    }
}

// Lays out `o` and everything under it again, parents first.
void LayoutTree(GameObject* o) {
    if (!o) return;
    if (auto* rt = o->GetComponent<RectTransform>()) rt->Layout();
    for (GameObject* c : o->Children()) LayoutTree(c);
}

}  // namespace

void Editor::layoutControls() {
    layoutControlsOnce();
    LayoutTree(engine().Find("Controls"));
}

void Editor::layoutControlsOnce() {
    // A wide window has the controls in a column on the right; an upright or small one folds them
    // into a bar along the bottom, so that the grid keeps most of the window.
    Engine& e = engine();
    GameObject* panel = e.Find("Controls");
    if (!panel) return;
    float scale = 1;
    for (GameObject* p = panel->Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>()) scale = c->ScaleFactor();
    const float W = static_cast<float>(e.Screen().width) / scale, H = static_cast<float>(e.Screen().height) / scale;
    const bool bar = H > W || W < 900;
    const float kRowHeight = bar ? 36.f : 40.f, kGap = 6;
    auto label = [&](const char* name) {
        if (GameObject* b = e.Find(name))
            if (GameObject* l = b->FindChild(std::string(name) + "Label"))
                if (auto* t = l->GetComponent<Text>()) return t;
        return static_cast<Text*>(nullptr);
    };
    if (Text* t = label("MirrorLeftRight")) t->text = mirror.leftRight ? Tr("L-R: on") : Tr("Mirror L-R");
    if (Text* t = label("MirrorTopBottom")) t->text = mirror.topBottom ? Tr("T-B: on") : Tr("Mirror T-B");
    if (Text* t = label("ShowFree")) t->text = showFree ? Tr("Free: on") : Tr("Free tiles");
    Text* layerText = TextOf(e, "Layer");
    Text* countText = TextOf(e, "TileCount");
    if (layerText) layerText->fontSize = bar ? 22 : 32;
    if (countText) countText->fontSize = bar ? 15 : 17;
    if (!bar) {
        constexpr float kWidth = 300;
        Place(panel, {1, 0}, {1, 1}, {-kWidth, 0}, {0, 0});
        const bool roomy = H >= 780;
        float y = -8;
        if (GameObject* t = e.Find("Title")) {
            t->SetActive(roomy);
            if (roomy) {
                Place(t, {0, 1}, {1, 1}, {12, y - 40}, {-12, y});
                y -= 42;
            }
        }
        Place(e.Find("Layer"), {0, 1}, {1, 1}, {12, y - 34}, {-12, y});
        y -= 38;
        for (const auto& row : kRows) {
            const float w = (kWidth - 2 * 16 - kGap) / static_cast<float>(row.size());
            for (size_t k = 0; k < row.size(); ++k) {
                const float x = 16 + static_cast<float>(k) * (w + kGap);
                Place(e.Find(row[k]), {0, 1}, {0, 1}, {x, y - kRowHeight}, {x + w, y});
            }
            y -= kRowHeight + kGap;
        }
        Place(e.Find("TileCount"), {0, 1}, {1, 1}, {16, y - 66}, {-16, y - 4});
        y -= 70;
        GameObject* help = e.Find("Help");
        if (help) help->SetActive(roomy);
        Place(help, {0, 0}, {1, 0}, {16, 8}, {-16, 118});
        Place(e.Find("Message"), {0, 0}, {1, 1}, {16, roomy ? 122.f : 8.f}, {-16, y});
        return;
    }
    // The bar: as many columns of buttons as the width allows, the texts above them.
    std::vector<const char*> names;
    for (const auto& row : kRows) names.insert(names.end(), row.begin(), row.end());
    const int columns = std::clamp(static_cast<int>((W - 16) / 105), 3, 9);
    const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    const float w = (W - 16 - kGap * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float textHeight = 104;
    const float height = 8 + static_cast<float>(rows) * (kRowHeight + kGap) + textHeight;
    Place(panel, {0, 0}, {1, 0}, {0, 0}, {0, height});
    for (size_t k = 0; k < names.size(); ++k) {
        const float x = 8 + static_cast<float>(k % static_cast<size_t>(columns)) * (w + kGap);
        const float y = 8 + static_cast<float>(rows - 1 - static_cast<int>(k / static_cast<size_t>(columns))) * (kRowHeight + kGap);
        Place(e.Find(names[k]), {0, 0}, {0, 0}, {x, y}, {x + w, y + kRowHeight});
    }
    if (GameObject* t = e.Find("Title")) t->SetActive(false);
    if (GameObject* h = e.Find("Help")) h->SetActive(false);
    Place(e.Find("Layer"), {0, 1}, {0.25f, 1}, {8, -30}, {0, -4});
    Place(e.Find("TileCount"), {0.25f, 1}, {1, 1}, {8, -58}, {-8, -4});
    Place(e.Find("Message"), {0, 1}, {1, 1}, {8, -textHeight + 4}, {-8, -60});
}

void Editor::fitView() {
    // The scene's view suits wide windows; in a narrower one (4:3, a half screen) the palette and
    // the grid's last columns would fall off the left edge or under the controls, so the view
    // then widens and centres them in the room the controls leave. An upright window, with the
    // controls in a bar, gives the grid the whole width above the bar.
    Engine& e = engine();
    fittedWidth = e.Screen().width;
    fittedHeight = e.Screen().height;
    fittedLayer = currentLayer;
    layoutControls();
    Camera& cam = e.GetCamera();
    cam.position = homeCamera;
    cam.orthographicSize = homeSize;
    fitPosition = cam.position;
    fitSize = cam.orthographicSize;
    std::optional<Rect> box;
    auto add = [&](GameObject* o) {
        SpriteRenderer* s = o ? SpriteOf(o) : nullptr;
        if (!s) return;
        Vec2 c[4];
        s->WorldQuad(c);
        const Rect r = Rect::Around(c);
        if (!box) box = r;
        box->minX = std::min(box->minX, r.minX);
        box->minY = std::min(box->minY, r.minY);
        box->maxX = std::max(box->maxX, r.maxX);
        box->maxY = std::max(box->maxY, r.maxY);
    };
    for (const ObjectRef& p : points) add(Live(p));
    for (GameObject* t : e.FindAllWithTag("TileThumb")) add(t);
    for (GameObject* t : e.FindAllWithTag(kTileTag)) add(t);  // a tile reaches half a tile past its point
    const float W = static_cast<float>(fittedWidth), H = static_cast<float>(fittedHeight);
    float right = W, bottom = 0;
    if (GameObject* c = e.Find("Controls"))
        if (auto* rt = c->GetComponent<RectTransform>(); rt && c->ActiveInHierarchy()) {
            const Rect r = rt->ScreenRect();
            if (r.minY <= 0.5f && r.maxX >= W - 0.5f && r.minX <= 0.5f) bottom = std::min(H, r.maxY);  // a bar
            else right = std::min(right, r.minX);
        }
    if (!box || right <= 0 || H - bottom <= 0) return;
    const bool bar = bottom > 0;
    const Vec2 lo = e.WorldToScreen({box->minX, box->minY}), hi = e.WorldToScreen({box->maxX, box->maxY});
    if (!bar && lo.x >= 0 && hi.x <= right && lo.y >= 0 && hi.y <= H) {
        applyView();
        return;
    }
    constexpr float kMargin = 0.15f;  // world units around the palette and the grid
    const float roomH = H - bottom;
    float perPixel = std::max((box->Width() + 2 * kMargin) / right, (box->Height() + 2 * kMargin) / roomH);
    if (!bar) perPixel = std::max(perPixel, 2 * homeSize / H);
    fitSize = perPixel * H / 2;
    fitPosition.x = box->Center().x - (right / 2 - W / 2) * perPixel;
    fitPosition.y = box->Center().y - ((bottom + roomH / 2) - H / 2) * perPixel;
    applyView();
}

void Editor::applyView() {
    Camera& cam = engine().GetCamera();
    // Zoomed in, the view may pan as far as the fitted view reaches; at 1 it stays put.
    const float reach = fitSize * (1 - 1 / zoom) * 2;
    pan = {std::clamp(pan.x, -reach, reach), std::clamp(pan.y, -reach, reach)};
    cam.orthographicSize = fitSize / zoom;
    cam.position = {fitPosition.x + pan.x, fitPosition.y + pan.y, fitPosition.z};
}

float Editor::TileSizePixels() const {
    const Engine& e = engine();
    const float size = e.GetCamera().orthographicSize;
    return size > 0 ? width * static_cast<float>(e.Screen().height) / (2 * size) : 0;
}

std::string Editor::tooltipFor(Vec2 pixel) const {
    Engine& e = engine();
    static const std::pair<const char*, const char*> kControls[] = {
        {"LayerUp", TrLater("Edit the layer above, starting it if need be (at most layer 4) (Page Up)")},
        {"LayerDown", TrLater("Edit the layer below (Page Down)")},
        {"DeleteLayer", TrLater("Remove every tile of this layer")},
        {"CopyLayerUp", TrLater("Lay this layer's shape as blank tiles on the layer above")},
        {"Undo", TrLater("Undo the last change (Ctrl+Z)")},
        {"Redo", TrLater("Do the undone change again (Ctrl+Y)")},
        {"ZUp", TrLater("Draw the selected tile one step higher (wheel up over a tile does the same)")},
        {"ZDown", TrLater("Draw the selected tile one step lower (wheel down over a tile does the same)")},
        {"Clear", TrLater("Start from an empty grid")},
        {"New", TrLater("Start again from the starting layout")},
        {"MirrorLeftRight", TrLater("Place, delete and move the left-right mirror image of each tile with it")},
        {"MirrorTopBottom", TrLater("Place, delete and move the top-bottom mirror image of each tile with it")},
        {"FillFaces", TrLater("Give every blank tile a face so that the form can be won (F)")},
        {"ShowFree", TrLater("Mark the tiles that are free at the start")},
        {"ZoomIn", TrLater("Zoom in (+; the wheel over empty space does the same)")},
        {"ZoomOut", TrLater("Zoom out (-)")},
        {"Save", TrLater("Save into your forms folder and check that the form can be cleared (Ctrl+S)")},
        {"TestPlay", TrLater("Play the form now; Escape comes back to the editor")},
    };
    for (const auto& [name, tip] : kControls)
        if (GameObject* b = e.Find(name))
            if (auto* rt = b->GetComponent<RectTransform>(); rt && b->ActiveInHierarchy() && rt->ScreenRect().Contains(pixel))
                return Tr(tip);
    if (GameObject* panel = e.Find("Controls"))
        if (auto* rt = panel->GetComponent<RectTransform>(); rt && rt->ScreenRect().Contains(pixel)) return {};
    GameObject* hit = hitTest(pixel);
    if (!hit) return {};
    if (hit->tag == "Point") return Fill(Tr("Click: place a tile on layer %d"), {std::to_string(currentLayer)});
    if (hit->tag == "TileThumb") {
        Bone* b = BoneOf(hit);
        const int face = b ? b->type : 0;
        return Fill(Tr("Click: pick face %1$d (%2$s) to paint with"), {std::to_string(face), FaceImage(bonesImages, face)});
    }
    if (Bone* b = BoneOf(hit); b && hit->tag == kTileTag) {
        if (b->layer == currentLayer)
            return SelectedThumb() ? Tr("Click: select and paint   Drag: move   Right click or Delete: delete   Wheel: draw order   Arrows: move")
                                   : Tr("Click: select   Drag: move   Right click or Delete: delete   Wheel: draw order   Arrows: move");
        return Fill(Tr("Layer %d tile. Click: select   Wheel: draw order"), {std::to_string(b->layer)});
    }
    return {};
}

void Editor::updateTooltip() {
    Engine& e = engine();
    GameObject* t = tooltip.Get();
    if (!t) return;
    const Input& in = e.GetInput();
    const Vec2 pointer = in.pointerPosition;
    // A click changes what lies under the pointer: the tooltip goes and comes back for the new one.
    if (!(pointer == lastPointer) || in.pointerDown || in.pointerHeld || in.rightDown) {
        lastPointer = pointer;
        restSince = e.Clock();
        tooltipSettled = false;
        t->SetActive(false);
        return;
    }
    // The small tolerance absorbs the rounding of the clock's sum of frame times.
    if (tooltipSettled || e.Clock() - restSince < static_cast<double>(kTooltipDelay) - 1e-6) return;
    tooltipSettled = true;
    const std::string tip = tooltipFor(pointer);
    if (tip.empty()) return;
    if (GameObject* label = t->FindChild("TooltipText"))
        if (auto* text = label->GetComponent<Text>()) text->text = tip;
    t->SetActive(true);
    // Beside the pointer, kept on the screen.
    if (auto* rt = t->GetComponent<RectTransform>()) {
        float scale = 1;
        for (GameObject* p = t->Parent(); p; p = p->Parent())
            if (auto* c = p->GetComponent<Canvas>()) scale = c->ScaleFactor();
        rt->SetAnchoredPosition(PlaceBesidePointer(pointer, rt->Size(), scale, static_cast<float>(e.Screen().width),
                                                   static_cast<float>(e.Screen().height), 16));
    }
}

}  // namespace ts

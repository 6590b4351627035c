/*
 * Keeps the editor's scene in step with a design value. A change arrives as a whole new design
 * through commit, which stacks the old one for undo; show then brings layer objects, tiles,
 * selection and grid points into line with it, and undo, redo and a change of layer end in show as
 * well. Scene objects are matched to tiles by id, so an id must not pass to a different tile.
 * Commit, undo and redo also set a due time, at which pollLiveCheck starts a check whose verdict
 * goes to the count panel.
 */
#include "editor/Editor.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorCheck.h"
#include "editor/EditorParts.h"
#include "editor/Tile.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "play/BoardModel.h"
#include "play/TestPlay.h"

namespace ts {

using namespace editor;

namespace {

constexpr Color kGuideColour{0, 1, 0, 1};
constexpr Vec3 kGuideScale{0.5f, 0.5f, 1};
constexpr double kLiveDelay = 0.3;  // seconds after the last change before the live check starts
constexpr size_t kUndoDepth = 500;
// Multiplied onto the layer's colour, not put in its place, so a free tile keeps its layer's
// dimming and transparency.
constexpr Color kFreeColour{1, 0.92f, 0.55f, 1};

// A layer other than the current one: the layers below in the grey of their depth, as they have
// always dimmed; the layers above see-through, so that the current one shows under them.
Color LayerColour(int layer, int current) {
    if (layer == current) return {1, 1, 1, 1};
    if (layer < current) {
        // Deeper is darker: layer 0 gets 0.5 and layer 3 gets 0.8.
        const float c = static_cast<float>(layer + 1) * 0.1f + 0.4f;
        return {c, c, c, 1};
    }
    return {0.75f, 0.75f, 0.75f, 0.35f};
}

}  // namespace

void RegisterEditorComponents(ComponentRegistry& registry) {
    registry.Register<Editor>();
    registry.Register<Tile>();
}

// Stricter than Get: an object already marked for removal still exists for a while, and callers
// must not keep using it as a tile.
GameObject* Editor::Live(const ObjectRef& r) {
    GameObject* o = r.Get();
    return o && !o->PendingRemoval() ? o : nullptr;
}

void Editor::Fields(FieldVisitor& v) {
    v.Field("openForm", openForm);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("selectedThumb", selectedThumb);
    v.Field("selectedBone", selectedBone);
    // The counter lives in the design, where Place steps it to get a new tile's draw order, so
    // undo brings it back together with the tiles.
    v.Field("currentTile", design.counter);
    v.Field("currentLayer", currentLayer);
    v.Field("Form", Form);
    v.Field("Layer0", Layer0);
    v.Field("savedAs", savedAs);
    v.Field("formSize", formSize);
    v.Field("mirrorLeftRight", mirror.leftRight);
    v.Field("mirrorTopBottom", mirror.topBottom);
    v.Field("showFree", showFree);
}

// ---------------------------------------------------------------- start

void Editor::Start() {
    Engine& e = engine();
    GameObject* form = e.CreateObject("Form");
    Form = form;
    // Form and Layer0 must exist before the design is first shown: show does nothing without Form,
    // and makeTile looks for its layer object under it.
    Layer0 = e.CreateObject("Layer0", form);
    makeGrid();

    // Back from a test play: the design as it was; otherwise a form to open, or the starting layout.
    ts::TestPlay* back = ActiveTestPlay(e);
    int pickedFace = 0;
    bool askToSaveNow = false;  // the window was closed during the test play
    if (back) {
        // A test play that holds no design object gives the defaults: no question and no picked
        // face.
        askToSaveNow = back->design.is_object() && back->design.value("askToSave", false);
        restore(back->design);
        pickedFace = back->design.is_object() ? back->design.value("selectedThumb", 0) : 0;
        // Everything needed from the test play has been read by now; it must not be touched after
        // this.
        e.Destroy(&back->gameObject());
        showMessage(Tr("Back from the test play; the design is as you left it."), true);
    } else if (openForm.empty() || !openNamedForm(openForm)) {
        makeStartingLayout();
    }
    // The thumbs have to exist before the search below. The old thumb object did not survive the
    // test play, so the picked one is found again by its face number.
    initBonesImages();
    if (pickedFace != 0)
        for (GameObject* t : e.FindAllWithTag("TileThumb"))
            if (Bone* b = BoneOf(t); b && b->type == pickedFace) {
                selectedThumb = t;
                if (SpriteRenderer* s = SpriteOf(t)) s->colour = {0.1f, 1, 0.1f, s->colour.a};
            }

    // What there is to lose: nothing yet, unless a test play left changes unsaved.
    if (savedForm.is_null()) savedForm = designForm();

    tooltip = e.Find("Tooltip");
    if (GameObject* t = tooltip.Get()) t->SetActive(false);
    homeCamera = e.GetCamera().position;
    homeSize = e.GetCamera().orthographicSize;
    // Due at once, without the delay used after a change, and set before showTileCount so that the
    // panel reads as checking from the start.
    liveDue = e.Clock();
    showTileCount();
    if (askToSaveNow && HasUnsavedChanges()) askToSave();
}

void Editor::makeGrid() {
    Engine& e = engine();
    // The same sums as Grid::Point for layer 0, so the points stand exactly where tiles can go:
    // column 12 is at x = 0 and row 7 at y = 0.
    const float xs = (width * -12) * 0.5f;
    const float ys = (height * 7) * 0.5f;
    for (int r = 0; r < kGridRows; ++r)
        for (int i = 0; i < kGridColumns; ++i) {
            const Vec3 at{xs + (width * static_cast<float>(i)) * 0.5f, ys - (height * static_cast<float>(r)) * 0.5f,
                          kPointZ};
            GameObject* p = e.Instantiate(kPointTemplate, at);
            if (!p) return;  // logged by the loader; the editor cannot work without its points
            p->SetRotation(0);
            // The points one tile apart (odd row and column) guide the starting layout.
            if (r % 2 == 1 && i % 2 == 1) {
                if (SpriteRenderer* s = SpriteOf(p)) s->colour = kGuideColour;
                p->SetLocalScale(kGuideScale);
            }
            // Appended row by row. setLayer works out a point's cell from its index alone, so this
            // order must not change and no point may be left out in between.
            points.emplace_back(p);
        }
}

void Editor::initBonesImages() {
    Engine& e = engine();
    bonesImages = MakeFaceTable();
    for (int a = 1; a <= 3; ++a)
        for (int j = 1; j <= 14; ++j) {
            GameObject* t = e.Instantiate(
                kThumbTemplate, {static_cast<float>(a) * 0.4f - 6.3f, static_cast<float>(j) * -0.5f + 4.0f, 0});
            if (!t) return;
            t->SetRotation(0);
            t->SetLocalScale({0.5f, 0.5f, 1});
            // Three columns of 14 give faces 1 to 42: the third thumb of the second column is 14 +
            // 3 = 17.
            const int face = (a - 1) * 14 + j;
            if (SpriteRenderer* s = SpriteOf(t)) {
                s->order = 1000;
                s->sprite = kFaceSprites + bonesImages[std::to_string(face)];
            }
            if (Bone* b = BoneOf(t)) b->type = face;
        }
}

void Editor::makeStartingLayout() {
    design = StartingLayout(grid());
    setLayer(0);
}

// Makes a blank tile object; show sets its real sprite, face and colour straight afterwards. Null
// when the template cannot be made, and then show records nothing for the tile and tries again
// next time.
GameObject* Editor::makeTile(Vec3 at, int order, int layer) {
    GameObject* t = engine().Instantiate(kBoneTemplate, at);
    if (!t) return nullptr;
    t->SetRotation(0);
    if (SpriteRenderer* s = SpriteOf(t)) {
        s->sprite = kBlankSprite;
        s->order = order;
    }
    if (Bone* b = BoneOf(t)) b->layer = layer;
    if (GameObject* parent = layerObject(layer)) t->SetParent(parent, true);
    return t;
}

// Finds a layer by its name under Form. Objects awaiting removal are passed over, so a layer
// deleted and made again does not resolve to the dying one.
GameObject* Editor::layerObject(int layer) const {
    GameObject* form = Form.Get();
    if (!form) return nullptr;
    const std::string name = "Layer" + std::to_string(layer);
    for (GameObject* c : form->Children())
        if (c->name == name && !c->PendingRemoval()) return c;
    return nullptr;
}

int Editor::layerCount() const { return design.layers; }

// ---------------------------------------------------------------- the design on screen

int Editor::idOf(const GameObject* o) const {
    for (const auto& [id, ref] : shown)
        if (ref.Get() == o) return id;
    // Tile ids count from 1, so 0 can mean no tile.
    return 0;
}

GameObject* Editor::objectOf(int id) const {
    for (const auto& [k, ref] : shown)
        if (k == id) return Live(ref);
    return nullptr;
}

void Editor::show() {
    // The scene follows the design: the layer objects, one object per tile (kept across changes,
    // so that a tile keeps its object while it lives), and how each layer looks.
    Engine& e = engine();
    GameObject* form = Form.Get();
    if (!form) return;
    for (int k = 0; k < design.layers; ++k)
        if (!layerObject(k)) e.CreateObject("Layer" + std::to_string(k), form);
    // Goes over a copy, because detaching a child changes the list of children being walked.
    for (GameObject* c : std::vector<GameObject*>(form->Children()))
        for (int k = design.layers; k <= kLastLayer; ++k)
            if (c->name == "Layer" + std::to_string(k) && !c->PendingRemoval()) {
                c->SetParent(nullptr);
                e.Destroy(c);
            }
    // Tiles still in the design keep their objects, and objects whose tile has gone are destroyed.
    // Entries whose object has died are dropped, so the loop below makes a new one instead of
    // finding a dead reference.
    std::vector<std::pair<int, ObjectRef>> next;
    for (auto& [id, ref] : shown)
        if (GameObject* o = Live(ref)) {
            if (design.Find(id)) next.emplace_back(id, ref);
            else e.Destroy(o);
        }
    shown = std::move(next);
    // Worked out once for the whole design, since a tile's freedom depends on the tiles around it;
    // left empty when the display is off.
    const std::vector<int> free = showFree ? FreeAtStart(design) : std::vector<int>{};
    for (const DesignTile& t : design.tiles) {
        GameObject* o = objectOf(t.id);
        if (!o) {
            o = makeTile(t.position, t.order, t.layer);
            if (!o) continue;
            shown.emplace_back(t.id, ObjectRef(o));
        }
        GameObject* parent = layerObject(t.layer);
        if (parent && o->Parent() != parent) o->SetParent(parent, true);
        if (!(o->Position() == t.position)) o->SetPosition(t.position);
        if (Bone* b = BoneOf(o)) {
            b->layer = t.layer;
            b->type = t.type;
        }
        if (SpriteRenderer* s = SpriteOf(o)) {
            s->order = t.order;
            s->sprite = t.sprite;
            // Set afresh from the layer on each pass, so the tint below never builds up. A free
            // tile on layer 0, seen from layer 1, goes from grey 0.5 to about (0.5, 0.46, 0.28).
            s->colour = LayerColour(t.layer, currentLayer);
            if (std::find(free.begin(), free.end(), t.id) != free.end())
                s->colour = {kFreeColour.r * s->colour.r, kFreeColour.g * s->colour.g, kFreeColour.b * s->colour.b,
                             s->colour.a};
        }
    }
    // A tile that was removed, or that an undo took away, cannot stay selected. selectedBone is
    // derived from the id, so this has to come first.
    if (!design.Find(selectedId)) selectedId = 0;
    selectedBone = objectOf(selectedId);
    // A point shows only where a tile of the current layer could go: not under one of its tiles
    // nor where a tile would overlap one.
    const float halfW = width - 1e-3f, halfH = height - 1e-3f;
    for (const ObjectRef& ref : points)
        if (GameObject* p = ref.Get()) {
            const Vec3 q = p->Position();
            bool covered = false;
            for (const DesignTile& t : design.tiles)
                if (t.layer == currentLayer && std::abs(t.position.x - q.x) < halfW && std::abs(t.position.y - q.y) < halfH) {
                    covered = true;
                    break;
                }
            if (SpriteRenderer* s = SpriteOf(p)) s->SetEnabled(!covered);
        }
    showTileCount();
}

// The limit is kLastLayer, not the number of layers in the design; callers that need the layer to
// exist add it first.
void Editor::setLayer(int layer) {
    currentLayer = std::clamp(layer, 0, kLastLayer);
    if (Text* t = TextOf(engine(), "Layer")) t->text = Fill(Tr("Layer: %d"), {std::to_string(currentLayer)});
    const Grid g = grid();
    for (size_t i = 0; i < points.size(); ++i)
        if (GameObject* p = points[i].Get()) {
            // The inverse of makeGrid's order: with 24 columns, point 25 is column 1, row 1.
            const Cell c{static_cast<int>(i) % kGridColumns, static_cast<int>(i) / kGridColumns};
            const Vec3 at = g.Point(currentLayer, c);
            p->SetPosition({at.x, at.y, kPointZ});
        }
    // Last, because show colours the tiles by currentLayer and tests the points at their new
    // positions.
    show();
}

// Makes `next` the design as one undo step. The step keeps the layer and selection of the moment
// before, so callers that also change layer must commit first.
void Editor::commit(const ts::Design& next) {
    undo.push_back({design, currentLayer, selectedId});
    if (undo.size() > kUndoDepth) undo.erase(undo.begin());
    // The undone steps led on from the design being replaced, so they no longer apply.
    redo.clear();
    design = next;
    fillOffered = false;
    show();
    // Each change pushes the check back, so a quick run of changes gets one check: after changes
    // at 0.0 and 0.2 seconds it is due at 0.5, not 0.3.
    liveDue = engine().Clock() + kLiveDelay;
}

bool Editor::Undo() {
    if (undo.empty()) return false;
    redo.push_back({design, currentLayer, selectedId});
    // Copied before pop_back, which destroys the element.
    const Step s = undo.back();
    undo.pop_back();
    design = s.design;
    // Design and selection go in before setLayer, whose call to show compares the two and clears a
    // selection it cannot find.
    selectedId = s.selected;
    setLayer(s.layer);
    liveDue = engine().Clock() + kLiveDelay;
    return true;
}

bool Editor::Redo() {
    if (redo.empty()) return false;
    // Needs no trimming to kUndoDepth: a redo only moves a step back from the other stack, and
    // commit, which adds new ones, empties that stack.
    undo.push_back({design, currentLayer, selectedId});
    const Step s = redo.back();
    redo.pop_back();
    design = s.design;
    selectedId = s.selected;
    setLayer(s.layer);
    liveDue = engine().Clock() + kLiveDelay;
    return true;
}

bool Editor::FillFaces() {
    // Also true of a design with no tiles, which gets the same message.
    if (std::none_of(design.tiles.begin(), design.tiles.end(), [](const DesignTile& t) { return IsBlank(t); })) {
        showMessage(Tr("Every tile has a face already."), true);
        return false;
    }
    const auto seed = static_cast<uint32_t>(engine().GetDevice().RandomRange(0, 1 << 30));
    // The ts:: is needed: within the class the bare name finds this member, which takes no
    // arguments.
    if (edit([&](ts::Design& d) { return ts::FillFaces(d, seed); })) {
        showMessage(Tr("The blank tiles have faces now, and the form can be won. Undo takes them back."), true);
        return true;
    }
    // ts::FillFaces reports only failure, so the reason is worked out here. Tiles leave in pairs,
    // so an odd count can never be filled.
    showMessage(design.tiles.size() % 2 ? Tr("No faces filled: the form has an odd number of tiles.")
                                        : Tr("No faces filled: no faces for the blank tiles make the form winnable "
                                             "with the painted tiles where they are."),
                false);
    return false;
}

// ---------------------------------------------------------------- the verdict beside the grid

std::string Editor::TileCountText() const {
    Text* t = TextOf(engine(), "TileCount");
    return t ? t->text : std::string();
}

void Editor::showTileCount() {
    Text* t = TextOf(engine(), "TileCount");
    if (!t) return;
    const size_t n = design.tiles.size();
    // Counts layers that hold tiles, not layer objects: three layers with the middle one empty
    // show as 2.
    int used = 0;
    for (int k = 0; k < design.layers; ++k)
        if (std::any_of(design.tiles.begin(), design.tiles.end(), [&](const DesignTile& d) { return d.layer == k; })) ++used;
    // The size that fits the count is the default; a chosen formSize replaces it only if it is a
    // known size with room for all the tiles. An empty design shows none whatever was chosen.
    std::string size = n == 0 ? std::string("none") : SizeForTileCount(n);
    for (const BoardSize& s : kBoardSizes)
        if (formSize == s.name && n <= s.maxTiles) size = s.name;
    size = n == 0 ? Tr("none") : Tr(size);
    const size_t freeTiles = FreeAtStart(design).size();
    // An old verdict is held back while a check is due or running, since it may belong to an
    // earlier design.
    std::string verdict = liveVerdict.empty() || liveDue >= 0 || live ? Tr("Checking...") : liveVerdict;
    // TRANSLATORS: the editor's panel beside the grid: counts, the board size it saves as ("Small"), and a verdict.
    t->text = Fill(Tr("Tiles: %1$d   Layers: %2$d\nSaved as: %3$s   Free at the start: %4$d\n%5$s"),
                   {std::to_string(n), std::to_string(used), size, std::to_string(freeTiles), verdict});
}

void Editor::pollLiveCheck() {
    Engine& e = engine();
    // The finished check is collected before a new one can start, as starting replaces `live`. If
    // a newer design is already due, the panel still reads as checking.
    if (live && live->Done()) {
        liveVerdict = LiveVerdict(live->Result());
        live.reset();
        showTileCount();
    }
    // A negative liveDue means nothing is waiting; the small allowance absorbs rounding in the
    // clock sums.
    if (liveDue >= 0 && e.Clock() >= liveDue - 1e-6) {
        // A newer design: the check of the older one is of no use any more.
        if (live) live->Stop();
        live = EditorCheck::Start(CheckerForm(design.tiles, "Form"));
        // Without this reset, each later poll would stop the running check and start it again.
        liveDue = -1;
        showTileCount();
    }
}

void Editor::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    // The question's three answers are handled ahead of the AskingToSave return below, which would
    // otherwise swallow them and leave the question open.
    if (name == "SaveChangesSave") {
        // A design Save refuses stays open, with the reason beside it.
        closeSaveQuestion();
        if (Save()) e.Quit();
        return;
    }
    if (name == "SaveChangesDiscard") {
        closeSaveQuestion();
        e.LogLine("Editor: closed without saving the changes");
        e.Quit();
        return;
    }
    if (name == "SaveChangesCancel") {
        closeSaveQuestion();
        return;
    }
    if (AskingToSave()) return;  // the controls wait under the question
    const int layer = currentLayer;
    if (name == "CreateLayer" || name == "LayerUp") CreateLayer();
    else if (name == "LayerDown") LayerDown();
    else if (name == "ZUp") ZUp();
    else if (name == "ZDown") ZDown();
    else if (name == "Save") Save();
    else if (name == "TestPlay") StartTestPlay();
    else if (name == "Undo") Undo();
    else if (name == "Redo") Redo();
    else if (name == "Clear") edit([](ts::Design& d) { return Clear(d); });
    else if (name == "New") {
        ts::Design start = StartingLayout(grid());
        // StartingLayout numbers its tiles from 1, which would match them to objects of the
        // present design. They are moved past every id given so far: with nextId at 90, the 84
        // tiles become 90 to 173 and the next is 174.
        start.nextId = design.nextId + static_cast<int>(start.tiles.size());
        for (size_t i = 0; i < start.tiles.size(); ++i) start.tiles[i].id = design.nextId + static_cast<int>(i);
        commit(start);
        // After the commit, so that undo returns to the layer that was being edited.
        setLayer(0);
    } else if (name == "DeleteLayer") edit([&](ts::Design& d) { return DeleteLayer(d, layer); });
    else if (name == "CopyLayerUp") {
        // Moves up only if something was copied; on the last layer, or with every point above
        // taken, the view stays.
        if (edit([&](ts::Design& d) { return CopyLayerUp(d, grid(), layer); })) setLayer(layer + 1);
    } else if (name == "FillFaces") FillFaces();
    else if (name == "MirrorLeftRight") mirror.leftRight = !mirror.leftRight;
    else if (name == "MirrorTopBottom") mirror.topBottom = !mirror.topBottom;
    else if (name == "ShowFree") {
        showFree = !showFree;
        show();
    } else if (name == "ZoomIn" || name == "ZoomOut") {
        // The factors are inverses, so a step in and a step out cancel, except where the limits 1
        // and 6 cut a step short.
        zoom = std::clamp(zoom * (name == "ZoomIn" ? 1.25f : 0.8f), 1.f, 6.f);
        applyView();
    }
    layoutControls();
}

// ---------------------------------------------------------------- operations

void Editor::ZUp() {
    // With nothing selected the id is 0, objectOf finds no object and nothing happens. Reorder
    // also refuses a step beyond the layer's own range, so a tile cannot climb into another layer
    // this way.
    const int id = selectedId;
    if (objectOf(id)) edit([&](ts::Design& d) { return Reorder(d, id, +1); });
}

void Editor::ZDown() {
    const int id = selectedId;
    if (objectOf(id)) edit([&](ts::Design& d) { return Reorder(d, id, -1); });
}

void Editor::CreateLayer() {
    if (currentLayer == kLastLayer) return;
    // Only a layer that does not exist yet changes the design and makes an undo step; otherwise
    // this just moves the view up. From layer 0 of a one-layer design, layers becomes 2 and layer
    // 1 is shown.
    if (currentLayer + 1 >= design.layers) {
        ts::Design next = design;
        next.layers = currentLayer + 2;
        commit(next);
    }
    setLayer(currentLayer + 1);
}

void Editor::LayerDown() {
    // Changes only the view, so there is no commit and nothing to undo.
    if (currentLayer > 0) setLayer(currentLayer - 1);
}

}  // namespace ts

#pragma once
// The layout editor's controller. A grid of placement points (24 x 14, half a tile apart) with a
// starting layout of 84 blank tiles, and a palette of the 42 faces beside it. Left click: on a
// free point places a tile on the current layer, on a tile selects it (and paints it with the
// picked face when it lies on the current layer), on a palette entry picks that face. Right
// click deletes a tile of the current layer. The wheel over a tile selects it and raises or
// lowers its draw order. Up to five layers, 0 to 4; each new one dims the layer below and shifts
// the grid by (-0.05, +0.055).
//
// The design itself is a plain value (Design.h); every change goes through it, so that each can be
// undone, and the scene only shows it. Beyond that, the editor carries the designer's tooling:
// keys, every layer editable, Clear, moving and mirroring tiles, faces filled so that the form can
// be won, a verdict that follows each change, zoom and pan, and Save writes the design as a form asset
// into the player's data folder (the size its tile count belongs to, the next number of the player's own range) and
// shows the form checker's verdict; Test play deals the design on the game screen, and Escape
// there comes back to the design as it was.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/Design.h"
#include "editor/FormAsset.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"
#include "play/BoardModel.h"

namespace ts {

class Editor final : public Component {
    TS_COMPONENT(Editor)
public:
    // The form to open for editing ("Small3", a shipped or a saved one); set before the editor
    // starts. Empty: the starting layout.
    std::string openForm;

    void Fields(FieldVisitor& v) override;
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    // The editor answers input; on its own it has work only when a resting pointer's tooltip is
    // due and, while a saved form's check runs, a few times a second to look for its verdict.
    [[nodiscard]] double NextUpdate() const override;
    void OnDestroy() override;
    // "CreateLayer", "ZUp", "ZDown", "Save", "TestPlay", "Undo", "Redo", "LayerUp", "LayerDown",
    // "DeleteLayer", "CopyLayerUp", "Clear", "New", "FillFaces", "MirrorLeftRight",
    // "MirrorTopBottom", "ShowFree", "ZoomIn", "ZoomOut"; and the answers to "Save changes?":
    // "SaveChangesSave", "SaveChangesDiscard", "SaveChangesCancel".
    void ButtonsCallback(const std::string& name) override;
    // Closing the window with unsaved changes asks "Save changes?" first.
    [[nodiscard]] bool AllowQuit() override;

    // Makes the next layer current (at most layer 4), making it if need be: the others dim, the
    // grid shifts.
    void CreateLayer();
    // The layer below becomes current (its tiles can be painted, moved and deleted again).
    void LayerDown();
    // The last change undone or done again; false when there is none.
    bool Undo();
    bool Redo();
    // Every blank tile gets a face so that the form can be won; a painted tile keeps its own.
    bool FillFaces();
    // The selected tile's sorting order one up; one down, never below 0; neither leaves the range
    // of the tile's layer.
    void ZUp();
    void ZDown();
    // Writes the design into the player's forms folder and checks it; the outcome shows on screen.
    // False when nothing was written (a form that could never be cleared, a folder not writable).
    bool Save();
    // Opens the game screen on the design; the game screen's ways out come back here.
    void StartTestPlay();

    // -- for tools and tests
    [[nodiscard]] int CurrentLayer() const { return currentLayer; }
    [[nodiscard]] int CurrentTile() const { return design.counter; }
    [[nodiscard]] GameObject* SelectedBone() const { return Live(selectedBone); }
    [[nodiscard]] GameObject* SelectedThumb() const { return Live(selectedThumb); }
    [[nodiscard]] const std::vector<ObjectRef>& Points() const { return points; }
    // The tiles of the design, layer by layer.
    [[nodiscard]] std::vector<DesignTile> Design() const { return design.tiles; }
    [[nodiscard]] const ts::Design& Current() const { return design; }
    // The text beside the grid: tile count, layers, size, free tiles, whether it can be won.
    [[nodiscard]] std::string TileCountText() const;
    // A check of the design as it now stands is due or running.
    [[nodiscard]] bool LiveChecking() const { return liveDue >= 0 || live != nullptr; }
    [[nodiscard]] float TileSizePixels() const;
    // The text shown after the last Save or Test play.
    [[nodiscard]] std::string Message() const;
    // A saved form's check is still running (it runs beside the frame loop; a big form that
    // cannot be cleared may take the solver most of a minute).
    [[nodiscard]] bool Checking() const { return check != nullptr; }
    Mirror mirror;     // the images made with each place, delete and move
    bool showFree = false;  // the tiles free at the start are marked on the grid
    // The asset path the design was last saved to (or opened from, in the player's folder).
    [[nodiscard]] const std::string& SavedAs() const { return savedAs; }
    // The design differs from what was last saved or opened (or from the starting layout).
    [[nodiscard]] bool HasUnsavedChanges() const;
    // "Save changes?" is on screen.
    [[nodiscard]] bool AskingToSave() const;

private:
    // -- the editor's state: the tile size, the face pictures, the grid's points
    float width = kTileWidth;
    float height = kTileHeight;
    FaceTable bonesImages;
    std::vector<ObjectRef> points;
    ObjectRef selectedThumb;
    ObjectRef selectedBone;
    int currentLayer = 0;
    ObjectRef Form;
    ObjectRef Layer0;

    // -- the tooling's state
    std::string savedAs;       // "Prefabs/Forms/Small/Small1001" once saved into the player's folder
    std::string formSize;      // "Medium": the size of the form opened or last saved; empty for a new design
    nlohmann::ordered_json savedForm;  // the design as last saved or opened, in the form's format
    std::shared_ptr<class EditorCheck> check;  // the running check of the last save
    std::shared_ptr<class EditorCheck> live;   // the running check of the design as it stands
    double liveDue = -1;       // game clock at which the next live check starts; -1: none due
    std::string liveVerdict;   // the last live check's verdict
    ts::Design design;         // what the scene shows
    struct Step {
        ts::Design design;
        int layer = 0;
        int selected = 0;
    };
    std::vector<Step> undo, redo;
    int selectedId = 0;        // the selected tile's id in the design
    std::vector<std::pair<int, ObjectRef>> shown;  // tile id -> its object
    int dragId = 0;            // a tile of the current layer held by the pointer
    Vec2 dragFrom{};
    bool panning = false;      // a press drags the view: the left on empty space, or the right
    bool panRight = false;     // the drag is the right button's
    Vec2 panFrom{};
    bool fillOffered = false;  // the last Save found blank tiles and offered to fill them
    float zoom = 1;            // over the fitted view
    Vec2 pan{};                // world units over the fitted view
    Vec3 fitPosition{};        // the camera that shows everything, before zoom and pan
    float fitSize = 0;
    Grid grid() const { return {width, height}; }
    ObjectRef tooltip;         // "Tooltip" and its "TooltipText"
    double restSince = 0;      // game clock when the pointer last moved or pressed
    bool tooltipSettled = true;  // nothing to do for the tooltip until the pointer moves again
    Vec2 lastPointer{-1, -1};
    Vec3 homeCamera{};         // the scene's own view, kept while everything fits in it
    float homeSize = 0;
    int fittedWidth = 0, fittedHeight = 0, fittedLayer = -1;

    [[nodiscard]] static GameObject* Live(const ObjectRef& r);
    void makeGrid();
    void makeStartingLayout();
    // Makes `next` the design, keeping the one before for undo; no change, nothing kept.
    void commit(const ts::Design& next);
    template <class Op> bool edit(Op op) {
        ts::Design next = design;
        if (!op(next)) return false;
        commit(next);
        return true;
    }
    void show();
    void setLayer(int layer);
    void showTileCount();
    void pollLiveCheck();
    void layoutControls();
    void layoutControlsOnce();
    void applyView();
    void handleKeys(const struct Input& in);
    // The steps of a frame's pointer input.
    void reportCheck();
    void dropDraggedTile(const Input& in);
    void followPan(const Input& in);
    bool pointerPressed(const Input& in);  // false when the press ends the frame's input
    bool placeAtPoint(const GameObject& point);
    void pressTile(GameObject& tile, const Input& in);
    void chooseThumb(GameObject& thumb);
    void rightPressed(const Input& in);
    void wheelTurned(const Input& in);
    [[nodiscard]] int idOf(const GameObject* o) const;
    [[nodiscard]] GameObject* objectOf(int id) const;
    void initBonesImages();
    // Puts tiles on the grid layer by layer, making the layers as it goes; positions within a
    // hair of a point of their layer land exactly on it.
    void buildDesign(const std::vector<DesignTile>& tiles, int layerCount);
    bool openNamedForm(const std::string& name);
    void restore(const nlohmann::ordered_json& design);
    [[nodiscard]] nlohmann::ordered_json designJson() const;
    // The design as a form (what Save would write, but for the name).
    [[nodiscard]] nlohmann::ordered_json designForm() const;
    void askToSave();
    void closeSaveQuestion();
    GameObject* makeTile(Vec3 at, int order, int layer);
    [[nodiscard]] GameObject* hitTest(Vec2 pixel) const;
    [[nodiscard]] GameObject* layerObject(int layer) const;
    [[nodiscard]] int layerCount() const;
    void showMessage(const std::string& text, bool good);
    void startCheck(const std::string& file, const std::string& saved);
    void leave();
    void stopCheck();
    void updateTooltip();
    void fitView();
    [[nodiscard]] std::string tooltipFor(Vec2 pixel) const;
};

// Registers the editor's components.
void RegisterEditorComponents(class ComponentRegistry& registry);

}  // namespace ts

#pragma once
// The layout editor's controller. A grid of placement points (24 x 14, half a tile apart) with a
// starting layout of 84 blank tiles, and a palette of the 42 faces beside it. Left click: on a
// free point places a tile on the current layer, on a tile selects it (and paints it with the
// picked face when it lies on the current layer), on a palette entry picks that face. Right
// click deletes a tile of the current layer. The wheel over a tile selects it and raises or
// lowers its draw order. Up to five layers, 0 to 4; each new one dims the layer below and shifts
// the grid by (-0.05, +0.055).
//
// Beyond that, the editor carries the designer's tooling: Save writes the design as a form asset
// into the player's data folder (the size its tile count belongs to, the next number of the player's own range) and
// shows the form checker's verdict; Test play deals the design on the game screen, and Escape
// there comes back to the design as it was.
#include <memory>
#include <string>
#include <vector>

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
    // "CreateLayer", "ZUp", "ZDown", "Save", "TestPlay"; and the answers to "Save changes?":
    // "SaveChangesSave", "SaveChangesDiscard", "SaveChangesCancel".
    void ButtonsCallback(const std::string& name) override;
    // Closing the window with unsaved changes asks "Save changes?" first.
    [[nodiscard]] bool AllowQuit() override;

    // Makes the next layer current (at most layer 4): the layer left dims, the grid shifts.
    void CreateLayer();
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
    [[nodiscard]] int CurrentTile() const { return currentTile; }
    [[nodiscard]] GameObject* SelectedBone() const { return Live(selectedBone); }
    [[nodiscard]] GameObject* SelectedThumb() const { return Live(selectedThumb); }
    [[nodiscard]] const std::vector<ObjectRef>& Points() const { return points; }
    // The tiles of the design, layer by layer in scene order.
    [[nodiscard]] std::vector<DesignTile> Design() const;
    // The text shown after the last Save or Test play.
    [[nodiscard]] std::string Message() const;
    // A saved form's check is still running (it runs beside the frame loop; a big form that
    // cannot be cleared may take the solver most of a minute).
    [[nodiscard]] bool Checking() const { return check != nullptr; }
    // The asset path the design was last saved to (or opened from, in the player's folder).
    [[nodiscard]] const std::string& SavedAs() const { return savedAs; }
    // The design differs from what was last saved or opened (or from the starting layout).
    [[nodiscard]] bool HasUnsavedChanges() const;
    // "Save changes?" is on screen.
    [[nodiscard]] bool AskingToSave() const;

private:
    // -- the Part's state, in its order
    float width = 0.7f;
    float height = 0.88f;
    FaceTable bonesImages;
    std::vector<ObjectRef> points;
    ObjectRef selectedThumb;
    ObjectRef selectedBone;
    int currentTile = 1;
    int currentLayer = 0;
    ObjectRef Form;
    ObjectRef Layer0;

    // -- the tooling's state
    std::string savedAs;       // "Prefabs/Forms/Small/Small1001" once saved into the player's folder
    std::string formSize;      // "Medium": the size of the form opened or last saved; empty for a new design
    nlohmann::ordered_json savedForm;  // the design as last saved or opened, in the form's format
    struct SaveCheck;
    std::shared_ptr<SaveCheck> check;  // the running check of the last save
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
    void paint(GameObject* tile, GameObject* thumb);
    void renumberLayer(int layer, GameObject* placed);
    void showMessage(const std::string& text, bool good);
    void startCheck(const std::string& file, const std::string& saved);
    void stopCheck();
    void updateTooltip();
    void fitView();
    [[nodiscard]] std::string tooltipFor(Vec2 pixel) const;
};

// Registers the editor's components.
void RegisterEditorComponents(class ComponentRegistry& registry);

}  // namespace ts

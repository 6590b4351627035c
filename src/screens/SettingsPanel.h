#pragma once
// The Settings screen: the sound and music volumes (sliders, heard while dragged), the language,
// and every switch of the player's switch table, each with its line of explanation. It lies over
// the whole screen: over a game (which holds its clock meanwhile) or as the Settings scene of the
// main menu. Rows that do not fit the window go on further pages. Keyboard: up and down choose a
// row, left and right move a slider or the language, Enter or Space switches; Escape or "Back"
// closes it.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ObjectRef.h"

namespace ts {

class Canvas;

class SettingsPanel : public Component {
    TS_COMPONENT(SettingsPanel)
public:
    // Where "Back" goes: a scene to load, or empty to close the panel over the screen below.
    std::string returnScene;
    float previewGap = 0.15f;  // seconds at least between two sounds heard while dragging

    void Fields(FieldVisitor& v) override {
        v.Field("returnScene", returnScene);
        v.Field("previewGap", previewGap);
    }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override;
    // "SettingsBack", "SettingsPrev", "SettingsNext", "SettingsLanguage", "SettingsSwitch<i>".
    void ButtonsCallback(const std::string& name) override;

    // -- what the screen shows (for tests)
    [[nodiscard]] int Page() const { return page; }
    [[nodiscard]] int Pages() const { return static_cast<int>(pageStarts.size()); }
    [[nodiscard]] int Focus() const { return focus; }
    // The row of `key` (a switch's preference key, "soundVolume", "musicVolume" or "language"), or -1.
    [[nodiscard]] int RowOf(const std::string& key) const;
    void ShowPage(int p);
    void Close();

private:
    enum class Kind { Volume, Language, Switch };
    struct Row {
        Kind kind;
        std::string key;
        std::string label, explanation;
        int switchIndex = -1;  // into the switch table
    };
    // The rows, their names and explanations in the language spoken now.
    void makeRows();
    void build();
    struct Frame;  // the window's measures a layout works from
    struct Plan;   // the rows placed in columns and on pages
    [[nodiscard]] Frame measureFrame(const Canvas& canvas) const;
    void layout();
    void wireRows(GameObject& made, int first, int end);  // each row's element, each slider its key
    void refresh();
    void toggle(int row);
    void stepLanguage(int by);
    void volumeChanged(const std::string& key, float value);
    void moveFocus(int by);
    [[nodiscard]] int languageIndex() const;

    std::vector<Row> rows;
    std::vector<ObjectRef> rowObjects;   // by row, the row's element (absent while off its page)
    std::vector<int> pageStarts;         // first row of each page
    int page = 0;
    int focus = 0;
    bool closing = false;
    double lastPreview = -1;
    int laidOutWidth = 0, laidOutHeight = 0;
    float laidOutScale = 0;
    ObjectRef content;                   // everything the layout made, rebuilt on a new shape
};

}  // namespace ts

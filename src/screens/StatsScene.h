#pragma once
// The Statistics screen: the player's games overall and for one form at a time (started, won,
// win rate, streaks, best and average time, hints and undos), a chart of the form's last
// finishing times and the month's calendar of daily deals. Everything is laid out in code for the
// window's shape, and again when it changes. "Back" (or Escape) returns to where it was opened
// from: the main menu, or the form list after a finished game.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/ObjectRef.h"
#include "play/GameStats.h"

namespace ts {

class GameObject;

class StatsScene : public Component {
    TS_COMPONENT(StatsScene)
public:
    std::string form;         // the form shown beside the totals ("Small3"); empty: the last one played
    std::string returnScene = "MainScene";

    void Fields(FieldVisitor& v) override {
        v.Field("form", form);
        v.Field("returnScene", returnScene);
    }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }
    // "Back", "FormPrev", "FormNext".
    void ButtonsCallback(const std::string& name) override;

    // The forms with anything to show (games or a best time), in the order of the form lists.
    [[nodiscard]] const std::vector<std::string>& Forms() const { return forms; }
    // The name of the object that leads back from the screen: made by whoever opens the screen
    // from elsewhere than the main menu, its tag names the scene to return to.
    static constexpr const char* kReturnMark = "StatsReturn";

private:
    void build();
    GameObject* element(const std::string& name, GameObject* parent, float x0, float y0, float x1, float y1);
    GameObject* label(const std::string& name, GameObject* parent, float x0, float y0, float x1, float y1,
                      const std::string& text, float size, const char* align, bool bold = false);
    struct StatRow;    // one line of figures
    struct TableGrid;  // the table's text size, rows and columns
    [[nodiscard]] std::vector<StatRow> statRows() const;
    [[nodiscard]] TableGrid measureTable(float w, float h, const std::vector<StatRow>& rows) const;
    void buildChooser(GameObject* panel, const TableGrid& g, float y);
    void buildTable(GameObject* root, float x0, float y0, float x1, float y1);
    void buildChart(GameObject* root, float x0, float y0, float x1, float y1);
    void buildCalendar(GameObject* root, float x0, float y0, float x1, float y1);

    AllStats stats;
    std::vector<std::string> forms;
    ObjectRef content;
    ScreenSize builtFor{};
    float body = 30;       // the table's text, canvas units
    float smallest = 28;   // the smallest text that stays readable on this window, canvas units
    float unitPx = 1;      // pixels per canvas unit
};

}  // namespace ts

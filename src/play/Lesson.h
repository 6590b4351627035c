#pragma once
// The short lesson played on the real game screen: small boards of a few tiles and a panel that
// says what to try, one step at a time. Each step waits for the player to do it (a tap on a held
// tile, a pair, a flower or season pair, Hint, Undo, Shuffle); "Skip" ends the lesson at any step.
// The object carrying it survives scene loads and carries a TestPlay too, so a lesson board leaves
// no record and no kept game, and every way out of the game screen leads back to the main menu.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"

namespace ts {

class Engine;
class Preferences;

class Lesson final : public Component {
    TS_COMPONENT(Lesson)
public:
    enum Step { kFreeTiles, kPair, kFlowers, kHint, kUndo, kShuffle, kDone, kSteps };
    // What the player did on the game screen (the game screen reports it).
    enum class Did { HeldTap, Pair, GroupPair, Hint, Undo, Shuffle };

    int step = kFreeTiles;

    void Fields(FieldVisitor& v) override { v.Field("step", step); }
    void Update() override;
    // At rest the lesson waits for input; it has work of its own only while a board is due or the
    // panel is behind the step.
    [[nodiscard]] double NextUpdate() const override {
        if (nextBoardAt >= 0) return nextBoardAt;
        return !begun || panelShows != step ? 0 : kOnInput;
    }
    void Saw(Did d);
    // "LessonNext" (a step that is only reading) or "LessonSkip".
    void Press(const std::string& name);
    // Deals the board of step `toStep` on the game screen and goes on from there.
    void Deal(int toStep);
    // Ends the lesson for good: it is not offered again at a start.
    void Finish();
    // The step's text, as the panel shows it.
    [[nodiscard]] static const char* StepText(int step);
    // The board a step is played on ("Prefabs/Lesson/Board1").
    [[nodiscard]] static std::string Board(int step);

private:
    void showPanel();
    bool begun = false;         // the game screen has been seen
    double nextBoardAt = -1;    // a pair is landing: the next board comes at this clock
    int nextStep = 0;
    int panelShows = -1;        // the step the panel was last filled for
    std::vector<float> placedFor;  // what the panel was last placed around
};

// The running lesson, or nullptr.
[[nodiscard]] Lesson* ActiveLesson(const Engine& e);
// Opens the lesson on the game screen (from the main menu or at a first start).
void StartLesson(Engine& e);
// Whether a start should open the lesson: never finished or skipped, and nothing stored shows
// that the player has played before (a time, a game started), so a player who updates is not
// sent to a lesson.
[[nodiscard]] bool LessonDue(const Preferences& prefs);

}  // namespace ts

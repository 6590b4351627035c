// The lesson on the real game screen: each step waits for the player's own move, a lesson board
// leaves no record and no kept game, and a finished or skipped lesson is not offered again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Preferences.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/GameScene.h"
#include "play/Lesson.h"
#include "play/PrefKeys.h"
#include "screens/ScreenWorld.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Opens the lesson from the main menu and runs until its first board has flown in.
Lesson* OpenLesson(ScreenWorld& s) {
    s.Open("MainScene");
    s.w.Step(120);
    s.PressNow("HowToPlay");
    EXPECT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "GameScene"; }, 300));
    s.w.Step(120);
    return ActiveLesson(*s.w.engine);
}

// The tiles of the board showing face `type`, in play.
std::vector<GameObject*> WithFace(ScreenWorld& s, int type) {
    std::vector<GameObject*> out;
    for (GameObject* t : s.w->FindAllWithTag("Bone"))
        if (Bone* b = t->GetComponent<Bone>(); b && b->active && b->type == type) out.push_back(t);
    return out;
}

void TapTile(ScreenWorld& s, GameObject* t) {
    s.w.TapWorld({t->Position().x, t->Position().y});
    s.w.Step();
}

std::string PanelText(ScreenWorld& s) {
    GameObject* t = s.w->Find("LessonText");
    return t ? t->GetComponent<Text>()->text : std::string();
}

TEST(Lesson, EveryStepWaitsForThePlayersMoveAndTheEndIsRemembered) {
    ScreenWorld s;
    Lesson* l = OpenLesson(s);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(PanelText(s), Lesson::StepText(Lesson::kFreeTiles));
    s.w.Step(300);
    // A lesson board is one the player can clear: a hint pressed early is never met by the
    // dead-end banner over the tiles.
    EXPECT_EQ(s.w->FindComponent<GameScene>()->BoardVerdict(), ClearVerdict::Clearable);
    EXPECT_GT(s.w->IdleFor(), 0) << "a lesson at rest lets the loop sleep until the timer's next second";
    // Hint, Undo and Shuffle are steps of their own: pressed too early they do not move on.
    s.PressNow("Hint");
    EXPECT_EQ(l->step, Lesson::kFreeTiles);

    // The middle of the lower row is held by its neighbours: a tap shakes it and outlines them.
    std::vector<GameObject*> middles = WithFace(s, 32);
    ASSERT_EQ(middles.size(), 2u);
    GameObject* held = middles[0]->Position().y < middles[1]->Position().y ? middles[0] : middles[1];
    TapTile(s, held);
    EXPECT_EQ(l->step, Lesson::kPair);
    EXPECT_EQ(s.w->FindComponent<GameScene>()->OutlinedHolders(), WithFace(s, 7));
    s.w.Step(2);
    EXPECT_EQ(PanelText(s), Lesson::StepText(Lesson::kPair));

    // A pair of plain faces: the next board comes once it has landed.
    for (GameObject* t : WithFace(s, 7)) TapTile(s, t);
    ASSERT_TRUE(s.w.StepUntil([&] { return l->step == Lesson::kFlowers; }, 300));
    s.w.Step(120);
    ASSERT_EQ(WithFace(s, 22).size(), 1u) << "the second board, dealt with its own faces";
    // Two different flowers make a pair.
    TapTile(s, WithFace(s, 22).at(0));
    TapTile(s, WithFace(s, 24).at(0));
    EXPECT_EQ(l->step, Lesson::kHint);
    s.w.Step(120);  // as a player would, once the pair has landed
    // Hint, Undo and Shuffle are taught on this board: it must be one the player can clear too.
    const GameScene* gs = s.w->FindComponent<GameScene>();
    EXPECT_EQ(gs->BoardVerdict(), ClearVerdict::Clearable);
    s.PressNow("Undo");
    EXPECT_EQ(l->step, Lesson::kHint) << "Undo is not the step asked for";
    s.PressNow("Hint");
    EXPECT_EQ(l->step, Lesson::kUndo);
    s.w.Step(60);
    EXPECT_FALSE(s.w.StepUntil([&] { return gs->DeadEndShown() || gs->NoMovesShown(); }, 120));
    s.PressNow("Undo");
    EXPECT_EQ(l->step, Lesson::kShuffle);
    s.w.Step(60);
    s.PressNow("Shuffle");
    EXPECT_EQ(l->step, Lesson::kDone);
    s.w.Step(2);
    EXPECT_TRUE(s.w->Find("LessonNext")->ActiveInHierarchy());
    EXPECT_FALSE(s.w->Find("LessonSkip")->ActiveInHierarchy());
    s.PressNow("LessonNext");
    ASSERT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "MainScene"; }, 300));
    s.w.Step(2);
    EXPECT_EQ(ActiveLesson(*s.w.engine), nullptr);
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kLessonDone, 0), 1);
    EXPECT_FALSE(LessonDue(s.w.prefs));
    // The lesson's pairs are no game of the player's: no time, no kept game.
    for (const auto& [key, value] : s.w.prefs.All())
        EXPECT_FALSE(key.starts_with(prefkeys::kTimePrefix) || key.starts_with(prefkeys::kBestTimePrefix)) << key;
}

TEST(Lesson, SkipOrLeavingTheBoardEndsItForGood) {
    for (const char* way : {"LessonSkip", "Main"}) {
        SCOPED_TRACE(way);
        ScreenWorld s;
        ASSERT_NE(OpenLesson(s), nullptr);
        s.PressNow(way);
        ASSERT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "MainScene"; }, 300));
        s.w.Step(2);
        EXPECT_EQ(ActiveLesson(*s.w.engine), nullptr);
        EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kLessonDone, 0), 1);
        // Play after it deals a board of the player's, not a lesson board.
        s.w->LoadSceneNow("GameScene");
        s.w.Step();
        EXPECT_GT(s.w->FindAllWithTag("Bone").size(), 20u);
    }
}

TEST(Lesson, ADamagedBoardEndsItOnTheMenuWithALogLine) {
    for (const char* board : {"Board1", "Board2"}) {
        SCOPED_TRACE(board);
        ScreenWorld s;
        s.w.WriteText(std::string("Prefabs/Lesson/") + board + ".json", "{\"name\": \"Lesson\", \"children\": [");
        s.Open("MainScene");
        s.w.Step(120);
        s.PressNow("HowToPlay");
        if (std::string(board) == "Board2") {
            ASSERT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "GameScene"; }, 300));
            s.w.Step(120);
            for (GameObject* t : WithFace(s, 7)) TapTile(s, t);
        }
        ASSERT_TRUE(s.w.StepUntil([&] { return s.w.log.Contains("cannot be read; the lesson ends"); }, 300));
        s.w.Step(60);
        EXPECT_EQ(s.w->SceneName(), "MainScene");
        EXPECT_EQ(ActiveLesson(*s.w.engine), nullptr);
        EXPECT_TRUE(s.w.log.Contains(std::string("Prefabs/Lesson/") + board));
    }
}

TEST(Lesson, IsDueOnlyForAPlayerWhoHasNotPlayedYet) {
    struct Case {
        const char* what;
        const char* key;  // nullptr: a fresh store
        bool due;
    };
    for (const Case& c : {Case{"a fresh store", nullptr, true}, Case{"the window's place only", "windowX", true},
                          Case{"lesson finished or skipped", "lessonDone", false},
                          Case{"a best time of an earlier version", "bestTimeSmall3", false},
                          Case{"a last time", "timeMedium2", false}, Case{"a game started", "AdsCounter", false}}) {
        SCOPED_TRACE(c.what);
        MemoryPreferences prefs;
        if (c.key) prefs.SetInt(c.key, 1);
        EXPECT_EQ(LessonDue(prefs), c.due);
    }
}

}  // namespace
}  // namespace ts

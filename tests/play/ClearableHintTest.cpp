// The hint that keeps the board clearable, and the warning once it can no longer be cleared.
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace ts::test {
namespace {

// A trap: p and q lie free, two of the four tiles of face 1; b (face 1) lies under c (face 2), and
// r (face 2) under t (face 1). Taking p and q leaves c and t free with no partner free: a dead end,
// with the pair x, y (face 3) still free. Taking t with p (or q) frees r for c, then b for the last 1.
const std::vector<FixtureTile> kTrap{{-4, 0, 0, 1}, {-2, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 2},
                                     {2, 0, 0, 2},  {2, 0, 1, 1},  {4, 0, 0, 3}, {6, 0, 0, 3}};
const std::vector<std::pair<int, int>> kTrapFaces{{1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}, {3, 0}, {3, 0}};
enum { P, Q, B, C, R, T };

// The trap dealt and settled, its faces set, its search started.
void Deal(PlayWorld& w) {
    w.Settle();
    w.SetFaces(kTrapFaces);
    w.GS()->SearchBoard();
}

void Decided(PlayWorld& w) {
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->BoardVerdict() != ClearVerdict::Searching; }, 600));
}

int InPlay(PlayWorld& w) {
    int n = 0;
    for (GameObject* o : w.Tiles()) n += o->GetComponent<Bone>()->active;
    return n;
}

TEST(ClearableHint, ShowsThePairThatKeepsTheBoardClearable) {
    struct Case {
        bool safe;
        size_t first, second;
    } cases[] = {{true, P, T}, {false, P, Q}};  // off: the first free pair in list order, the trap
    for (const Case& c : cases) {
        SCOPED_TRACE(c.safe ? "safe hint" : "rules' hint");
        PlayWorld w(kTrap);
        Deal(w);
        w.GS()->safeHint = c.safe;
        w.PressNow("Hint");
        for (size_t i = 0; i < kTrap.size(); ++i) EXPECT_EQ(w.B(i)->Hinted(), i == c.first || i == c.second) << i;
        EXPECT_EQ(w.GS()->hints, 1);
        EXPECT_FALSE(w.GS()->NoMovesShown());
    }
}

TEST(ClearableHint, ADeadEndIsToldOnceAndUndoGoesBackToTheLastClearablePosition) {
    PlayWorld w(kTrap);
    Deal(w);
    Decided(w);
    EXPECT_EQ(w.GS()->BoardVerdict(), ClearVerdict::Clearable);
    w.TapTile(P);
    w.TapTile(Q);
    ASSERT_TRUE(w.StepUntil([&] { return Resting(w); }, 600));
    Decided(w);
    EXPECT_EQ(w.GS()->BoardVerdict(), ClearVerdict::NotClearable);
    ASSERT_TRUE(w.GS()->DeadEndShown());
    EXPECT_EQ(w.GS()->StepsToClearable(), 1u);
    GameObject* undo = w->Find("DeadEndUndo");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->ActiveInHierarchy());

    w.PressNow("DeadEndUndo");
    EXPECT_FALSE(w.GS()->NoMovesShown());
    EXPECT_EQ(w.GS()->undos, 1);
    ASSERT_TRUE(w.StepUntil([&] { return Resting(w) && InPlay(w) == 8; }, 600));
    Decided(w);
    EXPECT_EQ(w.GS()->BoardVerdict(), ClearVerdict::Clearable);
    EXPECT_FALSE(w.GS()->NoMovesShown());
}

TEST(ClearableHint, WithTheWarningOffOnlyTheHintTellsOfTheDeadEnd) {
    PlayWorld w(kTrap);
    Deal(w);
    w.GS()->deadEndWarning = false;
    w.TapTile(P);
    w.TapTile(Q);
    ASSERT_TRUE(w.StepUntil([&] { return Resting(w); }, 600));
    Decided(w);
    w.Step(5);
    EXPECT_FALSE(w.GS()->NoMovesShown());
    w.PressNow("Hint");
    EXPECT_TRUE(w.GS()->DeadEndShown());
    EXPECT_EQ(w.GS()->hints, 0);
    // The banner's Shuffle is the way out too.
    w.PressNow("DeadEndShuffle");
    EXPECT_FALSE(w.GS()->NoMovesShown());
    EXPECT_EQ(w.GS()->UndoSteps(), 2u);
}

}  // namespace
}  // namespace ts::test

// What the game does for the player beyond the basic rules: a shuffle that keeps the board
// winnable, "No more moves", undo and pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "PlayFixture.h"
#include "play/Solver.h"
#include "screens/Menu.h"

namespace ts::test {
namespace {

// Shows a board winnable by playing it out: random free pairs, from the start again after a dead
// end. (The exact solver can run out of states on a large shuffled board.)
bool WonByPlayouts(const std::vector<formcheck::Tile>& tiles, int tries = 2000) {
    const Board start = formcheck::BoardOf(tiles);
    std::mt19937 rng(7);
    for (int t = 0; t < tries; ++t) {
        Board b = start;
        size_t left = tiles.size();
        while (left > 0) {
            std::vector<std::pair<size_t, size_t>> pairs;
            const auto free = FreeTiles(b);
            for (size_t i = 0; i < free.size(); ++i)
                for (size_t j = i + 1; j < free.size(); ++j)
                    if (tiles[free[i]].type == tiles[free[j]].type) pairs.emplace_back(free[i], free[j]);
            if (pairs.empty()) break;
            const auto [a, c] = pairs[rng() % pairs.size()];
            b.SetInPlay(a, false);
            b.SetInPlay(c, false);
            left -= 2;
        }
        if (left == 0) return true;
    }
    return false;
}

bool AllInPlay(PlayWorld& w) {
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); !b->active && !b->inBox) return false;
    return true;
}

void Shuffled(PlayWorld& w) {
    w.PressNow("Shuffle");
    ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
}

TEST(SolvableShuffle, EveryShuffleOfTheFirstFormsLeavesAWinnableBoard) {
    for (const char* size : {"Small", "Medium", "Large"}) {
        PlayWorld w;
        w.prefs.SetString("size", size);
        w.prefs.SetInt("form", 1);
        w.Open();
        w.Settle();
        // The wall-clock part of the budget is for players' machines; a loaded or sanitised test
        // run must not fall back for want of time, so only the attempts bound the search here.
        w.GS()->shuffleBudget.milliseconds = 1e9;
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << size << "1, shuffle " << k);
            w.device.ticks += 7919 * (k + 1);  // each shuffle reseeds from the clock
            Shuffled(w);
            EXPECT_TRUE(WonByPlayouts(SolverTiles(w))) << "fell back: " << w.log.Contains("no winnable arrangement");
        }
    }
}

TEST(SolvableShuffle, PressedAgainMidFlightItLandsTheFlightAndKeepsTheWholeBoardWinnable) {
    // A hurried player presses Shuffle twice in a row: the second press used to see only the tiles
    // that had landed, found no arrangement for them and fell back to the random order.
    PlayWorld w;
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    w.Open();
    w.Settle();
    w.GS()->shuffleBudget.milliseconds = 1e9;
    std::set<std::pair<float, float>> places;
    for (GameObject* o : w.Tiles()) places.insert({o->Position().x, o->Position().y});
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "double press " << k);
        w.device.ticks += 7919 * (k + 1);
        w.PressNow("Shuffle");
        w.Step(12);
        ASSERT_FALSE(AllInPlay(w)) << "the first shuffle still flies";
        Shuffled(w);
        EXPECT_FALSE(w.log.Contains("no winnable arrangement"));
        EXPECT_TRUE(WonByPlayouts(SolverTiles(w)));
        std::set<std::pair<float, float>> now;
        for (GameObject* o : w.Tiles()) now.insert({o->Position().x, o->Position().y});
        EXPECT_EQ(now, places) << "every tile stands on a place of the layout";
    }
}

TEST(SolvableShuffle, TheArrangementWorkedOutAheadServesOnlyTheBoardItWasReadFrom) {
    // Worked out once the board stands still; a pair taken since (still flying to the tray) leaves
    // fewer tiles in play, and an arrangement for the old count would send tiles off the layout.
    PlayWorld w;
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    w.Open();
    w.Settle();
    w.Step(2);
    ASSERT_TRUE(w.GS()->ShufflePrepared()) << "ready once the deal has landed";
    std::set<std::pair<float, float>> places;
    for (GameObject* o : w.Tiles()) places.insert({o->Position().x, o->Position().y});
    const std::vector<GameObject*> tiles = w.Tiles();
    const TileSnapshot snap(*w.engine);
    std::pair<size_t, size_t> pair{0, 0};
    for (size_t i = 0; i < tiles.size() && !pair.second; ++i)
        for (size_t j = i + 1; j < tiles.size() && !pair.second; ++j) {
            const Bone* a = tiles[i]->GetComponent<Bone>();
            const Bone* b = tiles[j]->GetComponent<Bone>();
            if (TilesMatch(a->type, a->group, b->type, b->group) && snap.Evaluate(snap.Tiles()[i], w.GS()->width).Free() &&
                snap.Evaluate(snap.Tiles()[j], w.GS()->width).Free())
                pair = {i, j};
        }
    ASSERT_NE(pair.second, 0u) << "the deal has a free pair";
    w.TapObject(tiles[pair.first]);
    w.TapObject(tiles[pair.second]);
    ASSERT_FALSE(tiles[pair.first]->GetComponent<Bone>()->active);
    Shuffled(w);
    std::set<std::pair<float, float>> now;
    for (GameObject* o : w.Tiles())
        if (o->GetComponent<Bone>()->active) now.insert({o->Position().x, o->Position().y});
    EXPECT_EQ(now.size(), tiles.size() - 2) << "one tile on each place";
    EXPECT_TRUE(std::includes(places.begin(), places.end(), now.begin(), now.end())) << "every tile on a place of the layout";
    EXPECT_TRUE(WonByPlayouts(SolverTiles(w)));
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->ShufflePrepared(); }, 600)) << "and ready again for the new board";
}

TEST(SolvableShuffle, PressedForTheNextFrameTheTilesGoOneFrameLaterAndUndoStillPutsThemBack) {
    // The browser's switch: the press's frame carries only the sound. Either way the undo step,
    // read ahead with the arrangement, takes every tile back to its place and draw order.
    for (const bool nextFrame : {false, true}) {
        SCOPED_TRACE(nextFrame ? "next frame" : "at once");
        PlayWorld w;
        w.prefs.SetString("size", "Small");
        w.prefs.SetInt("form", 1);
        w.Open();
        w.Settle();
        w.Step(2);
        ASSERT_TRUE(w.GS()->ShufflePrepared());
        w.GS()->shuffleNextFrame = nextFrame;
        struct Stood {
            Vec3 at;
            int order;
        };
        std::map<GameObject*, Stood> before;
        for (GameObject* o : w.Tiles()) before[o] = {o->Position(), o->GetComponent<SpriteRenderer>()->order};
        w.PressNow("Shuffle");
        EXPECT_EQ(AllInPlay(w), nextFrame) << "the press's own frame";
        w.Step();
        EXPECT_FALSE(AllInPlay(w)) << "on their way";
        ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
        EXPECT_FALSE(w.log.Contains("no winnable arrangement"));
        size_t moved = 0;
        for (GameObject* o : w.Tiles()) moved += o->Position() != before[o].at;
        EXPECT_GT(moved, 0u);
        w.PressNow("Undo");
        ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
        for (GameObject* o : w.Tiles()) {
            ASSERT_TRUE(before.contains(o));
            EXPECT_EQ(o->Position(), before[o].at);
            EXPECT_EQ(o->GetComponent<SpriteRenderer>()->order, before[o].order);
        }
    }
}

TEST(SolvableShuffle, TheRehearsalAfterTheDealChangesNothingAndTheFirstPressStillShuffles) {
    PlayWorld w;
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    BusRecorder bus;
    w.Open();
    w.GS()->shuffleNextFrame = true;  // as in the browser, where the rehearsal is for
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->Rehearsed() && w.GS()->ShufflePrepared(); }, 600));
    w.Settle();  // anything the rehearsal set going has landed by now
    EXPECT_EQ(bus.Count("sound:touch"), 0) << "no button sound without a press";
    EXPECT_TRUE(w.GS()->ShufflePrepared()) << "the arrangement worked out ahead is still the next one";
    std::map<GameObject*, std::pair<Vec3, int>> dealt;
    for (GameObject* o : w.Tiles()) dealt[o] = {o->Position(), o->GetComponent<SpriteRenderer>()->order};
    // A shuffle would have left a step to take back.
    w.PressNow("Undo");
    w.Settle();
    for (GameObject* o : w.Tiles()) {
        EXPECT_EQ(o->Position(), dealt[o].first);
        EXPECT_EQ(o->GetComponent<SpriteRenderer>()->order, dealt[o].second);
        EXPECT_TRUE(o->GetComponent<Bone>()->active);
    }
    w.PressNow("Shuffle");
    w.Step(2);
    size_t flying = 0;
    for (GameObject* o : w.Tiles()) flying += !o->GetComponent<Bone>()->active;
    EXPECT_EQ(flying, dealt.size()) << "the press after it shuffles";
}

TEST(SolvableShuffle, SwitchedOffOrWithNoWinnableArrangementItIsThePlainRandomOrder) {
    // A pair stacked on itself can only stand one on the other: no arrangement can be won.
    PlayWorld w({{0, 0, 0, 1}, {-0.05f, 0.055f, 1, 1}});
    w.Settle();
    Shuffled(w);
    EXPECT_TRUE(w.log.Contains("no winnable arrangement")) << "said in the log, then shuffled anyway";
    PlayWorld off({{-3, 0, 0, 1}, {3, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 1, 2}});
    off.Settle();
    off.GS()->solvableShuffle = false;
    Shuffled(off);
    EXPECT_FALSE(off.log.Contains("no winnable arrangement")) << "the plain shuffle does not look for one";
}

// Tiles 0 and 1 pair and are free; 2 lies under 3 and 4 under 5, each under the other's partner.
const std::vector<FixtureTile> kDeadEnd{{-3, 1.5f, 0, 1}, {3, 1.5f, 0, 1}, {-2, -1, 0, 2},
                                        {-2, -1, 1, 3},   {2, -1, 0, 3},   {2, -1, 1, 2}};

TEST(NoMoreMoves, TheBannerShowsAfterTheLandingThatLeavesNoFreePairAndItsShuffleGoesOn) {
    PlayWorld w(kDeadEnd);
    w.Settle();
    EXPECT_FALSE(w.GS()->NoMovesShown());
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.B(0)->inBox && w.B(1)->inBox; }, 300));
    w.Step();
    EXPECT_TRUE(w.GS()->NoMovesShown());
    EXPECT_EQ(w->Find("NoMovesText")->GetComponent<Text>()->text, "No more moves");
    w.PressNow("NoMovesShuffle");
    EXPECT_FALSE(w.GS()->NoMovesShown());
    ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
    w.Step();
    EXPECT_FALSE(w.GS()->NoMovesShown()) << "the shuffle left a free pair";
    EXPECT_TRUE(formcheck::Solve(formcheck::BoardOf(SolverTiles(w))).solvable);
}

TEST(NoMoreMoves, AHintWithNoPairShowsTheBannerAndSwitchedOffNothingShows) {
    for (bool on : {true, false}) {
        PlayWorld w(std::vector<FixtureTile>(kDeadEnd.begin() + 2, kDeadEnd.end()));
        w.Settle();
        w.GS()->noMovesBanner = on;
        w.PressNow("Hint");
        EXPECT_EQ(w.GS()->NoMovesShown(), on);
    }
}

// Two pairs: 0 with 2, which lies on tile 1's right half, then 1 with 3.
const std::vector<FixtureTile> kTwoPairs{{-3, 0, 0, 1}, {1, 0, 0, 2}, {1.3f, 0.055f, 1, 1}, {3, -2, 0, 2}};

struct Pose {
    Vec3 position;
    int order, type;
};
std::vector<Pose> Poses(PlayWorld& w) {
    std::vector<Pose> out;
    for (GameObject* o : w.Tiles())
        out.push_back({o->Position(), o->GetComponent<SpriteRenderer>()->order, o->GetComponent<Bone>()->type});
    return out;
}
// The same tiles (by place, order and face) are on the board, in any list order, all in play.
void ExpectSameBoard(PlayWorld& w, const std::vector<Pose>& before) {
    auto now = Poses(w);
    ASSERT_EQ(now.size(), before.size());
    for (const Pose& p : before) {
        bool found = false;
        for (const Pose& q : now) found |= Near(p.position, q.position) && p.order == q.order && p.type == q.type;
        EXPECT_TRUE(found) << p.position.x << "," << p.position.y << " order " << p.order;
    }
    for (GameObject* o : w.Tiles()) EXPECT_TRUE(o->GetComponent<Bone>()->active);
}

TEST(Undo, APairFliesBackFromTheTrayToItsPlacesWithItsFacesAndOrders) {
    PlayWorld w(kTwoPairs);
    w.Settle();
    const auto start = Poses(w);
    w.TapTile(2);
    w.TapTile(0);
    ASSERT_TRUE(w.StepUntil([&] { return w.B(0)->inBox && w.B(2)->inBox; }, 300));
    const float t = w.GS()->time;
    w.PressNow("Undo");
    EXPECT_EQ(w.GS()->undos, 1);
    ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w) && w.Tiles().size() == 4; }, 300));
    ASSERT_TRUE(w.StepUntil([&] {
        for (GameObject* o : w.Tiles())
            if (o->GetComponent<Bone>()->Motion().moveToPosition) return false;
        return true;
    }, 300));
    ExpectSameBoard(w, start);
    EXPECT_GT(w.GS()->time, t) << "the clock keeps running";
    // The rules see the pair as before: the lower tile is covered again.
    int covered = 0;
    for (GameObject* o : w.Tiles()) covered += !w.GS()->IsOpenAbove(o);
    EXPECT_EQ(covered, 1);
    // Ctrl+Z: nothing left to take back, so nothing happens.
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Key, {}, 0, "ctrl+z"});
    w.Step();
    EXPECT_EQ(w.GS()->undos, 1);
}

TEST(Undo, APairInFlightAndAShuffleAreEachTakenBackAsOneStep) {
    PlayWorld w(kTwoPairs);
    w.Settle();
    const auto start = Poses(w);
    w.TapTile(0);
    w.TapTile(2);
    ASSERT_FALSE(w.B(0)->active);
    w.Step(10);  // still on its curves
    Shuffled(w);
    EXPECT_EQ(w.GS()->UndoSteps(), 2u);
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Key, {}, 0, "ctrl+z"});
    w.Step();
    ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
    w.PressNow("Undo");
    ASSERT_TRUE(w.StepUntil([&] {
        if (!AllInPlay(w) || w.Tiles().size() != 4) return false;
        for (GameObject* o : w.Tiles())
            if (o->GetComponent<Bone>()->Motion().moveToPosition) return false;
        return true;
    }, 600));
    ExpectSameBoard(w, start);
    EXPECT_EQ(w.GS()->undos, 2);
    EXPECT_EQ(w.GS()->UndoSteps(), 0u);
}

TEST(Undo, AShuffleTakenBackMidFlightLandsEveryTileOnItsOldPlace) {
    PlayWorld w(kTwoPairs);
    w.Settle();
    const auto start = Poses(w);
    w.PressNow("Shuffle");
    w.Step(20);  // on the second leg of the flight
    w.PressNow("Undo");
    ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w); }, 600));
    ExpectSameBoard(w, start);
}

TEST(Undo, TheFinishDialogSaysHowManyAndTheCountIsStoredBesideTheRecord) {
    PlayWorld w({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    w.Settle();
    for (int k = 0; k < 2; ++k) {
        w.TapTile(0);
        w.TapTile(1);
        w.Step(5);
        w.PressNow("Undo");
        ASSERT_TRUE(w.StepUntil([&] { return AllInPlay(w) && w.Tiles().size() == 2; }, 300));
        w.Step(60);
    }
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    ASSERT_TRUE(w.StepUntil([&] { return w->Find("Menu")->GetComponent<Menu>()->moveDown; }, 200));
    EXPECT_EQ(w->Find("FinishText")->GetComponent<Text>()->text, "Game Finished\nTime - " + FormatTime(w.GS()->time));
    EXPECT_EQ(w->Find("HelpsText")->GetComponent<Text>()->text, "2 undos");
    EXPECT_EQ(w.prefs.GetInt("undosTest1", -1), 2);
    EXPECT_EQ(w.prefs.GetInt("bestUndosTest1", -1), 2);
    EXPECT_FLOAT_EQ(w.prefs.GetFloat("bestTimeTest1"), w.GS()->time) << "a best time is still recorded";
    w.PressNow("Undo");
    EXPECT_EQ(w.GS()->undos, 2) << "nothing is taken back once finished";
}

TEST(Undo, TheTrayShowsThePairTakenBeforeTheUndoneOne) {
    for (const char* moves : {
             "A ~ B ~ =BB u =AA ~ =AA u = ~ =",        // back to an empty tray
             "A ~ B ~ u ~ C ~ =CC u =AA ~ u ~ =",      // a pair taken after an undo
             "A ~ B u =AA ~ =AA",                      // undone while still flying
             "A ~ B ~ C u u =AA ~ =AA C ~ =CC",        // in flight, then the landed pair at once
             "A ~ S ~ B ~ u =AA ~ u ~ =AA u ~ =",      // a shuffle between: the tray keeps its pair
         }) {
        PlayWorld w(kThreePairs);
        w.Settle();
        w.SetFaces(kThreePairFaces);
        PlayTray(w, moves);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Undo, ThePairTakenLastStaysInTheTrayWhenAnEarlierOneLandsAfterIt) {
    // B lies far from the tray in the bottom-right corner, C next to it: C, taken a moment after
    // B, lands first. D keeps the board from being finished.
    PlayWorld w({{-1, 0, 0, 1}, {1, 0, 0, 1}, {-6, 3, 0, 2}, {-4, 3, 0, 2},
                 {4, -3, 0, 3}, {6, -3, 0, 3}, {0, 3, 0, 4}, {2, 3, 0, 4}});
    w.Settle();
    w.SetFaces({{1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}});
    PlayTray(w, "A ~ B +12 C ~ =CC u =BB ~ u ~ =AA");
}

TEST(Pause, TheClockStopsTheBoardIsCoveredAndOneTapGoesOn) {
    PlayWorld w(kTwoPairs);
    w.Settle();
    w.PressNow("Pause");
    ASSERT_TRUE(w.GS()->paused);
    EXPECT_TRUE(w->Find("PauseCover")->ActiveInHierarchy());
    const float t = w.GS()->time;
    w.Step(30);
    EXPECT_EQ(w.GS()->time, t);
    w.TapTile(0);  // lands on the cover, which goes on
    EXPECT_FALSE(w.GS()->paused);
    EXPECT_FALSE(w->Find("PauseCover")->ActiveInHierarchy());
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr) << "the tap that ends the pause takes no tile";
    EXPECT_NEAR(w.GS()->time, t + 1.f / 60, 1e-4f) << "the clock goes on from the frame of that tap";
    // P pauses and goes on as well.
    auto key = [&](const char* name) {
        w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Key, {}, 0, name});
        w.Step();
    };
    key("p");
    const float t2 = w.GS()->time;
    w.Step(60);
    EXPECT_TRUE(w.GS()->paused);
    EXPECT_EQ(w.GS()->time, t2);
    key("p");
    EXPECT_FALSE(w.GS()->paused);
    EXPECT_GT(w.GS()->time, t2);
}

}  // namespace
}  // namespace ts::test

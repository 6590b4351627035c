// The game screen's board is the game's state: every move sets it, the tile objects show it, and
// the rules ask it alone.
#include <gtest/gtest.h>

#include <set>

#include "PlayFixture.h"
#include "play/Board.h"
#include "support/Files.h"

namespace ts::test {
namespace {

// Where each place lies in the form root's own units, read from the tiles as dealt (place p is
// where tile p was dealt); a zoom or a pan leaves these as they are.
std::vector<Vec3> PlacesAsDealt(PlayWorld& w) {
    std::vector<Vec3> at;
    const GameObject* root = w.GS()->Form.Get();
    for (GameObject* o : w.Tiles()) {
        EXPECT_EQ(w.GS()->PlaceOfTile(o), static_cast<int>(at.size()));
        at.push_back(root->InverseTransformPoint(o->Position()));
    }
    return at;
}

// The screen's board against what the tile objects show, once they rest: each tile in play
// stands on a place in play (one tile a place) and shows that place's face; as many tiles in play
// as the board has.
testing::AssertionResult ShowsTheBoard(PlayWorld& w, const std::vector<Vec3>& placeAt) {
    const Board& board = w.GS()->CurrentBoard();
    const GameObject* root = w.GS()->Form.Get();
    if (board.Size() != placeAt.size()) return testing::AssertionFailure() << "board of " << board.Size() << " places";
    std::set<int> shown;
    for (GameObject* o : w.Tiles()) {
        const Bone* b = o->GetComponent<Bone>();
        if (!b->active) continue;
        const int p = w.GS()->PlaceOfTile(o);
        if (p < 0 || static_cast<size_t>(p) >= board.Size()) return testing::AssertionFailure() << "a tile on no place";
        const auto place = static_cast<size_t>(p);
        if (!shown.insert(p).second) return testing::AssertionFailure() << "two tiles on place " << p;
        if (!board.InPlay(place)) return testing::AssertionFailure() << "a tile shown on place " << p << ", out of play";
        if (!(board.FaceAt(place) == Face{b->type, b->group}))
            return testing::AssertionFailure() << "place " << p << ": the board has face " << board.FaceAt(place).type
                                               << ", the tile shows " << b->type;
        if (!Near(root->InverseTransformPoint(o->Position()), placeAt[place], 1e-3f))
            return testing::AssertionFailure() << "the tile of place " << p << " stands elsewhere";
    }
    if (shown.size() != board.TilesLeft())
        return testing::AssertionFailure() << shown.size() << " tiles shown, " << board.TilesLeft() << " in play";
    return testing::AssertionSuccess();
}

// Takes the first free pair of the board by two taps on the tiles showing it.
void TakeAPair(PlayWorld& w) {
    const auto pair = FirstFreePair(w.GS()->CurrentBoard());
    ASSERT_TRUE(pair);
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    for (GameObject* o : w.Tiles()) {
        if (!o->GetComponent<Bone>()->active) continue;
        const int p = w.GS()->PlaceOfTile(o);
        if (p == static_cast<int>(pair->first)) a = o;
        if (p == static_cast<int>(pair->second)) b = o;
    }
    ASSERT_TRUE(a && b);
    w.TapObject(a);
    w.TapObject(b);
    ASSERT_FALSE(b->GetComponent<Bone>()->active) << "taken";
}

TEST(BoardState, EveryMoveSetsTheBoardAndTheTilesShowIt) {
    ScratchDir data("boardstate");
    std::vector<Vec3> placeAt;
    Board beforeShuffle;
    auto still = [](PlayWorld& w) { return w.StepUntil([&] { return Resting(w); }, 600); };
    {
        PlayWorld w;
        w->SetDataFolder(data.Path().string());
        w.prefs.SetString("size", "Small");
        w.prefs.SetInt("form", 1);
        w.Open();
        w.Settle();
        placeAt = PlacesAsDealt(w);
        const Board dealt = w.GS()->CurrentBoard();
        ASSERT_TRUE(ShowsTheBoard(w, placeAt)) << "dealt";
        ASSERT_EQ(dealt.TilesLeft(), w.Tiles().size());

        for (int k = 0; k < 3; ++k) TakeAPair(w);
        ASSERT_TRUE(still(w));
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "three pairs taken";
        EXPECT_EQ(w.GS()->CurrentBoard().TilesLeft(), dealt.TilesLeft() - 6);

        beforeShuffle = w.GS()->CurrentBoard();
        w.PressNow("Shuffle");
        ASSERT_TRUE(still(w));
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "shuffled";
        EXPECT_EQ(w.GS()->CurrentBoard().Present(), beforeShuffle.Present()) << "the same places in play";
        EXPECT_FALSE(w.GS()->CurrentBoard() == beforeShuffle) << "with other faces on them";

        w.PressNow("Undo");
        ASSERT_TRUE(still(w));
        EXPECT_TRUE(w.GS()->CurrentBoard() == beforeShuffle) << "the shuffle undone";
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "the shuffle undone";
        w.PressNow("Undo");
        ASSERT_TRUE(still(w));
        EXPECT_EQ(w.GS()->CurrentBoard().TilesLeft(), dealt.TilesLeft() - 4) << "a pair undone";
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "a pair undone";

        w.PressNow("SizePlus");
        w.PressNow("SizePlus");
        ASSERT_TRUE(still(w));
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "zoomed in";

        TakeAPair(w);
        w.PressNow("Shuffle");
        ASSERT_TRUE(still(w));
        EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "a pair, then a shuffle";
        beforeShuffle = w.GS()->CurrentBoard();  // the board kept
        w.Back();
        w.Step(3);
    }

    PlayWorld w;
    w->SetDataFolder(data.Path().string());
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    w.Open();
    w.Settle();
    ASSERT_TRUE(still(w));
    EXPECT_EQ(w.GS()->CurrentBoard().Present(), beforeShuffle.Present()) << "the kept game restored";
    for (size_t p = 0; p < beforeShuffle.Size(); ++p)
        if (beforeShuffle.InPlay(p)) {
            EXPECT_EQ(w.GS()->CurrentBoard().FaceAt(p).type, beforeShuffle.FaceAt(p).type) << p;
        }
    EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "the kept game restored";
    w.PressNow("Undo");
    ASSERT_TRUE(still(w));
    EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "its shuffle undone";
    w.PressNow("Undo");
    ASSERT_TRUE(still(w));
    EXPECT_TRUE(ShowsTheBoard(w, placeAt)) << "its last pair undone";

    // A tile object's face changed behind the screen's back changes no rule: the board's faces pair.
    const auto pair = FirstFreePair(w.GS()->CurrentBoard());
    ASSERT_TRUE(pair);
    GameObject* a = nullptr;
    GameObject* partner = nullptr;
    GameObject* other = nullptr;  // a free tile that does not match a on the board
    const Board& board = w.GS()->CurrentBoard();
    for (GameObject* o : w.Tiles()) {
        if (!o->GetComponent<Bone>()->active) continue;
        const auto p = static_cast<size_t>(w.GS()->PlaceOfTile(o));
        if (p == pair->first) a = o;
        else if (p == pair->second) partner = o;
        else if (!other && IsFree(board, p) && !TilesMatch(board.FaceAt(p), board.FaceAt(pair->first))) other = o;
    }
    ASSERT_TRUE(a && partner && other);
    const Bone* ob = other->GetComponent<Bone>();
    Bone* ab = a->GetComponent<Bone>();
    ab->type = ob->type;
    ab->group = ob->group;
    w.TapObject(a);
    w.TapObject(other);
    EXPECT_TRUE(ab->active && ob->active) << "the faces shown do not make a pair";
    w.TapObject(a);
    w.TapObject(partner);
    EXPECT_FALSE(a->GetComponent<Bone>()->active) << "the board's faces do";
}

}  // namespace
}  // namespace ts::test

// The board model: the rules as functions over a plain board value, on small hand-made layouts.
#include "play/Board.h"

#include <gtest/gtest.h>

#include "play/DealCode.h"

namespace ts {
namespace {

// A place `layer` layers up from grid point (column, row) of layer 0, where the board draws it.
BoardPlace GridPlace(int column, int row, int layer = 0) {
    const auto k = static_cast<float>(layer);
    const Vec2 up = FormRaise(-k);
    return PlaceAt(Vec3{kGridOrigin.x + static_cast<float>(column) * kGridStep.x + kFormLayerShift.x * k + up.x,
                        kGridOrigin.y + static_cast<float>(row) * kGridStep.y + kFormLayerShift.y * k + up.y, -k});
}

// Places 0..2: a row of three on layer 0 (two grid steps apart: side by side); place 3 lies on
// the middle one; place 4 stands alone further right.
//   [0][1][2]   [4]
//      [3]          (on 1)
Board Row(std::vector<Face> faces) {
    return Board({GridPlace(2, 2), GridPlace(4, 2), GridPlace(6, 2), GridPlace(4, 2, 1), GridPlace(12, 2)}, std::move(faces));
}

TEST(Board, CoverAndSidesDecideWhichTilesAreFree) {
    const Board b = Row({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    const Openness middle = OpennessOf(b, 1);
    EXPECT_FALSE(middle.above);                       // 3 lies on it
    EXPECT_FALSE(middle.left || middle.right);        // 0 and 2 hold its sides
    EXPECT_TRUE(OpennessOf(b, 0).above);
    EXPECT_FALSE(OpennessOf(b, 0).right);
    EXPECT_TRUE(OpennessOf(b, 0).left);
    EXPECT_EQ(FreeTiles(b), (std::vector<size_t>{0, 2, 3, 4}));
    // What holds a tile: the one lying on it; with that gone, one tile on each side.
    EXPECT_EQ(Holders(b, 1), (std::vector<size_t>{3}));
    EXPECT_TRUE(Holders(b, 0).empty());
    Board uncovered = b;
    uncovered.SetInPlay(3, false);
    EXPECT_EQ(Holders(uncovered, 1), (std::vector<size_t>{0, 2}));
    uncovered.SetInPlay(2, false);
    EXPECT_TRUE(Holders(uncovered, 1).empty());
    EXPECT_TRUE(IsFree(uncovered, 1));
}

TEST(Board, TakingAPairFreesWhatItHeldAndUndoIsTheBoardBefore) {
    // 3 and 4 match; with them gone, 1 is still held on both sides, and with 0 and 2 gone it is free.
    const Board start = Row({{7, 0}, {9, 0}, {7, 0}, {8, 0}, {8, 0}});
    std::vector<Board> history{start};
    EXPECT_FALSE(Take(start, 1, 3));   // 1 is covered (and the faces differ)
    EXPECT_FALSE(Take(start, 0, 4));   // faces differ
    EXPECT_FALSE(Take(start, 3, 3));   // one tile is no pair
    const auto afterTop = Take(start, 3, 4);
    ASSERT_TRUE(afterTop);
    EXPECT_EQ(afterTop->TilesLeft(), 3u);
    EXPECT_FALSE(afterTop->InPlay(3));
    EXPECT_TRUE(OpennessOf(*afterTop, 1).above);
    EXPECT_FALSE(IsFree(*afterTop, 1));
    history.push_back(*afterTop);
    const auto afterEnds = Take(*afterTop, 0, 2);
    ASSERT_TRUE(afterEnds);
    EXPECT_TRUE(IsFree(*afterEnds, 1));
    EXPECT_FALSE(Take(*afterEnds, 0, 2));  // already taken
    history.push_back(*afterEnds);
    // Undo: the stack's states are whole boards, unchanged by the moves made from them.
    history.pop_back();
    EXPECT_EQ(history.back(), *afterTop);
    history.pop_back();
    EXPECT_EQ(history.back(), start);
    EXPECT_EQ(start.TilesLeft(), 5u);
    EXPECT_EQ(FreeTiles(start), (std::vector<size_t>{0, 2, 3, 4}));
}

TEST(Board, MatchRuleAndTheMovesLeft) {
    struct Case {
        Face a, b;
        bool match;
    };
    const Case cases[] = {
        {{5, 0}, {5, 0}, true},   // same face
        {{5, 0}, {6, 0}, false},  // different faces
        {{35, 2}, {36, 2}, true}, // two flowers
        {{39, 3}, {40, 3}, true}, // two seasons
        {{35, 2}, {39, 3}, false},  // a flower and a season
        {{6, 0}, {35, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TilesMatch(c.a, c.b), c.match) << c.a.type << "/" << c.b.type;
        EXPECT_EQ(TilesMatch(c.b, c.a), c.match);
    }
    // Free tiles 0, 2, 3, 4: the pair 0+4 is the first in place order; 1 matching 0 does not count
    // while it is held.
    const Board withPair = Row({{7, 0}, {7, 0}, {3, 0}, {4, 0}, {7, 0}});
    EXPECT_TRUE(HasFreePair(withPair));
    EXPECT_EQ(FirstFreePair(withPair), (std::pair<size_t, size_t>{0, 4}));
    // Every free face differs: no moves, though 1 and 3 match (1 lies under 3).
    const Board stuck = Row({{1, 0}, {4, 0}, {3, 0}, {4, 0}, {5, 0}});
    EXPECT_FALSE(HasFreePair(stuck));
    EXPECT_FALSE(FirstFreePair(stuck));
    EXPECT_FALSE(ClearSearchOf(stuck, 1000)->Run() == ClearVerdict::Clearable);
}

TEST(Board, ShuffleArrangementUsesOnlyThePlacesInPlayAndStaysWinnable) {
    // A tile on a tile: a pair stacked on itself cannot be cleared; the arrangement must avoid that.
    Board b({GridPlace(2, 2), GridPlace(2, 2, 1), GridPlace(8, 2), GridPlace(8, 2, 1), GridPlace(14, 2), GridPlace(18, 2)},
            {{1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}});
    b.SetInPlay(4, false);
    b.SetInPlay(5, false);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        DealRandom random(seed);
        const auto placeOf = ShuffleArrangement(b, random);
        ASSERT_TRUE(placeOf);
        ASSERT_EQ(placeOf->size(), 4u);
        Board shuffled = b;
        size_t k = 0;
        for (size_t i = 0; i < b.Size(); ++i)
            if (b.InPlay(i)) {
                const size_t to = (*placeOf)[k++];
                EXPECT_TRUE(b.InPlay(to));
                shuffled.SetFace(to, b.FaceAt(i));
            }
        EXPECT_EQ(ClearSearchOf(shuffled, 1000)->Run(), ClearVerdict::Clearable) << "seed " << seed;
    }
    // An odd class cannot be paired.
    Board odd = b;
    odd.SetFace(0, {9, 0});
    DealRandom random(1);
    EXPECT_FALSE(ShuffleArrangement(odd, random));
}

}  // namespace
}  // namespace ts

// Which tiles are free: the side probes and the covering test, on small fixture boards.
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace ts::test {
namespace {

struct RuleCase {
    const char* name;
    std::vector<FixtureTile> tiles;  // tile 0 is the one tested
    bool left, right, above;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class FreeTileRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FreeTileRules, OpenSidesAndCover) {
    const RuleCase& c = GetParam();
    PlayWorld w(c.tiles);
    w.Settle();
    GameObject* t = w.Tile(0);
    EXPECT_EQ(w.GS()->IsOpenLeft(t), c.left);
    EXPECT_EQ(w.GS()->IsOpenRight(t), c.right);
    EXPECT_EQ(w.GS()->IsOpenAbove(t), c.above);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeTileRules,
    ::testing::Values(
        RuleCase{"alone", {{0, 0, 0, 1}}, true, true, true},
        RuleCase{"neighbour_left", {{0, 0, 0, 1}, {-0.7f, 0, 0, 2}}, false, true, true},
        RuleCase{"both_sides", {{0, 0, 0, 1}, {-0.7f, 0, 0, 2}, {0.7f, 0, 0, 3}}, false, false, true},
        // Half a tile up: the neighbour's bottom edge runs exactly through the probe point.
        RuleCase{"half_up_edge_blocks", {{0, 0, 0, 1}, {0.7f, 0.44f, 0, 2}}, true, false, true},
        RuleCase{"more_than_half_up", {{0, 0, 0, 1}, {0.7f, 0.5f, 0, 2}}, true, true, true},
        RuleCase{"other_layer_beside", {{0, 0, 0, 1}, {-0.8f, 0, 1, 2}}, true, true, true},
        RuleCase{"covered", {{0, 0, 0, 1}, {0.1f, 0.1f, 1, 2}}, true, true, false},
        RuleCase{"touching_edge_covers", {{0, 0, 0, 1}, {0.7f, 0, 1, 2}}, true, true, false},
        RuleCase{"below_never_covers", {{0, 0, 1, 1}, {0, 0, 0, 2}}, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreeTileRulesState, AMatchedOrShufflingTileNeitherBlocksNorCovers) {
    PlayWorld w({{0, 0, 0, 1}, {0.1f, 0.1f, 1, 2}, {-0.7f, 0, 0, 3}});
    w.Settle();
    GameObject* t = w.Tile(0);
    EXPECT_FALSE(w.GS()->IsOpenAbove(t));
    EXPECT_FALSE(w.GS()->IsOpenLeft(t));
    w.B(1)->active = false;  // as a matched tile is from the frame it was matched
    w.B(2)->Shuffle({0, 0, 0}, w.Tile(2)->Position());
    EXPECT_TRUE(w.GS()->IsOpenAbove(t));
    EXPECT_TRUE(w.GS()->IsOpenLeft(t));
}

TEST(FreeTileRulesState, SideProbesFollowTheTilesWorldScale) {
    // The neighbour's rectangle spans x 0.8..1.5: a probe 0.7 out misses it, one 0.84 out hits it.
    PlayWorld w({{0, 0, 0, 1}, {1.15f, 0, 0, 2}});
    w.Settle();
    GameObject* t = w.Tile(0);
    EXPECT_TRUE(w.GS()->IsOpenRight(t));
    t->SetLocalScale({1.2f, 1.2f, 1});
    EXPECT_FALSE(w.GS()->IsOpenRight(t));
}

}  // namespace
}  // namespace ts::test

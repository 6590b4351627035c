// Which tiles are free: the side probes and the covering test, on small fixture boards.
#include <gtest/gtest.h>

#include <random>

#include "PlayFixture.h"
#include "play/FreeTileRules.h"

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
        // Places as form files hold them, 0.05 left and 0.055 up a layer; the board draws each
        // layer 0.09 right and 0.1 up of its grid place, so the upper neighbours on the left and
        // below reach a sliver over the tile without lying on it.
        RuleCase{"upper_left_neighbour_sliver", {{0, 0, 0, 1}, {-0.75f, 0.055f, 1, 2}}, true, true, true},
        RuleCase{"upper_lower_neighbour_sliver", {{0, 0, 0, 1}, {-0.05f, -0.825f, 1, 2}}, true, true, true},
        RuleCase{"upper_diagonal_sliver", {{0, 0, 0, 1}, {-0.75f, -0.825f, 1, 2}}, true, true, true},
        RuleCase{"two_layers_up_sliver", {{0, 0, 0, 1}, {-0.8f, 0.11f, 2, 2}}, true, true, true},
        RuleCase{"upper_right_neighbour_is_clear", {{0, 0, 0, 1}, {0.65f, 0.055f, 1, 2}}, true, true, true},
        RuleCase{"touching_edge_does_not_cover", {{0, 0, 0, 1}, {0.7f, 0, 1, 2}}, true, true, true},
        RuleCase{"more_than_the_shift_covers", {{0, 0, 0, 1}, {-0.65f, 0.055f, 1, 2}}, true, true, false},
        RuleCase{"half_tile_right_covers", {{0, 0, 0, 1}, {0.3f, 0.055f, 1, 2}}, true, true, false},
        RuleCase{"half_tile_left_covers", {{0, 0, 0, 1}, {-0.4f, 0.055f, 1, 2}}, true, true, false},
        RuleCase{"half_tile_four_layers_up_covers", {{0, 0, 0, 1}, {-0.55f, 0.22f, 4, 2}}, true, true, false},
        RuleCase{"half_tile_down_covers", {{0, 0, 0, 1}, {-0.05f, -0.385f, 1, 2}}, true, true, false},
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
    w.GS()->ReadBoardFromTiles();
    EXPECT_TRUE(w.GS()->IsOpenAbove(t));
    EXPECT_TRUE(w.GS()->IsOpenLeft(t));
}

TEST(FreeTileRulesState, TheShiftToleranceFollowsTheZoom) {
    // At zoom 1.4 the upper neighbour's sliver is 0.126 wide, more than the shift at scale 1.
    PlayWorld w({{0, 0, 0, 1}, {-0.75f, 0.055f, 1, 2}, {0.3f, 0.055f, 1, 3}, {3, 0, 0, 3}});
    w.Settle();
    for (int k = 0; k < 4; ++k) w.PressNow("SizePlus");
    ASSERT_GT(w.GS()->Form.Get()->LocalScale().x, 1.35f);
    EXPECT_FALSE(w.GS()->IsOpenAbove(w.Tile(0)));
    w.B(2)->active = false;  // the half-covering tile is taken away: only the sliver is left
    w.GS()->ReadBoardFromTiles();
    EXPECT_TRUE(w.GS()->IsOpenAbove(w.Tile(0)));
}

TEST(FreeTileRulesState, SideProbesFollowTheScaleATileIsDealtAt) {
    // The neighbour's rectangle spans x 0.8..1.5: a probe 0.7 out misses it, one 0.84 out hits it.
    for (const float scale : {1.f, 1.2f}) {
        SCOPED_TRACE(scale);
        PlayWorld w;
        auto form = FormJson("Test1", {{0, 0, 0, 1}, {1.15f, 0, 0, 2}});
        form["children"][0]["children"][0]["scale"] = {scale, scale, 1};
        w.WriteAsset("Prefabs/Forms/Test/Test1", form);
        w.prefs.SetString("size", "Test");
        w.prefs.SetInt("form", 1);
        w.Open();
        w.Settle();
        GameObject* t = w.Tile(0);
        EXPECT_EQ(w.GS()->IsOpenRight(t), scale == 1.f);
        // The rules read the places as dealt: a tile drawn larger for a moment keeps its answer.
        t->SetLocalScale({scale * 1.5f, scale * 1.5f, 1});
        EXPECT_EQ(w.GS()->IsOpenRight(t), scale == 1.f);
    }
}

// Cover as the layout means it: on the grid (the drawing shift taken out, in the form's own units
// whatever the board's fit), a tile of a higher layer lies on one of a lower layer when they
// overlap by more than an edge.
bool CoveredOnTheGrid(const std::vector<GameObject*>& tiles, GameObject* t) {
    auto grid = [](GameObject* o) {
        const Vec3 p = o->LocalPosition();
        const float layer = -p.z;
        return Vec3{p.x - kLayerShift.x * layer, p.y - kLayerShift.y * layer, layer};
    };
    const Vec3 g = grid(t);
    for (GameObject* u : tiles) {
        const Vec3 h = grid(u);
        if (h.z > g.z && std::abs(h.x - g.x) < 0.7f - 1e-3f && std::abs(h.y - g.y) < 0.88f - 1e-3f) return true;
    }
    return false;
}

TEST(FreeTileRulesForms, CoverOnTheFirstFormOfEachSizeIsWhatTheGridSays) {
    for (const char* size : {"Small", "Medium", "Large"}) {
        SCOPED_TRACE(size);
        PlayWorld w;
        w.prefs.SetString("size", size);
        w.prefs.SetInt("form", 1);
        w.Open();
        w.Settle();
        const auto tiles = w.Tiles();
        ASSERT_GE(tiles.size(), 36u);
        int wrong = 0;
        for (GameObject* t : tiles) wrong += w.GS()->IsOpenAbove(t) == CoveredOnTheGrid(tiles, t);
        EXPECT_EQ(wrong, 0);
    }
}

// The graph the shuffle searches with answers as the rules do, on whole forms and as tiles are
// taken away one by one (the shuffle only asks tiles near the ones it takes).
TEST(FreeTileRulesForms, TheGraphOfTheFormsAgreesWithTheRulesAsTilesAreTaken) {
    for (const auto& [size, form] : {std::pair{"Small", 1}, {"Medium", 1}, {"Large", 1}, {"Large", 7}}) {
        SCOPED_TRACE(std::string(size) + std::to_string(form));
        PlayWorld w;
        w.prefs.SetString("size", size);
        w.prefs.SetInt("form", form);
        w.Open();
        w.Settle();
        std::vector<const TileGeometry*> places;
        const TileSnapshot whole(w.E());
        for (const TileGeometry& t : whole.Tiles()) places.push_back(&t);
        const FreeTileGraph graph(places, w.GS()->width);
        std::vector<uint8_t> present(places.size(), 1);
        std::vector<size_t> order(places.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(form));
        int wrong = 0;
        for (size_t gone : order) {
            const TileSnapshot now(w.E());
            for (size_t i = 0; i < places.size(); ++i)
                if (present[i]) wrong += graph.IsFree(i, present) != now.Evaluate(now.Tiles()[i], w.GS()->width).Free();
            present[gone] = 0;
            places[gone]->bone->active = false;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FreeTileRulesForms, TheTopLeftTileOfSmall1CanBeTaken) {
    PlayWorld w;
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    w.device.ticks = 638400000012345;
    w.Open();
    w.Settle();
    // The tap of a new player at the start: the top-left tile wiggles as selected, not "wrong".
    w.Tap({417, 559});
    w.Step();
    GameObject* sel = w.GS()->firstBone.Get();
    ASSERT_NE(sel, nullptr);
    EXPECT_FALSE(sel->GetComponent<Bone>()->Motion().wrongRotation);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

TEST(FreeTileRulesState, ZoomAndPanLeaveTheFreeTilesAsTheyAre) {
    // Tiles whose neighbours' edges run exactly through their side probes (half a tile up on the
    // right, half a tile down on the left), at places that are no round numbers: at another zoom
    // or after a pan the drawn rectangles round differently, but the rules answer as dealt.
    std::vector<FixtureTile> tiles;
    for (int i = 0; i < 8; ++i) {
        const float x = -7.1f + 1.93f * static_cast<float>(i), y = -1.37f + 0.371f * static_cast<float>(i);
        tiles.push_back({x, y, 0, 1 + i});
        tiles.push_back({x + 0.7f, y + 0.44f, 0, 1 + i});
        if (i % 2) tiles.push_back({x - 0.7f, y - 0.44f, 0, 20 + i});
    }
    PlayWorld w(tiles);
    w.Settle();
    GameScene* gs = w.GS();
    auto freeSet = [&] {
        std::vector<int> out;
        for (GameObject* t : w.Tiles()) out.push_back(gs->IsOpenAbove(t) && (gs->IsOpenLeft(t) || gs->IsOpenRight(t)));
        return out;
    };
    const std::vector<int> dealt = freeSet();
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        w.PressNow(step < 3 ? "SizePlus" : "SizeMinus");
        gs->Pan({0.173f * static_cast<float>(step + 1), -0.291f * static_cast<float>(step)});
        w.Step(30);
        EXPECT_EQ(freeSet(), dealt);
    }
}

}  // namespace
}  // namespace ts::test

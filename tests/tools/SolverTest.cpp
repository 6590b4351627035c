// The form checker: the solver on small boards, and every shipped form.
#include "play/FormFile.h"
#include "play/Solver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/GameComponents.h"

using namespace formcheck;
using ts::test::GameComponents;

namespace {
// A tile as a form file holds it, `layer` layers up from grid place (x, y).
Tile fileAt(float x, float y, int layer, int type) {
    Tile t;
    t.x = x - 0.05f * layer;
    t.y = y + 0.055f * layer;
    t.z = float(-layer);
    t.type = type;
    return t;
}
// The same tile where the board draws it, for the solver's own board.
Tile at(float x, float y, int layer, int type) { return Drawn(fileAt(x, y, layer, type)); }
} // namespace

TEST(Solver, RowOfTwoPairsIsSolvable) {
    const ts::Board b = BoardOf({at(0, 0, 0, 1), at(0.7f, 0, 0, 2), at(1.4f, 0, 0, 2), at(2.1f, 0, 0, 1)});
    auto s = Solve(b);
    EXPECT_TRUE(s.solvable);
    EXPECT_EQ(s.pairs.size(), 2u);
}

TEST(Solver, PairStackedOnItselfIsUnsolvable) {
    // the same id directly on top of its partner: the lower one is never free while the upper is in play
    const ts::Board b = BoardOf({at(0, 0, 0, 5), at(0, 0, 1, 5), at(2, 0, 0, 6), at(2, 0, 1, 6)});
    EXPECT_FALSE(ts::IsFree(b, 0));
    EXPECT_TRUE(ts::IsFree(b, 1));
    auto s = Solve(b);
    EXPECT_FALSE(s.solvable);
    EXPECT_FALSE(s.gaveUp);
}

TEST(Solver, SideRulesFollowTheProbe) {
    // middle of a row of three is blocked on both sides; the ends are free
    const ts::Board b = BoardOf({at(0, 0, 0, 1), at(0.7f, 0, 0, 1), at(1.4f, 0, 0, 2)});
    EXPECT_TRUE(ts::IsFree(b, 0));
    EXPECT_FALSE(ts::OpennessOf(b, 1).left);
    EXPECT_FALSE(ts::OpennessOf(b, 1).right);
    // a neighbour half a tile lower still contains the probe point
    const ts::Board c = BoardOf({at(0, 0, 0, 1), at(0.7f, -0.44f, 0, 1)});
    EXPECT_FALSE(ts::OpennessOf(c, 0).right);
    // a tile on another layer never blocks a side
    const ts::Board d = BoardOf({at(0, 0, 0, 1), at(0.75f, 0, 1, 1)});
    EXPECT_TRUE(ts::OpennessOf(d, 0).right);
}

TEST(Solver, OnlyATileThatReallyLiesOnAnotherCoversIt) {
    // The upper neighbour one tile to the left or below is drawn a sliver over the tile: no cover.
    // Half a tile over it is cover.
    struct Case {
        float x, y;
        int layer;
        bool covers;
    } cases[] = {{-0.7f, 0, 1, false}, {0, -0.88f, 1, false}, {-0.7f, -0.88f, 1, false}, {-0.7f, 0, 2, false},
                 {0.35f, 0, 1, true},  {-0.35f, 0, 1, true}, {0, 0.44f, 1, true},       {-0.35f, 0, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " layer " << c.layer);
        const ts::Board b = BoardOf({at(0, 0, 0, 1), at(c.x, c.y, c.layer, 2)});
        EXPECT_EQ(ts::OpennessOf(b, 0).above, !c.covers);
    }
}

TEST(FormCheck, CoverOnEveryShippedFormIsWhatTheGridSays) {
    // On the grid (drawing shift taken out) a higher tile covers a lower one when they overlap.
    namespace fs = std::filesystem;
    const std::string root = TWINSTACK_ASSET_DIR;
    for (const char* size : {"Small", "Medium", "Large"})
        for (int n = 1;; n++) {
            const fs::path p = fs::path(root) / "Prefabs/Forms" / size / (std::string(size) + std::to_string(n) + ".json");
            if (!fs::exists(p)) break;
            SCOPED_TRACE(p.string());
            const Form f = LoadForm(p.string(), root, GameComponents());
            std::vector<Tile> tiles, drawn;
            for (const auto& t : f.tiles) tiles.push_back(t.tile);
            for (const auto& t : tiles) drawn.push_back(Drawn(t));
            const ts::Board b = BoardOf(drawn);
            int wrong = 0;
            for (size_t i = 0; i < tiles.size(); i++) {
                bool covered = false;
                for (const auto& u : tiles) {
                    const float li = -tiles[i].z, lu = -u.z;
                    const float dx = (u.x + 0.05f * lu) - (tiles[i].x + 0.05f * li);
                    const float dy = (u.y - 0.055f * lu) - (tiles[i].y - 0.055f * li);
                    covered |= lu > li && std::abs(dx) < 0.699f && std::abs(dy) < 0.879f;
                }
                wrong += ts::OpennessOf(b, i).above == covered;
            }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(Solver, OddIdIsUnsolvable) {
    const ts::Board b = BoardOf({at(0, 0, 0, 1), at(2, 0, 0, 1), at(4, 0, 0, 2)});
    EXPECT_FALSE(Solve(b).solvable);
}

TEST(FormCheck, BadIdAndOffGridAreFaults) {
    Form f;
    f.name = "Bad";
    FormTile a;
    a.tile = fileAt(-4.2f + 0.35f, -2.64f + 0.44f, 0, 0); // id 0 was never assigned
    FormTile b;
    b.tile = fileAt(-4.2f + 0.35f * 5 + 0.1f, -2.64f + 0.44f, 0, 0); // off the grid
    f.tiles = {a, b};
    auto r = CheckForm(f);
    bool badId = false, offGrid = false;
    for (auto& s : r.faults) {
        badId |= s.find("bad face id") != std::string::npos;
        offGrid |= s.find("off the layer-0 grid") != std::string::npos;
    }
    EXPECT_TRUE(badId);
    EXPECT_TRUE(offGrid);
}

TEST(FormCheck, GridFaultsAreNamedOncePerTileAndTheSolveIsNotChecked) {
    // Two pairs on a row of layer 0, and a pair that breaks the grid.
    struct Row {
        const char* what;
        Tile a, b;
        const char* fault;
        size_t count;
    } rows[] = {
        {"floating on layer 1", fileAt(-4.2f + 0.35f * 13, -2.64f + 0.44f * 9, 1, 2), fileAt(-4.2f + 0.35f * 17, -2.64f + 0.44f * 9, 1, 2),
         "does not rest on the layer below", 2},
        {"overlapping on layer 0", fileAt(-4.2f + 0.35f * 13, -2.64f + 0.44f * 9, 0, 2), fileAt(-4.2f + 0.35f * 14, -2.64f + 0.44f * 9, 0, 2),
         "overlap on one layer", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Form f;
        f.name = "Broken";
        for (int i : {1, 3, 5, 7}) {
            FormTile t;
            t.tile = fileAt(-4.2f + 0.35f * static_cast<float>(i), -2.64f + 0.44f, 0, i < 4 ? 1 : 3);
            f.tiles.push_back(t);
        }
        for (const Tile& t : {r.a, r.b}) {
            FormTile ft;
            ft.tile = t;
            ft.layer = -static_cast<int>(t.z);
            ft.order = ft.layer * 90 + static_cast<int>(f.tiles.size());
            f.tiles.push_back(ft);
        }
        const Report rep = CheckForm(f);
        size_t n = 0;
        for (const auto& s : rep.faults) n += s.find(r.fault) != std::string::npos ? 1 : 0;
        EXPECT_EQ(n, r.count) << FormatReport(rep, false);
        EXPECT_EQ(rep.faults.size(), r.count) << FormatReport(rep, false);
        EXPECT_TRUE(rep.solveSkipped);
        const std::string text = FormatReport(rep, false);
        EXPECT_NE(text.find("solvable: not checked"), std::string::npos) << text;
        EXPECT_EQ(text.find("free at start"), std::string::npos) << "nothing counted on a broken board\n" << text;
    }
}

TEST(FormCheck, EveryShippedFormIsGoodAndSolvableAndALayoutOfItsOwn) {
    namespace fs = std::filesystem;
    std::string root = TWINSTACK_ASSET_DIR;
    struct Size {
        const char* name;
        size_t lo, hi;
    } sizes[] = {{"Small", 36, 72}, {"Medium", 73, 112}, {"Large", 113, 144}};
    std::map<Places, std::string> layouts;  // places -> the form that has them
    std::map<std::string, std::string> titles;
    for (auto& s : sizes) {
        int count = 0;
        for (int n = 1;; n++) {
            fs::path p = fs::path(root) / "Prefabs/Forms" / s.name / (std::string(s.name) + std::to_string(n) + ".json");
            if (!fs::exists(p)) break;
            count++;
            const Form form = LoadForm(p.string(), root, GameComponents());
            auto rep = CheckForm(form);
            SCOPED_TRACE(p.string());
            EXPECT_EQ(rep.name, std::string(s.name) + std::to_string(n));
            EXPECT_TRUE(rep.faults.empty()) << FormatReport(rep, false);
            // Heart (Medium5) was shipped with 72 tiles, before the sizes' ranges were settled.
            EXPECT_GE(rep.tiles, rep.name == "Medium5" ? 72u : s.lo);
            EXPECT_LE(rep.tiles, s.hi);
            EXPECT_TRUE(rep.solution.solvable);
            EXPECT_LE(rep.tilesPerLayer.size(), 5u);
            EXPECT_FALSE(form.title.empty());
            if (auto [it, added] = titles.emplace(form.title, rep.name); !added)
                ADD_FAILURE() << rep.name << " has the title of " << it->second << ": " << form.title;
            if (auto [it, added] = layouts.emplace(PlacesOf(form), rep.name); !added)
                ADD_FAILURE() << rep.name << " has the same places as " << it->second;
        }
        EXPECT_GE(count, 24) << s.name;
    }
}

TEST(FormCheck, TwoFormsWithTheSamePlacesAreOneLayoutWhateverTheirFaces) {
    Form a, b, c;
    for (int k = 0; k < 4; k++) {
        a.tiles.push_back({fileAt(0.7f * k, 0, 0, k % 2 + 1), 0, k});
        b.tiles.push_back({fileAt(0.7f * (3 - k), 0, 0, 5), 0, k});  // the same places, listed the other way round
        c.tiles.push_back({fileAt(0.7f * k, 0.44f, 0, 1), 0, k});
    }
    EXPECT_EQ(PlacesOf(a), PlacesOf(b));
    EXPECT_NE(PlacesOf(a), PlacesOf(c));
}

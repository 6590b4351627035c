// Deal codes: what a typed code reads as, the board a code deals (the same on every copy, in any
// window), the winnable deal and its budget, the code kept with an unfinished game.
#include <gtest/gtest.h>

#include <fstream>
#include <cmath>
#include <functional>
#include <tuple>
#include <set>

#include "PlayFixture.h"
#include "play/Solver.h"
#include "play/DealCode.h"
#include "play/DealRequest.h"
#include "play/SavedGame.h"
#include "support/Files.h"

namespace ts::test {
namespace {

TEST(DealCode, ReadsGoodCodesAndTellsWhatIsWrongWithBadOnes) {
    struct Case {
        const char* text;
        std::optional<DealCode> want;
    };
    const Case cases[] = {
        {"Medium2-48213", DealCode{"Medium", 2, 48213}},
        {"  small1-1 ", DealCode{"Small", 1, 1}},
        {"LARGE24-99999", DealCode{"Large", 24, 99999}},
        {"Small1001-7", DealCode{"Small", 1001, 7}},  // the player's own forms
        {"", std::nullopt},
        {"Medium2", std::nullopt},
        {"Tiny3-5", std::nullopt},
        {"Medium-5", std::nullopt},
        {"Medium2-0", std::nullopt},
        {"Medium2-100000", std::nullopt},
        {"Medium02-5", std::nullopt},
        {"Medium2-5x", std::nullopt},
        {"Medium2--5", std::nullopt},
        {"Medium2 -5", std::nullopt},
        {"Medium99999-5", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto got = ParseDealCode(c.text, why);
        EXPECT_EQ(got, c.want) << '"' << c.text << '"';
        if (!c.want) {
            EXPECT_FALSE(why.empty()) << c.text;
        } else if (got) {
            EXPECT_EQ(ParseDealCode(got->Text(), why), got) << "its own text reads back";
        }
    }
}

TEST(DealCode, TheGeneratorAndTheFacesOfACodeAreFixed) {
    // Golden values: a change to the generator, the range mapping or the face permutation breaks
    // every code players have shared, and must show here.
    DealRandom r(DealCode{"Medium", 2, 48213});
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(r.RandomRange(0, 1000));
    EXPECT_EQ(draws, (std::vector<int>{129, 886, 339, 369, 864, 216, 230, 915}));
    DealRandom again(DealCode{"Medium", 2, 48213});
    const auto faces = DealFaces(again);
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), (std::vector<int>{0, 29, 8, 32, 24, 2, 18, 10, 3, 34, 39, 19, 42, 31, 40, 5, 27, 21, 17, 12, 25, 13, 23, 36, 22, 1, 35, 16, 7,
                                                       26, 28, 20, 30, 11, 4, 38, 41, 9, 33, 15, 14, 37, 6, 0}));
    DealRandom other(DealCode{"Medium", 3, 48213});
    EXPECT_NE(DealFaces(other), faces) << "the form's name counts too";
}

// A game screen opened on a code, as `--deal` opens it; `fields` are set on the screen's GameScene.
class DealWorld : public PlayWorld {
public:
    DealWorld() { SetFields({{"winnableDeal", true}}); }
    void SetFields(const nlohmann::ordered_json& fields) {
        std::ifstream in(dir / "scenes/GameScene.json");
        auto scene = nlohmann::ordered_json::parse(in);
        for (auto& o : scene["objects"])
            if (o.contains("components") && o["components"].contains("GameScene"))
                for (auto& [k, v] : fields.items()) o["components"]["GameScene"][k] = v;
        WriteAsset("scenes/GameScene", scene);
    }
    void Deal(const std::string& code) {
        RequestDeal(*engine, code);
        Open();
    }
    [[nodiscard]] std::vector<int> Faces() const {
        std::vector<int> out;
        for (GameObject* t : Tiles()) out.push_back(t->GetComponent<Bone>()->type);
        return out;
    }
    // The face on each place, places in a fixed order: what a shuffle changes and a replay puts back.
    [[nodiscard]] std::vector<std::tuple<long, long, long, int>> Board() const {
        std::vector<std::tuple<long, long, long, int>> out;
        for (GameObject* t : Tiles()) {
            const Vec3 p = t->Position();
            out.emplace_back(std::lround(p.x * 100), std::lround(p.y * 100), std::lround(p.z * 100), t->GetComponent<Bone>()->type);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(DealCode, ACodeDealsTheSameBoardInEveryWindowAndANewGameAFreshNumber) {
    std::vector<int> first;
    for (ScreenSize size : {ScreenSize{1280, 800}, ScreenSize{400, 700}}) {
        DealWorld w;
        w.backend.SetScreen(size);
        w.device.ticks += 12345;  // another clock: the code alone decides
        w.Deal("Small1-4821");
        EXPECT_EQ(w.GS()->deal, "Small1-4821");
        EXPECT_EQ(w.prefs.GetString("lastDealSmall1"), "Small1-4821");
        if (first.empty()) {
            first = w.Faces();
        } else {
            EXPECT_EQ(w.Faces(), first) << size.width << "x" << size.height;
        }
    }
    // The board of that code, face by face in the form's order.
    EXPECT_EQ(first, (std::vector<int>{20, 12, 3,  6,  2,  35, 6,  38, 22, 5,  30, 27, 16, 34, 19, 33, 30, 15, 31, 12, 3,  31,
                                       16, 26, 2,  9,  42, 9,  42, 15, 7,  29, 40, 19, 33, 41, 26, 7,  34, 41, 13, 22,
                                       17, 29, 32, 4,  37, 37, 5,  40, 38, 39, 23, 32, 13, 17, 20, 23, 35, 39, 36, 27, 36, 4}));

    std::set<std::string> fresh;
    for (int run = 0; run < 3; ++run) {
        DealWorld w;
        w.device.ticks += run * 7919;
        w.prefs.SetString("size", "Small");
        w.prefs.SetInt("form", 1);
        w.Open();
        std::string why;
        const auto code = ParseDealCode(w.GS()->deal, why);
        ASSERT_TRUE(code) << w.GS()->deal;
        EXPECT_EQ(code->FormName(), "Small1");
        fresh.insert(w.GS()->deal);
    }
    EXPECT_EQ(fresh.size(), 3u);
}

// Laid out as designed it cannot be cleared: the stack holds two 1s, the lower under the upper.
const std::vector<FixtureTile> kStuck{{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 2, 2}, {-3, 2, 0, 2}, {3, 2, 0, 3}, {0, -3, 0, 3}};

TEST(DealCode, TheWinnableDealCanBeClearedAndTheSwitchOffDealsThePlainFaces) {
    for (const bool winnable : {true, false})
        for (const char* code : {"Small1-1", "Small1-4821", "Small1-99999"}) {
            DealWorld w;
            w.WriteAsset("Prefabs/Forms/Small/Small1", FormJson("Small1", kStuck));
            w.SetFields({{"winnableDeal", winnable}});
            w.Deal(code);
            EXPECT_EQ(w.GS()->deal, code);
            w.Settle();
            EXPECT_EQ(formcheck::Solve(formcheck::BoardOf(SolverTiles(w))).solvable, winnable) << code;
        }
    for (const char* code : {"Small7-90001", "Medium3-123", "Large1-5"}) {
        DealWorld w;
        w.Deal(code);
        EXPECT_EQ(w.GS()->deal, code);
        w.Settle();
        EXPECT_TRUE(formcheck::Solve(formcheck::BoardOf(SolverTiles(w))).solvable) << code;
    }
    // Off: the form's own faces under the number's permutation, tile for tile.
    DealWorld off;
    off.SetFields({{"winnableDeal", false}});
    off.Deal("Small1-4821");
    std::ifstream in(std::string(TWINSTACK_ASSET_DIR) + "/Prefabs/Forms/Small/Small1.json");
    DealRandom r(DealCode{"Small", 1, 4821});
    const auto replace = DealFaces(r);
    const auto faces = off.Faces();
    const auto designed = nlohmann::json::parse(in);
    std::vector<int> want;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (o.contains("components") && o["components"].contains("Bone"))
            want.push_back(replace[static_cast<size_t>(o["components"]["Bone"].value("type", 0))]);
        if (o.contains("children"))
            for (const auto& c : o["children"]) walk(c);
    };
    walk(designed);
    EXPECT_EQ(faces, want);
}

// A stack of three beside three single tiles: playing it backwards clears it only when every pair
// takes one tile of the stack, one start in three. With one start a number, many numbers fail.
const std::vector<FixtureTile> kChancy{{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 2, 3}, {-3, 2, 0, 1}, {3, 2, 0, 2}, {0, -3, 0, 3}};

TEST(DealCode, PastTheBudgetTheNextNumberIsTriedAndTheCodeShownDealsThatBoard) {
    int moved = 0;
    for (int n = 1; n <= 12; ++n) {
        const std::string asked = "Small1-" + std::to_string(n);
        DealWorld w;
        w.WriteAsset("Prefabs/Forms/Small/Small1", FormJson("Small1", kChancy));
        w.SetFields({{"dealAttempts", 1}});
        w.Deal(asked);
        const std::string shown = w.GS()->deal;
        w.Settle();
        EXPECT_TRUE(formcheck::Solve(formcheck::BoardOf(SolverTiles(w))).solvable) << asked << " dealt as " << shown;
        if (shown == asked) continue;
        ++moved;
        EXPECT_TRUE(w.log.Contains("Deal " + asked + ": no winnable arrangement within the budget")) << asked;
        // The code shown is the board dealt: typed in again, it deals the same faces.
        DealWorld again;
        again.WriteAsset("Prefabs/Forms/Small/Small1", FormJson("Small1", kChancy));
        again.SetFields({{"dealAttempts", 1}});
        again.Deal(shown);
        EXPECT_EQ(again.GS()->deal, shown);
        EXPECT_EQ(again.Faces(), w.Faces()) << shown;
    }
    EXPECT_GT(moved, 0);

    // A form that no arrangement clears (a pair stacked on itself): the asked code, as its faces fall.
    for (int run = 0; run < 2; ++run) {
        DealWorld w;
        w.WriteAsset("Prefabs/Forms/Small/Small1", FormJson("Small1", {{0, 0, 0, 1}, {0, 0, 1, 1}}));
        w.Deal("Small1-9");
        EXPECT_EQ(w.GS()->deal, "Small1-9");
        EXPECT_TRUE(w.log.Contains("Deal Small1-9: no winnable arrangement within 20 numbers; dealt as the faces fall"));
    }
}

TEST(DealCode, AKeptGameKeepsItsCodeAndOneFromBeforeCodesContinuesWithout) {
    ScratchDir data("deals");
    std::string code;
    {
        DealWorld w;
        w.engine->SetDataFolder(data.Path().string());
        w.Deal("Small1-4821");
        w.Settle();
        w.GS()->Shuffle();  // progress worth keeping
        w.GS()->KeepGame();
        code = w.GS()->deal;
    }
    const std::string file = SavedGameFile(data.Path().string(), "Small1");
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(text.find("\"deal\": \"Small1-4821\""), std::string::npos) << text;
    for (const bool earlier : {false, true}) {
        if (earlier) {
            auto j = nlohmann::json::parse(text);
            j.erase("deal");
            std::ofstream(file) << j.dump();
        } else {
            std::ofstream(file) << text;
        }
        DealWorld w;
        w.engine->SetDataFolder(data.Path().string());
        w.prefs.SetString("size", "Small");
        w.prefs.SetInt("form", 1);
        w.Open();
        EXPECT_GT(w.GS()->UndoSteps(), 0u) << "continued";
        EXPECT_EQ(w.GS()->deal, earlier ? "" : code);
    }
}

TEST(DealCode, TheCodeIsCopiedAndReplayDealsTheSameBoardAfresh) {
    DealWorld w;
    w.Deal("Small1-4821");
    w.Settle();
    const auto board = w.Board();
    InputEvent key{InputEvent::Type::Key};
    key.name = "ctrl+c";
    w.backend.Schedule(w.backend.Frame() + 1, key);
    w.Step(2);
    EXPECT_EQ(w.backend.clipboard, "Small1-4821");
    w.backend.clipboard.clear();
    w.Press("DealCode");  // a tap on the code beside the clock
    w.Step(2);
    EXPECT_EQ(w.backend.clipboard, "Small1-4821");

    w.GS()->Shuffle();
    w.Settle();
    ASSERT_NE(w.Board(), board);
    w.GS()->ButtonsCallback("NoMovesReplay");  // the banner's button (the finish dialog's leads here too)
    ASSERT_TRUE(w.StepUntil([&] { return w.GS() && w.GS()->UndoSteps() == 0 && w.GS()->time < 1; }));
    w.Settle();
    EXPECT_EQ(w.GS()->deal, "Small1-4821");
    EXPECT_EQ(w.Board(), board);
}

}  // namespace
}  // namespace ts::test

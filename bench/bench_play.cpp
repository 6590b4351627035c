// Costs of the game screen's board-wide work: the free-tile highlight refresh, the hint (with and
// without a pair on the board), a shuffle and its winnable arrangement, the "No more moves"
// check, and one whole frame with every tile awake. Each runs on
// the largest shipped form, on a synthetic 288-tile board of five layers and on a synthetic
// 3,000-tile board (the editor allows forms of well over 1,000 tiles). Goals at 3,000 tiles:
// highlight and no-moves check under 1 ms, a shuffle under 10 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "play/Board.h"
#include "platform/RoutineScheduler.h"
#include "play/Bone.h"
#include "play/FreeTileRules.h"
#include "play/GameScene.h"
#include "play/DealCode.h"
#include "play/DealRequest.h"
#include "play/SolvableShuffle.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;

struct Layer {
    int cols, rows;
};
// A five-layer pyramid of 288 tiles (112 + 84 + 50 + 24 + 18), or of 3,000 (1,500 + 800 + 450 +
// 200 + 50), paired by face id in list order.
json SyntheticForm(bool large) {
    const Layer small[] = {{14, 8}, {12, 7}, {10, 5}, {6, 4}, {6, 3}};
    const Layer big[] = {{50, 30}, {40, 20}, {30, 15}, {20, 10}, {10, 5}};
    const Layer* layers = large ? big : small;
    json children = json::array();
    int n = 0;
    for (int k = 0; k < 5; ++k) {
        const Layer& l = layers[k];
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < l.cols; ++c, ++n) {
                const float x = (static_cast<float>(c) - static_cast<float>(l.cols - 1) / 2) * 0.7f - 0.05f * k;
                const float y = (static_cast<float>(r) - static_cast<float>(l.rows - 1) / 2) * 0.88f + 0.055f * k;
                children.push_back({{"prefab", "Prefabs/Bone"},
                                    {"position", {x, y, -static_cast<float>(k)}},
                                    {"components",
                                     {{"SpriteRenderer", {{"order", k * 90 + n}}},
                                      {"Bone", {{"type", 1 + (n / 2) % 42}, {"layer", k}}}}}});
            }
    }
    return {{"name", large ? "Bench3000" : "Bench288"}, {"children", {{{"name", "Layer0"}, {"children", children}}}}};
}

// The game screen on board 0 (the largest shipped form, Large1: 144 tiles), 1 (synthetic 288) or
// 2 (synthetic 3,000), dealt and settled.
std::unique_ptr<test::TestWorld> Board(int which) {
    auto w = std::make_unique<test::TestWorld>();
    if (which == 0) {
        w->prefs.SetString("size", "Large");
        w->prefs.SetInt("form", 1);
    } else {
        w->WriteAsset("Prefabs/Forms/Bench/Bench1", SyntheticForm(which == 2));
        w->prefs.SetString("size", "Bench");
        w->prefs.SetInt("form", 1);
    }
    (*w)->LoadSceneNow("GameScene");
    w->Step(240);
    return w;
}

GameScene* Screen(test::TestWorld& w) { return w->FindComponent<GameScene>(); }

void Label(benchmark::State& state, test::TestWorld& w) {
    state.SetLabel(Screen(w)->FormName() + ", " + std::to_string(w->FindAllWithTag("Bone").size()) + " tiles");
}

void BM_HighlightRefresh(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    GameScene* gs = Screen(*w);
    for (auto _ : state) gs->RefreshHighlight(false);
    Label(state, *w);
}
BENCHMARK(BM_HighlightRefresh)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Hint(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    GameScene* gs = Screen(*w);
    for (auto _ : state) gs->Hint();
    Label(state, *w);
}
BENCHMARK(BM_Hint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// No two tiles share a face or group: every free tile is asked about every other one.
void BM_HintNoPair(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    int id = 100;
    for (GameObject* t : (*w)->FindAllWithTag("Bone")) {
        Bone* b = t->GetComponent<Bone>();
        b->type = id++;
        b->group = 0;
    }
    GameScene* gs = Screen(*w);
    for (auto _ : state) gs->Hint();
    Label(state, *w);
}
BENCHMARK(BM_HintNoPair)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Shuffle(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    GameScene* gs = Screen(*w);
    auto tiles = (*w)->FindAllWithTag("Bone");
    for (auto _ : state) {
        gs->Shuffle();
        state.PauseTiming();
        for (GameObject* t : tiles) t->GetComponent<Bone>()->active = true;  // all back in play
        (*w)->GetRoutines().StopHost(gs->gameObject().Slot());                   // drop its refresh
        state.ResumeTiming();
    }
    Label(state, *w);
}
BENCHMARK(BM_Shuffle)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The winnable arrangement alone over the board model (its layout, with the relations, is worked
// out once at the deal): what the solvable shuffle adds to a shuffle. The goal is at most 5 ms on a
// 144-tile board.
void BM_SolvableArrangement(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    const TileSnapshot snap((*w).E());
    std::vector<BoardPlace> places;
    std::vector<Face> faces;
    for (const TileGeometry& t : snap.Tiles()) {
        places.push_back({t.position, t.bounds, {t.scaleX, t.scaleY}, 0});
        faces.push_back({t.bone->type, t.bone->group});
    }
    const ts::Board board(std::move(places), std::move(faces));
    int found = 0;
    for (auto _ : state) found += ShuffleArrangement(board, w->device).has_value();
    Label(state, *w);
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SolvableArrangement)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The "No more moves" check on a board without a free pair (every free tile asked about every
// other one), as it runs after a landing: the board read from the tiles as they stand and the pair
// search. The goal is at most 1 ms on the largest form.
void BM_NoMovesCheck(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    int id = 100;
    for (GameObject* t : (*w)->FindAllWithTag("Bone")) {
        Bone* b = t->GetComponent<Bone>();
        b->type = id++;
        b->group = 0;
    }
    GameScene* gs = Screen(*w);
    gs->ReadBoardFromTiles();  // the faces were set on the tiles by hand
    bool any = false;
    for (auto _ : state) any |= gs->FreePairLeft();
    Label(state, *w);
    if (any) state.SkipWithError("a pair was found on a board without one");
}
BENCHMARK(BM_NoMovesCheck)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One engine frame of the game screen with every tile awake and its wiggle running.
void BM_FrameAllAwake(benchmark::State& state) {
    auto w = Board(static_cast<int>(state.range(0)));
    auto tiles = (*w)->FindAllWithTag("Bone");
    for (GameObject* t : tiles) t->GetComponent<Bone>()->Selection(true, -1);
    for (auto _ : state) w->Step();
    Label(state, *w);
    int awake = 0;
    for (GameObject* t : tiles) awake += t->GetComponent<Bone>()->sleepTimer <= 5;
    state.counters["awake"] = awake;
}
BENCHMARK(BM_FrameAllAwake)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The game screen opening on a deal code of Large1 (144 tiles), each run another number: with
// the winnable deal off (0) and on (1), so the difference is what playing the form backwards
// costs a deal. The goal is a few milliseconds for that difference.
void BM_DealLarge1(benchmark::State& state) {
    test::TestWorld w;
    {
        std::ifstream in(std::string(TWINSTACK_ASSET_DIR) + "/scenes/GameScene.json");
        auto scene = json::parse(in);
        for (auto& o : scene["objects"])
            if (o.contains("components") && o["components"].contains("GameScene"))
                o["components"]["GameScene"]["winnableDeal"] = state.range(0) == 1;
        w.WriteAsset("scenes/GameScene", scene);
    }
    int number = 0, moved = 0;
    for (auto _ : state) {
        const std::string code = "Large1-" + std::to_string(++number);
        RequestDeal(w.E(), code);
        w->LoadSceneNow("GameScene");
        w.Step();  // the screen starts: the deal
        moved += w->FindComponent<GameScene>()->deal != code;
    }
    state.counters["nextNumber"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DealLarge1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();

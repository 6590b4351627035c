// The clearing search's figures: every shipped form as the game deals it (its faces given new
// ids, flowers and seasons matched by group), 1,000 random deals of Large 1, and 1,000 random
// deals of the classic 144-tile layout of the genre (a form of the benchmark's own, not shipped),
// whose published figures are printed beside ours. Each position is searched from the start with
// the game's budget; the time is the whole search of one position.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "play/BoardModel.h"
#include "play/ClearSearch.h"
#include "play/FormFile.h"
#include "play/Solver.h"

namespace {

using formcheck::Tile;

constexpr size_t kBudget = 400'000;  // the game's state budget (GameSceneSolver.cpp)
constexpr double kGoalMs = 50;       // median per shipped form's deal
const int kDeals = std::getenv("SOLVER_BENCH_DEALS") ? std::atoi(std::getenv("SOLVER_BENCH_DEALS")) : 1000;

struct Outcome {
    ts::ClearVerdict verdict;
    double ms;
    size_t states;
};

Outcome SearchOnce(const std::vector<Tile>& tiles) {
    const auto t0 = std::chrono::steady_clock::now();
    const ts::Board board = formcheck::BoardOf(tiles);
    const auto search = ts::ClearSearchOf(board, kBudget, true);
    const ts::ClearVerdict v = search->Run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return {v, ms, search->States()};
}

// A tile of a form file at grid column `col` and row `row` (whole tiles; rows top to bottom).
Tile FileTile(float col, float row, int layer) {
    Tile t;
    t.x = col * formcheck::kTileWidth - 0.05f * static_cast<float>(layer);
    t.y = -row * formcheck::kTileHeight + 0.055f * static_cast<float>(layer);
    t.z = -static_cast<float>(layer);
    return formcheck::Drawn(t);
}

// The classic layout: 87 tiles on the ground (rows 0, 3, 4, 7 at columns 1-12, rows 1 and 6 at
// 3-10, rows 2 and 5 at 2-11, one tile at column 0 and two at 13 and 14 between rows 3 and 4),
// then 6 x 6, 4 x 4, 2 x 2 and one tile on top.
std::vector<Tile> ClassicPlaces() {
    std::vector<Tile> t;
    auto rowOf = [&](int row, int from, int to) {
        for (int c = from; c <= to; ++c) t.push_back(FileTile(static_cast<float>(c), static_cast<float>(row), 0));
    };
    for (int row : {0, 3, 4, 7}) rowOf(row, 1, 12);
    for (int row : {1, 6}) rowOf(row, 3, 10);
    for (int row : {2, 5}) rowOf(row, 2, 11);
    for (float c : {0.f, 13.f, 14.f}) t.push_back(FileTile(c, 3.5f, 0));
    auto block = [&](int layer, int c0, int c1, int r0, int r1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) t.push_back(FileTile(static_cast<float>(c), static_cast<float>(r), layer));
    };
    block(1, 4, 9, 1, 6);
    block(2, 5, 8, 2, 5);
    block(3, 6, 7, 3, 4);
    t.push_back(FileTile(6.5f, 3.5f, 4));
    return t;
}

// The full set: 34 faces four times (the game's bamboo, dot, symbol, dragon and wind ids), and
// the four flowers and four seasons once each, matched within their groups.
std::vector<std::pair<int, int>> FullFaceSet() {
    std::vector<std::pair<int, int>> faces;
    for (int id = 1; id <= ts::kFaceCount; ++id) {
        const bool flower = id >= 22 && id <= 25, season = id >= 26 && id <= 29;
        for (int k = 0; k < (flower || season ? 1 : 4); ++k) faces.push_back({id, flower ? 2 : season ? 3 : 0});
    }
    return faces;
}

// The faces of `tiles` dealt at random over their places.
std::vector<Tile> RandomDeal(std::vector<Tile> tiles, std::vector<std::pair<int, int>> faces, std::mt19937& rng) {
    std::shuffle(faces.begin(), faces.end(), rng);
    for (size_t i = 0; i < tiles.size(); ++i) std::tie(tiles[i].type, tiles[i].group) = faces[i];
    return tiles;
}

// The game's deal: every face id of the form's design replaced by another at random, so tiles
// that paired still pair; flowers and seasons match within their groups.
std::vector<Tile> GameDeal(std::vector<Tile> tiles, std::mt19937& rng) {
    std::vector<int> ids(ts::kFaceCount);
    for (int i = 0; i < ts::kFaceCount; ++i) ids[static_cast<size_t>(i)] = i + 1;
    std::shuffle(ids.begin(), ids.end(), rng);
    for (Tile& t : tiles) {
        const int dealt = t.type >= 1 && t.type <= ts::kFaceCount ? ids[static_cast<size_t>(t.type - 1)] : t.type;
        t.type = dealt;
        t.group = dealt >= 22 && dealt <= 25 ? 2 : dealt >= 26 && dealt <= 29 ? 3 : 0;
    }
    return tiles;
}

struct Figures {
    size_t positions = 0, clearable = 0, lost = 0, unknown = 0;
    std::vector<double> ms;
    void Add(const Outcome& o) {
        ++positions;
        clearable += o.verdict == ts::ClearVerdict::Clearable;
        lost += o.verdict == ts::ClearVerdict::NotClearable;
        unknown += o.verdict == ts::ClearVerdict::Unknown;
        ms.push_back(o.ms);
    }
    [[nodiscard]] double Median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    [[nodiscard]] double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    [[nodiscard]] double Mean() const {
        double s = 0;
        for (double m : ms) s += m;
        return ms.empty() ? 0 : s / static_cast<double>(ms.size());
    }
    void Print(const char* what) const {
        std::printf("%-34s %5zu positions: %5.1f %% clearable, %5.1f %% lost, %4.1f %% decided; median %7.2f ms, mean %7.2f ms, worst %8.1f ms\n",
                    what, positions, 100.0 * static_cast<double>(clearable) / static_cast<double>(positions),
                    100.0 * static_cast<double>(lost) / static_cast<double>(positions),
                    100.0 * static_cast<double>(positions - unknown) / static_cast<double>(positions), Median(), Mean(), Worst());
    }
};

std::vector<Tile> ShippedForm(const std::string& path, const ts::ComponentRegistry& registry) {
    const formcheck::Form form = formcheck::LoadForm(path, TWINSTACK_ASSET_DIR, registry);
    std::vector<Tile> tiles;
    for (const formcheck::FormTile& t : form.tiles) tiles.push_back(formcheck::Drawn(t.tile));
    return tiles;
}

void Study() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ts::ComponentRegistry registry;
    ts::RegisterAllComponents(registry);
    std::mt19937 rng(20261225);
    std::printf("The clearing search, budget %zu states a position\n\n", kBudget);

    // Every shipped form, five deals each as the game deals them.
    Figures shipped;
    double worstFormMedian = 0;
    std::string worstForm;
    for (const char* size : {"Small", "Medium", "Large"})
        for (int n = 1; n <= 24; ++n) {
            const std::string path = std::string(TWINSTACK_ASSET_DIR) + "/" + ts::FormPath(size, n) + ".json";
            if (!std::filesystem::exists(path)) continue;
            const std::vector<Tile> form = ShippedForm(path, registry);
            Figures one;
            for (int d = 0; d < 5; ++d) {
                const Outcome o = SearchOnce(GameDeal(form, rng));
                one.Add(o);
                shipped.Add(o);
            }
            if (one.Median() > worstFormMedian) worstFormMedian = one.Median(), worstForm = std::string(size) + std::to_string(n);
        }
    shipped.Print("shipped forms, 5 game deals each");
    std::printf("%-34s the slowest form's median: %s, %.2f ms (goal: every form under %.0f ms)\n\n", "", worstForm.c_str(),
                worstFormMedian, kGoalMs);

    // Large 1 with its faces dealt at random over its places.
    {
        const std::vector<Tile> large1 = ShippedForm(std::string(TWINSTACK_ASSET_DIR) + "/" + ts::FormPath("Large", 1) + ".json", registry);
        std::vector<std::pair<int, int>> faces;
        for (const Tile& t : GameDeal(large1, rng)) faces.push_back({t.type, t.group});
        Figures f;
        for (int d = 0; d < kDeals; ++d) f.Add(SearchOnce(RandomDeal(large1, faces, rng)));
        f.Print("Large 1, 1,000 random deals");
    }
    // The classic layout with the full face set.
    {
        const std::vector<Tile> places = ClassicPlaces();
        const auto faces = FullFaceSet();
        if (places.size() != faces.size()) std::printf("the classic layout has %zu places for %zu faces\n", places.size(), faces.size());
        Figures f;
        for (int d = 0; d < kDeals; ++d) {
            const Outcome o = SearchOnce(RandomDeal(places, faces, rng));
            if (std::getenv("SOLVER_BENCH_TRACE")) std::printf("deal %d: %d %.1f ms %zu states\n", d, int(o.verdict), o.ms, o.states);
            f.Add(o);
        }
        f.Print("classic layout, 1,000 random deals");
        std::printf("%-34s published for this layout: about 97 %% clearable with the faces known, about 14 ms a deal\n", "");
    }
    std::fflush(stdout);
}

// One classic deal searched again and again (Google Benchmark's own timing of one position).
void BM_ClassicDeal(benchmark::State& state) {
    std::mt19937 rng(static_cast<uint32_t>(state.range(0)));
    const std::vector<Tile> deal = RandomDeal(ClassicPlaces(), FullFaceSet(), rng);
    for (auto _ : state) benchmark::DoNotOptimize(SearchOnce(deal));
}
BENCHMARK(BM_ClassicDeal)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Study();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

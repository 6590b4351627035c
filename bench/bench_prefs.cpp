// The preferences store at 100,000 keys: saving (read, merge and write under the lock) and
// loading. Both grow linearly with the number of keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/Preferences.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

struct Store {
    fs::path dir;
    Log log;
    Store() {
        std::string s = (fs::temp_directory_path() / "twinstack-bench-prefs-XXXXXX").string();
        dir = mkdtemp(s.data());
        log.SetEcho(false);
    }
    ~Store() { fs::remove_all(dir); }
    [[nodiscard]] std::string File() const { return (dir / "preferences.json").string(); }
};

void Fill(Preferences& p, long keys) {
    for (long i = 0; i < keys; ++i) {
        if (i % 3 == 0) p.SetFloat("bestTimeForm" + std::to_string(i), 60.f + static_cast<float>(i % 997) * 0.25f);
        else if (i % 3 == 1) p.SetInt("count" + std::to_string(i), static_cast<int32_t>(i));
        else p.SetString("text" + std::to_string(i), "value " + std::to_string(i));
    }
}

void BM_SaveStore(benchmark::State& state) {
    Store s;
    FilePreferences p(s.File(), s.log);
    Fill(p, state.range(0));
    p.Save();
    for (auto _ : state) {
        p.SetInt("count1", static_cast<int32_t>(state.iterations()));  // one change, the whole file rewritten
        if (!p.Save()) state.SkipWithError("save failed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveStore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadStore(benchmark::State& state) {
    Store s;
    {
        FilePreferences p(s.File(), s.log);
        Fill(p, state.range(0));
        p.Save();
    }
    for (auto _ : state) {
        FilePreferences p(s.File(), s.log);
        benchmark::DoNotOptimize(p.All().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadStore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace ts

BENCHMARK_MAIN();

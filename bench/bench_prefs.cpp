// The preferences store at 100,000 keys: saving (read, merge and write under the lock) and
// loading. Both grow linearly with the number of keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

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

// The reference for a save: what the plainest careful program does with the same file (read it,
// parse it, set one key, write it whole to a temporary, fsync, rename), with no lock and no merge.
// The store's save should stay within 1.5 times this.
void BM_PlainJsonSave(benchmark::State& state) {
    Store s;
    {
        FilePreferences p(s.File(), s.log);
        Fill(p, state.range(0));
        p.Save();
    }
    const std::string tmp = s.File() + ".tmp";
    for (auto _ : state) {
        std::ifstream in(s.File(), std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        nlohmann::json j = nlohmann::json::parse(buf.str());
        j["count1"] = static_cast<int32_t>(state.iterations());
        const std::string text = j.dump(2);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
        std::rename(tmp.c_str(), s.File().c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainJsonSave)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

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

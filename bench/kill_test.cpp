// The kill test: headless games write choices to one store file while this program writes
// records to it too, and every game is killed (SIGKILL) at a random moment. After each kill the
// store must parse whole and hold every value: this program's records as last saved (no game may
// erase them), the games' choices among the values they write, and nothing once seen may vanish.
//
//   twinstack-kill-test [--kills N] [--game PATH] [--seed S]
// Runs N rounds with one game and N rounds with two at once; exit 1 on any corrupt or lost store.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

namespace {

namespace fs = std::filesystem;

struct Totals {
    int rounds = 0, kills = 0, corrupt = 0, lost = 0, savedByGames = 0;
};

pid_t StartGame(const std::string& game, const std::string& store, const std::string& scene, const std::string& script,
                const std::string& logFile) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(game.c_str(), game.c_str(), "--headless", "--frames", "100000", "--prefs", store.c_str(), "--scene",
              scene.c_str(), "--input", script.c_str(), "--log", logFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One press a frame, cycling through the screen's choices: every press saves the store.
std::string Script(const std::string& prefix, int choices) {
    std::string s;
    for (int f = 5; f < 100000; ++f) s += std::to_string(f) + " press " + prefix + std::to_string(1 + f % choices) + "\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 1000;
    std::string game = TWINSTACK_BINARY;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--kills") kills = std::atoi(argv[i + 1]);
        else if (a == "--game") game = argv[i + 1];
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::string tmpl = (fs::temp_directory_path() / "twinstack-kill-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    fs::path store = dir / "config" / "preferences.json";
    fs::create_directories(store.parent_path());
    std::ofstream(dir / "tiles.txt") << Script("Thumb", 3);
    std::ofstream(dir / "themes.txt") << Script("Thumb", 5);
    std::mt19937 rng(seed);
    std::printf("kill test: seed %u, %d rounds with one game and %d with two, store %s\n", seed, kills, kills,
                store.c_str());

    ts::Log quiet;
    quiet.SetEcho(false);
    std::map<std::string, float> records;  // this program's records as last saved
    for (int k = 0; k < 40; ++k) records["bestTimeKill" + std::to_string(k)] = 0;
    bool sawTiles = false, sawTheme = false;

    for (int instances : {1, 2}) {
        Totals t;
        auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kills; ++round) {
            std::vector<pid_t> games{StartGame(game, store.string(), "TilesScene", (dir / "tiles.txt").string(),
                                               (dir / "game1.log").string())};
            if (instances == 2)
                games.push_back(StartGame(game, store.string(), "ThemesScene", (dir / "themes.txt").string(),
                                          (dir / "game2.log").string()));
            // Let the games start and save for a while, save records in the middle of it, then kill.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(60000, 250000)(rng)));
            {
                ts::FilePreferences mine(store.string(), quiet);
                for (auto& [k, v] : records) {
                    v = static_cast<float>(round * 100 + instances) + static_cast<float>(k.size()) * 0.5f;
                    mine.SetFloat(k, v);
                }
                if (!mine.Save()) std::printf("round %d: this program's save failed\n", round);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
            for (pid_t g : games) kill(g, SIGKILL);
            for (pid_t g : games) waitpid(g, nullptr, 0);
            t.kills += static_cast<int>(games.size());
            ++t.rounds;

            // The store as a fresh start sees it.
            std::string text = ReadFile(store);
            auto j = nlohmann::json::parse(text, nullptr, false);
            ts::Log log;
            log.SetEcho(false);
            ts::FilePreferences check(store.string(), log);
            bool corrupt = j.is_discarded() || !j.is_object() || !log.Lines().empty();
            bool lost = false;
            for (auto& [k, v] : records) lost |= check.GetFloat(k, -1) != v;
            if (check.HasKey("tiles")) {
                int v = check.GetInt("tiles");
                corrupt |= v < 1 || v > 3;
                sawTiles = true;
                t.savedByGames += 1;
            } else {
                lost |= sawTiles;
            }
            if (check.HasKey("theme")) {
                int v = check.GetInt("theme");
                corrupt |= v < 1 || v > 5;
                sawTheme = true;
            } else {
                lost |= sawTheme;
            }
            if (corrupt || lost) {
                std::printf("round %d (%d game(s)): %s%s\n%s\n", round, instances, corrupt ? "CORRUPT " : "",
                            lost ? "LOST" : "", log.Lines().empty() ? text.substr(0, 300).c_str() : log.Lines().front().c_str());
                if (corrupt) fs::copy_file(store, dir / ("corrupt-" + std::to_string(t.rounds)), fs::copy_options::overwrite_existing);
            }
            t.corrupt += corrupt;
            t.lost += lost;
            if (corrupt && fs::exists(store)) fs::remove(store);  // start the next round clean
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int leftovers = 0;
        for (auto& e : fs::directory_iterator(store.parent_path()))
            leftovers += e.path().filename().string().find(".tmp-") != std::string::npos;
        std::printf("%s: %d rounds, %d kills, %d corrupt, %d lost, %.0f s; temporary files left: %d\n",
                    instances == 1 ? "one game " : "two games", t.rounds, t.kills, t.corrupt, t.lost, secs, leftovers);
        if (t.corrupt || t.lost) {
            std::printf("kept for a look: %s\n", dir.c_str());
            return 1;
        }
    }
    fs::remove_all(dir);
    return 0;
}

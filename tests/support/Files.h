#pragma once
// What the tests that touch the file system or start programs share: a scratch folder of their
// own, whole-file reads, and a shell command's exit code and output.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ts::test {

// A fresh folder under the system's temporary folder, "twinstack-<tag>-XXXXXX", removed with
// whatever it holds when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag = "scratch") {
        std::string s = (std::filesystem::temp_directory_path() / ("twinstack-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(s.data())) throw std::runtime_error("cannot make a scratch folder from " + s);
        path = s;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& rel) const { return path / rel; }
    // Writes `text` into the file at `rel`, making its folders; the file's full path.
    std::filesystem::path Write(const std::filesystem::path& rel, const std::string& text) const {
        const std::filesystem::path p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // The names in the folder itself, sorted.
    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path path;
};

// The whole file, bytes as they are; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Sets an environment variable for the object's lifetime (the programs a test starts inherit it),
// then puts back what was there before.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name(std::move(name)) {
        if (const char* old = std::getenv(this->name.c_str())) before = old;
        had = std::getenv(this->name.c_str()) != nullptr;
        setenv(this->name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { had ? setenv(name.c_str(), before.c_str(), 1) : unsetenv(name.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name, before;
    bool had = false;
};

// A path as one word of a shell command.
inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

struct CommandResult {
    int code = -1;       // the exit status; -1 when the command could not start or was killed
    std::string output;  // what it wrote to standard output (add 2>&1 for the errors too)
};

inline CommandResult RunCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace ts::test

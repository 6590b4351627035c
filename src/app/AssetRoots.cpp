/*
 * Finds the running program's folder and builds from it the ordered list of folders to search for
 * assets. The list combines a folder given by the caller, an installed data folder and the lines
 * of a development file, and a log line is written when the last two add nothing.
 */
#include "app/AssetRoots.h"

#include <fstream>
#include <system_error>

#include "platform/Log.h"

// The installed data folder seen from the installed program's folder (set by the build from
// its install layout; bin/ and share/ by default).
#ifndef TWINSTACK_DATA_FROM_BIN
#define TWINSTACK_DATA_FROM_BIN "../share/twinstack"
#endif

namespace fs = std::filesystem;

namespace ts {

fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        if (!argv0 || !*argv0) return {};
        // A bare program name is resolved against the current folder here; PATH is not searched.
        exe = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
        if (ec) return {};
    }
    return exe.parent_path();
}

std::vector<std::string> AssetRoots(const std::string& first, const fs::path& exeDir, Log& log) {
    std::vector<std::string> roots;
    if (!first.empty()) roots.push_back(first);
    const size_t given = roots.size();
    // Normalising works on the text alone: /opt/bin joined with ../share/twinstack gives
    // /opt/share/twinstack.
    const fs::path installed = exeDir.empty() ? fs::path() : (exeDir / TWINSTACK_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    if (!installed.empty() && fs::is_directory(installed, ec)) roots.push_back(installed.string());
    if (!exeDir.empty()) {
        // A missing file needs no check, since the loop then reads no lines. Listed folders are
        // added without testing that they exist.
        std::ifstream dev(exeDir / kDevRootsFile);
        for (std::string line; std::getline(dev, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            fs::path p(line);
            if (p.is_relative()) p = (exeDir / p).lexically_normal();
            roots.push_back(p.string());
        }
    }
    if (roots.size() == given)
        log.Write("Assets: no data folder beside the program (neither " +
                  (installed.empty() ? std::string("share/twinstack") : installed.string()) + " nor " + kDevRootsFile +
                  (first.empty() ? "); start it with --assets DIR" : "); only " + first + " is read"));
    return roots;
}

}  // namespace ts

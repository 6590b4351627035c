#pragma once
// Where the programs find their data. Nothing here names the source tree: an installed game
// reads `<prefix>/share/twinstack` beside its `<prefix>/bin`, and a development build lists
// its folders (the source assets, the generated art) in a small file the build writes next to
// each of its programs.
#include <filesystem>
#include <string>
#include <vector>

namespace ts {

class Log;

// The file beside a development build's program that lists its asset folders, one a line
// (a relative line is taken from the program's folder; empty lines and `#` lines are skipped).
inline constexpr const char* kDevRootsFile = "twinstack-dev-roots.txt";

// The folder of the running program (from /proc/self/exe, else from argv[0]); empty if unknown.
[[nodiscard]] std::filesystem::path ExecutableDir(const char* argv0);

// The asset roots in lookup order: `first` (the --assets folder) when given, then
// the installed data folder (`exeDir/../share/twinstack`) when it exists, then the folders of `exeDir/twinstack-dev-roots.txt`.
// Logs one line when neither an installed nor a development folder is found.
[[nodiscard]] std::vector<std::string> AssetRoots(const std::string& first, const std::filesystem::path& exeDir,
                                                  Log& log);

}  // namespace ts

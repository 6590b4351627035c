#include "platform/FontFiles.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace ts {

namespace fs = std::filesystem;

std::vector<fs::path> SystemFontFolders() {
    const char* env = std::getenv("XDG_DATA_DIRS");
    // A variable that is set but empty counts as unset.
    std::string_view dirs = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<fs::path> out;
    // Takes one entry per turn and keeps their order: "/a:b::/c" gives /a/fonts and /c/fonts, as
    // "b" is relative and the third entry is empty.
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Relative entries are invalid by the XDG rules.
        if (!dir.empty() && dir.front() == '/') out.push_back(fs::path(dir) / "fonts");
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return out;
}

namespace {

// Enough for any desktop's font folders; a tree beyond it (a link loop, a mount) is not walked on.
constexpr int kMaxDepth = 3;
constexpr size_t kMaxEntries = 50000;

// The first file called `name` under `folders`; on the way, every TTF seen goes into `ttfs`.
fs::path Search(const std::vector<fs::path>& folders, const fs::path& name, std::vector<fs::path>& ttfs) {
    // One count for all folders together, so a huge first folder can use up the limit for the
    // rest.
    size_t seen = 0;
    for (const auto& folder : folders) {
        // A folder that cannot be opened sets this and is skipped; the next one is still tried.
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end && ++seen < kMaxEntries; it.increment(ec)) {
            // Entries of the folder itself have depth 0, so a file in folder/a/b/c is still seen,
            // but a folder beside it is not entered.
            if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            if (it->path().filename() == name) return it->path();
            if (it->path().extension() == ".ttf") ttfs.push_back(it->path());
        }
    }
    return {};
}

}  // namespace

std::string FindFontFile(const Assets& assets, const std::string& path, const std::vector<fs::path>& systemFolders,
                         Log& log) {
    const std::string quoted = "Font \"" + path + "\": ";
    if (!IsSafeAssetPath(path)) {
        log.Write(quoted + "not a valid asset path; its text is not drawn");
        return {};
    }
    if (std::string own = assets.Resolve(path, ".ttf"); !own.empty()) return own;
    // The ending is appended, not replaced, so a name with a dot keeps all its parts.
    const fs::path name = fs::path(path + ".ttf").filename();
    std::vector<fs::path> ttfs;
    if (fs::path system = Search(systemFolders, name, ttfs); !system.empty()) return system.string();

    std::string standIn;
    if (auto others = assets.List(fs::path(path).parent_path().string(), ".ttf"); !others.empty())
        standIn = assets.Resolve(others.front(), ".ttf");
    if (standIn.empty() && !ttfs.empty()) {
        // Sans-serif faces first, as the game's own are; then by path, so every run picks the same.
        auto rank = [](const fs::path& p) { return p.filename().string().find("Sans") == std::string::npos; };
        // rank is false for a name with "Sans" in it, and false sorts before true.
        auto best = std::min_element(ttfs.begin(), ttfs.end(), [&](const fs::path& a, const fs::path& b) {
            return std::make_pair(rank(a), a.string()) < std::make_pair(rank(b), b.string());
        });
        standIn = best->string();
    }
    std::string searched;
    for (const auto& f : systemFolders) searched += (searched.empty() ? "" : ", ") + f.string();
    log.Write(quoted + name.string() + " is neither in the game's data nor in the system's fonts (" +
              (searched.empty() ? std::string("no folders") : searched) + "); " +
              (standIn.empty() ? std::string("no other font was found either, so its text is not drawn")
                               : "its text is drawn in " + standIn));
    return standIn;
}

}  // namespace ts

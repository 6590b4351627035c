#include "platform/UserData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ts {

namespace fs = std::filesystem;

std::string UserDataDir() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return (fs::path(x) / "twinstack").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/twinstack").string();
    return {};
}

bool IsInUserDataDir(const std::string& file) {
    const std::string dir = UserDataDir();
    if (dir.empty() || file.empty()) return false;
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec), d = fs::weakly_canonical(dir, ec);
    auto [mismatch, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return mismatch == d.end();
}

std::string TemporaryPrefix(const std::string& path) { return fs::path(path).filename().string() + ".tmp-"; }

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    const fs::path target(path);
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot make the folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    // A name of its own for every write: two writers at once, or a temporary left by a run that
    // was killed, never meet in the same file.
    std::string tmp = (folder / TemporaryPrefix(path)).string() + "XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkostemp makes the file private; it becomes the player's ordinary file.
    ::fchmod(fd, 0644);
    size_t done = 0;
    bool ok = true;
    int saved = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            saved = errno;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        saved = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(saved);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace ts

/*
 * Locates the per-user data folder and reads, names, cleans up and replaces small files by path.
 * The functions keep no state between calls and report file trouble through return values and
 * message strings. Writing goes through a temporary beside the target that is renamed over it at
 * the end. Such a temporary carries TemporaryPrefix, by which the predicate given to
 * RemoveTemporaries can recognise leftovers.
 */
#include "platform/UserData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace ts {

namespace fs = std::filesystem;

// With no usable XDG_DATA_HOME, HOME=/home/u gives /home/u/.local/share/twinstack. The result is
// empty when neither variable serves, so callers must test for that.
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
    // The weak form accepts a file that does not exist yet, while links and ".." in the existing
    // part are still resolved.
    const fs::path f = fs::weakly_canonical(file, ec), d = fs::weakly_canonical(dir, ec);
    // Compares whole path elements, not characters: /d/twinstack2/x is not inside /d/twinstack.
    // The folder itself counts as inside.
    auto [mismatch, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return mismatch == d.end();
}

// `why` is set for Unreadable and Damaged but left alone for Missing. A file of exactly `limit`
// bytes is still read; on any other result than Read, `text` is empty.
SmallFile ReadSmallFile(const std::string& path, long long limit, std::string& text, std::string& why) {
    text.clear();
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the
    // regular-file test below then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return SmallFile::Missing;
        why = std::strerror(errno);
        return SmallFile::Unreadable;
    }
    // Every return after the open goes through here, so the descriptor is closed once on each
    // path.
    auto done = [fd](SmallFile found) {
        ::close(fd);
        return found;
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return done(SmallFile::Unreadable);
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return done(SmallFile::Damaged);
    }
    const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes";
    if (st.st_size > limit) {
        why = tooLarge;
        return done(SmallFile::Damaged);
    }
    // The size may have changed since fstat: read until the end, but never past the limit.
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // Growing must come before the read: a read into no space returns 0 and would pass for the
        // end of the file. With limit 100 and 40 bytes expected, the buffer runs 41, 82, 101; a
        // full 101 proves the file too large and ends the loop.
        if (got == text.size()) {
            if (static_cast<long long>(text.size()) > limit) break;
            text.resize(std::min<size_t>(text.size() * 2, static_cast<size_t>(limit) + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            text.clear();
            return done(SmallFile::Unreadable);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (static_cast<long long>(got) > limit) {
        why = tooLarge;
        text.clear();
        return done(SmallFile::Damaged);
    }
    text.resize(got);
    return done(SmallFile::Read);
}

// Only picks a name and creates nothing. Two calls within the same second share the base, so the
// second gets "-2" if the first name is taken by then.
std::string SetAsideName(const std::string& path) {
    const std::string base = path + ".unreadable-" + std::to_string(std::time(nullptr));
    std::string name = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)) && n < 10000; ++n) name = base + "-" + std::to_string(n);
    return name;
}

void RemoveTemporaries(const std::string& folder, const std::function<bool(const std::string& name)>& isTemporary,
                       std::chrono::seconds minAge) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Errors on one entry go into their own code; in `ec` they would end the loop and leave
        // the remaining entries unvisited.
        std::error_code one;
        if (!isTemporary(name) || !it->is_regular_file(one)) continue;
        if (minAge.count() > 0) {
            const auto written = fs::last_write_time(it->path(), one);
            // A file whose time cannot be read is kept, as is a recent one: with minAge 60 s, a
            // file written 10 s ago stays, since its writer may still be busy. A minAge of zero
            // skips this test.
            if (one || now - written < minAge) continue;
        }
        fs::remove(it->path(), one);
    }
}

std::string TemporaryPrefix(const std::string& path) { return fs::path(path).filename().string() + ".tmp-"; }

// Until the rename succeeds, the target keeps its old content, and a failure before then sets
// `error`.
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
    // mkostemp replaces the X's inside `tmp`, so the rename and unlink below use the real name.
    // The temporary sits in the target's folder because a rename cannot cross file systems.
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
        // A write may take fewer bytes than asked, so the loop goes on from `done`.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            saved = errno;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        saved = errno;
    }
    // The descriptor is closed even after a failure, but testing `ok` keeps the first error in
    // `saved`.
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
    // The new file is already in place, so trouble syncing the folder does not change the result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace ts

#include "platform/Preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/UserData.h"

namespace ts {

namespace fs = std::filesystem;

int32_t Preferences::GetInt(const std::string& key, int32_t def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

void Preferences::SetFloat(const std::string& key, float v) {
    if (std::isfinite(v)) Set(key, v);
}

namespace {

void AppendQuoted(std::string& out, const std::string& s) {
    // The library's escaping, with bytes that are not UTF-8 replaced instead of thrown on.
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendFloat(std::string& out, float f) {
    // The float's shortest decimal form, so 75.4 reads back as 75.4 and not 75.40000152; a
    // whole number keeps its ".0" so that it reads back as a float.
    // (The fewest significant digits that read back as the same float, written with printf because
    // not every standard library the game is built with has the floating-point to_chars.)
    char buf[48];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::string_view s(buf);
    out += s;
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// What a read of the file on disk found.
enum class Found { Missing, Store, Damaged, Unreadable };

struct ReadResult {
    Found found = Found::Missing;
    std::string why;                       // for Damaged and Unreadable
    std::map<std::string, Preferences::Value> values;
    std::vector<std::string> refused;      // values that were dropped, one line each
};

// Reads only a regular file, and at most `limit` bytes of it, without ever blocking on a FIFO.
ReadResult ReadStore(const std::string& path, long long limit) {
    ReadResult r;
    std::string text;
    switch (ReadSmallFile(path, limit, text, r.why)) {
        case SmallFile::Missing: return r;
        case SmallFile::Unreadable: r.found = Found::Unreadable; return r;
        case SmallFile::Damaged: r.found = Found::Damaged; return r;
        case SmallFile::Read: break;
    }
    if (Preferences::ParseText(text, r.values, r.refused, r.why)) r.found = Found::Store;
    else r.found = Found::Damaged;
    return r;
}

std::string KeptName(const std::string& path) { return SetAsideName(path); }

enum class Locking { Taken, Busy, Failed };

// Waits at most `wait` seconds for the lock on `fd`. The wait itself is a blocking flock on a
// thread of its own, so that the kernel hands the lock over the moment its holder lets go: a
// poller would starve behind runs that save again and again. When the wait runs out the thread
// is left to finish it, and takes `fd` along (set to -1 here): it closes it, and so lets the lock
// go, as soon as its flock returns.
Locking WaitForLock(int& fd, double wait) {
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        int result = -1;
    };
    auto s = std::make_shared<Shared>();
    const int f = fd;
    try {
        std::thread([s, f] {
            int r;
            while ((r = ::flock(f, LOCK_EX)) != 0 && errno == EINTR) {
            }
            std::lock_guard<std::mutex> l(s->m);
            s->done = true;
            s->result = r;
            if (s->abandoned) ::close(f);
            s->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return Locking::Busy;  // no thread to wait with: as if the wait had run out
    }
    std::unique_lock<std::mutex> l(s->m);
    if (s->cv.wait_for(l, std::chrono::duration<double>(wait), [&] { return s->done; }))
        return s->result == 0 ? Locking::Taken : Locking::Failed;
    s->abandoned = true;
    fd = -1;
    return Locking::Busy;
}

// The store's advisory lock, held while a run reads, merges and writes. Without a lock file (a
// folder we may not write) the run goes on unlocked: the write itself will tell. Another run holds
// it for a few milliseconds while it saves, but a stopped one (Ctrl+Z, a debugger) holds it for as
// long as it stays stopped, so the lock is waited for only `wait` seconds.
class StoreLock {
public:
    StoreLock(const std::string& storePath, double wait) {
        std::string lockPath = storePath + ".lock";
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) return;
        int r;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (r == 0) return;
        Locking got = errno != EWOULDBLOCK ? Locking::Failed : wait > 0 ? WaitForLock(fd, wait) : Locking::Busy;
        if (got == Locking::Taken) return;
        busy = got == Locking::Busy;  // a failure of flock itself: on unlocked, as without a lock file
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~StoreLock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Another run held the lock for the whole wait.
    [[nodiscard]] bool Busy() const { return busy; }

private:
    int fd = -1;
    bool busy = false;
};

// Temporary files left by a run that was killed mid-save. Only called under the lock, when no
// other run can be writing one.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string prefix = TemporaryPrefix(path);
    RemoveTemporaries(fs::path(path).parent_path().string(),
                      [&prefix](const std::string& name) { return name.starts_with(prefix); });
}

}  // namespace

std::string Preferences::ToText(const std::map<std::string, Value>& values) {
    if (values.empty()) return "{}\n";
    std::string out;
    out.reserve(values.size() * 40 + 4);
    out += "{\n";
    bool first = true;
    for (const auto& [k, v] : values) {
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        AppendQuoted(out, k);
        out += ": ";
        if (auto* i = std::get_if<int32_t>(&v)) out += std::to_string(*i);
        else if (auto* f = std::get_if<float>(&v)) AppendFloat(out, *f);
        else AppendQuoted(out, std::get<std::string>(v));
    }
    out += "\n}\n";
    return out;
}

FilePreferences::FilePreferences(std::string p, Log& l, double wait) : path(std::move(p)), log(l), lockWait(wait) {
    Load();
}

std::string FilePreferences::DefaultPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        base = ".";
    }
    return base + "/twinstack/preferences.json";
}

void FilePreferences::Load() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    StoreLock lock(path, lockWait);
    // A save replaces the file whole (rename), so a read without the lock still sees one complete
    // store; only setting a damaged one aside waits for a save that holds the lock.
    lockBusy = lock.Busy();
    if (lockBusy)
        log.Write("Preferences: another copy of the game holds " + path + ".lock; read the store without it");
    ReadResult r = ReadStore(path, kMaxFileBytes);
    switch (r.found) {
        case Found::Missing: return;
        case Found::Unreadable:
            // A sound store we may not read now (permissions, an I/O error): keep it as it is.
            log.Write("Preferences: " + path + " cannot be read (" + r.why +
                      "); it is left as it is, and this run plays on defaults without saving");
            readOnly = true;
            return;
        case Found::Damaged: {
            if (lock.Busy()) {
                log.Write("Preferences: " + path + " is unreadable (" + r.why +
                          "); started with defaults, and the first save sets it aside");
                return;
            }
            // Keep the damaged store for the player or a bug report; start on defaults.
            std::string aside = KeptName(path);
            fs::rename(path, aside, ec);
            if (ec) {
                log.Write("Preferences: " + path + " is unreadable (" + r.why + ") and could not be moved aside (" +
                          ec.message() + "); this run plays on defaults without saving over it");
                readOnly = true;
            } else {
                log.Write("Preferences: " + path + " is unreadable (" + r.why + "); moved it to " + aside +
                          " and started with defaults");
            }
            return;
        }
        case Found::Store: break;
    }
    values = std::move(r.values);
    if (!r.refused.empty()) {
        // The rest of the store is good; keep the original beside it for the values dropped.
        std::string aside = KeptName(path);
        fs::copy_file(path, aside, ec);
        for (const auto& line : r.refused)
            log.Write("Preferences: " + path + ": value refused, " + line);
        if (!ec) log.Write("Preferences: the file as it was is kept in " + aside);
    }
}

bool FilePreferences::Save() { return save(false); }

bool FilePreferences::SaveBeforeExit() { return save(true); }

bool FilePreferences::save(bool last) {
    if (!dirty) return true;
    if (readOnly || (retryAfterChange && !last)) return false;
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    auto fail = [&](const std::string& why) {
        // A full disk or a folder gone read-only: said once, tried again when something changes.
        if (!failing)
            log.Write("Preferences: saving " + path + " failed (" + why + "); trying again after the next change");
        failing = true;
        retryAfterChange = true;
        return false;
    };

    // Once the lock has been found held, a save in play waits for it only a moment (a stopped run
    // may hold it for hours), long enough for the waits this run gave up on, each of which takes
    // the lock and lets it go at once when the other run lets go; the last save waits as the first.
    constexpr double kRecheckWait = 0.05;
    StoreLock lock(path, lockBusy && !last ? kRecheckWait : lockWait);
    lockBusy = lock.Busy();
    if (lockBusy) return fail("another copy of the game holds " + path + ".lock");
    // What other runs saved since we last looked, with our own writes laid over it.
    ReadResult disk = ReadStore(path, kMaxFileBytes);
    if (disk.found == Found::Unreadable) return fail("the file on disk cannot be read: " + disk.why);
    std::map<std::string, Value> merged = std::move(disk.values);
    for (const auto& [k, v] : values) {
        auto it = merged.find(k);
        if (it == merged.end()) {
            merged.emplace(k, v);
        } else if (changed.contains(k)) {
            if (!keepRule || !keepRule(k, it->second, v)) it->second = v;
        }
    }
    for (const std::string& k : removed) merged.erase(k);
    if (disk.found == Found::Damaged) {
        std::string aside = KeptName(path);
        fs::rename(path, aside, ec);
        if (ec) return fail(path + " became unreadable and cannot be moved aside");
        log.Write("Preferences: " + path + " became unreadable (" + disk.why + "); moved it to " + aside);
    }
    std::string text = ToText(merged);
    if (static_cast<long long>(text.size()) > kMaxFileBytes) return fail("the store would exceed its size limit");

    RemoveStaleTemporaries(path);
    if (std::string error; !WriteFileAtomically(path, text, error)) return fail(error);
    if (failing) log.Write("Preferences: " + path + " saved again");
    failing = false;
    values = std::move(merged);
    changed.clear();
    removed.clear();
    dirty = false;
    return true;
}

bool Preferences::ParseText(const std::string& text, std::map<std::string, Value>& values,
                            std::vector<std::string>& refused, std::string& why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = j.is_discarded() ? "it is not valid JSON" : "it does not hold a JSON object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        const std::string& key = it.key();
        if (v.is_number_unsigned() || v.is_number_integer()) {
            bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                               : (v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX);
            if (fits) values[key] = static_cast<int32_t>(v.get<int64_t>());
            else refused.push_back("\"" + key + "\": " + v.dump() + " is not a 32-bit integer");
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max())
                values[key] = static_cast<float>(d);
            else
                refused.push_back("\"" + key + "\": " + v.dump() + " is out of a float's range");
        } else if (v.is_string()) {
            values[key] = v.get<std::string>();
        } else {
            refused.push_back("\"" + key + "\": a " + std::string(v.type_name()) + " is not a stored value");
        }
    }
    return true;
}

}  // namespace ts

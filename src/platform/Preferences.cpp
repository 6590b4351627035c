#include "platform/Preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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
    // Keys and values are nearly always plain printable ASCII, which needs no escaping; anything
    // else takes the library's escaping, with bytes that are not UTF-8 replaced instead of thrown on.
    bool plain = true;
    for (unsigned char c : s) plain &= c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    if (plain) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendFloat(std::string& out, float f) {
    // The float's shortest decimal form, so 75.4 reads back as 75.4 and not 75.40000152; a
    // whole number keeps its ".0" so that it reads back as a float.
    // (The fewest significant digits that read back as the same float, written with printf because
    // not every standard library the game is built with has the floating-point to_chars.)
    char buf[48];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;  // shortest that reads back
    std::string_view s(buf, static_cast<size_t>(end - buf));
#else
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::string_view s(buf);
#endif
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
    // Both maps are sorted by key, so one walk through both lays ours over the disk's: a store of
    // 100,000 keys merges in linear time, not one tree search per key.
    std::map<std::string, Value> merged = std::move(disk.values);
    auto d = merged.begin();
    for (const auto& [k, v] : values) {
        while (d != merged.end() && d->first < k) ++d;
        if (d == merged.end() || d->first != k) {
            d = merged.emplace_hint(d, k, v);
        } else if (changed.contains(k)) {
            if (!keepRule || !keepRule(k, d->second, v)) d->second = v;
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

namespace {

// Reads the store's JSON straight into the map, without a document in between. The file is
// written with its keys sorted, so each key normally goes in at the end of the map at once. What
// the store cannot hold (nested objects and arrays, null, true and false, numbers out of range) is
// refused with a line; when a key comes twice, the last one counts, as in any JSON reader.
class StoreReader : public nlohmann::json_sax<nlohmann::json> {
public:
    using Value = Preferences::Value;
    explicit StoreReader(std::map<std::string, Value>& v) : values(v) {}

    bool null() override { return refuse("null"); }
    bool boolean(bool) override { return refuse("boolean"); }
    bool number_integer(number_integer_t i) override {
        if (nested()) return true;
        if (i < INT32_MIN || i > INT32_MAX) return refuseLine(std::to_string(i) + " is not a 32-bit integer");
        return keep(static_cast<int32_t>(i));
    }
    bool number_unsigned(number_unsigned_t u) override {
        if (nested()) return true;
        if (u > static_cast<uint64_t>(INT32_MAX)) return refuseLine(std::to_string(u) + " is not a 32-bit integer");
        return keep(static_cast<int32_t>(u));
    }
    bool number_float(number_float_t d, const string_t&) override {
        if (nested()) return true;
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
            return refuseLine(nlohmann::json(d).dump() + " is out of a float's range");
        return keep(static_cast<float>(d));
    }
    bool string(string_t& s) override {
        if (nested()) return true;
        return keep(std::move(s));
    }
    bool binary(binary_t&) override { return refuse("binary"); }
    bool start_object(std::size_t) override {
        if (depth++ == 0) {
            top = true;
            return true;
        }
        if (depth == 2) refuseLine("a object is not a stored value");
        return true;
    }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth++ == 0) return true;  // an array at the top: not a store
        if (depth == 2) refuseLine("a array is not a stored value");
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool key(string_t& k) override {
        if (depth == 1) key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

    [[nodiscard]] bool TopIsObject() const { return top; }
    // The refusals of the keys that kept no value, in key order.
    std::map<std::string, std::string> refusals;

private:
    // A value inside a refused object or array, or the top value itself when it is not an object.
    [[nodiscard]] bool nested() const { return depth != 1; }
    bool refuse(const char* type) {
        if (depth == 1) refuseLine(std::string("a ") + type + " is not a stored value");
        return true;
    }
    bool refuseLine(const std::string& why) {
        values.erase(key_);
        refusals[key_] = "\"" + key_ + "\": " + why;
        return true;
    }
    bool keep(Value v) {
        refusals.erase(key_);
        if (values.empty() || values.rbegin()->first < key_) values.emplace_hint(values.end(), std::move(key_), std::move(v));
        else values.insert_or_assign(std::move(key_), std::move(v));
        return true;
    }

    std::map<std::string, Value>& values;
    std::string key_;
    int depth = 0;
    bool top = false;
};

}  // namespace

bool Preferences::ParseText(const std::string& text, std::map<std::string, Value>& values,
                            std::vector<std::string>& refused, std::string& why) {
    std::map<std::string, Value> read;
    StoreReader reader(read);
    if (!nlohmann::json::sax_parse(text, &reader)) {
        why = "it is not valid JSON";
        return false;
    }
    if (!reader.TopIsObject()) {
        why = "it does not hold a JSON object";
        return false;
    }
    read.merge(values);  // keys already in `values` and not in the text stay
    values = std::move(read);
    for (auto& [k, line] : reader.refusals) refused.push_back(std::move(line));
    return true;
}

}  // namespace ts

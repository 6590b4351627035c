#pragma once
// The persistent key-value store: integer, float and text values, read with a default, written,
// and flushed to storage on request.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ts {

class Log;

class Preferences {
public:
    using Value = std::variant<int32_t, float, std::string>;
    // True when the value already stored under `key` must stay instead of `mine` (a record that
    // only a better one replaces). Consulted when a save meets a value another run wrote.
    using KeepRule = std::function<bool(const std::string& key, const Value& stored, const Value& mine)>;

    virtual ~Preferences() = default;
    // A read of a missing key, or of a key holding another kind of value, gives the default.
    [[nodiscard]] int32_t GetInt(const std::string& key, int32_t def = 0) const;
    [[nodiscard]] float GetFloat(const std::string& key, float def = 0.f) const;
    [[nodiscard]] std::string GetString(const std::string& key, const std::string& def = {}) const;
    [[nodiscard]] bool HasKey(const std::string& key) const { return values.contains(key); }
    void SetInt(const std::string& key, int32_t v) { Set(key, v); }
    // Infinite and NaN values cannot be stored; such a write is ignored.
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v) { Set(key, v); }
    // Drops `key`; the next save drops it from storage too, even if another run wrote it since.
    void Remove(const std::string& key) {
        values.erase(key);
        changed.erase(key);
        removed.insert(key);
        dirty = true;
        retryAfterChange = false;
    }
    // Writes every pending value to storage; false when storage refused it (logged). After a
    // failure the values stay pending, and the store tries again once something changes.
    virtual bool Save() {
        dirty = false;
        changed.clear();
        removed.clear();
        return true;
    }
    // The run's last save: as Save, but it tries again whatever failed before.
    virtual bool SaveBeforeExit() { return Save(); }
    [[nodiscard]] bool Dirty() const { return dirty; }
    [[nodiscard]] const std::map<std::string, Value>& All() const { return values; }
    // The store as the file holds it: a JSON object, keys sorted, two-space indent. Linear in
    // the number of keys; values that JSON cannot hold (text that is not UTF-8) are mended.
    [[nodiscard]] std::string ToText() const { return ToText(values); }
    [[nodiscard]] static std::string ToText(const std::map<std::string, Value>& values);
    // Reads text in that form. False, with the reason in `why`, when it is damaged (not JSON, not an
    // object); a value that cannot be held is left out, with one line in `refused`.
    [[nodiscard]] static bool ParseText(const std::string& text, std::map<std::string, Value>& values,
                                        std::vector<std::string>& refused, std::string& why);
    void SetKeepRule(KeepRule rule) { keepRule = std::move(rule); }

protected:
    void Set(const std::string& key, Value v) {
        values[key] = std::move(v);
        changed.insert(key);
        removed.erase(key);
        dirty = true;
        retryAfterChange = false;
    }
    std::map<std::string, Value> values;
    std::set<std::string> changed;  // keys written since the last save
    std::set<std::string> removed;  // keys dropped since the last save
    KeepRule keepRule;
    bool dirty = false;
    bool retryAfterChange = false;  // the last save failed; the next one waits for a new write
};

// A store that lives only in memory: tests and the headless runner without a store file.
class MemoryPreferences : public Preferences {};

// One human-readable JSON file, replaced atomically on every save (a temporary file of its own in
// the same folder, fsync, rename, fsync of the folder), so a crash leaves either the old or the
// new store. Several running copies of the game share the file: each save takes an advisory lock
// (`flock` on "<file>.lock"), reads what is on disk, lays over it only the keys this run wrote
// (records only where they are better) and writes the result, so no run erases another's values.
class FilePreferences : public Preferences {
public:
    // Larger files are not read (a real store is a few kilobytes; 100,000 records fit).
    static constexpr long long kMaxFileBytes = 8ll << 20;
    // How long a start or a save waits for another run's lock, in seconds; then it goes on: a
    // start reads the store without the lock, a save fails and is tried again.
    static constexpr double kLockWait = 1.5;

    FilePreferences(std::string path, Log& log, double lockWait = kLockWait);
    bool Save() override;
    bool SaveBeforeExit() override;
    [[nodiscard]] const std::string& Path() const { return path; }
    // False when the file on disk could not be read or set aside, so this run must not save over it.
    [[nodiscard]] bool CanSave() const { return !readOnly; }
    // $XDG_CONFIG_HOME/twinstack/preferences.json, or ~/.config/twinstack/preferences.json.
    [[nodiscard]] static std::string DefaultPath();

private:
    void Load();
    bool save(bool last);
    std::string path;
    Log& log;
    double lockWait;
    bool readOnly = false;
    bool failing = false;   // the last save failed; its failure is logged once
    bool lockBusy = false;  // the last try (the start's or a save's) found the lock held by another run
};

}  // namespace ts

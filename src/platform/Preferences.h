#pragma once
// The persistent key-value store: integer, float and text values, read with a default, written,
// and flushed to storage on request.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace ts {

class Log;

class Preferences {
public:
    using Value = std::variant<int32_t, float, std::string>;

    virtual ~Preferences() = default;
    // A read of a missing key, or of a key holding another kind of value, gives the default.
    [[nodiscard]] int32_t GetInt(const std::string& key, int32_t def = 0) const;
    [[nodiscard]] float GetFloat(const std::string& key, float def = 0.f) const;
    [[nodiscard]] std::string GetString(const std::string& key, const std::string& def = {}) const;
    [[nodiscard]] bool HasKey(const std::string& key) const { return values.contains(key); }
    void SetInt(const std::string& key, int32_t v) { Set(key, v); }
    void SetFloat(const std::string& key, float v) { Set(key, v); }
    void SetString(const std::string& key, const std::string& v) { Set(key, v); }
    // Writes every pending value to storage; false when storage refused it (logged).
    virtual bool Save() { dirty = false; return true; }
    [[nodiscard]] bool Dirty() const { return dirty; }
    [[nodiscard]] const std::map<std::string, Value>& All() const { return values; }
    [[nodiscard]] nlohmann::ordered_json ToJson() const;

protected:
    void Set(const std::string& key, Value v) {
        values[key] = std::move(v);
        dirty = true;
    }
    // Replaces the content with a parsed store; false (and no change) for a malformed one.
    bool FromJson(const nlohmann::json& j);
    std::map<std::string, Value> values;
    bool dirty = false;
};

// A store that lives only in memory: tests and the headless runner without a store file.
class MemoryPreferences : public Preferences {};

// One human-readable JSON file, replaced atomically on every save (temporary file in the same
// folder, fsync, rename, fsync of the folder), so a crash leaves either the old or the new store.
class FilePreferences : public Preferences {
public:
    FilePreferences(std::string path, Log& log);
    bool Save() override;
    [[nodiscard]] const std::string& Path() const { return path; }
    // $XDG_CONFIG_HOME/twinstack/preferences.json, or ~/.config/twinstack/preferences.json.
    [[nodiscard]] static std::string DefaultPath();

private:
    void Load();
    std::string path;
    Log& log;
};

}  // namespace ts

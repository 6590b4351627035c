#pragma once
// Asset lookup by path without extension ("Prefabs/Bone", "Images/Bones/1/dot_5", "Sounds/touch")
// in an ordered list of roots. JSON documents are parsed once and kept.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ts {

class Log;

class Assets {
public:
    // Out of line: the cached documents are a complete type only in Assets.cpp.
    Assets(std::vector<std::string> roots, Log& log);
    ~Assets();

    // Full file path of `path` + `ext` in the first root that has it, or empty.
    [[nodiscard]] std::string Resolve(const std::string& path, const std::string& ext) const;
    // The parsed JSON document at `path` (".json" added), or nullptr when it is missing or
    // malformed; either failure is logged once, naming the path and what is wrong.
    const nlohmann::ordered_json* Json(const std::string& path);
    // Drops what was read of `path`, so the next Json call reads the file again (it was rewritten).
    void Forget(const std::string& path);
    [[nodiscard]] const std::vector<std::string>& Roots() const { return roots; }
    // Asset paths (without extension) of the `.ext` files directly in folder `dir`, sorted.
    [[nodiscard]] std::vector<std::string> List(const std::string& dir, const std::string& ext) const;

private:
    std::vector<std::string> roots;
    Log& log;
    std::map<std::string, std::unique_ptr<nlohmann::ordered_json>> cache;  // null entry = failed
};

// Rejects paths that could leave the asset roots ("..", absolute paths).
[[nodiscard]] bool IsSafeAssetPath(const std::string& path);

}  // namespace ts

/*
 * Finds asset files by trying the roots in order, so a file in an earlier root hides one of the
 * same path in a later root. Json builds on Resolve and caches its outcome, failures included,
 * while List merges a folder across the roots. Paths are checked by IsSafeAssetPath before any
 * root is searched.
 */
#include "platform/Assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/FileBytes.h"
#include "platform/Log.h"

namespace ts {

Assets::Assets(std::vector<std::string> roots, Log& log) : roots(std::move(roots)), log(log) {}
Assets::~Assets() = default;

// Destroys the cached document, so pointers that Json returned for this path must not be used
// afterwards.
void Assets::Forget(const std::string& path) { cache.erase(path); }

namespace fs = std::filesystem;

bool IsSafeAssetPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Compares whole path components: "a/../b" is rejected, while "a..b" is an ordinary name.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::string Assets::Resolve(const std::string& path, const std::string& ext) const {
    if (!IsSafeAssetPath(path)) return {};
    std::error_code ec;
    for (const auto& root : roots) {
        fs::path p = fs::path(root) / (path + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

const nlohmann::ordered_json* Assets::Json(const std::string& path) {
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    // The entry is created before anything can fail, so each early return leaves a null behind.
    // Later calls find it and return nullptr without reading or logging again, until Forget
    // removes it. The reference stays valid because map insertions do not move elements.
    auto& slot = cache[path];
    std::string file = Resolve(path, ".json");
    if (file.empty()) {
        log.Write("Asset \"" + path + "\": not found" + (IsSafeAssetPath(path) ? "" : " (not a valid asset path)"));
        return nullptr;
    }
    // Forms saved by the editor live in the player's folder, where anything may end up; no shipped
    // asset comes near this size.
    constexpr std::uintmax_t kMaxAssetBytes = 16u << 20;
    std::error_code ec;
    if (auto size = fs::file_size(file, ec); !ec && size > kMaxAssetBytes) {
        log.Write("Asset \"" + path + "\": " + file + " is " + std::to_string(size) +
                  " bytes, more than an asset may hold (16 MiB); not read");
        return nullptr;
    }
    // A file that cannot be read becomes empty text, which fails to parse and is reported below as
    // malformed JSON.
    const std::string text = ReadFileBytes(file).value_or(std::string());
    try {
        slot = std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::parse(text));
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers past the double range
        log.Write("Asset \"" + path + "\": malformed JSON in " + file + ": " + e.what());
        return nullptr;
    }
    if (!slot->is_object()) {
        log.Write("Asset \"" + path + "\": " + file + " does not hold a JSON object");
        // Resetting turns a parsed array or bare value into the same null entry as other failures,
        // so callers only ever receive objects.
        slot.reset();
    }
    return slot.get();
}

std::vector<std::string> Assets::List(const std::string& dir, const std::string& ext) const {
    std::vector<std::string> out;
    if (!IsSafeAssetPath(dir)) return out;
    std::error_code ec;
    for (const auto& root : roots) {
        fs::path d = fs::path(root) / dir;
        if (!fs::is_directory(d, ec)) continue;
        // `ext` must include the dot, as extension() returns it (".json").
        for (const auto& e : fs::directory_iterator(d, ec))
            if (e.is_regular_file() && e.path().extension() == ext) out.push_back(dir + "/" + e.path().stem().string());
    }
    // An asset present in two roots was added twice; unique drops only adjacent duplicates, so the
    // sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace ts

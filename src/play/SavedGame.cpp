#include "play/SavedGame.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Engine.h"
#include "platform/UserData.h"

namespace ts {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
constexpr int kVersion = 1;
constexpr int kMaxTiles = 4096;
constexpr size_t kMaxSteps = 100000;
constexpr float kFar = 1e4f;  // no place of a board lies this far out

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Reads the field `key` of `j` into `out`, or says what is wrong with it.
struct Reader {
    std::string& error;
    bool Int(const json& j, const char* key, int& out, int lo, int hi) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return Fail(std::string("\"") + key + "\" is not a whole number");
        const auto v = it->get<long long>();
        if (v < lo || v > hi) return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<int>(v);
        return true;
    }
    bool Float(const json& j, const char* key, float& out, float lo, float hi) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return Fail(std::string("\"") + key + "\" is not a number");
        const double v = it->get<double>();
        if (!std::isfinite(v) || v < lo || v > hi) return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<float>(v);
        return true;
    }
    bool Vector(const json& j, const char* key, Vec3& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array() || it->size() != 3) return Fail(std::string("\"") + key + "\" is not [x, y, z]");
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            const json& e = (*it)[i];
            if (!e.is_number() || !std::isfinite(e.get<double>()) || std::abs(e.get<double>()) > kFar)
                return Fail(std::string("\"") + key + "\" holds a bad coordinate");
            c[i] = e.get<float>();
        }
        out = {c[0], c[1], c[2]};
        return true;
    }
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
};

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

bool IsSavedGameName(const std::string& form) {
    if (form.empty() || form.size() > 64) return false;
    for (char c : form)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string SavedGameFile(const std::string& folder, const std::string& form) {
    if (folder.empty() || !IsSavedGameName(form)) return {};
    return (fs::path(folder) / "Games" / (form + ".json")).string();
}

nlohmann::ordered_json SavedGameJson(const SavedGame& g) {
    nlohmann::ordered_json j;
    j["version"] = kVersion;
    j["form"] = g.form;
    j["tileCount"] = g.tileCount;
    j["tileSet"] = g.tileSet;
    j["time"] = g.time;
    j["undos"] = g.undos;
    auto tiles = [](const std::vector<SavedGame::Tile>& list, bool board) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const auto& t : list) {
            nlohmann::ordered_json e{{"id", t.id}, {"type", t.type}, {"order", t.order}};
            if (board) e["at"] = Vec(t.at);
            else e["side"] = t.side < 0 ? -1 : 1;
            a.push_back(std::move(e));
        }
        return a;
    };
    j["board"] = tiles(g.board, true);
    j["tray"] = tiles(g.tray, false);
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const auto& s : g.history) {
        nlohmann::ordered_json rs = nlohmann::ordered_json::array();
        for (const auto& r : s.tiles) {
            nlohmann::ordered_json e{{"id", r.id},       {"at", Vec(r.at)},    {"scale", Vec(r.scale)},
                                     {"order", r.order}, {"type", r.type},     {"layer", r.layer}};
            if (r.side != 0) e["side"] = r.side < 0 ? -1 : 1;
            rs.push_back(std::move(e));
        }
        steps.push_back({{"shuffle", s.shuffle}, {"tiles", std::move(rs)}});
    }
    j["history"] = std::move(steps);
    return j;
}

std::optional<SavedGame> SavedGameFromJson(const json& j, std::string& error) {
    Reader r{error};
    if (!j.is_object()) {
        r.Fail("the file is not a JSON object");
        return std::nullopt;
    }
    SavedGame g;
    int version = 0;
    if (!r.Int(j, "version", version, 0, 1 << 30)) return std::nullopt;
    if (version != kVersion) {
        r.Fail("version " + std::to_string(version) + " is not one this game reads");
        return std::nullopt;
    }
    auto form = j.find("form");
    if (form == j.end() || !form->is_string() || !IsSavedGameName(form->get<std::string>())) {
        r.Fail("\"form\" is not a form name");
        return std::nullopt;
    }
    g.form = form->get<std::string>();
    if (!r.Int(j, "tileCount", g.tileCount, 1, kMaxTiles) || !r.Int(j, "tileSet", g.tileSet, 1, 3) ||
        !r.Float(j, "time", g.time, 0, 1e7f) || !r.Int(j, "undos", g.undos, 0, 1 << 30))
        return std::nullopt;

    std::set<int> seen;  // a tile stands in one place only
    auto tiles = [&](const char* key, bool board, std::vector<SavedGame::Tile>& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) return r.Fail(std::string("\"") + key + "\" is not a list");
        for (const json& e : *it) {
            SavedGame::Tile t;
            if (!e.is_object()) return r.Fail(std::string("an entry of \"") + key + "\" is not an object");
            if (!r.Int(e, "id", t.id, 0, g.tileCount - 1) || !r.Int(e, "type", t.type, 1, 42) ||
                !r.Int(e, "order", t.order, -100000, 100000))
                return false;
            if (board && !r.Vector(e, "at", t.at)) return false;
            if (!board) {
                int side = 0;
                if (!r.Int(e, "side", side, -1, 1) || side == 0) return r.Fail("a tray tile has no side");
                t.side = static_cast<float>(side);
            }
            if (!seen.insert(t.id).second) return r.Fail("tile " + std::to_string(t.id) + " stands in two places");
            out.push_back(t);
        }
        return true;
    };
    if (!tiles("board", true, g.board) || !tiles("tray", false, g.tray)) return std::nullopt;
    if (g.tray.size() > 2) {
        r.Fail("the tray holds more than a pair");
        return std::nullopt;
    }

    auto hist = j.find("history");
    if (hist == j.end() || !hist->is_array() || hist->size() > kMaxSteps) {
        r.Fail("\"history\" is not a list of steps");
        return std::nullopt;
    }
    for (const json& s : *hist) {
        SavedGame::Step step;
        auto sh = s.is_object() ? s.find("shuffle") : s.end();
        auto ts = s.is_object() ? s.find("tiles") : s.end();
        if (sh == s.end() || !sh->is_boolean() || ts == s.end() || !ts->is_array()) {
            r.Fail("a step of \"history\" is malformed");
            return std::nullopt;
        }
        step.shuffle = sh->get<bool>();
        for (const json& e : *ts) {
            SavedGame::Record rec;
            if (!e.is_object() || !r.Int(e, "id", rec.id, 0, g.tileCount - 1) || !r.Vector(e, "at", rec.at) ||
                !r.Vector(e, "scale", rec.scale) || !r.Int(e, "order", rec.order, -100000, 100000) ||
                !r.Int(e, "type", rec.type, 1, 42) || !r.Int(e, "layer", rec.layer, 0, 1000)) {
                r.Fail("a tile of a step of \"history\" is malformed");
                return std::nullopt;
            }
            // The tray slot came later: a file without it still reads.
            if (e.contains("side")) {
                int side = 0;
                if (!r.Int(e, "side", side, -1, 1)) return std::nullopt;
                rec.side = static_cast<float>(side);
            }
            step.tiles.push_back(rec);
        }
        if (step.shuffle ? step.tiles.empty() : step.tiles.size() != 2) {
            r.Fail("a step of \"history\" has the wrong number of tiles");
            return std::nullopt;
        }
        g.history.push_back(std::move(step));
    }
    return g;
}

bool HasSavedGame(const Engine& e, const std::string& form) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

void KeepSavedGameAside(const Engine& e, const std::string& form, const std::string& why) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    if (file.empty()) return;
    const std::string aside = file + ".unreadable-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        e.LogLine("Saved game " + file + " " + why + ", and it could not be moved aside (" + ec.message() +
                  "); a new game starts");
        fs::remove(file, ec);
        return;
    }
    e.LogLine("Saved game " + file + " " + why + "; kept it as " + aside + " and started a new game");
}

std::optional<SavedGame> ReadSavedGame(const Engine& e, const std::string& form) {
    if (!HasSavedGame(e, form)) return std::nullopt;
    const std::string file = SavedGameFile(e.DataFolder(), form);
    bool ok = false;
    const std::string text = ReadFile(file, ok);
    if (!ok) {
        KeepSavedGameAside(e, form, "cannot be read");
        return std::nullopt;
    }
    const json j = json::parse(text, nullptr, false);
    std::string error;
    std::optional<SavedGame> g = j.is_discarded() ? std::nullopt : SavedGameFromJson(j, error);
    if (g && g->form != form) error = "belongs to the form \"" + g->form + "\"", g.reset();
    if (!g) {
        KeepSavedGameAside(e, form, "is unreadable (" + (j.is_discarded() ? std::string("not JSON") : error) + ")");
        return std::nullopt;
    }
    return g;
}

bool WriteSavedGame(const Engine& e, const SavedGame& g) {
    const std::string file = SavedGameFile(e.DataFolder(), g.form);
    if (file.empty()) return false;
    std::string error;
    if (!WriteFileAtomically(file, SavedGameJson(g).dump(1) + "\n", error)) {
        e.LogLine("The unfinished game could not be kept: " + error);
        return false;
    }
    return true;
}

void RemoveSavedGame(const Engine& e, const std::string& form) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) e.LogLine("Saved game " + file + " could not be removed: " + ec.message());
}

}  // namespace ts

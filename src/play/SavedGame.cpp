#include "play/SavedGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/UserData.h"
#include "play/BoardModel.h"
#include "play/DealCode.h"
#include "play/FreeTileRules.h"

namespace ts {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
constexpr int kVersion = 1;
constexpr int kMaxTiles = 4096;
constexpr size_t kMaxSteps = 100000;
constexpr float kFar = 1e4f;  // no place of a board lies this far out
// Tiles of all the steps together, once compact shuffles are filled in: a thousand shuffles of
// the largest board, far past a real game, and a bound on what a hostile file can make us hold.
constexpr size_t kMaxRecords = 250000;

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

int GroupOf(int type) {
    static const FaceTable faces = MakeFaceTable();
    return GroupOfImage(FaceImage(faces, type));
}
// Faces that pair count as one: each flower with every flower, each season with every season.
int FaceClass(int type) {
    const int group = GroupOf(type);
    return group >= 1 ? 1000 + group : type;
}
bool Pair(int a, int b) { return TilesMatch(a, GroupOf(a), b, GroupOf(b)); }
std::string Tile(int id) { return "tile " + std::to_string(id); }
std::string StepName(size_t k) { return "step " + std::to_string(k + 1) + " of the history"; }

// Every tile shows one face throughout: `face` by tile id (0: none seen). The faces a compact
// shuffle leaves out are filled in.
bool CheckFaces(SavedGame& g, Reader& r, std::vector<int>& face) {
    auto sees = [&](int id, int type) {
        int& f = face[static_cast<size_t>(id)];
        if (f != 0 && f != type) return r.Fail(Tile(id) + " shows two faces");
        f = type;
        return true;
    };
    for (const auto& t : g.board)
        if (!sees(t.id, t.type)) return false;
    for (const auto& t : g.tray)
        if (!sees(t.id, t.type)) return false;
    for (size_t k = 0; k < g.history.size(); ++k) {
        std::set<int> named;
        for (const auto& rec : g.history[k].tiles) {
            if (!named.insert(rec.id).second) return r.Fail(StepName(k) + " names " + Tile(rec.id) + " twice");
            if (rec.type != 0 && !sees(rec.id, rec.type)) return false;  // a compact shuffle keeps no faces
        }
    }
    for (auto& step : g.history)
        for (auto& rec : step.tiles)
            if (rec.type == 0) rec.type = face[static_cast<size_t>(rec.id)];
    return true;
}

// A compact shuffle step (number k) lists the tiles that stood away from their own places: the
// others in play stood on theirs, and are listed so.
bool FillOwnPlaces(SavedGame::Step& step, size_t k, const std::vector<char>& taken, const std::vector<int>& face, Reader& r) {
    const size_t n = taken.size();
    std::vector<char> listed(n, 0);
    for (const auto& rec : step.tiles) listed[static_cast<size_t>(rec.id)] = 1;
    for (size_t id = 0; id < n; ++id)
        if (!taken[id] && !listed[id]) {
            SavedGame::Record own;
            own.id = static_cast<int>(id);
            own.place = own.id;
            own.type = face[id];
            own.compact = true;
            step.tiles.push_back(own);
        }
    step.ownPlaces = false;
    std::set<int> places;
    for (const auto& rec : step.tiles)
        if (!places.insert(rec.place).second) return r.Fail(StepName(k) + " puts two tiles on place " + std::to_string(rec.place));
    return true;
}

// What the history leaves when it is played again from the deal.
struct Replay {
    size_t gone = 0;                           // tiles taken
    const SavedGame::Step* lastPair = nullptr;  // the newest pair step
};

// Replayed from the deal: a pair takes two tiles in play, a shuffle moves tiles in play.
bool ReplaySteps(SavedGame& g, const std::vector<int>& face, Reader& r, Replay& out) {
    const auto n = static_cast<size_t>(g.tileCount);
    std::vector<char> onBoard(n, 0), taken(n, 0);
    for (const auto& t : g.board) onBoard[static_cast<size_t>(t.id)] = 1;
    size_t records = 0;
    for (size_t k = 0; k < g.history.size(); ++k) {
        SavedGame::Step& step = g.history[k];
        for (const auto& rec : step.tiles)
            if (taken[static_cast<size_t>(rec.id)])
                return r.Fail(StepName(k) + " names " + Tile(rec.id) + ", taken before it");
        if (!step.shuffle) {
            const auto& a = step.tiles[0];
            const auto& b = step.tiles[1];
            if (!Pair(a.type, b.type)) return r.Fail(StepName(k) + " takes two tiles that do not match");
            for (const auto& rec : step.tiles) {
                if (onBoard[static_cast<size_t>(rec.id)]) return r.Fail(StepName(k) + " takes " + Tile(rec.id) + ", still on the board");
                taken[static_cast<size_t>(rec.id)] = 1;
            }
            out.gone += 2;
            out.lastPair = &step;
            continue;
        }
        records += step.ownPlaces ? n - out.gone : step.tiles.size();
        if (records > kMaxRecords) return r.Fail("the history is longer than any game");
        if (step.ownPlaces && !FillOwnPlaces(step, k, taken, face, r)) return false;
        if (step.tiles.empty()) return r.Fail(StepName(k) + " shuffles no tile");
    }
    return true;
}

// The board and the tray as that play leaves them: the counts add up, faces in play pair, and
// the tray holds the last pair taken.
bool CheckWhatIsLeft(const SavedGame& g, const Replay& replay, Reader& r) {
    const auto n = static_cast<size_t>(g.tileCount);
    if (g.board.size() + replay.gone != n)
        return r.Fail(std::to_string(g.board.size()) + " tiles in play and " + std::to_string(replay.gone) +
                      " taken do not make the form's " + std::to_string(n));
    std::map<int, int> classes;
    for (const auto& t : g.board) ++classes[FaceClass(t.type)];
    for (const auto& [c, count] : classes)
        if (count % 2 != 0) return r.Fail("a face is in play an odd number of times (" + std::to_string(count) + ")");
    if (!g.tray.empty()) {
        if (!Pair(g.tray[0].type, g.tray[1].type)) return r.Fail("the tray holds two tiles that do not match");
        for (const auto& t : g.tray) {
            const auto& last = replay.lastPair;
            const bool inLast = last && std::any_of(last->tiles.begin(), last->tiles.end(),
                                                    [&](const SavedGame::Record& rec) { return rec.id == t.id; });
            if (!inLast) return r.Fail("the tray does not hold the last pair taken");
        }
    }
    return true;
}

// The checks of play that need no form: which tiles are in play at each step, their faces, the
// pairs, the counts. Fills in the records that compact shuffle steps leave out.
bool CheckPlay(SavedGame& g, Reader& r) {
    if (g.time >= kMaxSavedGameTime) return r.Fail("the clock stands at a day or more");
    if (g.board.empty()) return r.Fail("no tile is left on the board");
    if (g.tray.size() == 1) return r.Fail("the tray holds a single tile");
    std::vector<int> face(static_cast<size_t>(g.tileCount), 0);
    Replay replay;
    return CheckFaces(g, r, face) && ReplaySteps(g, face, r, replay) && CheckWhatIsLeft(g, replay, r);
}

// The game's own fields: version, form, counts and clock, and the deal's code when it reads.
bool ReadHeader(const json& j, SavedGame& g, Reader& r) {
    if (!j.is_object()) return r.Fail("the file is not a JSON object");
    int version = 0;
    if (!r.Int(j, "version", version, 0, 1 << 30)) return false;
    if (version != kVersion) return r.Fail("version " + std::to_string(version) + " is not one this game reads");
    auto form = j.find("form");
    if (form == j.end() || !form->is_string() || !IsSavedGameName(form->get<std::string>()))
        return r.Fail("\"form\" is not a form name");
    g.form = form->get<std::string>();
    if (!r.Int(j, "tileCount", g.tileCount, 1, kMaxTiles) || !r.Int(j, "tileSet", g.tileSet, 1, kTileSets) ||
        !r.Float(j, "time", g.time, 0, 1e7f) || !r.Int(j, "undos", g.undos, 0, 1 << 30))
        return false;
    if (j.contains("hints") && !r.Int(j, "hints", g.hints, 0, 1 << 30)) return false;
    // A code that does not read is only a label lost: the game itself still continues.
    if (auto d = j.find("deal"); d != j.end() && d->is_string() && d->get<std::string>().size() < 64) {
        std::string why;
        if (ParseDealCode(d->get<std::string>(), why)) g.deal = d->get<std::string>();
    }
    return true;
}

// The tiles of the list `key` of `j`: the board's with their places, the tray's with their sides.
// `seen` keeps every tile to one place.
bool ReadTiles(const json& j, const char* key, bool board, int tileCount, std::set<int>& seen,
               std::vector<SavedGame::Tile>& out, Reader& r) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return r.Fail(std::string("\"") + key + "\" is not a list");
    for (const json& e : *it) {
        SavedGame::Tile t;
        if (!e.is_object()) return r.Fail(std::string("an entry of \"") + key + "\" is not an object");
        if (!r.Int(e, "id", t.id, 0, tileCount - 1) || !r.Int(e, "type", t.type, 1, 42) ||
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
}

bool Whole(const json& e, int lo, int hi, int& out) {
    if (!e.is_number_integer() || e.get<long long>() < lo || e.get<long long>() > hi) return false;
    out = e.get<int>();
    return true;
}

// A step kept in full: each tile's record with its position, scale, order, face and layer.
bool ReadFullRecords(const json& list, int last, SavedGame::Step& step, Reader& r) {
    for (const json& e : list) {
        SavedGame::Record rec;
        if (!e.is_object() || !r.Int(e, "id", rec.id, 0, last) || !r.Vector(e, "at", rec.at) ||
            !r.Vector(e, "scale", rec.scale) || !r.Int(e, "order", rec.order, -100000, 100000) ||
            !r.Int(e, "type", rec.type, 1, 42) || !r.Int(e, "layer", rec.layer, 0, 1000))
            return r.Fail("a tile of a step of \"history\" is malformed");
        if (rec.scale.x < 1e-3f || rec.scale.y < 1e-3f || rec.scale.z < 1e-3f)
            return r.Fail("a tile of a step of \"history\" has no size");
        // The tray slot came later: a file without it still reads.
        if (e.contains("side")) {
            int side = 0;
            if (!r.Int(e, "side", side, -1, 1)) return false;
            rec.side = static_cast<float>(side);
        }
        step.tiles.push_back(rec);
    }
    return true;
}

// One step of the history in any of its kept forms: full records, a compact shuffle's moved
// tiles ([id, place, ...]), or a compact pair ([id, place, face, side] each).
bool ReadStep(const json& s, int last, SavedGame::Step& step, Reader& r) {
    auto sh = s.is_object() ? s.find("shuffle") : s.end();
    if (sh == s.end() || !sh->is_boolean()) return r.Fail("a step of \"history\" is malformed");
    step.shuffle = sh->get<bool>();
    const auto ts = s.find("tiles");
    const auto moved = s.find("moved");
    const auto pair = s.find("pair");
    if (ts != s.end() && ts->is_array()) {
        if (!ReadFullRecords(*ts, last, step, r)) return false;
    } else if (step.shuffle && moved != s.end() && moved->is_array() && moved->size() % 2 == 0) {
        for (size_t k = 0; k < moved->size(); k += 2) {
            SavedGame::Record rec;
            rec.compact = true;
            if (!Whole((*moved)[k], 0, last, rec.id) || !Whole((*moved)[k + 1], 0, last, rec.place))
                return r.Fail("a tile of a step of \"history\" is malformed");
            step.tiles.push_back(rec);
        }
        step.ownPlaces = true;
    } else if (!step.shuffle && pair != s.end() && pair->is_array()) {
        for (const json& e : *pair) {
            SavedGame::Record rec;
            rec.compact = true;
            int side = 0;
            if (!e.is_array() || e.size() != 4 || !Whole(e[0], 0, last, rec.id) || !Whole(e[1], 0, last, rec.place) ||
                !Whole(e[2], 1, 42, rec.type) || !Whole(e[3], -1, 1, side))
                return r.Fail("a tile of a step of \"history\" is malformed");
            rec.side = static_cast<float>(side);
            step.tiles.push_back(rec);
        }
    } else {
        return r.Fail("a step of \"history\" is malformed");
    }
    if (step.shuffle ? step.tiles.empty() && !step.ownPlaces : step.tiles.size() != 2)
        return r.Fail("a step of \"history\" has the wrong number of tiles");
    return true;
}

// The text of `j`: one line for each field, and for each element of its lists (tiles, steps).
std::string Lines(const nlohmann::ordered_json& j) {
    std::string out = "{\n";
    for (auto it = j.begin(); it != j.end(); ++it) {
        out += " " + nlohmann::ordered_json(it.key()).dump() + ": ";
        if (it->is_array() && !it->empty()) {
            out += "[\n";
            for (size_t k = 0; k < it->size(); ++k) out += "  " + (*it)[k].dump() + (k + 1 < it->size() ? ",\n" : "\n");
            out += " ]";
        } else {
            out += it->dump();
        }
        out += std::next(it) == j.end() ? "\n" : ",\n";
    }
    return out + "}\n";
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
    j["hints"] = g.hints;
    if (!g.deal.empty()) j["deal"] = g.deal;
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
        const bool placed = std::all_of(s.tiles.begin(), s.tiles.end(), [](const auto& r) { return r.place >= 0; });
        if (placed && s.shuffle) {
            // [id, place, id, place, ...] of the tiles that stood away from their own places.
            nlohmann::ordered_json moved = nlohmann::ordered_json::array();
            for (const auto& r : s.tiles)
                if (r.place != r.id) moved.push_back(r.id), moved.push_back(r.place);
            steps.push_back({{"shuffle", true}, {"moved", std::move(moved)}});
            continue;
        }
        if (placed) {
            // [id, place, face, tray side] of each tile of the pair.
            nlohmann::ordered_json pair = nlohmann::ordered_json::array();
            for (const auto& r : s.tiles) pair.push_back({r.id, r.place, r.type, r.side < 0 ? -1 : r.side > 0 ? 1 : 0});
            steps.push_back({{"shuffle", false}, {"pair", std::move(pair)}});
            continue;
        }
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

std::string SavedGameText(const SavedGame& g, long long maxBytes) {
    std::string text = Lines(SavedGameJson(g));
    if (static_cast<long long>(text.size()) <= maxBytes) return text;
    // Far past any real game: the oldest shuffles go first. The places of the tiles in play stay
    // good without them, since a shuffle only moves tiles among the places they hold.
    SavedGame shorter = g;
    std::vector<size_t> shuffles;
    for (size_t k = 0; k < g.history.size(); ++k)
        if (g.history[k].shuffle) shuffles.push_back(k);
    size_t lo = 0, hi = shuffles.size();  // the fewest oldest shuffles to leave out
    auto without = [&](size_t count) {
        shorter.history.clear();
        for (size_t k = 0, s = 0; k < g.history.size(); ++k) {
            if (s < count && shuffles[s] == k) {
                ++s;
                continue;
            }
            shorter.history.push_back(g.history[k]);
        }
        return Lines(SavedGameJson(shorter));
    };
    if (static_cast<long long>(without(hi).size()) > maxBytes) return {};
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (static_cast<long long>(without(mid).size()) <= maxBytes) hi = mid;
        else lo = mid + 1;
    }
    return without(lo);
}

std::optional<SavedGame> SavedGameFromJson(const json& j, std::string& error) {
    Reader r{error};
    SavedGame g;
    if (!ReadHeader(j, g, r)) return std::nullopt;
    std::set<int> seen;  // a tile stands in one place only
    if (!ReadTiles(j, "board", true, g.tileCount, seen, g.board, r) || !ReadTiles(j, "tray", false, g.tileCount, seen, g.tray, r))
        return std::nullopt;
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
        if (!ReadStep(s, g.tileCount - 1, step, r)) return std::nullopt;
        g.history.push_back(std::move(step));
    }
    if (!CheckPlay(g, r)) return std::nullopt;
    return g;
}

std::string PlaceSavedGame(SavedGame& g, const PlaceFinder& placeOf) {
    auto at = [](Vec3 v) {
        std::ostringstream o;
        o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
        return o.str();
    };
    std::map<int, int> board;  // place -> tile
    for (auto& t : g.board) {
        t.place = placeOf(t.id, t.at);
        if (t.place < 0) return Tile(t.id) + " lies at " + at(t.at) + ", on no place of the form";
        if (auto [it, fresh] = board.emplace(t.place, t.id); !fresh)
            return "tiles " + std::to_string(it->second) + " and " + std::to_string(t.id) + " lie on one place";
    }
    for (size_t k = 0; k < g.history.size(); ++k) {
        std::set<int> places;
        for (auto& rec : g.history[k].tiles) {
            if (rec.place < 0) rec.place = placeOf(rec.id, rec.at);
            if (rec.place < 0)
                return StepName(k) + " puts " + Tile(rec.id) + " at " + at(rec.at) + ", on no place of the form";
            if (!places.insert(rec.place).second) return StepName(k) + " puts two tiles on one place";
        }
    }
    // A pair leaves its places empty, and a shuffle only moves tiles among the places they hold:
    // the places of the pairs taken are those that no tile in play holds.
    for (const auto& step : g.history)
        if (!step.shuffle)
            for (const auto& rec : step.tiles)
                if (auto [it, fresh] = board.emplace(rec.place, rec.id); !fresh)
                    return "tiles " + std::to_string(it->second) + " and " + std::to_string(rec.id) +
                           " were on one place at once";
    return {};
}

bool HasSavedGame(const Engine& e, const std::string& form) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    std::error_code ec;
    return !file.empty() && fs::exists(fs::symlink_status(file, ec));
}

bool KeepSavedGameAside(const Engine& e, const std::string& form, const std::string& why) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    if (file.empty()) return false;
    const std::string aside = SetAsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        e.LogLine("Saved game " + file + " " + why + ", and it could not be moved aside (" + ec.message() +
                  "); it is left as it is, and this game will not be kept over it");
        return false;
    }
    e.NoteDataChanged();
    e.LogLine("Saved game " + file + " " + why + "; kept it as " + aside + " and started a new game");
    return true;
}

std::optional<SavedGame> ReadSavedGame(const Engine& e, const std::string& form, KeptFile* found) {
    KeptFile unused = KeptFile::None;
    KeptFile& result = found ? *found : unused;
    result = KeptFile::None;
    const std::string file = SavedGameFile(e.DataFolder(), form);
    if (file.empty()) return std::nullopt;
    std::string text, why;
    switch (ReadSmallFile(file, kMaxSavedGameBytes, text, why)) {
        case SmallFile::Missing: return std::nullopt;
        case SmallFile::Unreadable:
            // Nothing need be wrong with the game: it stays for a run that may read it.
            e.LogLine("Saved game " + file + " cannot be read (" + why +
                      "); it is left as it is, and this game will not be kept over it");
            result = KeptFile::LeftAlone;
            return std::nullopt;
        case SmallFile::Damaged: break;
        case SmallFile::Read: why.clear(); break;
    }
    std::optional<SavedGame> g;
    if (why.empty()) {
        const json j = json::parse(text, nullptr, false);
        if (j.is_discarded()) why = "not JSON";
        else g = SavedGameFromJson(j, why);
        if (g && g->form != form) why = "belongs to the form \"" + g->form + "\"", g.reset();
    }
    if (!g) {
        result = KeepSavedGameAside(e, form, "is unreadable (" + why + ")") ? KeptFile::SetAside : KeptFile::LeftAlone;
        return std::nullopt;
    }
    result = KeptFile::Read;
    return g;
}

bool WriteSavedGame(const Engine& e, const SavedGame& g) {
    const std::string file = SavedGameFile(e.DataFolder(), g.form);
    if (file.empty()) return false;
    const std::string text = SavedGameText(g);
    if (text.empty()) {
        e.LogLine("The unfinished game could not be kept: it would be larger than " +
                  std::to_string(kMaxSavedGameBytes) + " bytes");
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        e.LogLine("The unfinished game could not be kept: " + error);
        return false;
    }
    e.NoteDataChanged();
    return true;
}

void RemoveSavedGame(const Engine& e, const std::string& form) {
    const std::string file = SavedGameFile(e.DataFolder(), form);
    if (file.empty()) return;
    std::error_code ec;
    if (fs::remove(file, ec)) e.NoteDataChanged();
    if (ec) e.LogLine("Saved game " + file + " could not be removed: " + ec.message());
}

void RemoveStaleGameTemporaries(const Engine& e) {
    if (e.DataFolder().empty()) return;
    // "Small3.json.tmp-XXXXXX". Another running copy may be writing one at this moment, so only
    // those older than any write take are removed.
    static const std::string kTemporary = ".json.tmp-";
    RemoveTemporaries(
        (fs::path(e.DataFolder()) / "Games").string(),
        [](const std::string& name) {
            const size_t at = name.find(kTemporary);
            return at != std::string::npos && IsSavedGameName(name.substr(0, at)) &&
                   name.size() == at + kTemporary.size() + 6;
        },
        std::chrono::minutes(1));
}

}  // namespace ts

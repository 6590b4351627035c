#include "play/UserForms.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/UserData.h"
#include "play/BoardModel.h"
#include "play/FormNames.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"

namespace ts {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlanFile = "Prefabs/Forms/renumbering.json";

std::string NameOf(const std::string& size, int number) { return size + std::to_string(number); }

fs::path FormFile(const std::string& folder, const std::string& size, int number) {
    return fs::path(folder) / (FormPath(size, number) + ".json");
}

// The numbers of the form files of `size` in the player's folder ("Small9.json" -> 9).
std::vector<int> NumbersIn(const std::string& folder, const std::string& size) {
    std::vector<int> numbers;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(folder) / "Prefabs/Forms" / size, ec)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() != ".json" || stem.rfind(size, 0) != 0 || stem.size() == size.size()) continue;
        int n = 0;
        const char* first = stem.data() + size.size();
        const char* last = stem.data() + stem.size();
        if (auto [end, err] = std::from_chars(first, last, n); err == std::errc() && end == last && n > 0 && *first != '0')
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<nlohmann::ordered_json> ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::ordered_json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// The plan left by a run that did not finish, or a new one: each form below the player's range
// gets the next number of it, in order.
std::vector<FormRename> Plan(const std::string& folder, Log& log) {
    const fs::path planFile = fs::path(folder) / kPlanFile;
    std::error_code ec;
    if (fs::exists(planFile, ec)) {
        std::vector<FormRename> plan;
        if (auto j = ReadJson(planFile); j && j->contains("renames") && (*j)["renames"].is_array()) {
            for (const auto& r : (*j)["renames"])
                if (r.is_object() && r.value("size", "").size() && r.value("from", 0) > 0 && IsUserFormNumber(r.value("to", 0)))
                    plan.push_back({r.value("size", ""), r.value("from", 0), r.value("to", 0)});
            bool sizesKnown = std::all_of(plan.begin(), plan.end(), [](const FormRename& r) {
                return std::any_of(kBoardSizes.begin(), kBoardSizes.end(), [&](const BoardSize& s) { return r.size == s.name; });
            });
            if (sizesKnown && plan.size() == (*j)["renames"].size()) return plan;
        }
        // A damaged plan: the files speak for themselves, so a new one is made from them.
        log.Write("Forms: the renumbering plan " + planFile.string() + " cannot be read; making a new one");
    }
    std::vector<FormRename> plan;
    for (const BoardSize& s : kBoardSizes) {
        const std::vector<int> numbers = NumbersIn(folder, s.name);
        int next = NextUserFormNumber(numbers);
        for (int n : numbers)
            if (!IsUserFormNumber(n)) plan.push_back({s.name, n, next++});
    }
    return plan;
}

bool WritePlan(const std::string& folder, const std::vector<FormRename>& plan, Log& log) {
    nlohmann::ordered_json renames = nlohmann::ordered_json::array();
    for (const FormRename& r : plan) renames.push_back({{"size", r.size}, {"from", r.from}, {"to", r.to}});
    std::string error;
    if (WriteFileAtomically((fs::path(folder) / kPlanFile).string(), nlohmann::ordered_json{{"renames", renames}}.dump(1) + "\n", error))
        return true;
    log.Write("Forms: the player's forms keep their numbers for now; the renumbering plan cannot be written: " + error);
    return false;
}

struct Copied {
    bool made = false;  // this run wrote the new file from the old one
};

// The old form's file as the new one: its root takes the new name. Nothing when it cannot be
// written (logged).
std::optional<Copied> CopyForm(const std::string& folder, const FormRename& r, Log& log) {
    const fs::path from = FormFile(folder, r.size, r.from);
    std::error_code ec;
    if (!fs::exists(from, ec)) return Copied{false};  // moved by an earlier run
    auto form = ReadJson(from);
    std::string error;
    if (!form) {
        // Not a form the game can read anyway: moved as it is, so nothing of it is lost.
        fs::rename(from, FormFile(folder, r.size, r.to), ec);
        if (ec) {
            log.Write("Forms: " + from.string() + " cannot be moved: " + ec.message());
            return std::nullopt;
        }
        return Copied{false};
    }
    const nlohmann::ordered_json oldName = form->value("name", nlohmann::ordered_json());
    (*form)["name"] = NameOf(r.size, r.to);
    // The editor's layout of the file: the root's fields on one line, a line per tile.
    std::ifstream in(from, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string oldField = "\"name\": " + oldName.dump();
    const size_t at = text.find(oldField);
    if (at != std::string::npos) text.replace(at, oldField.size(), "\"name\": " + nlohmann::ordered_json(NameOf(r.size, r.to)).dump());
    else text = form->dump(1) + "\n";
    if (!WriteFileAtomically(FormFile(folder, r.size, r.to).string(), text, error)) {
        log.Write("Forms: " + from.string() + " cannot be renumbered: " + error);
        return std::nullopt;
    }
    return Copied{true};
}

void MoveGame(const std::string& gamesFolder, const FormRename& r, Log& log) {
    const std::string from = SavedGameFile(gamesFolder, NameOf(r.size, r.from));
    const std::string to = SavedGameFile(gamesFolder, NameOf(r.size, r.to));
    std::error_code ec;
    if (from.empty() || to.empty() || !fs::exists(from, ec)) return;
    std::string error;
    if (auto game = ReadJson(from)) {
        (*game)["form"] = NameOf(r.size, r.to);
        if (WriteFileAtomically(to, game->dump() + "\n", error)) fs::remove(from, ec);
        else log.Write("Forms: the unfinished game " + from + " cannot be moved: " + error);
        return;
    }
    fs::rename(from, to, ec);  // unreadable: the game screen keeps it aside under its new name
}

}  // namespace

std::vector<FormRename> RenumberUserForms(const std::string& formsFolder, const std::string& gamesFolder,
                                          Preferences& prefs, Log& log) {
    if (formsFolder.empty()) return {};
    const std::vector<FormRename> plan = Plan(formsFolder, log);
    std::error_code ec;
    if (plan.empty()) {
        fs::remove(fs::path(formsFolder) / kPlanFile, ec);
        return {};
    }
    if (!WritePlan(formsFolder, plan, log)) return {};

    // The new form files first (the old ones stay until everything else has moved) ...
    std::vector<std::pair<FormRename, Copied>> copied;
    for (const FormRename& r : plan) {
        auto c = CopyForm(formsFolder, r, log);
        if (!c) return {};  // said why; the plan stays for the next start
        copied.push_back({r, *c});
    }
    // ... then the records and the chosen form, in one save ...
    std::vector<std::pair<std::string, std::string>> moved;  // old key, new key
    const std::string size = prefs.GetString(prefkeys::kSize, prefkeys::kSizeDefault);
    const int chosen = prefs.GetInt(prefkeys::kForm, prefkeys::kFormDefault);
    for (const FormRename& r : plan) {
        for (const char* prefix : {prefkeys::kTimePrefix, prefkeys::kBestTimePrefix, prefkeys::kUndosPrefix, prefkeys::kBestUndosPrefix,
                                   prefkeys::kHintsPrefix, prefkeys::kLastTimesPrefix}) {
            // Under the name the editor gave the form, its file's (a root named otherwise by hand
            // shared its records with that name, and they stay with it).
            const std::string from = prefix + NameOf(r.size, r.from), to = prefix + NameOf(r.size, r.to);
            if (prefs.HasKey(from)) moved.push_back({from, to});
        }
    }
    auto put = [&](const std::string& key, const Preferences::Value& v) {
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int32_t>) prefs.SetInt(key, x);
            else if constexpr (std::is_same_v<T, float>) prefs.SetFloat(key, x);
            else prefs.SetString(key, x);
        }, v);
    };
    std::vector<std::pair<std::string, Preferences::Value>> before;  // to put back if the save fails
    for (const auto& [from, to] : moved) {
        const Preferences::Value v = prefs.All().at(from);
        before.push_back({from, v});
        put(to, v);
        prefs.Remove(from);
    }
    int chosenNow = chosen;
    for (const FormRename& r : plan)
        if (r.size == size && r.from == chosen) chosenNow = r.to;
    if (chosenNow != chosen) prefs.SetInt(prefkeys::kForm, chosenNow);
    if ((!moved.empty() || chosenNow != chosen) && !prefs.Save()) {
        for (const auto& [from, to] : moved) prefs.Remove(to);
        for (const auto& [key, v] : before) put(key, v);
        if (chosenNow != chosen) prefs.SetInt(prefkeys::kForm, chosen);
        for (const auto& [r, c] : copied)
            if (c.made) fs::remove(FormFile(formsFolder, r.size, r.to), ec);
        fs::remove(fs::path(formsFolder) / kPlanFile, ec);
        log.Write("Forms: the player's forms keep their numbers for now; the preferences cannot be saved");
        return {};
    }
    // ... then the unfinished games, and last the old files and the plan.
    for (const FormRename& r : plan) MoveGame(gamesFolder, r, log);
    for (const FormRename& r : plan) {
        const fs::path old = FormFile(formsFolder, r.size, r.from);
        if (fs::exists(FormFile(formsFolder, r.size, r.to), ec)) fs::remove(old, ec);
        log.Write("Forms: your form " + NameOf(r.size, r.from) + " is now " + NameOf(r.size, r.to) +
                  " (the game's own forms take the lower numbers); its records went with it");
    }
    fs::remove(fs::path(formsFolder) / kPlanFile, ec);
    return plan;
}

}  // namespace ts

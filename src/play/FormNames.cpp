/*
 * Picks the number for a new user form and finds a form's title, either in parsed JSON or through
 * its asset path; a title that cannot be had is an empty string.
 */
#include "play/FormNames.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "play/BoardModel.h"

namespace ts {

int NextUserFormNumber(const std::vector<int>& taken) {
    int next = kFirstUserFormNumber;
    // Gaps are not refilled: the result is one past the highest user number. The largest int is
    // passed over because n + 1 would overflow.
    for (int n : taken)
        if (IsUserFormNumber(n) && n < std::numeric_limits<int>::max()) next = std::max(next, n + 1);
    return next;
}

std::string FormTitle(const nlohmann::ordered_json& form) {
    if (!form.is_object()) return {};
    auto it = form.find("title");
    return it != form.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string FormTitle(Engine& engine, const std::string& size, int number) {
    const std::string path = FormPath(size, number);
    if (!IsSafeAssetPath(path) || engine.GetAssets().Resolve(path, ".json").empty()) return {};
    const nlohmann::ordered_json* form = engine.GetAssets().Json(path);
    return form ? FormTitle(*form) : std::string();
}

}  // namespace ts

/*
 * Turns the layout editor's flat tile list into a form asset in two steps, and checks designs
 * along the way. FormJson groups the tiles under layer nodes, and FormText then writes that tree
 * as text, going exactly two levels down: layers, then tiles. Both rely on ordered_json keeping
 * keys in insertion order, so the order in the initializers is the order in the file.
 */
#include "editor/FormAsset.h"

#include <charconv>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "play/FormNames.h"

namespace ts {

bool IsPlayersForm(const std::string& path, const std::string& size) {
    const std::string prefix = "Prefabs/Forms/" + size + "/" + size;
    // The size test guarantees at least one character after the prefix, which the later read of
    // *first depends on.
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) return false;
    int n = 0;
    const char* first = path.data() + prefix.size();
    const char* last = path.data() + path.size();
    auto [end, ec] = std::from_chars(first, last, n);
    // For size "Small", "Small1001" leaves "1001" to parse. Requiring end == last rejects "1001b",
    // and the leading-zero test rejects "01001", a second spelling of the same number.
    return ec == std::errc() && end == last && *first != '0' && IsUserFormNumber(n);
}

std::vector<int> OddFaceIds(const std::vector<DesignTile>& tiles) {
    std::map<int, int> counts;
    // Types 3, 3, 5 give counts {3: 2, 5: 1}, so only 5 is returned; the map's key order makes the
    // result ascending.
    for (const DesignTile& t : tiles) ++counts[t.type];
    std::vector<int> odd;
    for (const auto& [id, n] : counts)
        if (n % 2 != 0) odd.push_back(id);
    return odd;
}

namespace {
double Rounded(float v) {
    // Widening to double first matters: float 1.05 scales to about 10499.9995, rounds to 10500 and
    // divides back to the double nearest 1.05.
    const double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;  // no "-0.0" in the file
}

nlohmann::ordered_json Plain(const std::string& name, const char* tag) {
    // A brace list made only of string-keyed pairs becomes a JSON object, any other an array, so
    // {0, 0, 0} is written as [0,0,0].
    return {{"name", name}, {"tag", tag},          {"active", true},       {"position", {0, 0, 0}},
            {"scale", {1, 1, 1}}, {"rotation", 0}, {"components", nlohmann::ordered_json::object()},
            {"children", nlohmann::ordered_json::array()}};
}
}  // namespace

nlohmann::ordered_json FormJson(const std::string& name, const std::vector<DesignTile>& tiles, int layerCount,
                                const std::string& templateSprite) {
    nlohmann::ordered_json root = Plain(name, "Form");
    for (int k = 0; k < layerCount; ++k) {
        nlohmann::ordered_json layer = Plain("Layer" + std::to_string(k), "Untagged");
        for (const DesignTile& t : tiles) {
            // Tiles keep their relative order from the input; one whose layer is outside
            // 0..layerCount-1 matches no pass and is not written.
            if (t.layer != k) continue;
            nlohmann::ordered_json sprite = {{"order", t.order}};
            if (!t.sprite.empty() && t.sprite != templateSprite) sprite["sprite"] = t.sprite;
            layer["children"].push_back(
                {{"components", {{"Bone", {{"layer", t.layer}, {"type", t.type}}}, {"SpriteRenderer", sprite}}},
                 {"position", {Rounded(t.position.x), Rounded(t.position.y), Rounded(t.position.z)}},
                 {"prefab", "Prefabs/Bone"}});
        }
        root["children"].push_back(std::move(layer));
    }
    return root;
}

std::string FormText(const nlohmann::ordered_json& form) {
    auto head = [](const nlohmann::ordered_json& o) {
        std::string s;
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Children are skipped here because the caller lays them out on lines of their own.
            if (it.key() == "children") continue;
            if (!s.empty()) s += ", ";
            s += nlohmann::ordered_json(it.key()).dump() + ": " + it.value().dump();
        }
        return s;
    };
    // Static, because the lambda below returns a reference to it that must outlive the call.
    static const nlohmann::ordered_json kNone = nlohmann::ordered_json::array();
    auto children = [](const nlohmann::ordered_json& o) -> const nlohmann::ordered_json& {
        auto it = o.find("children");
        return it != o.end() && it->is_array() ? *it : kNone;
    };
    std::string out = "{\n  " + head(form) + ",\n  \"children\": [\n";
    const auto& layers = children(form);
    for (size_t k = 0; k < layers.size(); ++k) {
        out += "    { " + head(layers[k]) + ",\n      \"children\": [\n";
        const auto& tiles = children(layers[k]);
        // JSON allows no trailing comma, so the last tile gets only a newline.
        for (size_t i = 0; i < tiles.size(); ++i) out += "        " + tiles[i].dump() + (i + 1 < tiles.size() ? ",\n" : "\n");
        out += k + 1 < layers.size() ? "      ] },\n" : "      ] }\n";
    }
    return out + "  ]\n}\n";
}

}  // namespace ts

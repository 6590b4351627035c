#include "platform/AssetName.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <unordered_map>

namespace ts {

const std::string AssetName::none;

namespace {

// Names are added, never removed: a deque keeps its elements where they are as it grows.
struct NameTable {
    std::mutex lock;
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, const std::string*> byText;
};

NameTable& Table() {
    static NameTable table;  // made on first use, so names interned during static set-up work too
    return table;
}

}  // namespace

AssetName::AssetName(std::string_view name) : text(&none) {
    if (name.empty()) return;
    NameTable& t = Table();
    const std::lock_guard<std::mutex> hold(t.lock);
    if (auto it = t.byText.find(name); it != t.byText.end()) {
        text = it->second;
        return;
    }
    const std::string& kept = t.texts.emplace_back(name);
    t.byText.emplace(std::string_view(kept), &kept);
    text = &kept;
}

std::ostream& operator<<(std::ostream& out, AssetName n) { return out << n.str(); }

}  // namespace ts

#include "platform/Atlas.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace ts {

bool AtlasIndex::ProvidedBefore(const std::string& picture, const std::filesystem::path& indexRoot) const {
    std::error_code ec;
    for (const std::string& root : assets.Roots()) {
        const std::filesystem::path r = (std::filesystem::path(root) / "x").parent_path().lexically_normal();
        if (r == indexRoot) return false;
        if (std::filesystem::is_regular_file(r / (picture + ".png"), ec)) return true;
    }
    return false;
}

void AtlasIndex::Load() const {
    if (loaded) return;
    loaded = true;
    const std::string indexPath = "Images/Atlas/index";
    const std::string indexFile = assets.Resolve(indexPath, ".json");
    if (indexFile.empty()) return;
    const auto* index = assets.Json(indexPath);
    if (!index) return;  // logged by Assets
    const auto it = index->find("regions");
    if (it == index->end() || !it->is_object()) {
        log.Write("Atlas index " + indexFile + ": no \"regions\" object; pictures are drawn from their own files");
        return;
    }
    // The root folder the index lives in: its pages are used only from that root.
    const std::filesystem::path indexRoot =
        std::filesystem::path(indexFile).parent_path().parent_path().parent_path().lexically_normal();
    std::unordered_map<std::string, bool> pages;  // page path -> its file is in the index's root
    auto pageThere = [&](const std::string& page) {
        auto [p, fresh] = pages.try_emplace(page, false);
        if (fresh) {
            std::string file = assets.Resolve(page, ".png");
            if (file.empty()) file = assets.Resolve(page, ".webp");  // the browser build's compact pages
            p->second = !file.empty() && std::filesystem::path(file).parent_path().parent_path().parent_path().lexically_normal() ==
                                             indexRoot;
        }
        return p->second;
    };
    size_t broken = 0;
    for (auto r = it->begin(); r != it->end(); ++r) {
        const auto& v = r.value();
        const auto atlas = v.find("atlas");
        const auto rect = v.find("rect");
        if (!v.is_object() || atlas == v.end() || !atlas->is_string() || rect == v.end() || !rect->is_array() ||
            rect->size() != 4 || !IsSafeAssetPath(atlas->get<std::string>())) {
            ++broken;
            continue;
        }
        bool numbers = true;
        for (const auto& n : *rect) numbers = numbers && n.is_number();
        if (!numbers) {
            ++broken;
            continue;
        }
        const Rect area{(*rect)[0].get<float>(), (*rect)[1].get<float>(), (*rect)[2].get<float>(), (*rect)[3].get<float>()};
        if (!(area.Width() > 0 && area.Height() > 0)) {
            ++broken;
            continue;
        }
        if (!pageThere(atlas->get<std::string>())) continue;
        // The packed copy stands in for the picture's own file, which a build may leave out
        // (the browser's); only a file of its own in a root searched first wins over it.
        if (ProvidedBefore(r.key(), indexRoot)) continue;
        regions[AssetName(r.key())] = {AssetName(atlas->get<std::string>()), area};
    }
    if (broken > 0)
        log.Write("Atlas index " + indexFile + ": " + std::to_string(broken) +
                  " entries are not {atlas, rect}; those pictures are drawn from their own files");
}

const AtlasRegion* AtlasIndex::Find(AssetName picture) const {
    Load();
    if (regions.empty()) return nullptr;
    auto it = regions.find(picture);
    return it == regions.end() ? nullptr : &it->second;
}

const AtlasRegion* AtlasIndex::Find(const std::string& picture, AtlasMemo& memo) const {
    // A picture named by an interned name is the memo's own text when it is the same one.
    if (!memo.known || (&memo.picture.str() != &picture && memo.picture != picture)) {
        memo.picture = AssetName(picture);
        memo.region = Find(memo.picture);
        memo.known = true;
    }
    return memo.region;
}

void AtlasIndex::Remap(DrawQuad& q, AssetName picture, const AtlasRegion* r) const {
    if (!r) {
        q.texture = picture;
        return;
    }
    q.texture = r->atlas;
    if (q.src.Width() > 0 && q.src.Height() > 0)
        q.src = {r->rect.minX + q.src.minX, r->rect.minY + q.src.minY, r->rect.minX + q.src.maxX, r->rect.minY + q.src.maxY};
    else
        q.src = r->rect;
}

}  // namespace ts

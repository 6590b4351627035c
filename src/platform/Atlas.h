#pragma once
// Pictures packed into atlas pages at build time (Images/Atlas/index.json): the draw list names
// the page and the region as its source rectangle, so a board of many faces is one texture.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/AtlasMemo.h"
#include "platform/DrawList.h"
#include "platform/Math.h"

namespace ts {

class Assets;
class Log;

struct AtlasRegion {
    AssetName atlas;  // asset path of the page
    Rect rect;        // in page pixels, y up from the page's bottom edge
};

class AtlasIndex {
public:
    // The index is read from the asset roots when it is first asked. A picture that a root
    // searched earlier provides itself is left out (it is drawn from its own file); the index's
    // root need not hold the packed pictures' own files. No index means nothing is packed; a
    // broken one is logged and ignored.
    AtlasIndex(Assets& assets, Log& log) : assets(assets), log(log) {}
    // The region of a picture (asset path), or nullptr when it is not packed.
    [[nodiscard]] const AtlasRegion* Find(AssetName picture) const;
    // The same, looked up again only when `picture` is not the one `memo` holds (the index is
    // read once and its regions stay where they are).
    [[nodiscard]] const AtlasRegion* Find(const std::string& picture, AtlasMemo& memo) const;
    // Points a quad at the page of its picture, its source rectangle moved into the region.
    void Remap(DrawQuad& q) const { Remap(q, q.texture); }
    // The same for a quad not yet named: it gets the page's name, or `picture` when not packed.
    void Remap(DrawQuad& q, AssetName picture) const { Remap(q, picture, Find(picture)); }
    void Remap(DrawQuad& q, const std::string& picture, AtlasMemo& memo) const {
        const AtlasRegion* r = Find(picture, memo);
        Remap(q, memo.picture, r);
    }
    [[nodiscard]] size_t Size() const {
        Load();
        return regions.size();
    }

private:
    void Remap(DrawQuad& q, AssetName picture, const AtlasRegion* r) const;
    void Load() const;
    // Whether a root searched before `indexRoot` has the picture's own file.
    [[nodiscard]] bool ProvidedBefore(const std::string& picture, const std::filesystem::path& indexRoot) const;
    Assets& assets;
    Log& log;
    mutable bool loaded = false;
    mutable std::unordered_map<AssetName, AtlasRegion> regions;
};

}  // namespace ts

#pragma once
#include "platform/AssetName.h"

namespace ts {

struct AtlasRegion;

// A drawn picture's region in the atlas pages, kept by the component that draws it while the
// picture stays the same: a board draws the same few hundred pictures every frame, and comparing
// a name costs less than hashing it to look it up again. The picture's interned name is what an
// unpacked quad is named by.
struct AtlasMemo {
    AssetName picture;
    const AtlasRegion* region = nullptr;  // none: not packed
    bool known = false;
};

}  // namespace ts

// The game screen's board model: the places read once as dealt, and the board as the tiles stand.
#include "platform/Engine.h"
#include "play/GameScene.h"
#include "play/GameSceneParts.h"

namespace ts {

using namespace gamescene;

GameScene::BoardNow GameScene::boardNow() const {
    BoardNow now;
    if (!layout) return now;
    const size_t n = layout->Size();
    std::vector<Face> faces(n);
    now.on.assign(n, nullptr);
    for (size_t id = 0; id < tileRefs.size() && id < tilePlace.size(); ++id) {
        GameObject* o = tileRefs[id].Get();
        const Bone* b = BoneOf(o);
        const auto place = static_cast<size_t>(tilePlace[id]);
        if (!b || !b->active || o->tag != kTileTag || tilePlace[id] < 0 || place >= n) continue;
        faces[place] = {b->type, b->group};
        now.on[place] = o;
    }
    now.board = Board(layout, std::move(faces));
    for (size_t p = 0; p < n; ++p)
        if (!now.on[p]) now.board.SetInPlay(p, false);
    return now;
}

bool GameScene::FreePairLeft() const { return HasFreePair(boardNow().board); }

size_t GameScene::placeInPlay(const BoardNow& now, const GameObject* o) const {
    const size_t id = o ? tileId(o) : tileRefs.size();
    if (id >= tilePlace.size() || tilePlace[id] < 0) return SIZE_MAX;
    const auto place = static_cast<size_t>(tilePlace[id]);
    return place < now.on.size() && now.on[place] == o ? place : SIZE_MAX;
}

std::optional<std::vector<size_t>> GameScene::shufflePlaces(const std::vector<size_t>& ids, const std::vector<ShuffleTile>& faces,
                                                            Device& random) const {
    if (!layout || ids.size() != faces.size()) return std::nullopt;
    // The places the tiles stand on are the ones in play; the arrangement gives each tile one of them.
    std::vector<uint8_t> inPlay(layout->Size(), 0);
    std::vector<size_t> standing(layout->Size(), SIZE_MAX);  // by place: the index into ids of the tile on it
    for (size_t k = 0; k < ids.size(); ++k) {
        if (ids[k] >= tilePlace.size() || tilePlace[ids[k]] < 0) return std::nullopt;
        const auto place = static_cast<size_t>(tilePlace[ids[k]]);
        if (place >= layout->Size() || inPlay[place]) return std::nullopt;
        inPlay[place] = 1;
        standing[place] = k;
    }
    auto placeOf = SolvableArrangement(layout->Graph(), inPlay, faces, random, shuffleBudget);
    if (placeOf)
        for (size_t& p : *placeOf) p = standing[p];
    return placeOf;
}

}  // namespace ts

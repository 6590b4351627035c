// The game screen's board model: the places read once as dealt, the board on them, and the tiles showing it.
#include "platform/Engine.h"
#include "play/GameScene.h"
#include "play/GameSceneParts.h"

namespace ts {

using namespace gamescene;

void GameScene::ReadBoardFromTiles() {
    if (!layout) return;
    const size_t n = layout->Size();
    std::vector<Face> faces(n);
    std::vector<uint8_t> on(n, 0);
    for (size_t id = 0; id < tileRefs.size() && id < tilePlace.size(); ++id) {
        GameObject* o = tileRefs[id].Get();
        const Bone* b = BoneOf(o);
        const auto place = static_cast<size_t>(tilePlace[id]);
        if (!b || tilePlace[id] < 0 || place >= n) continue;
        // A tile out of play keeps its face on its place: an undo brings it back so.
        if (!on[place]) faces[place] = {b->type, b->group};
        if (b->active && o->tag == kTileTag) {
            faces[place] = {b->type, b->group};
            on[place] = 1;
        }
    }
    board = Board(layout, std::move(faces));
    for (size_t p = 0; p < n; ++p)
        if (!on[p]) board.SetInPlay(p, false);
}

int GameScene::PlaceOfTile(const GameObject* tile) const {
    const size_t id = tile ? tileId(tile) : tileRefs.size();
    return id < tilePlace.size() ? tilePlace[id] : -1;
}

GameScene::BoardNow GameScene::boardNow() const {
    BoardNow now{board, {}};
    now.on.assign(board.Size(), nullptr);
    for (size_t id = 0; id < tileRefs.size() && id < tilePlace.size(); ++id) {
        GameObject* o = tileRefs[id].Get();
        const Bone* b = BoneOf(o);
        const auto place = static_cast<size_t>(tilePlace[id]);
        if (!b || !b->active || o->tag != kTileTag || tilePlace[id] < 0 || place >= now.on.size() || !board.InPlay(place)) continue;
        now.on[place] = o;
    }
    return now;
}

bool GameScene::FreePairLeft() const { return board.Size() > 0 && HasFreePair(board); }

size_t GameScene::placeInPlay(const BoardNow& now, const GameObject* o) const {
    const size_t id = o ? tileId(o) : tileRefs.size();
    if (id >= tilePlace.size() || tilePlace[id] < 0) return SIZE_MAX;
    const auto place = static_cast<size_t>(tilePlace[id]);
    return place < now.on.size() && now.on[place] == o ? place : SIZE_MAX;
}

ShuffleTile GameScene::shuffleFaceAt(int place) const {
    if (place < 0 || static_cast<size_t>(place) >= board.Size()) return {};
    const Face& f = board.FaceAt(static_cast<size_t>(place));
    return {f.type, f.group};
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

#pragma once
// The board as a plain value: a layout (the form's places, with the free-tile relations worked out
// once) shared by every state of one game, and per state the face on each place and whether it is
// still in play. The rules are functions over a Board; a move gives the next Board, so undo is a
// stack of boards, and the game screen, the editor's verdict, the form checker and the form
// generator all ask the same functions. Scene objects only show a board.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "play/BoardGeometry.h"
#include "play/ClearSearch.h"
#include "play/FreeTileRules.h"
#include "play/SolvableShuffle.h"

namespace ts {

class Device;

// One place of a form, where a tile lies.
struct BoardPlace {
    Vec3 at{};         // world units: the centre as drawn (layer shift included); z = -layer
    Rect bounds{};     // world units: the collider's rectangle there
    Vec2 scale{1, 1};  // the tile's world scale: its side probes and layer shift go with it
    int order = 0;     // draw order
};
// A place at `at` whose rectangle is `size` (world units) around it.
[[nodiscard]] BoardPlace PlaceAt(Vec3 at, Vec2 size = {kTileWidth, kTileHeight}, Vec2 scale = {1, 1}, int order = 0);

// What a tile shows: its face id (1..42) and group (0: matches its own face only; 2 flowers, 3 seasons).
struct Face {
    int type = 0;
    int group = 0;
    bool operator==(const Face&) const = default;
};

class BoardLayout {
public:
    // Works out the cover and side relations of `places` once (about linear time); a side probe
    // reaches `probe` world units (times the place's x scale) beside the centre.
    explicit BoardLayout(std::vector<BoardPlace> places, float probe = kTileWidth);
    [[nodiscard]] size_t Size() const { return places.size(); }
    [[nodiscard]] const BoardPlace& Place(size_t i) const { return places[i]; }
    [[nodiscard]] const std::vector<BoardPlace>& Places() const { return places; }
    [[nodiscard]] const FreeTileGraph& Graph() const { return graph; }

private:
    std::vector<BoardPlace> places;
    FreeTileGraph graph;
};

class Board {
public:
    Board() = default;
    // Every place in play, place i showing faces[i] (as many faces as places).
    Board(std::shared_ptr<const BoardLayout> layout, std::vector<Face> faces);
    // A board on its own layout of `places`.
    Board(std::vector<BoardPlace> places, std::vector<Face> faces);

    [[nodiscard]] const BoardLayout& Layout() const { return *layout; }
    [[nodiscard]] const std::shared_ptr<const BoardLayout>& SharedLayout() const { return layout; }
    [[nodiscard]] size_t Size() const { return faces.size(); }
    [[nodiscard]] const Face& FaceAt(size_t i) const { return faces[i]; }
    [[nodiscard]] bool InPlay(size_t i) const { return present[i] != 0; }
    // One byte per place, non-zero while in play (what FreeTileGraph and the searches read).
    [[nodiscard]] const std::vector<uint8_t>& Present() const { return present; }
    [[nodiscard]] size_t TilesLeft() const { return left; }

    // For setting a board up as it stands (a kept game, a shuffle's new faces); a move is Take.
    void SetInPlay(size_t i, bool inPlay);
    void SetFace(size_t i, Face f) { faces[i] = f; }

    // Same layout object, faces and places in play.
    bool operator==(const Board& o) const { return layout == o.layout && faces == o.faces && present == o.present; }

private:
    std::shared_ptr<const BoardLayout> layout;
    std::vector<Face> faces;
    std::vector<uint8_t> present;
    size_t left = 0;
};

// -- the rules
// Left, right and above of place i with the tiles in play now (a place out of play answers too).
[[nodiscard]] Openness OpennessOf(const Board& b, size_t i);
// In play, uncovered, and open on the left or the right.
[[nodiscard]] bool IsFree(const Board& b, size_t i);
// The free places, in place order.
[[nodiscard]] std::vector<size_t> FreeTiles(const Board& b);
// The only match rule: the same face, or both flowers, or both seasons.
[[nodiscard]] bool TilesMatch(const Face& a, const Face& b);
// Whether the pair may be taken now: two places, both free, whose faces match.
[[nodiscard]] bool CanTake(const Board& b, size_t x, size_t y);
// The board after taking the pair; nothing when it may not be taken.
[[nodiscard]] std::optional<Board> Take(const Board& b, size_t x, size_t y);
// The first free tile in place order that has a free partner, with its first such partner: the
// rules' own hint. Nothing when no move is left.
[[nodiscard]] std::optional<std::pair<size_t, size_t>> FirstFreePair(const Board& b);
[[nodiscard]] bool HasFreePair(const Board& b);
// What holds place i when it is not free: the places in play lying on it (in place order), or, when
// none does, the first in play on each side. Empty for a free place.
[[nodiscard]] std::vector<size_t> Holders(const Board& b, size_t i);

// -- searches over a board
// Where each tile in play goes (placeOf[k] for the k-th tile in play in place order, a place that is
// in play now) so that the board stays winnable, drawing from `random`; nothing when the faces
// cannot be paired or no arrangement turned up within the budget.
[[nodiscard]] std::optional<std::vector<size_t>> ShuffleArrangement(const Board& b, Device& random,
                                                                    ArrangementBudget budget = {});
// The faces by place put where a winnable arrangement of the tiles in play sends them (places out of
// play keep theirs); nothing when none turned up. The deal plays the form backwards so.
[[nodiscard]] std::optional<std::vector<Face>> WinnableFaces(const Board& b, Device& random, ArrangementBudget budget = {});
// The match class of each place (MatchClass of its face).
[[nodiscard]] std::vector<int> MatchClasses(const Board& b);
// The clearing search of the tiles in play (indices are places).
[[nodiscard]] std::unique_ptr<ClearSearch> ClearSearchOf(const Board& b, size_t maxStates, bool listOrderFirst = false);

}  // namespace ts

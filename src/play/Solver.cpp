/*
 * Turns tile records into the game's board and reports its search's verdict in the checker's own
 * terms.
 */
#include "play/Solver.h"

#include "play/ClearSearch.h"

namespace formcheck {

Tile Drawn(Tile fileTile) {
    // Only x and y move; z stays, so a record passed through twice would be shifted twice.
    const ts::Vec2 up = ts::FormRaise(fileTile.z);
    fileTile.x += up.x * fileTile.scaleX;
    fileTile.y += up.y * fileTile.scaleY;
    return fileTile;
}

ts::Board BoardOf(const std::vector<Tile>& tiles) {
    std::vector<ts::BoardPlace> places(tiles.size());
    std::vector<ts::Face> faces(tiles.size());
    for (size_t i = 0; i < tiles.size(); i++) {
        const Tile& t = tiles[i];
        places[i] = ts::PlaceAt({t.x, t.y, t.z}, {t.w, t.h}, {t.scaleX, t.scaleY}, static_cast<int>(i));
        faces[i] = {t.type, t.group};
    }
    return ts::Board(std::move(places), std::move(faces));
}

Solution Solve(const ts::Board& board, size_t maxStates, const std::atomic<bool>* stop) {
    Solution s;
    const auto search = ts::ClearSearchOf(board, maxStates);
    // With the step and time limits at their maximum, just maxStates and `stop` are left to end
    // the search early; that comes back as Unknown and sets gaveUp, not a plain unsolvable.
    const ts::ClearVerdict v = search->Run(SIZE_MAX, std::chrono::steady_clock::time_point::max(), stop);
    s.solvable = v == ts::ClearVerdict::Clearable;
    s.gaveUp = v == ts::ClearVerdict::Unknown;
    for (const auto& [a, b] : search->Line()) s.pairs.emplace_back(a, b);
    s.states = search->States();
    return s;
}

} // namespace formcheck

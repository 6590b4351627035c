/*
 * Runs the form checker on a thread beside the frame loop and turns its report into text for the
 * screen. A form comes either straight from the design's tiles or from a saved file read back
 * through the loader; Start hands it to the checker, and the caller polls Done() before it reads
 * Result(). Stop and done flags are the only things both threads touch while a check runs. The two
 * verdict functions work on a finished report alone: one groups the faults for a save, the other
 * picks a single line.
 */
#include "editor/EditorCheck.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "platform/Translate.h"

namespace ts {

std::shared_ptr<EditorCheck> EditorCheck::Start(formcheck::Form form) {
    auto c = std::make_shared<EditorCheck>();
    // The lambda's copy of the pointer keeps the stop flag and the report valid after the editor
    // drops its own. Detached, so that dropping a check never waits for the solver.
    std::thread([c, form = std::move(form)] {
        c->report = formcheck::CheckForm(form, &c->stop);
        // Must come after the report is written: this release pairs with the acquire in Done(), so
        // whoever sees true also sees the whole report.
        c->done.store(true, std::memory_order_release);
    }).detach();
    return c;
}

formcheck::Form CheckerForm(const std::vector<DesignTile>& tiles, const std::string& name) {
    formcheck::Form f;
    f.name = name;
    for (const DesignTile& t : tiles) {
        formcheck::FormTile r;
        r.tile.x = t.position.x;
        r.tile.y = t.position.y;
        // Depth is the negated layer, as buildDesign sets it: layer 2 lies at z = -2.
        r.tile.z = static_cast<float>(-t.layer);
        r.tile.type = t.type;
        r.layer = t.layer;
        r.order = t.order;
        f.tiles.push_back(r);
    }
    return f;
}

formcheck::Form ReadBack(const std::string& file, const std::string& assetRoot, const ComponentRegistry& registry) {
    return formcheck::LoadForm(file, assetRoot, registry);
}

// The checker's verdict on a saved form, in a few lines for the screen.
std::string Verdict(const formcheck::Report& r) {
    std::ostringstream s;
    const size_t layers = r.tilesPerLayer.size();
    const std::string tiles =
        Fill(TrN("%1$d tiles on %2$d layer", "%1$d tiles on %2$d layers", layers), {std::to_string(r.tiles), std::to_string(layers)});
    // The checker does not try to clear a form with faults: nothing can be said of it then.
    if (r.solveSkipped) s << Fill(Tr("%s. Not checked whether it can be cleared: mend the faults first (saved anyway)."), {tiles});
    else {
        s << Fill(Tr("%1$s, %2$d free at the start."), {tiles, std::to_string(r.freeAtStart)}) << " ";
        if (r.solution.solvable) s << Tr("Solvable.");
        else if (r.solution.gaveUp) s << Tr("The checker gave up before finding a way to clear it (saved anyway).");
        else s << Tr("NOT solvable: no order of moves clears it (saved anyway).");
    }
    // The same fault on many tiles ("tile #7: bad face id 0") is said once, with its count.
    std::vector<std::string> faults, units;
    std::vector<int> counts;
    for (const std::string& f : r.faults) {
        // The first line of the verdict has already told how the solving went.
        if (f.find("solvable") != std::string::npos || f.find("solver gave up") != std::string::npos) continue;
        std::string what = f;
        bool pairs = false;
        // The search from 7 passes the first '#', so the cut falls after the second number: "two
        // tiles overlap on one layer". Without a second '#' the text stays whole.
        if (f.rfind("tiles #", 0) == 0) {
            // "tiles #3 and #4 overlap on one layer"
            if (size_t end = f.find(' ', f.find('#', 7)); end != std::string::npos) what = "two tiles" + f.substr(end);
            pairs = true;
        } else if (f.rfind("tile #", 0) == 0) {
            // "tile #7: bad face id 0", "tile #7 on layer 1 does not rest on the layer below"
            if (size_t colon = f.find(": "); colon != std::string::npos) what = f.substr(colon + 2);
            else if (size_t end = f.find(' ', 6); end != std::string::npos) what = "a tile" + f.substr(end);
        }
        // The three vectors run in parallel, one entry for each distinct text in order of first
        // appearance.
        auto it = std::find(faults.begin(), faults.end(), what);
        if (it == faults.end()) {
            faults.push_back(what);
            units.push_back(pairs ? "pairs" : "tiles");
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(it - faults.begin())];
        }
    }
    for (size_t i = 0; i < faults.size(); ++i)
        if (counts[i] > 1) {
            const auto n = static_cast<unsigned long>(counts[i]);
            const std::string many = Fill(units[i] == "pairs" ? TrN("%d pair", "%d pairs", n) : TrN("%d tile", "%d tiles", n),
                                          {std::to_string(counts[i])});
            // TRANSLATORS: a fault the checker found on several tiles, and how many: "bad face id 0 (3 tiles)".
            faults[i] = Fill(Tr("%1$s (%2$s)"), {faults[i], many});
        }
    if (!faults.empty()) {
        std::string list = faults.front();
        // Five kinds of fault give three by name, then "and 2 more"; kinds are counted here, not
        // tiles.
        for (size_t i = 1; i < std::min<size_t>(faults.size(), 3); ++i) list += "; " + faults[i];
        if (faults.size() > 3) {
            const size_t more = faults.size() - 3;
            list = Fill(TrN("%1$s; and %2$d more", "%1$s; and %2$d more", more), {list, std::to_string(more)});
        }
        s << "\n" << Fill(Tr("Faults: %s."), {list});
    }
    return s.str();
}

std::string LiveVerdict(const formcheck::Report& r) {
    auto any = [&](const char* what) {
        return std::any_of(r.faults.begin(), r.faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
    };
    if (r.tiles == 0) return Tr("Not checked: there are no tiles.");
    if (r.solveSkipped) {
        // Asked before the odd counts, so a design with both faults reads as unfinished, not as
        // lost.
        if (any("bad face id")) return Tr("Not checked: some tiles have no face yet.");
        if (any("(odd)") || any("odd tile count")) return Tr("Cannot be won: a face is used an odd number of times.");
        return Tr("Not checked: the grid has faults (Save names them).");
    }
    if (r.solution.solvable) return Tr("Can be won.");
    if (r.solution.gaveUp) return Tr("Not known whether it can be won: the check gave up.");
    return Tr("Cannot be won: no order of moves clears it.");
}

}  // namespace ts

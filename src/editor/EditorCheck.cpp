#include "editor/EditorCheck.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace ts {

std::shared_ptr<EditorCheck> EditorCheck::Start(formcheck::Form form) {
    auto c = std::make_shared<EditorCheck>();
    std::thread([c, form = std::move(form)] {
        c->report = formcheck::CheckForm(form, &c->stop);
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
    s << r.tiles << " tiles on " << r.tilesPerLayer.size() << (r.tilesPerLayer.size() == 1 ? " layer" : " layers");
    // The checker does not try to clear a form with faults: nothing can be said of it then.
    if (r.solveSkipped) s << ". Not checked whether it can be cleared: mend the faults first (saved anyway).";
    else {
        s << ", " << r.freeAtStart << " free at the start. ";
        if (r.solution.solvable) s << "Solvable.";
        else if (r.solution.gaveUp) s << "The checker gave up before finding a way to clear it (saved anyway).";
        else s << "NOT solvable: no order of moves clears it (saved anyway).";
    }
    // The same fault on many tiles ("tile #7: bad face id 0") is said once, with its count.
    std::vector<std::string> faults, units;
    std::vector<int> counts;
    for (const std::string& f : r.faults) {
        if (f.find("solvable") != std::string::npos || f.find("solver gave up") != std::string::npos) continue;
        std::string what = f, unit = "tiles";
        if (f.rfind("tiles #", 0) == 0) {
            // "tiles #3 and #4 overlap on one layer"
            if (size_t end = f.find(' ', f.find('#', 7)); end != std::string::npos) what = "two tiles" + f.substr(end);
            unit = "pairs";
        } else if (f.rfind("tile #", 0) == 0) {
            // "tile #7: bad face id 0", "tile #7 on layer 1 does not rest on the layer below"
            if (size_t colon = f.find(": "); colon != std::string::npos) what = f.substr(colon + 2);
            else if (size_t end = f.find(' ', 6); end != std::string::npos) what = "a tile" + f.substr(end);
        }
        auto it = std::find(faults.begin(), faults.end(), what);
        if (it == faults.end()) {
            faults.push_back(what);
            units.push_back(unit);
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(it - faults.begin())];
        }
    }
    for (size_t i = 0; i < faults.size(); ++i)
        if (counts[i] > 1) faults[i] += " (" + std::to_string(counts[i]) + " " + units[i] + ")";
    if (!faults.empty()) {
        s << "\nFaults: " << faults.front();
        for (size_t i = 1; i < std::min<size_t>(faults.size(), 3); ++i) s << "; " << faults[i];
        if (faults.size() > 3) s << "; and " << faults.size() - 3 << " more";
        s << ".";
    }
    return s.str();
}

std::string LiveVerdict(const formcheck::Report& r) {
    auto any = [&](const char* what) {
        return std::any_of(r.faults.begin(), r.faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
    };
    if (r.tiles == 0) return "Not checked: there are no tiles.";
    if (r.solveSkipped) {
        if (any("bad face id")) return "Not checked: some tiles have no face yet.";
        if (any("(odd)") || any("odd tile count")) return "Cannot be won: a face is used an odd number of times.";
        return "Not checked: the grid has faults (Save names them).";
    }
    if (r.solution.solvable) return "Can be won.";
    if (r.solution.gaveUp) return "Not known whether it can be won: the check gave up.";
    return "Cannot be won: no order of moves clears it.";
}

}  // namespace ts

#pragma once
// The player's own forms (saved by the layout editor) take numbers of their own range
// (FormNames.h). Older versions numbered them on from the shipped forms (Small9, Small10, ...),
// names that shipped forms now have; at start such a form is given a number of the player's
// range, and its records and its unfinished game go with it.
#include <string>
#include <utility>
#include <vector>

namespace ts {

class Log;
class Preferences;

struct FormRename {
    std::string size;  // "Small"
    int from = 0;      // the old number (Small9)
    int to = 0;        // the new one (Small1001)
};

// Renumbers every form in `formsFolder`/Prefabs/Forms/<size>/ numbered below the player's range:
// the form file (its root renamed), the records in `prefs` (time, bestTime, undos, bestUndos +
// the form's name; "form" when it chose that form) and <gamesFolder>/Games/<name>.json. The
// plan is written first (Prefabs/Forms/renumbering.json in `formsFolder`) and every step can be
// done again, so a run killed midway is finished by the next start and nothing is lost. Nothing
// changes when the preferences cannot be saved. Returns the renames done.
std::vector<FormRename> RenumberUserForms(const std::string& formsFolder, const std::string& gamesFolder,
                                          Preferences& prefs, Log& log);

}  // namespace ts

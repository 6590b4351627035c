#pragma once
// The player's own data folder, $XDG_DATA_HOME/twinstack (or ~/.local/share/twinstack): forms made
// with the layout editor live there, and the game reads it as an asset root after its own.
#include <chrono>
#include <functional>
#include <string>

namespace ts {

// The folder, or empty when neither XDG_DATA_HOME (absolute) nor HOME is set.
[[nodiscard]] std::string UserDataDir();
// True when `file` lies inside that folder (a form the player made, not one the game ships).
[[nodiscard]] bool IsInUserDataDir(const std::string& file);

// Writes `text` to `path` so that a crash leaves either the old file or the new one: a temporary
// file of its own beside it (TemporaryPrefix + six random characters), fsync, rename, fsync of the
// folder. Creates missing folders. Safe for two writers at once: the last rename wins, whole. On
// failure the target is untouched, the temporary file is gone and `error` says what went wrong.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// What ReadSmallFile found.
enum class SmallFile {
    Missing,     // no such file
    Read,        // `text` holds it
    Damaged,     // not a regular file, or larger than the limit: to be set aside
    Unreadable,  // there, but we may not read it now (permissions, an I/O error): to be left alone
};
// Reads a regular file of at most `limit` bytes, never blocking on a FIFO and never reading more
// than the limit however the file grows. `why` says what was wrong for Damaged and Unreadable.
[[nodiscard]] SmallFile ReadSmallFile(const std::string& path, long long limit, std::string& text, std::string& why);

// A name beside `path` that nothing has yet, for a damaged file kept for the player or a bug
// report: "<path>.unreadable-<time>", then "-2", "-3"... Never an earlier one's.
[[nodiscard]] std::string SetAsideName(const std::string& path);

// Removes the files of `folder` that `isTemporary` picks by name and that are at least `minAge`
// old. A writer that holds a lock removes all its own at once; one without a lock keeps those
// young enough to belong to another copy of the game writing at this moment.
void RemoveTemporaries(const std::string& folder, const std::function<bool(const std::string& name)>& isTemporary,
                       std::chrono::seconds minAge = {});

// The start of the name of WriteFileAtomically's temporaries for `path` ("preferences.json.tmp-").
// Only a writer that holds a lock of its own on `path` may remove such files as stale.
[[nodiscard]] std::string TemporaryPrefix(const std::string& path);

}  // namespace ts

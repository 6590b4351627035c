#pragma once
// The player's own data folder, $XDG_DATA_HOME/twinstack (or ~/.local/share/twinstack): forms made
// with the layout editor live there, and the game reads it as an asset root after its own.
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

// The start of the name of WriteFileAtomically's temporaries for `path` ("preferences.json.tmp-").
// Only a writer that holds a lock of its own on `path` may remove such files as stale.
[[nodiscard]] std::string TemporaryPrefix(const std::string& path);

}  // namespace ts

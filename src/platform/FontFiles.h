#pragma once
// Where a font asset's file lies. The game's own data comes first; the Debian package leaves the
// fonts to the system's font package, so after it come the system's fonts folders, searched by
// the file's name. When neither has it, another font stands in so that the text still shows.
#include <filesystem>
#include <string>
#include <vector>

namespace ts {

class Assets;
class Log;

// `fonts` in each folder of $XDG_DATA_DIRS, in its order (/usr/local/share:/usr/share when unset).
[[nodiscard]] std::vector<std::filesystem::path> SystemFontFolders();

// The file of font asset `path` ("fonts/DejaVuSans"): `path`.ttf in the asset roots, else a file
// of that name (DejaVuSans.ttf) in `systemFolders`, three levels deep at most. Failing both, a
// stand-in with a log line: another font of the game's own, else a system TTF (sans-serif
// first). Empty, with a log line, when there is no font at all.
[[nodiscard]] std::string FindFontFile(const Assets& assets, const std::string& path,
                                       const std::vector<std::filesystem::path>& systemFolders, Log& log);

}  // namespace ts

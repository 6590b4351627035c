#pragma once
#include <optional>
#include <string>

namespace ts {

// The whole file at `path` in one read; none when it cannot be opened or read. (A stream copied
// into a string goes a byte at a time, which a slow phone notices on a sound or a font.)
[[nodiscard]] std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace ts

/*
 * Reads a whole regular file into a string, taking its length from a stream opened at the end; a
 * failure gives nullopt, not partial bytes.
 */
#include "platform/FileBytes.h"

#include <filesystem>
#include <fstream>

namespace ts {

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;  // a folder opens, and seems endless
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string out(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // An empty file skips the read and gives an empty string.
    if (size > 0 && !in.read(out.data(), size)) return std::nullopt;
    return out;
}

}  // namespace ts

/*
 * Keeps log lines in a bounded ring and copies each to stderr and a file when those are on.
 */
#include "platform/Log.h"

namespace ts {

Log::~Log() {
    if (file) std::fclose(file);
}

void Log::Write(std::string_view line) {
    if (lines.size() >= kKeptLines) {
        lines.pop_front();
        ++dropped;
    }
    lines.emplace_back(line);
    if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (file) {
        std::fprintf(file, "%.*s\n", static_cast<int>(line.size()), line.data());
        // Flushed per line, so what was logged survives a crash of the program.
        std::fflush(file);
    }
}

bool Log::OpenFile(const std::string& path) {
    if (file) std::fclose(file);
    // A failed open leaves null here, and Write then skips the file.
    file = std::fopen(path.c_str(), "w");
    return file != nullptr;
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace ts

#pragma once
// The diagnostic log: plain lines to stderr, optionally to a file, and kept in memory for state dumps.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(std::string_view line);
    // Also append every later line to this file; false when it cannot be opened.
    bool OpenFile(const std::string& path);
    void SetEcho(bool toStderr) { echo = toStderr; }
    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines; }
    [[nodiscard]] bool Contains(std::string_view fragment) const;

private:
    std::vector<std::string> lines;
    std::FILE* file = nullptr;
    bool echo = true;
};

}  // namespace ts

#pragma once
// The diagnostic log: plain lines to stderr, optionally to a file, and the latest ones kept in memory
// for state dumps (a bounded ring, so a run that logs without end stays flat).
#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace ts {

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(std::string_view line);
    // Also write every later line to this file, started afresh (a run's file holds that run only);
    // false when it cannot be opened.
    bool OpenFile(const std::string& path);
    void SetEcho(bool toStderr) { echo = toStderr; }
    static constexpr size_t kKeptLines = 4000;
    // The latest kKeptLines lines, oldest first.
    [[nodiscard]] const std::deque<std::string>& Lines() const { return lines; }
    // Lines that fell out of the ring.
    [[nodiscard]] size_t Dropped() const { return dropped; }
    [[nodiscard]] bool Contains(std::string_view fragment) const;

private:
    std::deque<std::string> lines;
    size_t dropped = 0;
    std::FILE* file = nullptr;
    bool echo = true;
};

}  // namespace ts

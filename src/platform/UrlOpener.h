#pragma once
// Opening an address with the system (browser or store app).
#include <string>
#include <vector>

namespace ts {

class Log;

// Why an address is refused, or empty when it may be opened: only http://host..., https://host...
// and the store link form market://details?id=PACKAGE[&key=value...], in printable ASCII without
// spaces, quotes or backslashes.
[[nodiscard]] std::string RefusalReason(const std::string& url);

// Every opener puts the same check in front of its system: an address it refuses is logged with
// the reason ("Open address refused: ..."), one it takes as "Open address: URL", in every build,
// so that a run's log tells what a click opened.
class UrlOpener {
public:
    explicit UrlOpener(Log& l) : log(l) {}
    virtual ~UrlOpener() = default;
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;
    // True when the address passed the check and was handed to the system.
    bool Open(const std::string& url);

protected:
    // Hands a checked address to the system; false (logged here) when that failed.
    virtual bool Launch(const std::string& url) = 0;
    Log& log;
};

// Remembers the addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener : public UrlOpener {
public:
    using UrlOpener::UrlOpener;
    std::vector<std::string> opened;

protected:
    bool Launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace ts

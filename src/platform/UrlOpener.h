#pragma once
// Opening an address with the system (browser or store app).
#include <string>
#include <vector>

namespace ts {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed to the system; refused addresses are logged by the opener.
    virtual bool Open(const std::string& url) = 0;
};

// Remembers the addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace ts

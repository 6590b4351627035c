#pragma once
// Opens addresses in a new browser tab (window.open, without handing the game's page to the new
// one), under the same address checks as the desktop opener.
#include "platform/UrlOpener.h"

namespace ts {
class Log;
}

namespace ts::web {

class BrowserUrlOpener : public UrlOpener {
public:
    explicit BrowserUrlOpener(Log& l) : log(l) {}
    bool Open(const std::string& url) override;

private:
    Log& log;
};

}  // namespace ts::web

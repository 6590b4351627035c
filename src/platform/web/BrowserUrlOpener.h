#pragma once
// Opens addresses in a new browser tab (window.open, without handing the game's page to the new
// one), under the same address checks as the desktop opener.
#include "platform/UrlOpener.h"

namespace ts::web {

class BrowserUrlOpener : public UrlOpener {
public:
    using UrlOpener::UrlOpener;

protected:
    bool Launch(const std::string& url) override;
};

}  // namespace ts::web

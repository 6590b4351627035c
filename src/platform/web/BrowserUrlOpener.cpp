#include "platform/web/BrowserUrlOpener.h"

#include <emscripten/emscripten.h>

#include "platform/Log.h"
#include "platform/sdl/SystemUrlOpener.h"

namespace {
// With "noopener" the browser hands back no window, so there is nothing to check afterwards.
EM_JS(void, ts_open_window, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
}  // namespace

namespace ts::web {

bool BrowserUrlOpener::Open(const std::string& url) {
    // The same checks as on the desktop: http(s) with a clean host, or a store link.
    if (std::string why = sdl::RefusalReason(url); !why.empty()) {
        log.Write("Open address refused: " + why);
        return false;
    }
    ts_open_window(url.c_str());
    return true;
}

}  // namespace ts::web

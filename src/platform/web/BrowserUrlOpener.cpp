#include "platform/web/BrowserUrlOpener.h"

#include <emscripten/emscripten.h>


namespace {
// With "noopener" the browser hands back no window, so there is nothing to check afterwards.
EM_JS(void, ts_open_window, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
}  // namespace

namespace ts::web {

bool BrowserUrlOpener::Launch(const std::string& url) {
    ts_open_window(url.c_str());
    return true;
}

}  // namespace ts::web

// Placeholder until the desktop backend lands: the program builds and runs headless.
#include "platform/sdl/Desktop.h"

#include "platform/Log.h"

namespace ts::sdl {

std::unique_ptr<Backend> CreateWindowBackend(const DesktopOptions&, Log& log) {
    log.Write("Desktop backend: not available in this build");
    return nullptr;
}
std::unique_ptr<Audio> CreateOpenAlAudio(Log&) { return nullptr; }
std::unique_ptr<UrlOpener> CreateSystemUrlOpener(Log&) { return nullptr; }
std::unique_ptr<OffscreenPainter> CreateOffscreenPainter(ScreenSize, std::vector<std::string>, Log& log) {
    log.Write("Screenshots: not available in this build");
    return nullptr;
}

}  // namespace ts::sdl

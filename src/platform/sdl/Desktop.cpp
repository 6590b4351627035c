/*
 * Gives the rest of the program its desktop window, sound, address opener and offscreen painter
 * through the platform interfaces alone: each factory forwards to one concrete class, so callers
 * need not include the headers of those classes.
 */
#include "platform/sdl/Desktop.h"

#include "platform/Log.h"
#include "platform/sdl/OpenAlAudio.h"
#include "platform/sdl/SoftwarePainter.h"
#include "platform/sdl/SystemUrlOpener.h"
#include "platform/sdl/WindowBackend.h"

namespace ts::sdl {

std::unique_ptr<Backend> CreateWindowBackend(const DesktopOptions& options, Log& log) {
    return WindowBackend::Create(options, log);
}

std::unique_ptr<Audio> CreateOpenAlAudio(Log& log) { return OpenAlAudio::Create(log); }

std::unique_ptr<UrlOpener> CreateSystemUrlOpener(Log& log) { return std::make_unique<SystemUrlOpener>(log); }

std::unique_ptr<OffscreenPainter> CreateOffscreenPainter(ScreenSize size, std::vector<std::string> assetRoots, Log& log) {
    return SoftwarePainter::Create(size, std::move(assetRoots), log);
}

}  // namespace ts::sdl

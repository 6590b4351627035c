// The headless runner's input script, line by line and as a file.
#include "FuzzSupport.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ts;
    std::filesystem::path file = fuzz::WriteInput("input.txt", data, size);
    Log log;
    log.SetEcho(false);
    HeadlessBackend backend({1280, 800}, 1.0 / 60.0);
    backend.LoadScript(file.string(), log);
    std::vector<InputEvent> events;
    for (int i = 0; i < 8; ++i) backend.PollEvents(events);
    return 0;
}

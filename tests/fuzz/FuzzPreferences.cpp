// The preferences file: whatever it holds, loading keeps the values that can be held, a save
// succeeds, and what was saved reads back exactly.
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ts;
    std::filesystem::remove_all(fuzz::Scratch() / "prefs");
    std::filesystem::path file = fuzz::WriteInput("prefs/preferences.json", data, size);
    Log log;
    log.SetEcho(false);
    std::map<std::string, Preferences::Value> saved;
    {
        FilePreferences p(file.string(), log);
        p.SetInt("form", 2);
        if (!p.Save()) {
            std::fprintf(stderr, "a save failed: %s\n", log.Lines().empty() ? "" : log.Lines().back().c_str());
            std::abort();
        }
        saved = p.All();
    }
    Log again;
    again.SetEcho(false);
    FilePreferences back(file.string(), again);
    if (back.All() != saved || !again.Lines().empty()) {
        std::fprintf(stderr, "the saved store does not read back as saved\n");
        std::abort();
    }
    return 0;
}

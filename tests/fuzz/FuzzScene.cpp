// Scenes, templates and forms as the game loads them: the input is written as a scene and as a
// template of the same name (so it can include itself), loaded through the engine over the
// shipped assets, and run for a few frames.
#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"
#include "platform/headless/HeadlessBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ts;
    fuzz::WriteInput("scenes/Fuzz.json", data, size);
    fuzz::WriteInput("Prefabs/Fuzz.json", data, size);
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterAllComponents(r);
        return r;
    }();
    Log log;
    log.SetEcho(false);
    HeadlessBackend backend({640, 400}, 1.0 / 60.0);
    MemoryPreferences prefs;
    FakeDevice device;
    NullAudio audio;
    RecordingUrlOpener opener(log);
    {
        Engine engine({backend, prefs, device, log, audio, opener, registry},
                      {fuzz::Scratch().string(), TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR});
        if (engine.LoadSceneNow("Fuzz")) {
            for (int i = 0; i < 3; ++i) engine.Step();
            (void)engine.DumpStateText();
        }
        engine.Instantiate("Prefabs/Fuzz", {0, 0, 0});
        engine.Step();
    }
    return 0;
}

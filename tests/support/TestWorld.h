#pragma once
// A headless engine for tests: in-memory preferences, a fake device, silent audio, a recording
// address opener, and a private asset folder (searched first) that a test can write into.
//
// When the last world of a test goes, the event bus must be empty: a handler left behind holds a
// pointer to an object that is gone. The test binary reports a leftover as a test failure (see
// BusCheck.cpp); anything else that uses the world (the benchmarks) stops with a message.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"
#include "platform/headless/HeadlessBackend.h"
#include "play/EventManager.h"

namespace ts::test {

// What to do with a handler left on the bus; the test binary puts a test failure here.
inline void (*busLeftoverReporter)(const std::string& what) = [](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
};

// The bus's lists with a handler still on them, e.g. "OnSoundEvent: 1", or empty.
[[nodiscard]] inline std::string BusLeftovers() {
    std::string out;
    auto note = [&out](const char* name, size_t n) {
        if (n) out += (out.empty() ? "" : ", ") + std::string(name) + ": " + std::to_string(n);
    };
    note("OnBacklightEvent", EventManager::OnBacklightEvent().Count());
    note("OnCheckFinishEvent", EventManager::OnCheckFinishEvent().Count());
    note("OnSoundEvent", EventManager::OnSoundEvent().Count());
    return out;
}

class TestWorld {
public:
    // `laterRoots` are searched after the shipped assets (the player's data folder).
    explicit TestWorld(ScreenSize size = {1280, 800}, double dt = 1.0 / 60.0, std::vector<std::string> laterRoots = {})
        : dir(MakeDir()), backend(size, dt) {
        log.SetEcho(false);
        RegisterAllComponents(registry);
        std::vector<std::string> roots{dir.string(), TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR};
        roots.insert(roots.end(), laterRoots.begin(), laterRoots.end());
        engine = std::make_unique<Engine>(EngineServices{backend, prefs, device, log, audio, opener, registry}, roots);
        ++Alive();
    }
    ~TestWorld() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        // Only the last world can tell: another one still open may hold handlers of its own.
        if (--Alive() == 0)
            if (std::string left = BusLeftovers(); !left.empty())
                busLeftoverReporter("Handlers left on the event bus after the world went: " + left);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Writes `assets/<path>.json` into the private asset folder.
    void WriteAsset(const std::string& path, const nlohmann::ordered_json& j) { WriteText(path + ".json", j.dump(2)); }
    void WriteText(const std::string& relFile, const std::string& text) {
        auto p = dir / relFile;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // The real game screen with its `fillView` and `winnableDeal` switches off, from now on: a
    // board that fits keeps the form's own place and scale, so tests can measure it in the form's
    // units, and its faces lie where the form puts them (only renamed), so tests know which pair.
    void AtFormScale() {
        std::ifstream in(std::string(TWINSTACK_ASSET_DIR) + "/scenes/GameScene.json");
        auto scene = nlohmann::ordered_json::parse(in);
        for (auto& o : scene["objects"]) {
            if (!o.contains("components") || !o["components"].contains("GameScene")) continue;
            o["components"]["GameScene"]["fillView"] = false;
            o["components"]["GameScene"]["winnableDeal"] = false;
        }
        WriteAsset("scenes/GameScene", scene);
    }
    // Writes a scene and loads it at once.
    bool Scene(const std::string& name, const nlohmann::ordered_json& scene) {
        WriteAsset("scenes/" + name, scene);
        return engine->LoadSceneNow(name);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step();
    }
    // Runs frames until `pred` holds or `maxFrames` have passed; true when it held.
    template <class P>
    bool StepUntil(P pred, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            engine->Step();
        }
        return pred();
    }
    // Input delivered in the next frame.
    void Tap(Vec2 pixel) {
        InputEvent e{InputEvent::Type::PointerDown};
        e.position = pixel;
        backend.Schedule(backend.Frame() + 1, e);
    }
    void TapWorld(Vec2 world) { Tap(engine->WorldToScreen(world)); }
    void Back() { backend.Schedule(backend.Frame() + 1, InputEvent{InputEvent::Type::BackKey}); }
    void Press(const std::string& name) {
        InputEvent e{InputEvent::Type::PressButton};
        e.name = name;
        backend.Schedule(backend.Frame() + 1, e);
    }
    void Wheel(float d) {
        InputEvent e{InputEvent::Type::Wheel};
        e.delta = d;
        backend.Schedule(backend.Frame() + 1, e);
    }

    Engine& E() { return *engine; }
    Engine* operator->() { return engine.get(); }

    std::filesystem::path dir;
    HeadlessBackend backend;
    MemoryPreferences prefs;
    FakeDevice device;
    Log log;
    NullAudio audio;
    RecordingUrlOpener opener{log};
    ComponentRegistry registry;
    std::unique_ptr<Engine> engine;

private:
    static int& Alive() {
        static int n = 0;
        return n;
    }
    static std::filesystem::path MakeDir() {
        auto base = std::filesystem::temp_directory_path() / "twinstack-test-XXXXXX";
        std::string s = base.string();
        if (!mkdtemp(s.data())) throw std::runtime_error("mkdtemp failed");
        return s;
    }
};

}  // namespace ts::test

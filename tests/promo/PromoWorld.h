#pragma once
// A headless engine for the ads and promotion tests: the real HTTP client, an ads network of the
// test's choosing, and an address opener that records what it would open (after the same check
// every opener makes). Plus a real HTTP server on 127.0.0.1 for the feed.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSetup.h"
#include "platform/AdsNetwork.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"
#include "platform/curl/CurlHttp.h"
#include "platform/headless/HeadlessBackend.h"

namespace ts::test {

// Keeps what each save wrote, so a test can tell a flushed value from a pending one.
class SavingPreferences : public MemoryPreferences {
public:
    std::map<std::string, Value> saved;
    bool Save() override {
        saved = values;
        return MemoryPreferences::Save();
    }
    [[nodiscard]] int32_t SavedInt(const std::string& key) const {
        auto it = saved.find(key);
        return it != saved.end() && std::holds_alternative<int32_t>(it->second) ? std::get<int32_t>(it->second) : -1;
    }
};

class PromoWorld {
public:
    explicit PromoWorld(AdsNetwork* ads = nullptr, ScreenSize size = {1280, 800})
        : backend(size, 1.0 / 60.0), opener(log) {
        log.SetEcho(false);
        RegisterAllComponents(registry);
        engine = std::make_unique<Engine>(
            EngineServices{backend, prefs, device, log, audio, opener, registry, &http, ads},
            std::vector<std::string>{TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR});
    }
    ~PromoWorld() { engine.reset(); }
    PromoWorld(const PromoWorld&) = delete;
    PromoWorld& operator=(const PromoWorld&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step();
    }
    // Steps frames, letting real time pass for the network, until `pred` holds or `seconds` of
    // real time have gone; true when it held.
    template <class P>
    bool RunUntil(P pred, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Back() { backend.Schedule(backend.Frame() + 1, InputEvent{InputEvent::Type::BackKey}); }
    void Tap(Vec2 pixel) {
        InputEvent e{InputEvent::Type::PointerDown};
        e.position = pixel;
        backend.Schedule(backend.Frame() + 1, e);
    }
    void Press(const std::string& name) {
        InputEvent e{InputEvent::Type::PressButton};
        e.name = name;
        backend.Schedule(backend.Frame() + 1, e);
    }
    [[nodiscard]] size_t Count(const std::string& line) const {
        size_t n = 0;
        for (auto& l : log.Lines()) n += l.find(line) != std::string::npos;
        return n;
    }

    Engine& E() { return *engine; }
    Engine* operator->() { return engine.get(); }

    HeadlessBackend backend;
    SavingPreferences prefs;
    FakeDevice device;
    Log log;
    NullAudio audio;
    RecordingUrlOpener opener;
    CurlHttp http;
    ComponentRegistry registry;
    std::unique_ptr<Engine> engine;
};

// An HTTP server on 127.0.0.1 and a port of its own, serving what the test registers.
class LoopbackServer {
public:
    LoopbackServer() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    [[nodiscard]] std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    std::atomic<bool> stopping{false};
    int port = 0;

private:
    std::thread thread;
};

}  // namespace ts::test

// Twinstack: the game in a window, or headless for tests, automation and bug reports.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AssetRoots.h"
#include "app/Options.h"
#include "app/GameSetup.h"
#include "play/PlayerSettings.h"
#include "editor/Editor.h"
#include "platform/AdsNetwork.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/UrlOpener.h"
#include "platform/UserData.h"
#include "platform/curl/CurlHttp.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/Desktop.h"
#include "play/Lesson.h"
#include "play/DealCode.h"
#include "play/DealRequest.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"
#include "play/UserForms.h"

namespace {

// The device, with the clock fixed when the command line asks for it, or moved to another date.
class ProgramDevice : public ts::SystemDevice {
public:
    ProgramDevice(std::string id, std::optional<long long> ticks, std::optional<ts::Date> today)
        : SystemDevice(std::move(id)), fixed(ticks), today(today) {}
    int64_t ClockTicks() override {
        const int64_t t = fixed ? *fixed : SystemDevice::ClockTicks();
        return today ? ts::TicksOnDate(t, *today) : t;
    }

private:
    std::optional<long long> fixed;
    std::optional<ts::Date> today;
};

namespace keys = ts::prefkeys;

// The window's place from the last run, if one was stored.
std::optional<ts::sdl::WindowPlace> RememberedWindow(ts::Preferences& prefs) {
    if (!prefs.HasKey(keys::kWindowWidth) || !prefs.HasKey(keys::kWindowHeight)) return std::nullopt;
    ts::sdl::WindowPlace p;
    p.rect = {prefs.GetInt(keys::kWindowX, 0), prefs.GetInt(keys::kWindowY, 0), prefs.GetInt(keys::kWindowWidth, 0),
              prefs.GetInt(keys::kWindowHeight, 0)};
    p.fullscreen = prefs.GetInt(keys::kWindowFullscreen, 0) == 1;
    p.maximised = prefs.GetInt(keys::kWindowMaximised, 0) == 1;
    return p;
}

void RememberWindow(ts::Preferences& prefs, const ts::sdl::WindowPlace& p) {
    prefs.SetInt(keys::kWindowX, p.rect.x);
    prefs.SetInt(keys::kWindowY, p.rect.y);
    prefs.SetInt(keys::kWindowWidth, p.rect.width);
    prefs.SetInt(keys::kWindowHeight, p.rect.height);
    prefs.SetInt(keys::kWindowFullscreen, p.fullscreen ? 1 : 0);
    prefs.SetInt(keys::kWindowMaximised, p.maximised ? 1 : 0);
}

// The preferences store: the file asked for, the player's own, or (headless) one in memory.
std::unique_ptr<ts::Preferences> OpenPreferences(const ts::Options& opt, ts::Log& log) {
    if (!opt.prefs.empty()) return std::make_unique<ts::FilePreferences>(opt.prefs, log);
    if (opt.headless) return std::make_unique<ts::MemoryPreferences>();
    return std::make_unique<ts::FilePreferences>(ts::FilePreferences::DefaultPath(), log);
}

// Before anything is made: scenes show their texts in the language loaded here.
void SpeakLanguage(const ts::Options& opt, ts::Preferences& prefs, const std::vector<std::string>& roots, ts::Log& log) {
    const std::vector<std::string> systemLanguages = ts::SystemLanguages([](const char* v) { return std::getenv(v); });
    ts::SetSystemLanguages(systemLanguages);
    ts::LoadLanguage(opt.language.empty() ? ts::GameLanguage(prefs, systemLanguages) : ts::ChooseLanguage({opt.language}),
                     roots, log);
}

// What the engine draws on, plays through and opens addresses with.
struct Devices {
    std::unique_ptr<ts::Backend> backend;
    std::unique_ptr<ts::Audio> audio;
    std::unique_ptr<ts::UrlOpener> opener;
    ts::HeadlessBackend* headless = nullptr;  // the backend, when the run is headless
};

// No window and no sound: scripted input, and a painter when a screenshot is asked for.
std::optional<Devices> OpenHeadless(const ts::Options& opt, const std::vector<std::string>& roots, ts::Log& log) {
    auto hb = std::make_unique<ts::HeadlessBackend>(opt.size, opt.dt);
    if (!opt.input.empty() && !hb->LoadScript(opt.input, log)) return std::nullopt;
    if (!opt.screenshot.empty()) {
        hb->SetPainter(ts::sdl::CreateOffscreenPainter(opt.size, roots, log));
        hb->SetDrawFrame(static_cast<uint64_t>(opt.frames));
    }
    Devices d;
    d.headless = hb.get();
    d.backend = std::move(hb);
    return d;
}

// A window where the last run left it (its place kept as it changes), sound, and the system's opener.
std::optional<Devices> OpenWindow(const ts::Options& opt, ts::Preferences& prefs, const std::vector<std::string>& roots,
                                  ts::Log& log) {
    ts::sdl::DesktopOptions w;
    if (opt.sizeGiven) w.size = opt.size;
    w.remembered = RememberedWindow(prefs);
    w.placeChanged = [&prefs](const ts::sdl::WindowPlace& p) { RememberWindow(prefs, p); };
    w.assetRoots = roots;
    w.appId = TWINSTACK_APP_ID;  // the name of the installed desktop entry and icon
    Devices d;
    d.backend = ts::sdl::CreateWindowBackend(w, log);
    if (!d.backend) {
        std::fprintf(stderr, "twinstack: no window could be opened; try --headless\n");
        return std::nullopt;
    }
    d.audio = ts::sdl::CreateOpenAlAudio(log);
    d.opener = ts::sdl::CreateSystemUrlOpener(log);
    return d;
}

std::optional<Devices> OpenDevices(const ts::Options& opt, ts::Preferences& prefs, const std::vector<std::string>& roots,
                                   ts::Log& log) {
    std::optional<Devices> d = opt.headless ? OpenHeadless(opt, roots, log) : OpenWindow(opt, prefs, roots, log);
    if (!d) return d;
    if (!d->audio) d->audio = std::make_unique<ts::NullAudio>();
    if (!d->opener) d->opener = std::make_unique<ts::RecordingUrlOpener>(log);
    return d;
}

std::string FirstSceneName(const ts::Options& opt) {
    if (opt.editor) return "EditorScene";
    if (!opt.scene.empty()) return opt.scene;
    if (!opt.deal.empty()) return "GameScene";
    return ts::FirstScene();
}

// Loads the first scene; false (logged) when it cannot be.
bool OpenFirstScene(ts::Engine& engine, const ts::Options& opt, ts::Preferences& prefs, bool headless, ts::Log& log) {
    const std::string first = FirstSceneName(opt);
    if (!opt.deal.empty()) ts::RequestDeal(engine, opt.deal);
    if (!engine.LoadSceneNow(first)) {
        log.Write("The first scene \"" + first + "\" cannot be loaded; stopping");
        return false;
    }
    // A first start in a window opens the lesson over the menu; runs for tests and automation
    // (headless, a scene or the editor asked for) never do.
    if (!headless && !opt.editor && opt.scene.empty() && opt.deal.empty() && ts::LessonDue(prefs)) ts::StartLesson(engine);
    if (auto* editor = engine.FindComponent<ts::Editor>()) editor->openForm = opt.editForm;
    return true;
}

// The state dump and the screenshot a headless run was asked for; 1 when one cannot be written.
int WriteRunResults(ts::Engine& engine, const ts::Options& opt, ts::HeadlessBackend& headless, ts::Log& log) {
    int code = 0;
    if (!opt.dumpState.empty()) {
        std::ofstream out(opt.dumpState);
        out << engine.DumpStateText() << "\n";
        if (!out) {
            log.Write("Cannot write the state dump to " + opt.dumpState);
            code = 1;
        }
    }
    if (!opt.screenshot.empty() && (!headless.Painter() || !headless.Painter()->SavePng(opt.screenshot))) {
        log.Write("Cannot write the screenshot to " + opt.screenshot);
        code = 1;
    }
    return code;
}

// The frame loop: a headless run for its frames (or until a scripted close), a window until it is closed.
int Run(ts::Engine& engine, const ts::Options& opt, ts::Preferences& prefs, ts::HeadlessBackend* headless, ts::Log& log) {
    ts::RemoveStaleGameTemporaries(engine);  // left by saves of runs that were killed
    ts::ApplyTextSize(engine);
    const bool loaded = OpenFirstScene(engine, opt, prefs, headless != nullptr, log);
    if (!headless) {
        while (loaded && !engine.QuitRequested()) engine.Step();
        return loaded ? 0 : 1;
    }
    for (long i = 0; loaded && i < opt.frames && !engine.QuitRequested(); ++i) engine.Step();
    const int written = WriteRunResults(engine, opt, *headless, log);
    return loaded ? written : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ts::Options opt;
    if (auto code = ts::ParseOptions(argc, argv, opt)) return *code;

    ts::Log log;
    if (!opt.logFile.empty() && !log.OpenFile(opt.logFile))
        std::fprintf(stderr, "twinstack: cannot open log file %s\n", opt.logFile.c_str());

    std::vector<std::string> roots = ts::AssetRoots(opt.assets, ts::ExecutableDir(argc > 0 ? argv[0] : nullptr), log);
    // The player's own forms (made with the editor) come after everything the game ships.
    if (std::string user = ts::UserDataDir(); !user.empty()) roots.push_back(user);

    ts::ComponentRegistry registry;
    ts::RegisterAllComponents(registry);
    ts::RegisterEditorComponents(registry);
    ProgramDevice device(ts::PackageIdentifier(), opt.headless ? opt.clockTicks : std::nullopt, opt.today);

    std::unique_ptr<ts::Preferences> prefs = OpenPreferences(opt, log);
    ts::InstallRecordRules(*prefs);
    SpeakLanguage(opt, *prefs, roots, log);
    // The player's forms saved under numbers that shipped forms now have move into their own
    // range before anything reads them; a run that keeps its preferences in memory leaves them.
    const std::string gamesFolder = opt.data ? *opt.data : opt.headless ? std::string() : ts::UserDataDir();
    if (!opt.headless || !opt.prefs.empty()) ts::RenumberUserForms(ts::UserDataDir(), gamesFolder, *prefs, log);

    std::optional<Devices> devices = OpenDevices(opt, *prefs, roots, log);
    if (!devices) return 1;
    ts::CurlHttp http;
    std::unique_ptr<ts::AdsNetwork> ads = ts::CreateAdsNetwork();

    int code = 0;
    {
        ts::Engine engine(
            {*devices->backend, *prefs, device, log, *devices->audio, *devices->opener, registry, &http, ads.get()}, roots);
        // A headless run leaves no unfinished game in the player's folder unless asked to.
        engine.SetDataFolder(gamesFolder);
        code = Run(engine, opt, *prefs, devices->headless, log);
    }
    prefs->SaveBeforeExit();
    return code;
}

// Twinstack: the game in a window, or headless for tests, automation and bug reports.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AssetRoots.h"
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

const char* kUsage =
    "Usage: twinstack [options]\n"
    "\n"
    "  --headless            run without a window or sound device, at a fixed frame time\n"
    "  --frames N            headless: number of frames to run (default 60)\n"
    "  --dt SECONDS          headless: frame time (default 1/60)\n"
    "  --scene NAME          open this scene instead of the main menu\n"
    "  --editor [FORM]       open the layout editor, on a shipped or saved form (Small3) if named\n"
    "  --input FILE          headless: scripted input, one event a line:\n"
    "                          FRAME tap X Y | FRAME rtap X Y | FRAME key escape |\n"
    "                          FRAME press OBJECTNAME | FRAME wheel DELTA | FRAME move X Y |\n"
    "                          FRAME drag X1 Y1 X2 Y2 | FRAME key left (and other key names)\n"
    "                        (screen pixels, origin bottom-left; frames count from 1)\n"
    "  --dump-state FILE     headless: write the final state as JSON\n"
    "  --screenshot FILE.png headless: draw the last frame into a PNG\n"
    "  --size WxH            screen (headless, default 1280x800) or window size in pixels\n"
    "                        (a window otherwise opens where it was left, or at 16:10 of the display)\n"
    "  --prefs FILE          preferences file (default: the user's store; headless: in memory)\n"
    "  --clock-ticks N       headless: fix the device clock (100 ns ticks), for repeatable deals\n"
    "  --log FILE            also write the diagnostic log to FILE (started afresh)\n"
    "  --assets DIR          look for assets in DIR first\n"
    "  --language CODE       speak this language (de, pt_BR, ...; en for English) instead of\n"
    "                        the stored choice or the system's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)\n"
    "  --data DIR            keep unfinished games in DIR (default: the user's data folder;\n"
    "                        headless runs keep none unless given one)\n"
    "  --deal CODE           open the game screen on the deal of that code (Medium2-48213)\n"
    "  --today YYYY-MM-DD    take this date as today (the daily deal, its calendar and streaks)\n"
    "  --help, --version\n";

struct Options {
    bool headless = false;
    long frames = 60;
    double dt = 1.0 / 60.0;
    std::string scene;
    bool editor = false;
    std::string editForm;
    std::string input;
    std::string dumpState;
    std::string screenshot;
    ts::ScreenSize size{1280, 800};
    bool sizeGiven = false;  // a window then opens at this size instead of its own choice
    std::string prefs;
    std::optional<long long> clockTicks;
    std::string logFile;
    std::string assets;
    std::string language;
    std::optional<std::string> data;
    std::string deal;
    std::optional<ts::Date> today;
};

bool ParseSize(const std::string& s, ts::ScreenSize& out) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
        w > 16384 || h > 16384)
        return false;
    out = {w, h};
    return true;
}

// Returns an exit code when the program should stop right away.
std::optional<int> Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "twinstack: %s needs %s\n", a.c_str(), what);
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        try {
            if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a == "--version") {
                std::printf("twinstack %s\n", TWINSTACK_VERSION);
                return 0;
            } else if (a == "--headless") {
                o.headless = true;
            } else if (a == "--frames") {
                auto v = value("a number");
                if (!v) return 2;
                o.frames = std::stol(*v);
                if (o.frames < 0) throw std::invalid_argument("negative");
            } else if (a == "--dt") {
                auto v = value("seconds");
                if (!v) return 2;
                o.dt = std::stod(*v);
                if (!(o.dt > 0 && o.dt <= 1)) throw std::invalid_argument("range");
            } else if (a == "--scene") {
                auto v = value("a scene name");
                if (!v) return 2;
                o.scene = *v;
            } else if (a == "--editor") {
                o.editor = true;
                if (i + 1 < argc && argv[i + 1][0] != '-') o.editForm = argv[++i];
            } else if (a == "--input") {
                auto v = value("a file");
                if (!v) return 2;
                o.input = *v;
            } else if (a == "--dump-state") {
                auto v = value("a file");
                if (!v) return 2;
                o.dumpState = *v;
            } else if (a == "--screenshot") {
                auto v = value("a file");
                if (!v) return 2;
                o.screenshot = *v;
            } else if (a == "--size") {
                auto v = value("WxH");
                if (!v) return 2;
                if (!ParseSize(*v, o.size)) throw std::invalid_argument("size");
                o.sizeGiven = true;
            } else if (a == "--prefs") {
                auto v = value("a file");
                if (!v) return 2;
                o.prefs = *v;
            } else if (a == "--clock-ticks") {
                auto v = value("a number");
                if (!v) return 2;
                o.clockTicks = std::stoll(*v);
            } else if (a == "--log") {
                auto v = value("a file");
                if (!v) return 2;
                o.logFile = *v;
            } else if (a == "--data") {
                auto v = value("a folder");
                if (!v) return 2;
                o.data = *v;
            } else if (a == "--deal") {
                auto v = value("a deal code");
                if (!v) return 2;
                std::string why;
                if (!ts::ParseDealCode(*v, why)) {
                    std::fprintf(stderr, "twinstack: bad deal code %s: %s\n", v->c_str(), why.c_str());
                    return 2;
                }
                o.deal = *v;
            } else if (a == "--today") {
                auto v = value("a date");
                if (!v) return 2;
                o.today = ts::ParseDate(*v);
                if (!o.today) {
                    std::fprintf(stderr, "twinstack: --today takes a date as YYYY-MM-DD, not %s\n", v->c_str());
                    return 2;
                }
            } else if (a == "--language") {
                auto v = value("a language code");
                if (!v) return 2;
                o.language = *v;
            } else if (a == "--assets") {
                auto v = value("a folder");
                if (!v) return 2;
                o.assets = *v;
            } else {
                std::fprintf(stderr, "twinstack: unknown option %s\n\n%s", a.c_str(), kUsage);
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "twinstack: bad value for %s\n", a.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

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

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (auto code = Parse(argc, argv, opt)) return *code;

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

    std::unique_ptr<ts::Preferences> prefs;
    if (!opt.prefs.empty())
        prefs = std::make_unique<ts::FilePreferences>(opt.prefs, log);
    else if (opt.headless)
        prefs = std::make_unique<ts::MemoryPreferences>();
    else
        prefs = std::make_unique<ts::FilePreferences>(ts::FilePreferences::DefaultPath(), log);
    ts::InstallRecordRules(*prefs);
    // Before anything is made: scenes show their texts in the language loaded here.
    const std::vector<std::string> systemLanguages = ts::SystemLanguages([](const char* v) { return std::getenv(v); });
    ts::SetSystemLanguages(systemLanguages);
    ts::LoadLanguage(opt.language.empty() ? ts::GameLanguage(*prefs, systemLanguages) : ts::ChooseLanguage({opt.language}),
                     roots, log);
    // The player's forms saved under numbers that shipped forms now have move into their own
    // range before anything reads them; a run that keeps its preferences in memory leaves them.
    const std::string gamesFolder = opt.data ? *opt.data : opt.headless ? std::string() : ts::UserDataDir();
    if (!opt.headless || !opt.prefs.empty()) ts::RenumberUserForms(ts::UserDataDir(), gamesFolder, *prefs, log);

    std::unique_ptr<ts::Backend> backend;
    std::unique_ptr<ts::Audio> audio;
    std::unique_ptr<ts::UrlOpener> opener;
    ts::HeadlessBackend* headless = nullptr;
    if (opt.headless) {
        auto hb = std::make_unique<ts::HeadlessBackend>(opt.size, opt.dt);
        if (!opt.input.empty() && !hb->LoadScript(opt.input, log)) return 1;
        if (!opt.screenshot.empty()) {
            hb->SetPainter(ts::sdl::CreateOffscreenPainter(opt.size, roots, log));
            hb->SetDrawFrame(static_cast<uint64_t>(opt.frames));
        }
        headless = hb.get();
        backend = std::move(hb);
    } else {
        ts::sdl::DesktopOptions d;
        if (opt.sizeGiven) d.size = opt.size;
        d.remembered = RememberedWindow(*prefs);
        d.placeChanged = [&prefs = *prefs](const ts::sdl::WindowPlace& p) { RememberWindow(prefs, p); };
        d.assetRoots = roots;
        d.appId = TWINSTACK_APP_ID;  // the name of the installed desktop entry and icon
        backend = ts::sdl::CreateWindowBackend(d, log);
        if (!backend) {
            std::fprintf(stderr, "twinstack: no window could be opened; try --headless\n");
            return 1;
        }
        audio = ts::sdl::CreateOpenAlAudio(log);
        opener = ts::sdl::CreateSystemUrlOpener(log);
    }
    if (!audio) audio = std::make_unique<ts::NullAudio>();
    if (!opener) opener = std::make_unique<ts::RecordingUrlOpener>(log);

    ts::CurlHttp http;
    std::unique_ptr<ts::AdsNetwork> ads = ts::CreateAdsNetwork();

    int code = 0;
    {
        ts::Engine engine({*backend, *prefs, device, log, *audio, *opener, registry, &http, ads.get()}, roots);
        // A headless run leaves no unfinished game in the player's folder unless asked to.
        engine.SetDataFolder(gamesFolder);
        ts::RemoveStaleGameTemporaries(engine);  // left by saves of runs that were killed
        ts::ApplyTextSize(engine);
        std::string first = opt.editor          ? "EditorScene"
                            : !opt.scene.empty() ? opt.scene
                            : !opt.deal.empty()  ? "GameScene"
                                                 : ts::FirstScene();
        if (!opt.deal.empty()) ts::RequestDeal(engine, opt.deal);
        const bool loaded = engine.LoadSceneNow(first);
        // A first start in a window opens the lesson over the menu; runs for tests and automation
        // (headless, a scene or the editor asked for) never do.
        if (loaded && !headless && !opt.editor && opt.scene.empty() && opt.deal.empty() && ts::LessonDue(*prefs))
            ts::StartLesson(engine);
        if (auto* editor = engine.FindComponent<ts::Editor>(); loaded && editor) editor->openForm = opt.editForm;
        if (!loaded) {
            log.Write("The first scene \"" + first + "\" cannot be loaded; stopping");
            code = 1;
        } else if (headless) {
            for (long i = 0; i < opt.frames && !engine.QuitRequested(); ++i) engine.Step();
        } else {
            while (!engine.QuitRequested()) engine.Step();
        }
        if (headless && !opt.dumpState.empty()) {
            std::ofstream out(opt.dumpState);
            out << engine.DumpStateText() << "\n";
            if (!out) {
                log.Write("Cannot write the state dump to " + opt.dumpState);
                code = 1;
            }
        }
        if (headless && !opt.screenshot.empty()) {
            if (!headless->Painter() || !headless->Painter()->SavePng(opt.screenshot)) {
                log.Write("Cannot write the screenshot to " + opt.screenshot);
                code = 1;
            }
        }
    }
    prefs->SaveBeforeExit();
    return code;
}

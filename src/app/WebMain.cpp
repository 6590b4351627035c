// Twinstack in the browser: the same game on the web backend, run from the page's animation frame.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "play/PlayerSettings.h"
#include "platform/AdsNetwork.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/Translate.h"
#include "platform/UrlOpener.h"
#include "platform/sdl/OpenAlAudio.h"
#include "platform/web/BrowserPreferences.h"
#include "platform/web/BrowserUrlOpener.h"
#include "platform/web/FetchHttp.h"
#include "platform/web/GlPainter.h"
#include "platform/web/LateSounds.h"
#include "play/GameScene.h"
#include "play/Lesson.h"
#include "play/DealCode.h"
#include "play/DealRequest.h"
#include "play/PrefKeys.h"
#include "promo/PromoFeed.h"
#include "platform/web/WebBackend.h"
#include "play/SavedGame.h"

namespace {

// Everything the running game needs; made once and kept for the life of the page.
struct WebGame {
    ts::Log log;
    ts::ComponentRegistry registry;
    std::unique_ptr<ts::SystemDevice> device;
    std::unique_ptr<ts::web::BrowserPreferences> prefs;
    std::unique_ptr<ts::web::WebBackend> backend;
    std::unique_ptr<ts::Audio> audio;
    ts::web::LateSounds* late = nullptr;  // the audio above, which takes sounds that come later
    std::unique_ptr<ts::UrlOpener> opener;
    std::unique_ptr<ts::AdsNetwork> ads;
    ts::web::FetchHttp http;
    std::unique_ptr<ts::Engine> engine;
    bool menuShown = false;
    bool quitHandled = false;
    std::string scene;  // the scene the page was last told of
    // Time spent in the last frames' steps (engine and drawing submission), for the figures.
    std::array<double, 240> stepMs{};
    uint64_t steps = 0;
    std::string text;  // what the last exported call handed back
    // The data folder (unfinished games) lives in memory and is written back to the page's
    // lasting storage after each change; one write-back at a time.
    uint64_t dataSynced = 0;
    bool dataSyncing = false;
};

WebGame* game = nullptr;

// The clearing search's time in one frame of the browser, in milliseconds.
constexpr float kBrowserSearchSliceMs = 0.75F;

// Where the page writes the music loop it makes.
const char* const kMusicFile = "/generated/Sounds/music.wav";

// Tells the page which screen shows.
EM_JS(void, ts_page_scene, (const char* name), {
    if (Module.onScene) Module.onScene(UTF8ToString(name));
});

// The page address's `?deal=CODE` (empty when it has none): the game opens on that deal.
EM_JS(char*, ts_page_deal, (), {
    var code = "";
    try {
        code = new URLSearchParams(window.location.search).get("deal") || "";
    } catch (e) {
    }
    var n = lengthBytesUTF8(code) + 1;
    var p = _malloc(n);
    stringToUTF8(code, p, n);
    return p;
});

// The screen the page opened on: the main menu, or the game screen of a deal in the address.
std::string firstScene = ts::FirstScene();

// The data folder: IndexedDB mounted at /data, read once before the game may use it.
constexpr const char* kDataFolder = "/data";

EM_JS(void, ts_data_mount, (), {
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    FS.syncfs(true, function(err) { Module._twinstack_data_ready(err ? 1 : 0); });
});

EM_JS(void, ts_data_write_back, (), {
    FS.syncfs(false, function(err) { Module._twinstack_data_written(err ? 1 : 0); });
});

// Starts writing the data folder back when it changed since the last write-back.
void WriteBackData() {
    if (game->dataSyncing || game->engine->DataFolder().empty()) return;
    if (game->engine->DataChanges() == game->dataSynced) return;
    game->dataSynced = game->engine->DataChanges();
    game->dataSyncing = true;
    ts_data_write_back();
}

void Frame() {
    if (!game->backend->Visible()) return;
    // Under the loading screen the menu waits for its pictures without drawing: a frame drawn
    // without them is not seen, and on a slow phone it would hold up the first one that is.
    if (!game->menuShown) {
        if (game->backend->Presented() == 0 && ts::web::GlPainter::PageDecoding() > 0) return;
        if (game->backend->Presented() > 0 && game->backend->Decoding() > 0) {
            if (!ts::web::WebBackend::PicturesArrived()) return;
            game->engine->Repaint();
        }
    }
    const double t0 = emscripten_get_now();
    if (ts::web::WebBackend::PicturesArrived()) game->engine->Repaint();
    game->engine->Step();
    game->stepMs[game->steps++ % game->stepMs.size()] = emscripten_get_now() - t0;
    if (game->engine->SceneName() != game->scene) {
        game->scene = game->engine->SceneName();
        // A phone's browser may have a quarter of a desktop's speed: the game screen keeps each
        // frame's own work small there (the search's slice leaves room for the frame's drawing,
        // and a press of Shuffle sends the tiles off in the frame after the press's sound).
        if (ts::GameScene* g = game->engine->FindComponent<ts::GameScene>()) {
            g->searchSliceMs = kBrowserSearchSliceMs;
            g->shuffleNextFrame = true;
        }
        ts_page_scene(game->scene.c_str());
    }
    if (game->engine->QuitRequested() && !game->quitHandled) {
        // A page cannot close itself: leaving the game goes back to where the visitor came from.
        game->quitHandled = true;
        game->prefs->Save();
        EM_ASM({ if (Module.onQuit) Module.onQuit(); });
    }
    WriteBackData();
    // The menu counts as shown once a frame of it was drawn whole, its pictures decoded.
    if (!game->menuShown && game->backend->CompletePresented() > 0 && game->engine->SceneName() == firstScene) {
        game->menuShown = true;
        // The page takes its loading bar away and notes when the menu was first on screen.
        EM_ASM({ if (Module.onFirstMenuFrame) Module.onFirstMenuFrame(); });
        // The board's tiles, ready before a game is chosen.
        ts::web::GlPainter::Prefetch(game->engine->GetAssets().Roots(),
                                     "Images/Atlas/tiles" + std::to_string(ts::ShownTileSet(game->prefs->GetInt(ts::prefkeys::kTiles, ts::prefkeys::kTilesDefault))));
        // A first visit opens the lesson once the menu is up; the page's tests ("?test") expect
        // the menu and never see it.
        const bool testing = EM_ASM_INT({ return new URLSearchParams(location.search).has("test") ? 1 : 0; }) != 0;
        // A page opened on a deal plays that deal.
        if (!testing && firstScene == ts::FirstScene() && ts::LessonDue(*game->prefs)) ts::StartLesson(*game->engine);
    }
}

}  // namespace

extern "C" {

// The browser's back gesture or button (the page turns it into this call).
EMSCRIPTEN_KEEPALIVE void twinstack_back() {
    if (game) game->backend->QueueBack();
}

// The page has written the music loop (see kMusicFile), which the game started without.
EMSCRIPTEN_KEEPALIVE void twinstack_music_arrived() {
    if (game && game->late && !game->late->Arrived(kMusicFile))
        game->log.Write("Sound: the music loop the page made cannot be read; the game plays without music");
}

// Writes the preferences now (the page is being left or reloaded).
EMSCRIPTEN_KEEPALIVE void twinstack_save() {
    if (!game) return;
    game->prefs->Save();
    WriteBackData();
}

// The data folder has been read from the page's storage (failed: 1); the game may keep games now.
EMSCRIPTEN_KEEPALIVE void twinstack_data_ready(int failed) {
    if (!game) return;
    if (failed) {
        game->log.Write("Unfinished games cannot be kept: the page's storage could not be read");
        return;
    }
    game->engine->SetDataFolder(kDataFolder);
    ts::RemoveStaleGameTemporaries(*game->engine);
}

EMSCRIPTEN_KEEPALIVE void twinstack_data_written(int failed) {
    if (!game) return;
    game->dataSyncing = false;
    if (failed) game->log.Write("The unfinished game could not be written to the page's storage");
    else WriteBackData();  // a change made while this write-back ran
}

// The state dump of the headless runner, as JSON text; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* twinstack_dump_state() {
    if (!game) return "{}";
    game->text = game->engine->DumpState().dump();
    return game->text.c_str();
}

// {"frames": N, "meanMs": ..., "maxMs": ..., "stepsMs": [...]} over the last frames' steps; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* twinstack_frame_stats() {
    if (!game) return "{}";
    const size_t n = std::min<uint64_t>(game->steps, game->stepMs.size());
    double sum = 0, most = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += game->stepMs[i];
        most = std::max(most, game->stepMs[i]);
    }
    // The steps themselves too, oldest first, to see which frame of a sequence is the slow one.
    std::string each;
    const uint64_t first = game->steps - n;
    for (uint64_t i = first; i < game->steps; ++i)
        each += (i == first ? "" : ",") + std::to_string(game->stepMs[i % game->stepMs.size()]);
    game->text = "{\"frames\":" + std::to_string(n) + ",\"meanMs\":" + std::to_string(n ? sum / static_cast<double>(n) : 0) +
                 ",\"maxMs\":" + std::to_string(most) + ",\"stepsMs\":[" + each + "]}";
    return game->text.c_str();
}

// For the browser test of the feed: a GET through the game's own HTTP client (moved on by the
// frame loop), with the request's size and time limits. Returns the request's id.
EMSCRIPTEN_KEEPALIVE double twinstack_test_fetch(const char* url, double maxBytes, double totalTimeout) {
    if (!game) return 0;
    ts::HttpRequest r;
    r.url = url;
    r.maxBytes = static_cast<size_t>(maxBytes);
    r.totalTimeout = static_cast<float>(totalTimeout);
    return static_cast<double>(game->http.Get(r));
}

// "" while the request runs; then {"error", "status", "bytes", "feed": {the nine values...},
// "log": [the feed reader's lines], "picture": {"error", "width", "height", "first": its first
// pixel}}, the body read as the promotion feed and as a picture. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* twinstack_test_fetch_take(double id) {
    if (!game) return "";
    std::optional<ts::HttpAnswer> a = game->http.Take(static_cast<ts::HttpRequestId>(id));
    if (!a) return "";
    nlohmann::json out = {{"error", a->error}, {"status", a->status}, {"bytes", a->body.size()}};
    if (a->error.empty()) {
        ts::PromoValues v;
        nlohmann::json lines = nlohmann::json::array();
        ts::ReadPromoFeed(a->body, v, [&](const std::string& line) { lines.push_back(line); });
        out["feed"] = {{"clickURL", v.clickURL}, {"imageURL", v.imageURL}, {"iconURL", v.iconURL},
                       {"title", v.title}, {"statsURL", v.statsURL}, {"description", v.description},
                       {"animateImage", v.animateImage}, {"animateButton", v.animateButton},
                       {"storeButton", v.storeButton}};
        out["log"] = lines;
        std::string error;
        const std::optional<ts::DecodedImage> picture = ts::DecodeImage(a->body, error);
        out["picture"] = {{"error", error}};
        if (picture)
            out["picture"].update({{"width", picture->width}, {"height", picture->height},
                                   {"first", {picture->rgba[0], picture->rgba[1], picture->rgba[2], picture->rgba[3]}}});
    }
    game->text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return game->text.c_str();
}

EMSCRIPTEN_KEEPALIVE void twinstack_test_fetch_cancel(double id) {
    if (game) game->http.Cancel(static_cast<ts::HttpRequestId>(id));
}

// Starts the frame figures afresh.
EMSCRIPTEN_KEEPALIVE void twinstack_frame_stats_reset() {
    if (game) game->steps = 0;
}

}  // extern "C"

// The browser's languages joined by colons, as LANGUAGE lists them; the caller frees it.
// NOLINTBEGIN
EM_JS(char*, ts_browser_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    const v = list.join(":");
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// NOLINTEND

int main() {
    game = new WebGame();  // lives as long as the page
    ts::Log& log = game->log;
    // The packed assets: the source tree's, then the generated art and sounds.
    const std::vector<std::string> roots = {"/assets", "/generated"};

    ts::RegisterAllComponents(game->registry);
    game->device = std::make_unique<ts::SystemDevice>(ts::PackageIdentifier());
    game->prefs = std::make_unique<ts::web::BrowserPreferences>(log);
    game->backend = ts::web::WebBackend::Create("#canvas", roots, log);
    if (!game->backend) {
        EM_ASM({ if (Module.onFatal) Module.onFatal("This browser cannot draw the game (no WebGL 2)."); });
        return 1;
    }
    game->backend->OnVisibility([](bool visible) {
        if (visible) return;
        // A hidden page draws no more frames and may be closed without another word: the game
        // sees it go now (it keeps the unfinished game and pauses), and everything is written.
        game->engine->Step();
        game->prefs->Save();
        WriteBackData();
    });
    std::unique_ptr<ts::Audio> audio = ts::sdl::OpenAlAudio::Create(log);
    if (!audio) audio = std::make_unique<ts::NullAudio>();
    auto late = std::make_unique<ts::web::LateSounds>(std::move(audio));
    game->late = late.get();
    // The page makes the music loop while the game starts; it may not be there yet.
    if (EM_ASM_INT({
            if (!Module.twinstackMusicComing) return 0;
            Module.twinstackMusicComing = "expected";
            return 1;
        }))
        late->Expect(kMusicFile);
    game->audio = std::move(late);
    game->opener = std::make_unique<ts::web::BrowserUrlOpener>(log);

    // The browser's languages, most wanted first (navigator.languages), before any scene is made.
    char* asked = ts_browser_languages();
    std::vector<std::string> browserLanguages;
    for (std::string rest = asked ? asked : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        if (colon) browserLanguages.push_back(rest.substr(0, colon));
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    std::free(asked);
    ts::SetSystemLanguages(browserLanguages);
    ts::LoadLanguage(ts::GameLanguage(*game->prefs, browserLanguages), roots, log);

    game->ads = ts::CreateAdsNetwork();
    game->engine = std::make_unique<ts::Engine>(
        ts::EngineServices{*game->backend, *game->prefs, *game->device, log, *game->audio, *game->opener, game->registry,
                           &game->http, game->ads.get()},
        roots);
    ts::ApplyTextSize(*game->engine);
    // The page's address may ask for a deal (?deal=CODE): the game screen opens on it.
    if (char* asked = ts_page_deal()) {
        const std::string code = asked;
        std::free(asked);
        std::string why;
        if (!code.empty() && code.size() < 64 && ts::ParseDealCode(code, why)) {
            ts::RequestDeal(*game->engine, code);
            firstScene = "GameScene";
        } else if (!code.empty()) {
            log.Write("The page's deal \"" + code.substr(0, 64) + "\" is not a deal code (" + why + "); the main menu opens");
        }
    }
    if (!game->engine->LoadSceneNow(firstScene)) {
        log.Write("The first scene \"" + firstScene + "\" cannot be loaded; stopping");
        EM_ASM({ if (Module.onFatal) Module.onFatal("The game's data could not be read."); });
        return 1;
    }
    ts_data_mount();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

// The headless runner: the real program, driven by its command line and an input script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "promo/BuildSettings.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

using RunResult = test::CommandResult;
using Scratch = test::ScratchDir;

// The arguments go into the command line unquoted, so a caller must pass text that a shell splits
// as intended. The redirection at the end folds the error stream into the output, which lets a
// test look for a message in one string whichever stream it was printed on.
RunResult Twinstack(const std::string& args) { return test::RunCommand(std::string(TWINSTACK_BINARY) + " " + args + " 2>&1"); }

// Options that only print end with 0, while a faulty command line ends with 2. A scene that cannot
// be loaded ends with 1 in a later test, so the two kinds of failure can be told apart.
TEST(Runner, HelpVersionAndBadOptions) {
    RunResult help = Twinstack("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--dump-state"), std::string::npos);
    RunResult version = Twinstack("--version");
    EXPECT_EQ(version.code, 0);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the output begins with the program's name and a space.
    EXPECT_EQ(version.output.rfind("twinstack ", 0), 0u);
    // The three ways to get 2: an option without its value, a size with only one number, and an
    // option that does not exist.
    EXPECT_EQ(Twinstack("--frames").code, 2);
    EXPECT_EQ(Twinstack("--size 10").code, 2);
    EXPECT_EQ(Twinstack("--bogus").code, 2);
}

// `--deal` opens the game screen on a code, whose state names it; `--today` moves the date the
// daily calendar reads; a bad value of either stops with a clear message.
TEST(Runner, DealAndTodayComeFromTheCommandLine) {
    Scratch s("run");
    const std::string dump = (s.Path() / "state.json").string();
    // Reads the dump again on each call, because both runs below write to the same path. The first
    // object that has the component supplies the value, and "(none)" shows up in the failure
    // message when no object has it.
    auto field = [&](const std::string& component, const char* name) {
        std::ifstream in(dump);
        const auto j = nlohmann::json::parse(in, nullptr, false);
        for (const auto& o : j["objects"])
            if (o["components"].contains(component)) return o["components"][component][name].get<std::string>();
        return std::string("(none)");
    };
    RunResult deal = Twinstack("--headless --frames 5 --deal medium2-48213 --dump-state " + dump);
    ASSERT_EQ(deal.code, 0) << deal.output;
    // The code was typed with a small m and comes back with a capital one: the state holds the
    // code in its standard spelling, not as it was entered.
    EXPECT_EQ(field("GameScene", "deal"), "Medium2-48213");
    RunResult today = Twinstack("--headless --frames 5 --scene DailyScene --today 2027-01-31 --dump-state " + dump);
    ASSERT_EQ(today.code, 0) << today.output;
    EXPECT_EQ(field("DailyScene", "today"), "2027-01-31");
    // The month shown is derived from the given date: 2027-01-31 opens the calendar on 2027-01.
    EXPECT_EQ(field("DailyScene", "month"), "2027-01");
    struct Bad {
        const char* args;
        const char* says;
    };
    // In order: no dash, an unknown size, a well-formed date that does not exist (February 2027
    // has 28 days), a word instead of a date, and an option with no value at all.
    for (const Bad& b : {Bad{"--deal Medium2", "bad deal code Medium2: A deal code has a dash"},
                         Bad{"--deal Tiny1-5", "starts with Small, Medium or Large"},
                         Bad{"--today 2027-02-30", "--today takes a date as YYYY-MM-DD, not 2027-02-30"},
                         Bad{"--today tomorrow", "not tomorrow"}, Bad{"--deal", "--deal needs a deal code"}}) {
        // The bad option has to come last. Anything placed after a bare --deal would be taken as
        // its value, and the last case would then test something else.
        RunResult r = Twinstack(std::string("--headless --frames 1 ") + b.args);
        EXPECT_EQ(r.code, 2) << b.args;
        EXPECT_NE(r.output.find(b.says), std::string::npos) << r.output;
    }
}

// The run gets its scene from a scratch assets folder, plus a script that mixes good and faulty
// lines. Faulty lines must not stop the run: it still ends with 0 and lists them in the dump's
// log, each with the script's name and line number.
TEST(Runner, ScriptedPressesReachTheSceneAndTheDumpShowsTheState) {
    Scratch s("run");
    // A scene whose button press moves to a second scene through the engine's own widgets.
    s.Write("scenes/Start.json", R"({
      "camera": {"position": [1, 2, -10], "orthographicSize": 3},
      "objects": [
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
          {"name": "Go", "components": {
             "RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [100, 100]},
             "Text": {"text": "Go"}, "Button": {}}}
        ]},
        {"name": "Tile", "tag": "Bone", "position": [0.5, 0, -1],
         "components": {"SpriteRenderer": {"sprite": "Images/none", "order": 7}, "BoxCollider": {}}}
      ]})");
    std::string input = s.Write("input.txt",
                                "# comment line\n"
                                "2 tap 50 50\n"
                                "3 wheel 1\n"
                                "4 dance\n"
                                "x tap 1 2\n"
                                "5 dance\xff\xfe\n");
    std::string dump = (s.Path() / "state.json").string();
    RunResult r = Twinstack("--headless --frames 5 --dt 0.05 --size 640x480 --assets " + s.Path().string() +
                      " --scene Start --input " + input + " --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"], "Start");
    EXPECT_EQ(j["frame"], 5);
    // Five frames of 0.05 seconds give 0.25. The tolerance is there because 0.05 has no exact
    // binary form and the sum may be off in its last digits.
    EXPECT_NEAR(j["time"].get<double>(), 0.25, 1e-9);
    EXPECT_EQ(j["screen"], nlohmann::json::array({640, 480}));
    EXPECT_EQ(j["camera"]["orthographicSize"], 3);
    // The checks on the tile sit inside a condition, so a dump without the tile would skip them
    // and pass. This flag turns that into a failure.
    bool sawTile = false;
    for (auto& o : j["objects"]) {
        if (o["name"] == "Tile") {
            sawTile = true;
            EXPECT_EQ(o["tag"], "Bone");
            EXPECT_EQ(o["order"], 7);
            EXPECT_EQ(o["position"][2], -1);
            EXPECT_TRUE(o["components"].contains("BoxCollider"));
        }
        if (o["name"] == "Go") {
            EXPECT_EQ(o["text"], "Go");
        }
    }
    EXPECT_TRUE(sawTile);
    // Writing the log back out as JSON puts a backslash before each quote, which is why the texts
    // searched for below hold backslash-quote pairs. The bytes ef bf bd are the Unicode
    // replacement character, expected once for each of the two bad bytes.
    std::string log = j["log"].dump();
    EXPECT_NE(log.find("input.txt:4: unknown event \\\"dance\\\""), std::string::npos) << log;
    EXPECT_NE(log.find("input.txt:5: the frame must be a number"), std::string::npos) << log;
    // A line holding bytes that are not UTF-8 is reported with them replaced; the dump stays whole.
    EXPECT_NE(log.find("input.txt:6: unknown event \\\"dance\xef\xbf\xbd\xef\xbf\xbd\\\""), std::string::npos) << log;
}

TEST(Runner, TheDefaultBuildOpensAGameWithoutAFullScreenCard) {
    // The fifth game start, reached from the main menu as a player does: the default build has no
    // interstitials (a maker's build with the house network shows one here).
    if (std::strcmp(build::kAdsNetwork, "none") != 0) GTEST_SKIP() << "a build with the ads network " << build::kAdsNetwork;
    Scratch s("noads");
    // The counter starts at 4 so that the single game started by the script is the fifth. The
    // check for 5 below also proves that a game really was started.
    const std::string prefs = s.Write("prefs.json", R"({"AdsCounter": 4})").string();
    // The buttons are pressed by name, with frames left between the presses for the screens to
    // change. The last press is at frame 200 of 400, which leaves half the run for a card to
    // appear.
    const std::string input = s.Write("input.txt", "60 press Play\n130 press Small\n200 press 1\n").string();
    const std::string dump = (s / "state.json").string();
    RunResult r = Twinstack("--headless --frames 400 --prefs " + prefs + " --input " + input + " --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    const auto state = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_EQ(state["scene"], "GameScene");
    EXPECT_EQ(state["preferences"]["AdsCounter"], 5) << "the game start is counted all the same";
    for (const auto& o : state["objects"]) EXPECT_NE(o["name"], "HouseAd");
}

TEST(Runner, AMissingFirstSceneStopsWithAClearMessage) {
    RunResult r = Twinstack("--headless --frames 1 --scene NoSuchScene");
    // 1 means the program could not start its scene; 2 is kept for a faulty command line.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("\"scenes/NoSuchScene\": not found"), std::string::npos) << r.output;
}

// The file begins with a foreign line and is then used by two runs. The first run must drop that
// line, and the second must drop what the first one wrote.
TEST(Runner, TheLogFileHoldsOnlyItsOwnRun) {
    Scratch s("run");
    const fs::path file = s.Write("run.log", "a line of an earlier run\n");
    for (int run = 0; run < 2; ++run) {
        // A missing scene is asked for on purpose: it gives each run a known line to log, and the
        // run ends at once.
        ASSERT_EQ(Twinstack("--headless --frames 1 --scene NoSuchScene --log " + file.string()).code, 1);
        const std::string text = test::ReadFile(file);
        EXPECT_EQ(text.find("earlier run"), std::string::npos) << text;
        EXPECT_NE(text.find("\"scenes/NoSuchScene\": not found"), std::string::npos) << text;
        // The first and the last match are at the same place only if the text occurs once. The
        // check before this one rules out that both searches found nothing.
        EXPECT_EQ(text.find("not found"), text.rfind("not found")) << "once, not once a run:\n" << text;
    }
}

// The text of the object named `name` in a state dump, or "".
std::string DumpedText(const nlohmann::json& dump, const std::string& name) {
    // An object with the right name but no text is passed over, so it does not hide a later one of
    // the same name that has some.
    for (auto& o : dump["objects"])
        if (o["name"] == name && o.contains("text")) return o["text"].get<std::string>();
    return {};
}

// Three separate runs share one data folder, and their order matters: the first saves a form, the
// second must list it and the third must open it. Nothing but the files on disk can carry the form
// from one run to the next.
TEST(Runner, TheEditorOpensAFormAndSavesItWhereTheFormListFindsIt) {
    Scratch s("run");
    // The runs inherit a scratch data folder, never the real one.
    const test::ScopedEnv data("XDG_DATA_HOME", s / "data");
    const std::string dump = (s.Path() / "state.json").string();
    std::string input = s.Write("save.txt", "5 press Save\n");
    // Small2 comes with the program, so Save does not write over it but makes a copy, Small1001,
    // in the player's folder.
    RunResult r = Twinstack("--headless --frames 8 --editor Small2 --input " + input + " --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_EQ(j["scene"], "EditorScene");
    EXPECT_NE(DumpedText(j, "Message").find("Saved as Small1001"), std::string::npos) << DumpedText(j, "Message");
    EXPECT_TRUE(fs::exists(s.Path() / "data/twinstack/Prefabs/Forms/Small/Small1001.json"));

    r = Twinstack("--headless --frames 3 --scene SmallScene --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    j = nlohmann::json::parse(std::ifstream(dump));
    bool listed = false;  // one more button on the list
    // Buttons on the form list are named after the form's number alone, without its size.
    for (auto& o : j["objects"]) listed |= o["name"] == "1001";
    EXPECT_TRUE(listed);

    r = Twinstack("--headless --frames 2 --editor Small1001 --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    j = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_NE(DumpedText(j, "Message").find("from your forms folder"), std::string::npos) << DumpedText(j, "Message");
}

TEST(Runner, AFormSavedUnderAShippedFormsNameIsRenumberedAtStartWithItsRecord) {
    Scratch s("run");
    const test::ScopedEnv data("XDG_DATA_HOME", s / "data");
    const fs::path mine = s / "data/twinstack/Prefabs/Forms/Small/Small9.json";
    fs::create_directories(mine.parent_path());
    // The planted form is a copy of a shipped file, so it is valid and only its number clashes.
    fs::copy_file(fs::path(TWINSTACK_ASSET_DIR) / "Prefabs/Forms/Small/Small2.json", mine);
    // Both entries refer to the form by its old number: its best time and the form chosen last.
    // They have to follow the file to its new number.
    const std::string prefs = s.Write("prefs.json", R"({"bestTimeSmall9": 33.0, "size": "Small", "form": 9})").string();
    const std::string dump = (s.Path() / "state.json").string();
    // A run that keeps no store of its own leaves the player's forms as they are.
    RunResult r = Twinstack("--headless --frames 2 --scene SmallScene");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(mine));

    // This time the run is given preferences and a data folder of its own, and the renumbering
    // takes place: Small9 becomes Small1001, and the 33 seconds and the chosen form move with it.
    r = Twinstack("--headless --frames 2 --scene SmallScene --prefs " + prefs + " --data " + (s / "games").string() +
                  " --dump-state " + dump);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(s / "data/twinstack/Prefabs/Forms/Small/Small1001.json"));
    nlohmann::json j = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_EQ(j["preferences"]["bestTimeSmall1001"], 33.0);
    EXPECT_EQ(j["preferences"]["form"], 1001);
    // The old entry must be gone, or the time would count for the shipped form that bears the
    // number 9.
    EXPECT_FALSE(j["preferences"].contains("bestTimeSmall9"));
    bool listed = false;  // on the list under its new number
    for (auto& o : j["objects"]) listed |= o["name"] == "1001";
    EXPECT_TRUE(listed);
}

TEST(Runner, ClosingTheEditorWithAChangeAsksAndDontSaveEndsTheRun) {
    Scratch s("run");
    const test::ScopedEnv data("XDG_DATA_HOME", s / "data");
    const std::string dump = (s.Path() / "state.json").string();
    // An object that is missing from the dump counts as not shown, the same as an inactive one.
    auto shown = [](const nlohmann::json& j, const std::string& name) {
        for (auto& o : j["objects"])
            if (o["name"] == name) return o["active"].get<bool>();
        return false;
    };
    struct Case {
        const char* script;
        int lastFrame;  // the run's last frame: a close that went through ends it there
        bool asking;
    };
    // Without a change the close at frame 4 ends the run there. With one, the question opens and
    // the run goes on to its full 30 frames, unless the answer at frame 6 lets the close go
    // through.
    for (const Case& c : {Case{"4 quit\n", 4, false}, Case{"2 press LayerUp\n4 quit\n", 30, true},
                          Case{"2 press LayerUp\n4 quit\n6 press SaveChangesDiscard\n", 6, false}}) {
        SCOPED_TRACE(c.script);
        const std::string input = s.Write("close.txt", c.script);
        const std::string shot = (s.Path() / "close.png").string();
        RunResult r = Twinstack("--headless --frames 30 --editor --input " + input + " --dump-state " + dump +
                                " --screenshot " + shot);
        ASSERT_EQ(r.code, 0) << r.output;
        nlohmann::json j = nlohmann::json::parse(std::ifstream(dump));
        EXPECT_EQ(j["frame"], c.lastFrame);
        EXPECT_EQ(shown(j, "SaveChanges"), c.asking);
        // The picture is of the editor as it was when the run ended, not an empty page.
        std::ifstream png(shot, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        std::string error;
        const std::optional<DecodedImage> picture = DecodeImage(bytes, error);
        ASSERT_TRUE(picture) << error;
        // Counts the pixels that differ from the first one, four bytes at a time; the loop starts
        // at byte 4 because the first pixel is the reference.
        size_t differing = 0;
        for (size_t i = 4; i < picture->rgba.size(); i += 4)
            differing += std::memcmp(&picture->rgba[i], &picture->rgba[0], 4) != 0;
        // A fortieth of the bytes is a tenth of the pixels: a picture of 1000 pixels has 4000
        // bytes, so more than 100 pixels must differ.
        EXPECT_GT(differing, picture->rgba.size() / 40) << "the picture is one colour";
    }
    // None of the three scripts saves, so not even the folder for forms may have been made.
    EXPECT_FALSE(fs::exists(s.Path() / "data/twinstack/Prefabs/Forms"));
}

TEST(Runner, ScriptLinesBecomeEventsInTheirFrames) {
    HeadlessBackend b({800, 600}, 0.1);
    struct Case {
        const char* line;
        bool ok;
        InputEvent::Type type;
    };
    // Refused lines leave the type empty, as it is not read for them. They cover missing and
    // surplus words, unknown keys, frame 0, signed frame numbers and 18446744073709551616, which
    // is 2 to the power of 64 and so one more than a 64-bit number can hold. Escape arrives as the
    // back key, other keys as plain key events.
    for (Case c : {Case{"1 tap 10 20", true, InputEvent::Type::PointerDown},
                   Case{"1 rtap 10 20", true, InputEvent::Type::RightDown},
                   Case{"1 key escape", true, InputEvent::Type::BackKey},
                   Case{"1 press Hint", true, InputEvent::Type::PressButton},
                   Case{"1 wheel -2.5", true, InputEvent::Type::Wheel},
                   Case{"1 move 10 20", true, InputEvent::Type::PointerMove}, Case{"1 move 10", false, {}},
                   Case{"1 key space", true, InputEvent::Type::Key},
                   Case{"1 key ctrl+z", true, InputEvent::Type::Key},
                   Case{"1 hide", true, InputEvent::Type::Hidden},
                   Case{"1 show", true, InputEvent::Type::Shown},
                   Case{"1 key home", true, InputEvent::Type::Key}, Case{"1 key left", true, InputEvent::Type::Key},
                   Case{"1 drag 10 20 300 40", true, InputEvent::Type::PointerDown}, Case{"1 drag 10 20 300", false, {}},
                   Case{"1 rdrag 10 20 300 40", true, InputEvent::Type::RightDown}, Case{"1 rdrag 10 20", false, {}},
                   Case{"1 drag 10 20 300 40 5", false, {}}, Case{"1 rdrag 10 20 300 40 x", false, {}},
                   Case{"1 key ctrl+1", false, {}}, Case{"1 key f13", false, {}},
                   Case{"0 tap 1 1", false, {}}, Case{"1 tap 1", false, {}},
                   Case{"1 press", false, {}}, Case{"-1 tap 1 1", false, {}},
                   Case{"+2 tap 1 1", false, {}}, Case{"1 tap 1 2 3", false, {}}, Case{"1 key escape now", false, {}},
                   Case{"1 wheel 1 2", false, {}}, Case{"1 rtap 1 2 x", false, {}}, Case{"1 move 1 2 3", false, {}},
                   Case{"1 hide now", false, {}}, Case{"18446744073709551616 tap 1 1", false, {}},
                   Case{"1 quit", true, InputEvent::Type::Quit}, Case{"1 quit now", false, {}}}) {
        // A fresh backend for each line, so that events left over from one line cannot be taken
        // for those of the next.
        HeadlessBackend one({800, 600}, 0.1);
        // An empty answer means the line was accepted; otherwise it holds the complaint.
        EXPECT_EQ(one.ParseLine(c.line).empty(), c.ok) << c.line;
        std::vector<InputEvent> ev;
        one.PollEvents(ev);
        if (c.ok) {
            ASSERT_FALSE(ev.empty()) << c.line;
            EXPECT_EQ(ev[0].type, c.type) << c.line;
        } else {
            // A refused line must leave nothing behind, not even the part that could be read.
            EXPECT_TRUE(ev.empty()) << c.line;
        }
    }
    // Each poll stands for one frame: the first two bring nothing and the third delivers the
    // press. The spaces at the end of the line must not become part of the button's name.
    b.ParseLine("3 press SizePlus  ");
    std::vector<InputEvent> ev;
    b.PollEvents(ev);
    b.PollEvents(ev);
    EXPECT_TRUE(ev.empty());
    b.PollEvents(ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].name, "SizePlus");
}

}  // namespace
}  // namespace ts

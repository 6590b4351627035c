// Where the painter finds a font: the game's data, then the system's fonts folders (the Debian
// package ships none of its own), then a stand-in, so that text shows whenever any font is there.
#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/FontFiles.h"
#include "platform/Log.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::vector<const char*> files;  // made in the scratch folder: data/ is the asset root, sys*/ system folders
    const char* font;
    const char* want;                // the file found, in the scratch folder; "" for none
    const char* logged;              // a piece of the one log line; nullptr when nothing is logged
};

TEST(FontFiles, TheDataComesFirstThenTheSystemsFontsThenAStandIn) {
    const Case cases[] = {
        {"the game's own copy", {"data/fonts/Game.ttf", "sys2/truetype/game/Game.ttf"}, "fonts/Game", "data/fonts/Game.ttf", nullptr},
        {"a system folder, a few levels down", {"sys2/truetype/game/Game.ttf", "sys2/Other.ttf"}, "fonts/Game",
         "sys2/truetype/game/Game.ttf", nullptr},
        {"the earlier system folder wins", {"sys1/a/Game.ttf", "sys2/b/Game.ttf"}, "fonts/Game", "sys1/a/Game.ttf", nullptr},
        {"too deep to be looked for", {"sys1/a/b/c/d/Game.ttf"}, "fonts/Game", "", "no other font"},
        {"another of the game's fonts stands in", {"data/fonts/Plain.ttf", "sys1/x/OtherSans.ttf"}, "fonts/Bold",
         "data/fonts/Plain.ttf", "drawn in"},
        {"then a sans-serif system font", {"sys1/x/Serif.ttf", "sys2/y/ZedSans.ttf", "sys2/y/Mark.otf"}, "fonts/Bold",
         "sys2/y/ZedSans.ttf", "drawn in"},
        {"then any system TTF", {"sys1/x/Serif.ttf", "sys2/y/Mark.otf"}, "fonts/Bold", "sys1/x/Serif.ttf", "drawn in"},
        {"no font anywhere", {"sys2/y/Mark.otf"}, "fonts/Bold", "", "its text is not drawn"},
        {"a path out of the data", {"sys1/Game.ttf"}, "../Game", "", "not a valid asset path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir s("fonts");
        fs::create_directories(s / "data");
        for (const char* f : c.files) s.Write(f, "font");
        Log log;
        log.SetEcho(false);
        Assets assets({(s / "data").string()}, log);
        const std::string found = FindFontFile(assets, c.font, {s / "sys1", s / "missing", s / "sys2"}, log);
        EXPECT_EQ(found, *c.want ? (s / c.want).string() : "");
        if (!c.logged) {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("\"") + c.font + "\""), std::string::npos) << line;
        if (*c.want) {
            EXPECT_NE(line.find(found), std::string::npos) << line;
        }
    }
}

TEST(FontFiles, TheSystemsFoldersFollowXdgDataDirs) {
    {
        test::ScopedEnv env("XDG_DATA_DIRS", "/opt/share:relative::/usr/share");
        EXPECT_EQ(SystemFontFolders(), (std::vector<fs::path>{"/opt/share/fonts", "/usr/share/fonts"}));
    }
    test::ScopedEnv env("XDG_DATA_DIRS", "");
    EXPECT_EQ(SystemFontFolders(), (std::vector<fs::path>{"/usr/local/share/fonts", "/usr/share/fonts"}));
}

}  // namespace
}  // namespace ts

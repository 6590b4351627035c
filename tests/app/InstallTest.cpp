// The game as a user installs it: `cmake --install` into a staging folder (DESTDIR), the
// installed program run from somewhere else, the desktop data checked with the desktops' own
// tools; and the Debian package made by CPack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::CommandResult;
using test::Quote;
using test::ReadFile;
using test::ScratchDir;

// The command's exit code and everything it wrote, errors included.
CommandResult Shell(const std::string& cmd) { return test::RunCommand(cmd + " 2>&1"); }

// Width and height from a PNG's header, or 0x0.
std::pair<int, int> PngSize(const fs::path& p) {
    std::string head = ReadFile(p).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        int v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
        return v;
    };
    return {be(16), be(20)};
}


const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Runs an installed game headless from folder `dir` through the menus to the game screen
// (main menu -> Play -> Medium -> 3) and checks that it found all its data, fonts included.
void PlaysFromElsewhere(const fs::path& program, const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << "60 tap 270 400\n150 tap 640 400\n220 tap 734 504\n";
    CommandResult game = Shell("cd " + Quote(dir) + " && " + Quote(program) +
                               " --headless --frames 300 --input input.txt --dump-state state.json --screenshot shot.png");
    ASSERT_EQ(game.code, 0) << game.output;
    nlohmann::json state = nlohmann::json::parse(ReadFile(dir / "state.json"));
    EXPECT_EQ(state["scene"], "GameScene");
    int tiles = 0;
    for (auto& o : state["objects"]) tiles += o["components"].contains("Bone");
    EXPECT_GT(tiles, 0) << "the board is dealt";
    for (auto& line : state["log"]) {
        EXPECT_THAT(line.get<std::string>(), ::testing::Not(HasSubstr("not found")));
        EXPECT_THAT(line.get<std::string>(), ::testing::Not(HasSubstr("Font \""))) << "every font is found";
    }
    EXPECT_EQ(PngSize(dir / "shot.png"), std::make_pair(1280, 800));
}

TEST(Install, TheInstalledGameRunsFromElsewhereAndItsDesktopDataIsValid) {
    ScratchDir s("install");
    const fs::path root = s.Path() / "stage", usr = root / "usr";
    CommandResult install = Shell("DESTDIR=" + Quote(root) + " " + Quote(CMAKE_COMMAND) + " --install " + Quote(TWINSTACK_BUILD_DIR) +
                        " --prefix /usr");
    ASSERT_EQ(install.code, 0) << install.output;

    for (const char* f : {"bin/twinstack", "bin/twinstack-formcheck", "share/twinstack/scenes/MainScene.json",
                          "share/twinstack/Prefabs/Bone.json", "share/twinstack/fonts/DejaVuSans.ttf",
                          "share/twinstack/Images/Bones/bone_clean.png", "share/twinstack/Sounds/touch.wav",
                          "share/applications/org.twinstack.game.desktop",
                          "share/metainfo/org.twinstack.game.metainfo.xml", "share/man/man6/twinstack.6.gz", "share/man/man1/twinstack-formcheck.1.gz",
                          "share/doc/twinstack/LICENSE", "share/doc/twinstack/LICENSE.fonts"})
        EXPECT_TRUE(fs::is_regular_file(usr / f)) << f;
    for (int n : kIconSizes) {
        fs::path icon = usr / "share/icons/hicolor" / (std::to_string(n) + "x" + std::to_string(n)) / "apps/org.twinstack.game.png";
        EXPECT_EQ(PngSize(icon), std::make_pair(n, n)) << icon;
    }
    // What only the Debian package lays out is not here.
    for (const char* f : {"games", "share/doc/twinstack/copyright", "share/doc/twinstack/changelog.gz"})
        EXPECT_FALSE(fs::exists(usr / f)) << f;
    // Nothing of the build's bookkeeping is installed, and no program names the source tree.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string name = e.path().filename().string();
        EXPECT_FALSE(name.starts_with(".") || name == "twinstack-dev-roots.txt") << e.path();
    }
    // A sanitizer build is never shipped, and the address sanitizer writes each object's full source
    // path into its own records whatever the prefix map says; only the builds that ship are checked.
    if (!TWINSTACK_SANITIZED) {
        for (const char* bin : {"bin/twinstack", "bin/twinstack-formcheck"})
            EXPECT_EQ(ReadFile(usr / bin).find(TWINSTACK_SOURCE_DIR), std::string::npos) << bin << " names the source tree";
    }

    PlaysFromElsewhere(usr / "bin/twinstack", s.Path() / "elsewhere");

    // The installed checker finds the tile template in its own data for a form kept anywhere.
    fs::copy_file(usr / "share/twinstack/Prefabs/Forms/Small/Small1.json", s.Path() / "elsewhere/mine.json");
    CommandResult check = Shell("cd " + Quote(s.Path() / "elsewhere") + " && " + Quote(usr / "bin/twinstack-formcheck") + " --quiet mine.json");
    EXPECT_EQ(check.code, 0) << check.output;

    CommandResult desktop = Shell("desktop-file-validate " + Quote(usr / "share/applications/org.twinstack.game.desktop"));
    EXPECT_EQ(desktop.code, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "");
    CommandResult meta = Shell("appstreamcli validate --no-net --pedantic " + Quote(usr / "share/metainfo/org.twinstack.game.metainfo.xml"));
    EXPECT_EQ(meta.code, 0) << meta.output;

    // The catalogues lie where the desktop keeps them, and the installed game reads them there;
    // the desktop entry and the AppStream file carry the translated summary.
    for (const char* lang : {"de", "fr", "es", "it", "pt_BR", "nl", "pl", "ru", "uk", "tr"}) {
        EXPECT_TRUE(fs::is_regular_file(usr / "share/locale" / lang / "LC_MESSAGES/twinstack.mo")) << lang;
        EXPECT_THAT(ReadFile(usr / "share/applications/org.twinstack.game.desktop"), HasSubstr(std::string("Comment[") + lang + "]="));
        EXPECT_THAT(ReadFile(usr / "share/metainfo/org.twinstack.game.metainfo.xml"),
                    HasSubstr(std::string("<summary xml:lang=\"") + lang + "\">"));
    }
    EXPECT_THAT(ReadFile(usr / "share/applications/org.twinstack.game.desktop"),
                HasSubstr("Comment[de]=Räume ein Brett gestapelter Steine ab, indem du gleiche Paare wegnimmst\n"));
    CommandResult german = Shell("cd " + Quote(s.Path() / "elsewhere") + " && LANGUAGE= LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 " +
                                 Quote(usr / "bin/twinstack") + " --headless --frames 5 --dump-state de.json");
    ASSERT_EQ(german.code, 0) << german.output;
    EXPECT_THAT(ReadFile(s.Path() / "elsewhere/de.json"), HasSubstr("\"Spielen\""));
}

TEST(Package, TheDebianPackageHoldsTheGameInDebiansPlacesPassesLintianAndRuns) {
    ScratchDir s("install");
    CommandResult cpack = Shell(Quote(CPACK_COMMAND) + " -G DEB --config " + Quote(fs::path(TWINSTACK_BUILD_DIR) / "CPackConfig.cmake") +
                      " -B " + Quote(s.Path()));
    ASSERT_EQ(cpack.code, 0) << cpack.output;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(s.Path()))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << cpack.output;
    EXPECT_TRUE(deb.filename().string().starts_with("twinstack_" TWINSTACK_VERSION "_")) << deb;

    CommandResult fields = Shell("dpkg-deb --field " + Quote(deb) + " Package Section Depends");
    ASSERT_EQ(fields.code, 0) << fields.output;
    EXPECT_THAT(fields.output, HasSubstr("Package: twinstack\n"));
    EXPECT_THAT(fields.output, HasSubstr("Section: games\n"));
    for (const char* lib : {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libopenal1", "libstdc++6"})
        EXPECT_THAT(fields.output, HasSubstr(lib)) << "found by dpkg-shlibdeps";
    EXPECT_THAT(fields.output, HasSubstr("fonts-dejavu-core")) << "the fonts it reads";

    CommandResult list = Shell("dpkg-deb --contents " + Quote(deb));
    ASSERT_EQ(list.code, 0) << list.output;
    for (const char* f : {"./usr/games/twinstack\n", "./usr/games/twinstack-formcheck\n", "./usr/share/twinstack/scenes/MainScene.json\n",
                          "./usr/share/twinstack/Images/Bones/1/", "./usr/share/twinstack/Sounds/",
                          "./usr/share/applications/org.twinstack.game.desktop\n",
                          "./usr/share/icons/hicolor/16x16/apps/org.twinstack.game.png\n",
                          "./usr/share/icons/hicolor/512x512/apps/org.twinstack.game.png\n",
                          "./usr/share/metainfo/org.twinstack.game.metainfo.xml\n", "./usr/share/man/man6/twinstack.6.gz\n",
                          "./usr/share/man/man1/twinstack-formcheck.1.gz\n", "./usr/share/doc/twinstack/copyright\n",
                          "./usr/share/doc/twinstack/changelog.gz\n"})
        EXPECT_THAT(list.output, HasSubstr(f));
    // The programs only in /usr/games, the fonts only in the system's font package, the licence
    // only in the copyright file.
    for (const char* f : {"./usr/bin/", ".ttf\n", "/LICENSE"}) EXPECT_THAT(list.output, ::testing::Not(HasSubstr(f)));

    // Debian's own checker: no error and no warning.
    CommandResult lintian = Shell("lintian --fail-on error,warning " + Quote(deb));
    EXPECT_EQ(lintian.code, 0) << lintian.output;
    EXPECT_THAT(lintian.output, ::testing::Not(::testing::ContainsRegex("(^|\n)[EW]: "))) << lintian.output;
    // The changelog's latest entry is the version being packaged.
    CommandResult changes = Shell("dpkg-parsechangelog -S Version -l " + Quote(fs::path(TWINSTACK_SOURCE_DIR) / "dist/changelog"));
    EXPECT_EQ(changes.output, TWINSTACK_VERSION "\n");

    // The package's tree, unpacked, runs as installed: data beside /usr/games, fonts from the system.
    const fs::path root = s.Path() / "root";
    CommandResult unpack = Shell("dpkg-deb --extract " + Quote(deb) + " " + Quote(root));
    ASSERT_EQ(unpack.code, 0) << unpack.output;
    PlaysFromElsewhere(root / "usr/games/twinstack", s.Path() / "elsewhere");

    // What `apt install ./twinstack_*.deb` would do, without doing it.
    CommandResult apt = Shell("apt-get install --simulate " + Quote(deb));
    EXPECT_EQ(apt.code, 0) << apt.output;
    EXPECT_THAT(apt.output, HasSubstr("Inst twinstack"));
}

}  // namespace
}  // namespace ts

// Opening addresses: only web addresses and store links get through, and they reach the opener
// program as one argument, never through a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/sdl/SystemUrlOpener.h"
#include "support/Files.h"

namespace ts::sdl {
namespace {

namespace fs = std::filesystem;

// The address check is first tried on plain strings, then openers are run against a small shell
// script that writes its argument count and arguments to a file in a scratch folder. An address
// goes through the check, then to the started program, and what arrived is read back from that
// file. The script runs in a process of its own, so the tests call Reap(true) after Open and
// before reading the file. The log is the second witness: it holds what was opened, refused or
// could not be started.
TEST(UrlOpener, OnlyWebAddressesAndStoreLinksAreAllowed) {
    const char* allowed[] = {
        "https://example.org/",
        "http://example.org",
        "https://example.org:8443/a/b?c=d&e=f#top",
        "market://details?id=org.example.twinstack",
        "market://details?id=org.example.twinstack&referrer=menu",
    };
    for (const char* url : allowed) EXPECT_EQ(RefusalReason(url), "") << url;
    // Several entries are one step away from an allowed address: a store link with an empty id, a
    // colon with no port after it, a leading dash that a program could read as an option.
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JAVASCRIPT:alert(1)",
        "-https://example.org",
        "--help",
        "https://exa mple.org",
        "https://example.org/\x01",
        "https://example.org/\n",
        "https://example.org/'$(id)'",
        "https://example.org/`id`",
        "https://",
        "https://user@example.org",
        "https://example.org:/",
        "ftp://example.org",
        "mailto:someone@example.org",
        "market://search?q=games",
        "market://details?id=",
        "market://details?id=org.example;rm",
        "",
        "https://\xc3\xa9xample.org",
    };
    // Any non-empty reason passes here; the wording is pinned by the test that compares log lines.
    for (const char* url : refused) EXPECT_NE(RefusalReason(url), "") << url;
}

// A stand-in opener that records its arguments, one a line, after their count.
struct FakeOpener {
    test::ScratchDir dir{"open"};
    // Both paths are built from dir, so dir has to be declared before them.
    const fs::path script = dir / "opener", out = dir / "args";
    FakeOpener() {
        // printf repeats its format for each argument, so one address gives "1", a newline, the
        // address and a newline. The redirection truncates the file, so a later run replaces an
        // earlier one. The temporary stream closes at the end of this statement, before the script
        // is run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << "'\n";
        chmod(script.c_str(), 0755);
    }
    std::string Args() const { return test::ReadFile(out); }
};

TEST(UrlOpener, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    FakeOpener fake;
    Log log;
    log.SetEcho(false);
    SystemUrlOpener opener(log, fake.script.string());
    // Shell syntax in the query would run a command if a shell ever saw it.
    std::string url = "https://example.org/a?x=1;touch${IFS}" + (fake.dir / "pwned").string() + "&y=$(id)|z";
    // The check accepts this address, so only the way the argument is handed over keeps its shell
    // syntax from acting.
    ASSERT_EQ(RefusalReason(url), "");
    ASSERT_TRUE(opener.Open(url));
    opener.Reap(true);
    EXPECT_EQ(fake.Args(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(fake.dir / "pwned"));
}

TEST(UrlOpener, RefusedAddressesAreLoggedAndStartNothing) {
    FakeOpener fake;
    Log log;
    log.SetEcho(false);
    SystemUrlOpener opener(log, fake.script.string());
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    EXPECT_TRUE(opener.Children().empty());
    EXPECT_FALSE(fs::exists(fake.out));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("Open address refused"), std::string::npos);
}

// The check sits in front of every opener, the headless one too, and the log says what was opened.
TEST(UrlOpener, EveryOpenerLogsWhatItOpensAndWhatItRefuses) {
    FakeOpener fake;
    Log log;
    log.SetEcho(false);
    SystemUrlOpener system(log, fake.script.string());
    RecordingUrlOpener recording(log);
    for (UrlOpener* opener : std::initializer_list<UrlOpener*>{&system, &recording}) {
        // The marker keeps the two openers apart: without it, a second opener that logged nothing
        // would pass on the first one's last two lines.
        log.Write("--");
        EXPECT_TRUE(opener->Open("https://example.org/offer?id=7"));
        EXPECT_FALSE(opener->Open("file:///etc/passwd"));
        EXPECT_EQ(std::vector<std::string>(log.Lines().end() - 2, log.Lines().end()),
                  (std::vector<std::string>{"Open address: https://example.org/offer?id=7",
                                            "Open address refused: only http, https and store links are opened"}));
    }
    system.Reap(true);
    EXPECT_EQ(fake.Args(), "1\nhttps://example.org/offer?id=7\n");
    EXPECT_EQ(recording.opened, std::vector<std::string>{"https://example.org/offer?id=7"});
}

TEST(UrlOpener, StoreLinksGoAsTheyAreOrToTheConfiguredWebPage) {
    FakeOpener fake;
    Log log;
    log.SetEcho(false);
    SystemUrlOpener opener(log, fake.script.string());
    ASSERT_TRUE(opener.Open("market://details?id=org.example.game"));
    opener.Reap(true);
    EXPECT_EQ(fake.Args(), "1\nmarket://details?id=org.example.game\n");
    // From here only the id is taken over: "org.example.game" is appended to the page's address
    // and "&referrer=x" is dropped.
    opener.SetStoreWebPage("https://store.example.org/app?id=");
    ASSERT_TRUE(opener.Open("market://details?id=org.example.game&referrer=x"));
    opener.Reap(true);
    EXPECT_EQ(fake.Args(), "1\nhttps://store.example.org/app?id=org.example.game\n");
}

TEST(UrlOpener, AMissingOpenerProgramIsLoggedNotFatal) {
    Log log;
    log.SetEcho(false);
    SystemUrlOpener opener(log, "twinstack-no-such-opener-program");
    // Open itself reports the failed start, with no Reap needed to learn of it.
    EXPECT_FALSE(opener.Open("https://example.org/"));
    EXPECT_TRUE(log.Contains("cannot start twinstack-no-such-opener-program"));
}

}  // namespace
}  // namespace ts::sdl

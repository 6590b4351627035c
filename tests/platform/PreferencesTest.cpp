// The preferences store: defaults, kinds, the file round trip, unreadable files, and a crash in
// the middle of a save.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

TEST(Preferences, ReadsGiveDefaultsForMissingKeysAndOtherKinds) {
    MemoryPreferences p;
    EXPECT_EQ(p.GetString("size", "Small"), "Small");
    EXPECT_EQ(p.GetString("UID"), "");
    EXPECT_EQ(p.GetInt("form", 1), 1);
    EXPECT_EQ(p.GetFloat("bestTimeSmall1", 0.f), 0.f);
    // From here "form" holds an integer, and the reads below ask for it as each of the three
    // kinds. Kinds are not converted into one another: a mismatch counts as a missing key.
    p.SetInt("form", 3);
    p.SetFloat("timeSmall1", 75.4f);
    EXPECT_EQ(p.GetInt("form", 1), 3);
    EXPECT_EQ(p.GetFloat("form", -1.f), -1.f) << "an integer key read as float gives the default";
    EXPECT_EQ(p.GetString("form", "x"), "x");
    EXPECT_FLOAT_EQ(p.GetFloat("timeSmall1"), 75.4f);
}

TEST(Preferences, FileRoundTripIsHumanReadable) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    // The folder "sub" does not exist yet, so the save has to create it.
    fs::path file = d.Path() / "sub" / "preferences.json";
    {
        FilePreferences p(file.string(), log);
        p.SetString("size", "Medium");
        p.SetInt("form", 3);
        p.SetFloat("bestTimeMedium3", 75.4f);
        p.SetInt("rateRuns", -1);
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.Dirty());
    }
    std::string text = test::ReadFile(file);
    // The nearest float to 75.4 is not exactly 75.4. The file must still show the short form, and
    // the exact comparison further down shows that it reads back to the same float.
    EXPECT_NE(text.find("\"bestTimeMedium3\": 75.4"), std::string::npos) << text;
    EXPECT_NE(text.find("\"size\": \"Medium\""), std::string::npos);
    FilePreferences again(file.string(), log);
    EXPECT_EQ(again.GetString("size"), "Medium");
    EXPECT_EQ(again.GetInt("form", 1), 3);
    EXPECT_EQ(again.GetFloat("bestTimeMedium3"), 75.4f);
    EXPECT_EQ(again.GetInt("rateRuns", 0), -1);
    EXPECT_TRUE(log.Lines().empty());
}

// Four kinds of damage: JSON cut short, JSON that is a list and not an object, bytes that are no
// JSON, and a number past the range of a double. Each one condemns the whole file, unlike a single
// value of the wrong kind.
TEST(Preferences, AnUnreadableStoreIsMovedAsideAndTheGameStartsOnDefaults) {
    for (std::string content : {"{ \"size\": ", "[1, 2]", "\x01\x02garbage", "{\"form\": 1e400}"}) {
        test::ScratchDir d("prefs");
        Log log;
        log.SetEcho(false);
        fs::path file = d.Path() / "preferences.json";
        std::ofstream(file) << content;
        FilePreferences p(file.string(), log);
        EXPECT_EQ(p.GetString("size", "Small"), "Small");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("unreadable"), std::string::npos);
        // The damaged file is kept, byte for byte, beside the new store.
        int kept = 0;
        // Looks for the prefix only, because the rest of the name is chosen when the file is set
        // aside.
        for (auto& e : fs::directory_iterator(d.Path()))
            if (e.path().filename().string().starts_with("preferences.json.unreadable-")) {
                ++kept;
                EXPECT_EQ(test::ReadFile(e.path()), content);
            }
        EXPECT_EQ(kept, 1);
        p.SetInt("form", 2);
        // The old name is free again after the move, so this save starts a fresh store there,
        // which the next instance reads without meeting the damage.
        ASSERT_TRUE(p.Save());
        FilePreferences again(file.string(), log);
        EXPECT_EQ(again.GetInt("form", 1), 2);
    }
}

// A child process saves two versions in turn until it is killed at a varying moment; the parent
// then compares the file with both complete texts. The folder is shared by all rounds, so each new
// child also has to cope with whatever a killed one left behind.
TEST(Preferences, AKilledSaveLeavesEitherTheOldOrTheNewStore) {
    test::ScratchDir d("prefs");
    fs::path file = d.Path() / "preferences.json";
    Log quiet;
    quiet.SetEcho(false);
    // Two stores large enough that a save takes a while; each is one complete version.
    auto fill = [](Preferences& p, const std::string& v) {
        // Both versions use the same 400 keys, so each save replaces every value and a mixture of
        // the two would match neither text.
        for (int i = 0; i < 400; ++i) p.SetString("key" + std::to_string(i), v + std::to_string(i));
    };
    {
        FilePreferences p(file.string(), quiet);
        fill(p, "old");
        ASSERT_TRUE(p.Save());
    }
    const std::string oldText = test::ReadFile(file);
    std::string newText;
    {
        MemoryPreferences m;
        fill(m, "new");
        // Depends on ToText giving exactly the text that a file store writes; if the two ever
        // differ, every "new" file would count as torn.
        newText = m.ToText();
    }
    int sawNew = 0;
    for (int round = 0; round < 60; ++round) {
        // The child writes one byte to this pipe after its first save, so the parent does not
        // start its clock while the child is still loading.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Log l;
            l.SetEcho(false);
            FilePreferences p(file.string(), l);
            bool told = false;
            // Has no way out: the child must never return into the test runner, and the parent's
            // kill ends it.
            for (;;) {
                fill(p, "new");
                p.Save();
                if (!told) {
                    // From here on the child is saving, whatever the speed of this build.
                    (void)!write(ready[1], "x", 1);
                    told = true;
                }
                fill(p, "old");
                p.Save();
            }
        }
        // The parent has to give up its own copy of the write end. Otherwise a child that died
        // early would leave the read below waiting for ever instead of returning 0.
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // Spreads the kills from 200 to 3199 microseconds without random numbers: round 1 waits
        // 597, round 8 waits 200 + 3176 % 3000 = 376.
        usleep(static_cast<useconds_t>(200 + (round * 397) % 3000));
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real
        // crash.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone; before that the file could still change under the
        // read.
        waitpid(child, &status, 0);
        std::string now = test::ReadFile(file);
        ASSERT_TRUE(now == oldText || now == newText) << "round " << round << ": a torn store of " << now.size() << " bytes";
        if (now == newText) ++sawNew;
    }
    // The loop must really have been interrupted between and inside saves.
    EXPECT_GT(sawNew, 0);
}

// The file is valid JSON, so good values are kept and bad ones dropped singly. 4294967296 is 2^32
// and would turn into 0 if it were cut down to 32 bits, so integers have to be checked for range
// before they are narrowed.
TEST(Preferences, ValuesThatCannotBeHeldAreRefusedOneByOneAndTheRestIsKept) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    fs::path file = d.Path() / "preferences.json";
    const std::string content =
        R"({"form": 1e308, "bestTimeSmall1": 1e39, "AdsCounter": 4294967296, "UID": -2147483649,)"
        R"( "theme": {"x": 1}, "rateRuns": null, "size": "Medium", "tiles": 2, "timeSmall1": 61.5})";
    std::ofstream(file) << content;
    {
        FilePreferences p(file.string(), log);
        EXPECT_EQ(p.GetString("size"), "Medium");
        EXPECT_EQ(p.GetInt("tiles"), 2);
        EXPECT_EQ(p.GetFloat("timeSmall1"), 61.5f);
        for (const char* refused : {"form", "bestTimeSmall1", "AdsCounter", "UID", "theme", "rateRuns"}) {
            EXPECT_FALSE(p.HasKey(refused)) << refused;
            EXPECT_TRUE(log.Contains(std::string("value refused, \"") + refused + "\"")) << refused;
        }
        // JSON has no way to write infinity. Had the value been taken, it would spoil the saved
        // file, which is read back below.
        p.SetFloat("bestTimeSmall2", std::numeric_limits<float>::infinity());  // never stored
        p.SetInt("form", 4);
        ASSERT_TRUE(p.Save());
    }
    int kept = 0;
    for (auto& e : fs::directory_iterator(d.Path()))
        if (e.path().filename().string().starts_with("preferences.json.unreadable-")) {
            ++kept;
            EXPECT_EQ(test::ReadFile(e.path()), content);
        }
    // Even a partly good file is copied aside before it is replaced, since the save drops the
    // refused values for good.
    EXPECT_EQ(kept, 1) << "the file as it was is kept";
    // What was saved reads back whole, with nothing refused.
    Log again;
    again.SetEcho(false);
    FilePreferences p(file.string(), again);
    // front() is reached only if the check fails, and then there is at least one line.
    EXPECT_TRUE(again.Lines().empty()) << again.Lines().front();
    EXPECT_EQ(p.GetInt("form"), 4);
    EXPECT_EQ(p.GetString("size"), "Medium");
    EXPECT_FALSE(p.HasKey("bestTimeSmall2"));
}

// Each of these would trap a plain read: opening a fifo waits for a writer, /dev/zero never ends,
// a folder has no bytes to read, and the last file is over the limit. The store has to move them
// aside like damaged text and start afresh.
TEST(Preferences, OnlyARegularFileOfBoundedSizeIsRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"too large", [](const fs::path& f) {
             std::ofstream out(f);
             // The value alone fills the limit and the JSON around it adds 9 bytes, so the file is
             // too large by just that much.
             out << "{\"k\": \"" << std::string(FilePreferences::kMaxFileBytes, 'x') << "\"}";
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir d("prefs");
        Log log;
        log.SetEcho(false);
        fs::path file = d.Path() / "preferences.json";
        c.make(file);
        FilePreferences p(file.string(), log);
        EXPECT_TRUE(log.Contains("moved it to")) << (log.Lines().empty() ? "" : log.Lines().front());
        p.SetInt("form", 5);
        ASSERT_TRUE(p.Save());
        FilePreferences again(file.string(), log);
        EXPECT_EQ(again.GetInt("form"), 5);
    }
}

// A damaged store is moved aside, but one that cannot be read may be perfectly good. It stays in
// place and saving is switched off, so that defaults never replace it.
TEST(Preferences, AStoreThatCannotBeReadIsKeptAndNotSavedOver) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    std::string path;
    // Permission bits do not stop root, so a run as root needs another file whose reads fail.
    if (geteuid() != 0) {
        path = (d.Path() / "preferences.json").string();
        std::ofstream(path) << R"({"form": 7})";
        fs::permissions(path, fs::perms::none);
    } else {
        path = "/proc/self/mem";  // opens, but every read fails: what root sees of an unreadable store
    }
    FilePreferences p(path, log);
    EXPECT_TRUE(log.Contains("cannot be read")) << (log.Lines().empty() ? "" : log.Lines().front());
    EXPECT_FALSE(p.CanSave());
    p.SetInt("form", 2);
    // The change is held in memory only; the save must report failure and leave the file alone.
    EXPECT_FALSE(p.Save());
    for (auto& e : fs::directory_iterator(d.Path()))
        EXPECT_TRUE(e.path().filename() == "preferences.json" || e.path().extension() == ".lock")
            << "nothing beside it: " << e.path();
    if (geteuid() != 0) {
        // Gives the owner read access back, so the test can see that the content is untouched.
        fs::permissions(path, fs::perms::owner_read);
        EXPECT_EQ(test::ReadFile(path), R"({"form": 7})");
    }
}

// The three stores are set aside one right after the other, so a name built from the time alone
// could repeat and overwrite an earlier copy.
TEST(Preferences, DamagedCopiesSetAsideInOneSecondKeepTheirOwnNames) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    fs::path file = d.Path() / "preferences.json";
    for (int i = 0; i < 3; ++i) {
        std::ofstream(file) << "broken " << i;
        FilePreferences p(file.string(), log);
    }
    // Collects contents and not names: a reused name would lose one of the three texts, and the
    // sets would differ.
    std::set<std::string> kept;
    for (auto& e : fs::directory_iterator(d.Path()))
        if (e.path().filename().string().starts_with("preferences.json.unreadable-")) kept.insert(test::ReadFile(e.path()));
    EXPECT_EQ(kept, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

// The last value of a key decides, also between good and refused ones: in the third text "a" goes
// from null to 3 and is kept, while "b" goes from 4 to a list and is refused. Keys inside a
// refused value, such as "c", are not taken for keys of the store.
TEST(Preferences, TheReaderTakesKeysInAnyOrderAndTheLastOfADuplicate) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::pair<std::string, Preferences::Value>> values;  // all of them, nothing more
        std::vector<std::string> refused;  // each refusal's key, in key order
    } cases[] = {
        {R"({"b": 2, "a": "x", "c": 1.5})", true, {{"a", std::string("x")}, {"b", 2}, {"c", 1.5f}}, {}},
        {R"({"a": 1, "a": 2})", true, {{"a", 2}}, {}},
        {R"({"a": null, "a": 3, "b": 4, "b": [1, {"c": 5}]})", true, {{"a", 3}}, {"b"}},
        {R"({"z": {"deep": {"x": 1}}, "y": 7})", true, {{"y", 7}}, {"z"}},
        {R"([{"a": 1}])", false, {}, {}},
        {R"("text")", false, {}, {}},
        {R"({"a": 1} trailing)", false, {}, {}},
    };
    for (const auto& c : cases) {
        std::map<std::string, Preferences::Value> values;
        std::vector<std::string> refused;
        std::string why;
        EXPECT_EQ(Preferences::ParseText(c.text, values, refused, why), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
            // A text that is refused as a whole promises only a reason; the values and refusals
            // are not looked at.
            continue;
        }
        EXPECT_EQ(values, (std::map<std::string, Preferences::Value>(c.values.begin(), c.values.end()))) << c.text;
        // The loop below indexes the expected list by the size of the actual one, so the two must
        // agree first.
        ASSERT_EQ(refused.size(), c.refused.size()) << c.text;
        for (size_t i = 0; i < refused.size(); ++i)
            EXPECT_TRUE(refused[i].starts_with("\"" + c.refused[i] + "\"")) << c.text << ": " << refused[i];
    }
}

// Even keys from one run and odd keys from the other alternate once sorted, so the merge has to
// switch between its two sources all the way along.
TEST(Preferences, ASaveLaysItsKeysBetweenTheOnesOnDisk) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    fs::path file = d.Path() / "preferences.json";
    // Both are opened before anything is saved, so neither run knows the other's keys until its
    // own save merges them.
    FilePreferences a(file.string(), log), b(file.string(), log);
    for (int i = 0; i < 200; i += 2) a.SetInt("k" + std::to_string(i), i);
    ASSERT_TRUE(a.Save());
    for (int i = 1; i < 200; i += 2) b.SetInt("k" + std::to_string(i), i);
    b.SetInt("k0", -1);  // a key of both: the saving run's value
    ASSERT_TRUE(b.Save());
    FilePreferences seen(file.string(), log);
    ASSERT_EQ(seen.All().size(), 200u);
    // Starts at 1 because "k0" was written by both runs and holds -1. The default of -99 is no
    // value in the store, so a missing key cannot pass.
    for (int i = 1; i < 200; ++i) EXPECT_EQ(seen.GetInt("k" + std::to_string(i), -99), i) << i;
    EXPECT_EQ(seen.GetInt("k0"), -1);
    EXPECT_EQ(b.All(), seen.All()) << "the run sees the store as saved";
}

// A plain key takes the value of the run that saves last, while a best time keeps the better of
// the stored and the new one. The rule has to act inside the merge, since a run may not know the
// record that is on disk.
TEST(Preferences, ASaveMergesWhatOtherRunsSavedAndKeepsTheBetterRecord) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    fs::path file = d.Path() / "preferences.json";
    FilePreferences a(file.string(), log), b(file.string(), log);
    // The rules belong to a store object and not to the file, so each run that saves has to
    // install them.
    InstallRecordRules(a);
    InstallRecordRules(b);
    a.SetFloat("bestTimeSmall1", 50.f);
    a.SetFloat("timeSmall1", 50.f);
    ASSERT_TRUE(a.Save());
    b.SetInt("form", 3);
    ASSERT_TRUE(b.Save());  // b's exit: it never saw a's record, and must not erase it
    FilePreferences seen(file.string(), log);
    EXPECT_EQ(seen.GetFloat("bestTimeSmall1"), 50.f);
    EXPECT_EQ(seen.GetInt("form"), 3);
    // Traced from a record of 50: 60 is slower and is dropped, 0 does not count as a time, 40 is
    // faster and becomes the record, and 45 then loses to 40.
    struct Step {
        float written, kept;
    } steps[] = {{60.f, 50.f}, {0.f, 50.f}, {40.f, 40.f}, {45.f, 40.f}};
    for (auto s : steps) {
        b.SetFloat("bestTimeSmall1", s.written);
        b.SetFloat("timeSmall1", s.written);
        ASSERT_TRUE(b.Save());
        FilePreferences now(file.string(), log);
        EXPECT_EQ(now.GetFloat("bestTimeSmall1"), s.kept) << "after writing " << s.written;
        EXPECT_EQ(now.GetFloat("timeSmall1"), s.written) << "the last time is not a record";
        // The saving run's own memory must take over the merged value too, or it would go on
        // showing the time that lost.
        EXPECT_EQ(b.GetFloat("bestTimeSmall1"), s.kept) << "the run sees the store as saved";
    }
    EXPECT_TRUE(log.Lines().empty());
}


TEST(Preferences, ARemovedKeyLeavesTheStoreEvenWhenAnotherRunWroteItSince) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    fs::path file = d.Path() / "preferences.json";
    FilePreferences a(file.string(), log), b(file.string(), log);
    b.SetFloat("bestTimeSmall9", 30.f);
    b.SetInt("form", 9);
    ASSERT_TRUE(b.Save());  // a never saw them
    // Run a has never loaded this key. The removal still has to be remembered until the save, or
    // the merge would bring the key back from disk.
    a.Remove("bestTimeSmall9");
    EXPECT_FALSE(a.HasKey("bestTimeSmall9"));
    ASSERT_TRUE(a.Save());
    FilePreferences seen(file.string(), log);
    EXPECT_FALSE(seen.HasKey("bestTimeSmall9"));
    // A removal touches its own key only; the other value from the same unseen save comes through
    // the merge.
    EXPECT_EQ(seen.GetInt("form"), 9);
    // Written again after the removal, the key is stored again.
    a.Remove("form");
    // Setting the key has to cancel the pending removal, which would otherwise delete the new
    // value during the save.
    a.SetInt("form", 1001);
    ASSERT_TRUE(a.Save());
    EXPECT_EQ(FilePreferences(file.string(), log).GetInt("form"), 1001);
}
// Two children save to one file while the parent keeps reading it without any lock. Each read must
// give a complete store, and at the end no run may have lost a key to the other.
TEST(Preferences, TwoRunsSavingAtOnceNeverShowAReaderATornOrEmptyStore) {
    test::ScratchDir d("prefs");
    fs::path file = d.Path() / "preferences.json";
    // The parent gets the child's process id back; the child never leaves the function.
    auto run = [&](const std::string& prefix) {
        pid_t child = fork();
        if (child != 0) return child;
        Log l;
        l.SetEcho(false);
        FilePreferences p(file.string(), l);
        for (int i = 0; i < 150; ++i) {
            // Thirty keys in turn over 150 saves: key k is last written at i = 120 + k, which is
            // the value checked at the end.
            p.SetInt(prefix + std::to_string(i % 30), i);
            if (!p.Save()) _exit(1);
        }
        // _exit skips the cleanup inherited from the parent and keeps the child from running the
        // rest of the tests.
        _exit(0);
    };
    {
        Log l;
        l.SetEcho(false);
        // The store has to exist with "size" in it before the children start. From then on a read
        // without that key is a real failure and not just an early one.
        FilePreferences first(file.string(), l);
        first.SetString("size", "Large");
        ASSERT_TRUE(first.Save());
    }
    pid_t one = run("a"), two = run("b");
    int reads = 0, bad = 0;
    // Starting at 2 guarantees at least one read, even if both children finish at once.
    for (int alive = 2; alive > 0;) {
        std::string text = test::ReadFile(file);
        // With exceptions switched off, a torn or empty text gives a discarded value that can be
        // counted.
        auto j = nlohmann::json::parse(text, nullptr, false);
        ++reads;
        if (j.is_discarded() || !j.contains("size")) ++bad;
        alive = 0;
        // waitpid gives 0 while the child runs, its id once when it has ended, and -1 after that,
        // so only a running child is counted.
        for (pid_t c : {one, two}) alive += waitpid(c, nullptr, WNOHANG) == 0 ? 1 : 0;
    }
    int status = 0;
    waitpid(one, &status, 0);
    waitpid(two, &status, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    Log l;
    l.SetEcho(false);
    FilePreferences last(file.string(), l);
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(last.GetInt("a" + std::to_string(k), -1), 120 + k);
        EXPECT_EQ(last.GetInt("b" + std::to_string(k), -1), 120 + k);
    }
    int leftovers = 0;
    // A save goes through a file with ".tmp-" in its name; none may be left over once both runs
    // have ended normally.
    for (auto& e : fs::directory_iterator(d.Path())) leftovers += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(leftovers, 0);
}

// Two rules work together here: a failed save is tried again only after a new change, so that play
// is not slowed by hopeless attempts, and a series of failures is logged once at its start and
// once when it is over.
TEST(Preferences, AFailedSaveIsLoggedOnceAndTriedAgainAfterTheNextChange) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    // A plain file in the place of the folder makes the save fail for root too, where permission
    // bits would not.
    fs::path blocker = d.Path() / "twinstack";
    std::ofstream(blocker) << "a file where the folder should be";
    FilePreferences p((blocker / "preferences.json").string(), log);
    p.SetInt("form", 2);
    EXPECT_FALSE(p.Save());
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("trying again after the next change"), std::string::npos);
    p.SetInt("form", 3);
    // The change makes this a real new attempt. It fails for the same reason, so the log must not
    // grow.
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.Lines().size(), 1u) << "still failing: nothing new to say";
    EXPECT_TRUE(p.Dirty());
    fs::remove(blocker);
    EXPECT_FALSE(p.Save()) << "no change since the failure: no retry";
    // Any change allows the next attempt, and it stores everything still pending: "form" was last
    // changed during the failure and is saved along with "tiles".
    p.SetInt("tiles", 2);
    EXPECT_TRUE(p.Save());
    EXPECT_TRUE(log.Contains("saved again"));
    FilePreferences again((blocker / "preferences.json").string(), log);
    EXPECT_EQ(again.GetInt("form"), 3);
    EXPECT_EQ(again.GetInt("tiles"), 2);
}

// Another process that holds the store's lock (a copy of the game stopped with Ctrl+Z) until
// Release, or for twenty seconds at most.
class LockHolder {
public:
    // Returns only when the lock is held. `ready` carries one byte from the child once it has the
    // lock; `hold` carries none, and its closing tells the child to end.
    explicit LockHolder(const fs::path& store) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(hold) != 0) throw std::runtime_error("pipe");
        child = fork();
        if (child == 0) {
            // The alarm's signal ends the process by default, so a stuck test cannot leave the
            // lock held for good.
            alarm(20);
            close(ready[0]);
            // The child inherits the write end as well. As long as it kept that copy open, its own
            // read would never see the pipe closed.
            close(hold[1]);
            // Must be the very file the store locks, its path with ".lock" added; on any other
            // file the holder would block nothing.
            int fd = open((store.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
            // Leaving without a byte closes the pipe, which the parent's read sees as 0 and
            // reports as a failed start.
            if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
            (void)!write(ready[1], "x", 1);
            char c;
            (void)!read(hold[0], &c, 1);  // returns when the test closes its end
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        char c = 0;
        if (read(ready[0], &c, 1) != 1) throw std::runtime_error("the lock holder did not start");
        close(ready[0]);
    }
    // Frees the lock at the end of a scope too, also when a failed ASSERT leaves the test early.
    ~LockHolder() { Release(); }
    void Release() {
        // A test may release by hand and the destructor calls this again; with the child already
        // at -1, the second call does nothing.
        if (child <= 0) return;
        close(hold[1]);
        // A flock lock goes when its holder ends, so waiting here means that the lock is free once
        // Release returns.
        waitpid(child, nullptr, 0);
        child = -1;
    }

private:
    pid_t child = -1;
    // Only the write end stays open in the parent after construction; closing it is the signal to
    // let go.
    int hold[2]{-1, -1};
};

// Reading can do without the lock, because a store on disk is always complete. Saving cannot,
// since its merge would race with the holder's. A save under a held lock therefore fails and keeps
// the changes in memory for later.
TEST(Preferences, AHeldLockNeitherHangsTheStartNorLosesASave) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    const fs::path file = d.Path() / "preferences.json";
    {
        FilePreferences before(file.string(), log);
        before.SetInt("form", 3);
        ASSERT_TRUE(before.Save());
    }
    // The exact bytes, compared further down after the failed saves.
    const std::string saved = test::ReadFile(file);
    LockHolder other(file);
    FilePreferences p(file.string(), log, 0.2);
    EXPECT_EQ(p.GetInt("form"), 3) << "read without the lock";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("read the store without it"), std::string::npos) << log.Lines()[0];

    p.SetInt("tiles", 2);
    EXPECT_FALSE(p.Save());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[1].find("holds"), std::string::npos) << log.Lines()[1];
    EXPECT_NE(log.Lines()[1].find("trying again after the next change"), std::string::npos);
    EXPECT_FALSE(p.Save()) << "no change: not tried again";
    p.SetInt("theme", 4);
    // A new change allows another attempt, which fails on the same lock and adds no line.
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.Lines().size(), 2u) << "logged once";
    EXPECT_TRUE(p.Dirty());
    EXPECT_FALSE(p.SaveBeforeExit()) << "the last save cannot take it either";
    EXPECT_EQ(test::ReadFile(file), saved) << "nothing written without the lock";

    other.Release();
    p.SetInt("theme", 5);
    EXPECT_TRUE(p.Save()) << "the next change saves";
    EXPECT_TRUE(log.Contains("saved again"));
    FilePreferences again(file.string(), log);
    EXPECT_EQ(again.GetInt("form"), 3);
    // Set while the lock was held and refused twice; it reaches the file with the first save that
    // works.
    EXPECT_EQ(again.GetInt("tiles"), 2);
    EXPECT_EQ(again.GetInt("theme"), 5);
}

TEST(Preferences, TheLastSaveOfARunTriesAgainWithoutANewChange) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    const fs::path file = d.Path() / "preferences.json";
    FilePreferences p(file.string(), log, 0.2);
    {
        // The holder lives in this block only, so its destructor has freed the lock before the
        // saves below.
        LockHolder other(file);
        p.SetFloat("bestTimeSmall1", 61.5f);
        EXPECT_FALSE(p.Save());
    }
    // Would succeed if it were tried, as the lock is free now. It gives false because nothing has
    // changed since the failure.
    EXPECT_FALSE(p.Save()) << "in play, only a change tries again";
    // There will be no later change to set off a retry at the end of a run, so this call tries
    // whatever is pending; without it the record would be lost.
    EXPECT_TRUE(p.SaveBeforeExit());
    FilePreferences again(file.string(), log);
    EXPECT_EQ(again.GetFloat("bestTimeSmall1"), 61.5f);
}

// Moving a file aside alters the folder and so needs the lock. The constructor therefore only
// notes the damage, and the first save that gets the lock does the moving before it writes.
TEST(Preferences, ADamagedStoreMetUnderAHeldLockIsSetAsideByTheFirstSave) {
    test::ScratchDir d("prefs");
    Log log;
    log.SetEcho(false);
    const fs::path file = d.Write("preferences.json", "{ broken");
    LockHolder other(file);
    FilePreferences p(file.string(), log, 0.2);
    EXPECT_TRUE(log.Contains("the first save sets it aside"));
    // The lock file comes from the holder; the damaged store is still under its own name.
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"preferences.json", "preferences.json.lock"}))
        << "nothing is moved without the lock";
    other.Release();
    p.SetInt("form", 2);
    ASSERT_TRUE(p.Save());
    int kept = 0;
    for (const auto& name : d.Names())
        if (name.starts_with("preferences.json.unreadable-")) {
            ++kept;
            EXPECT_EQ(test::ReadFile(d / name), "{ broken");
        }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(FilePreferences(file.string(), log).GetInt("form"), 2);
}

TEST(Log, KeepsABoundedRingOfTheLatestLines) {
    Log log;
    log.SetEcho(false);
    const size_t total = Log::kKeptLines + 2500;
    for (size_t i = 0; i < total; ++i) log.Write("line " + std::to_string(i));
    EXPECT_EQ(log.Lines().size(), Log::kKeptLines);
    EXPECT_EQ(log.Lines().front(), "line 2500");
    EXPECT_EQ(log.Lines().back(), "line " + std::to_string(total - 1));
    EXPECT_EQ(log.Dropped(), 2500u);
}

}  // namespace
}  // namespace ts

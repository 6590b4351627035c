// The promotion feed and panel against a real HTTP server on 127.0.0.1: what the feed reads, the
// request it sends, the panel's motion and controls, and hostile answers of every kind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/RoutineScheduler.h"
#include "platform/Ui.h"
#include "promo/CrossPromo.h"
#include "promo/PromoFeed.h"
#include "promo/Settings.h"
#include "PromoWorld.h"
#include "support/Files.h"

namespace ts {
namespace {

using test::LoopbackServer;
using test::PromoWorld;

using test::ReadFile;

// A PNG whose header claims `w` x `h` pixels, with no pixels behind it.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        // Writes the highest byte first, as PNG does: 30000 is 0x7530 and becomes 00 00 75 30.
        for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    // The length of the header's data: four bytes of width, four of height and the five single
    // bytes below.
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    // The length is given because these bytes contain zeros, at the first of which a plain C
    // string would end.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // the checksum is not what is being tested
    return s;
}

// Serves feeds and pictures from a loopback server and opens the panel on them. A test sets the
// feed with Serve(), starts the panel with Open(), and steps the world until the panel is Risen()
// or Gone().
class Feed : public ::testing::Test {
protected:
    LoopbackServer srv;
    // The server answers on threads of its own, so its handlers take this lock to add to targets
    // and to read feedBody, as Serve() does to replace it.
    std::mutex m;
    std::string feedBody;
    std::vector<std::string> targets;  // every request's path and query, in order
    const std::string png = ReadFile(std::string(TWINSTACK_GENERATED_DIR) + "/Images/Promo/close.png");

    void SetUp() override {
        // A missing or empty generated picture would make every good feed fail for the wrong
        // reason, so the fixture stops here instead.
        ASSERT_GT(png.size(), 100u);
        auto& s = srv.server;
        // The handlers outlive SetUp() and therefore hold a copy of this function, which itself
        // carries just the fixture's pointer.
        auto note = [this](const httplib::Request& r) {
            std::lock_guard<std::mutex> l(m);
            targets.push_back(r.target);
        };
        s.Get("/api/feed.php", [this, note](const httplib::Request& r, httplib::Response& res) {
            // note() has released the lock by the time it returns. That matters because the next
            // line takes the same mutex, which cannot be locked twice by one thread.
            note(r);
            std::lock_guard<std::mutex> l(m);
            res.set_content(feedBody, "text/xml");
        });
        s.Get("/pic/ok.png", [this, note](const httplib::Request& r, httplib::Response& res) {
            note(r);
            res.set_content(png, "image/png");
        });
        s.Get("/pic/huge.png", [note](const httplib::Request& r, httplib::Response& res) {
            note(r);
            res.set_content(PngHeader(30000, 30000), "image/png");
        });
        s.Get("/pic/text.png", [note](const httplib::Request& r, httplib::Response& res) {
            note(r);
            res.set_content("this is not a picture", "image/png");
        });
        s.Get("/stats", [note](const httplib::Request& r, httplib::Response& res) {
            note(r);
            res.set_content("ok", "text/plain");
        });
        // This route and the ones after it do not record their requests in targets.
        s.Get("/500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/xml", [this](size_t, httplib::DataSink& sink) {
                // Sends one byte about every second. The wait is cut into tenths so that a
                // stopping server is held up for a tenth of a second at most.
                for (int i = 0; i < 10 && !srv.stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !srv.stopping && sink.write("<", 1);
            });
        });
        s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // 50 MiB, made up in pieces of at most 64 KiB as they are sent, so the whole answer is
            // not held in memory here.
            const size_t total = 50u << 20;
            res.set_content_provider(total, "text/xml", [](size_t offset, size_t length, httplib::DataSink& sink) {
                std::string chunk(std::min<size_t>(length, 64 * 1024), offset == 0 ? '<' : 'a');
                return sink.write(chunk.data(), chunk.size());
            });
        });
    }

    void Serve(std::string body) {
        std::lock_guard<std::mutex> l(m);
        feedBody = std::move(body);
    }
    std::string Pic(const char* name) const { return srv.Url(std::string("/pic/") + name); }
    // A record with all nine attributes; `extra` replaces the defaults of the same name.
    std::string Record(const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> a = {
            {"clickURL", "https://example.org/night-garden"}, {"imageURL", Pic("ok.png")}, {"iconURL", Pic("ok.png")},
            {"title", "Night Garden"}, {"statsURL", srv.Url("/stats")}, {"description", "Calm evenings"},
            {"animateImage", "false"}, {"animateButton", "false"}, {"storeButton", "false"}};
        // A value of "-" stands for leaving the attribute out. Values go into the text unescaped,
        // so a caller can pass entities such as &amp; and must not pass a bare quotation mark.
        for (auto& [k, v] : extra) a[k] = v;
        std::string s = "<record";
        for (auto& [k, v] : a)
            if (v != "-") s += " " + k + "=\"" + v + "\"";
        return s + "/>";
    }
    static std::string Promo(const std::string& records) { return "<?xml version=\"1.0\"?>\n<promo>" + records + "</promo>"; }

    // Creates the panel as the scheduler does and starts its feed at `server`.
    CrossPromo* Open(PromoWorld& w, const std::string& server, std::optional<float> timeout = {}) {
        GameObject* o = w->Instantiate("Prefabs/CrossPromo", {});
        if (!o) return nullptr;
        auto* p = o->GetComponent<CrossPromo>();
        // The address and the time limit are set before the routine starts, so that the feed it
        // loads is the test's own.
        p->server = server;
        if (timeout) p->feedTimeout = *timeout;
        p->StartRoutine(p->LoadXML(Settings::PACKAGE_ID));
        panel = o;
        return p;
    }
    CrossPromo* Open(PromoWorld& w) { return Open(w, srv.Url("/api/feed.php")); }
    // The panel destroys itself, after which the pointer from Open() dangles. This reference
    // notices the removal, so conditions ask Gone() before they pass the pointer to Risen().
    [[nodiscard]] bool Gone() const { return !panel.IsValid(); }
    // The offset alone is not enough: when the back key is pressed during loading, the empty
    // content also slides away from its place at 0. A title shows that a feed has been read.
    static bool Risen(CrossPromo* p) {
        auto* c = p->ContentRect();
        auto* t = p->gameObject().FindChild("Panel")->FindChild("Content")->FindChild("PromoTitle")->GetComponent<Text>();
        return c && c->offsetMin.y == 0 && !t->text.empty();
    }
    static GameObject* Child(CrossPromo* p, const std::string& name) {
        return p->gameObject().FindChild("Panel")->FindChild("Content")->FindChild(name);
    }

    ObjectRef panel;
};

// ---------------------------------------------------------------- the feed's content

TEST_F(Feed, ACompleteFeedRaisesThePanelAndADownloadCountsOpensAndSlidesAway) {
    PromoWorld w;
    Serve(Promo(Record()));
    CrossPromo* p = Open(w);
    ASSERT_TRUE(p);
    w.Step();
    EXPECT_EQ(p->gameObject().name, "CrossPromo");
    EXPECT_EQ(p->ContentRect()->offsetMin.y, -800) << "waits one screen height below its place";
    // Sampled in every frame because the overshoot is brief. The waiting offset of -800 counts as
    // +800 and leaves the minimum at 0, while an offset of 4 above the place counts as -4.
    float lowest = 0;
    ASSERT_TRUE(w.RunUntil([&] {
        lowest = std::min(lowest, -p->ContentRect()->offsetMin.y);  // the offset is minus the corner's y
        return Risen(p);
    }));
    EXPECT_EQ(lowest, -4) << "rises four units past its place, then settles";
    EXPECT_EQ(Child(p, "PromoTitle")->GetComponent<Text>()->text, "Night Garden");
    EXPECT_EQ(Child(p, "PromoDescription")->GetComponent<Text>()->text, "Calm evenings");
    // Downloaded pictures carry a name that begins with "runtime:", unlike the shipped ones, which
    // go by their asset path. A result of 0 from rfind means that the text starts with it.
    EXPECT_EQ(Child(p, "PromoImage")->GetComponent<Image>()->sprite.rfind("runtime:", 0), 0u);
    EXPECT_EQ(Child(p, "PromoIcon")->GetComponent<Image>()->sprite.rfind("runtime:", 0), 0u);
    EXPECT_EQ(Child(p, "PromoDownload")->GetComponent<Image>()->sprite, "Images/Promo/download");
    // 700 frames are about 11.7 s, longer than the ten seconds a pulsing picture takes to grow to
    // its full size, so any pulse would show by now.
    w.Step(700);
    EXPECT_EQ(Child(p, "PromoImage")->LocalScale().x, 1) << "no pulsing unless the feed asks for it";

    // Presses on the game behind are taken by the panel.
    w.Tap({30, 30});
    w.Step();
    EXPECT_FALSE(w->GetInput().pointerDown);

    w.Press("PromoDownload");
    ASSERT_TRUE(w.RunUntil([&] { return !w.opener.opened.empty(); }));
    EXPECT_EQ(w.opener.opened, std::vector<std::string>{"https://example.org/night-garden"});
    // The statistics address is requested before the page is opened, so it is already the last
    // request once the opener has been called.
    EXPECT_EQ(targets.back(), "/stats");
    w.Step(3);
    // A download moves the root, whereas the close button moves the content inside it, as
    // CloseThenBackEndsWithTheFirstSlide checks.
    EXPECT_LT(p->RootRect()->offsetMin.y, 0) << "the panel's root slides";
    EXPECT_EQ(p->ContentRect()->offsetMin.y, 0) << "the content rides along";
    ASSERT_TRUE(w.RunUntil([&] { return Gone(); }));
    EXPECT_EQ(w.Count("PROMO: click stats error"), 0u);
    EXPECT_EQ(w.Count("PROMO: error"), 0u);
}

TEST_F(Feed, TheRequestNamesTheAppScreenLanguageAndAStableInstallationId) {
    PromoWorld w{nullptr, {1080, 1920}};
    // An empty feed is enough: the request goes out, and the panel is removed because there is
    // nothing to show.
    Serve("<promo/>");
    Open(w);
    ASSERT_TRUE(w.RunUntil([&] { return Gone(); }));
    std::string uid = w.prefs.GetString("UID");
    EXPECT_TRUE(std::regex_match(uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << uid;
    EXPECT_FALSE(w.prefs.saved.contains("UID")) << "stored without a flush";
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "/api/feed.php?pid=net.twinstack.game&ver=1&os=linux&uid=" + uid +
                              "&lng=English&sw=1080&sh=1920&edition=False");
    EXPECT_TRUE(w.log.Contains("PROMO URL: " + srv.Url(targets[0])));

    // A second panel in the same world finds the stored id, so the address is the same to the last
    // character and the device has made one identifier in all.
    Open(w);
    ASSERT_TRUE(w.RunUntil([&] { return Gone(); }));
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], targets[0]);
    EXPECT_EQ(w.device.guidCounter, 1);
}

TEST_F(Feed, RecordsAreReadInOrderAndOnlyExactTrueTurnsASwitchOn) {
    struct Case {
        const char* what;
        std::string body;
        bool shows;
        std::string title, description, click;
        bool imagePulses, buttonPulses, storeBadge;
    };
    const std::string first = Record({{"title", "First"}, {"description", "First text"}, {"clickURL", "https://example.org/1"},
                                      {"animateImage", "true"}, {"storeButton", "true"}});
    // The attributes of a record are taken in a fixed order, and a missing one ends the reading of
    // that record. In the case without a description, the second record has already given its
    // title and click address, while the description and the three switches keep the values of the
    // first, even though the second says animateImage="false". An empty record at the end changes
    // nothing for the same reason.
    const Case cases[] = {
        {"namespaced root", "<promo xmlns=\"urn:x\">" + Record() + "</promo>", false, "", "", "", false, false, false},
        {"prefixed root", "<p:promo xmlns:p=\"urn:x\">" + Record() + "</p:promo>", false, "", "", "", false, false, false},
        {"two complete records", Promo(first + Record({{"title", "Second"}, {"clickURL", "https://example.org/2"}})), true,
         "Second", "Calm evenings", "https://example.org/2", false, false, false},
        {"no description after a complete record",
         Promo(first + Record({{"title", "Second"}, {"description", "-"}, {"clickURL", "https://example.org/2"},
                               {"animateImage", "false"}})),
         true, "Second", "First text", "https://example.org/2", true, false, true},
        {"True is not true", Promo(Record({{"animateImage", "True"}, {"animateButton", "TRUE"}, {"storeButton", "1"}})), true,
         "Night Garden", "Calm evenings", "https://example.org/night-garden", false, false, false},
        {"every switch on", Promo(Record({{"animateImage", "true"}, {"animateButton", "true"}, {"storeButton", "true"}})),
         true, "Night Garden", "Calm evenings", "https://example.org/night-garden", true, true, true},
        {"other elements and text are ignored",
         Promo("hello<other title=\"x\"/><!-- c -->" + Record({{"title", "A &amp; B"}}) + "<record/>"), true, "A & B",
         "Calm evenings", "https://example.org/night-garden", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromoWorld w;
        Serve(c.body);
        CrossPromo* p = Open(w);
        // Gone() has to come first, since a refused feed removes the panel and Risen() would then
        // read a destroyed object.
        ASSERT_TRUE(w.RunUntil([&] { return Gone() || Risen(p); }));
        ASSERT_EQ(!Gone(), c.shows);
        if (!c.shows) {
            EXPECT_TRUE(w.log.Contains("PROMO xml exception: "));
            EXPECT_TRUE(w.log.Contains("PROMO: error"));
            continue;
        }
        EXPECT_EQ(Child(p, "PromoTitle")->GetComponent<Text>()->text, c.title);
        EXPECT_EQ(Child(p, "PromoDescription")->GetComponent<Text>()->text, c.description);
        EXPECT_EQ(p->clickURL, c.click);
        EXPECT_EQ(Child(p, "PromoDownload")->GetComponent<Image>()->sprite,
                  c.storeBadge ? "Images/Promo/storebadge" : "Images/Promo/download");
        // The picture has grown by only about 0.003 at this point, so the checks below ask for
        // more than 1 and not for a size.
        w.Step(20);  // a third of a second
        EXPECT_EQ(Child(p, "PromoImage")->LocalScale().x > 1.f, c.imagePulses);
        EXPECT_EQ(Child(p, "PromoDownload")->LocalScale().x > 1.f, c.buttonPulses);
    }
}

// The table the browser's reader is held to as well (web/test/feed.mjs): both builds must take
// and refuse the same texts.
TEST(PromoFeedText, WellFormedTextIsReadAndAnythingElseIsRefused) {
    std::ifstream in(std::string(TWINSTACK_TEST_DATA) + "/promo-feeds.json");
    const auto rows = nlohmann::json::parse(in);
    // Guards against a table that is empty or cut short, with which the loop would pass without
    // testing anything.
    ASSERT_GT(rows.size(), 10u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row["what"].get<std::string>());
        PromoValues v;
        std::vector<std::string> lines;
        // A refusal is reported through the line callback and not by a return value, so the test
        // collects the lines and looks for the one with the exception's prefix.
        ReadPromoFeed(row["text"].get<std::string>(), v, [&](const std::string& l) { lines.push_back(l); });
        std::string exception;
        for (const auto& l : lines)
            if (l.starts_with("PROMO xml exception: ")) exception = l;
        if (row.contains("title")) {
            EXPECT_EQ(exception, "");
            EXPECT_EQ(v.title, row["title"].get<std::string>());
        } else {
            // A row without a title gives the beginning of the expected line. An accepted text
            // leaves the exception empty, which fails this check too.
            EXPECT_TRUE(exception.starts_with(row["refused"].get<std::string>())) << "log: " << exception;
            EXPECT_EQ(v.title, "") << "nothing is taken from a refused text";
        }
    }
}

// The picture grows by 0.1 in ten seconds, holds for ten and shrinks over the next ten: 1.05 after
// 5 s, 1.1 after 15 s and 1.05 again after 25 s. The button has a smaller and quicker pulse, so
// its largest size over all frames is checked and not its size at a given moment.
TEST_F(Feed, ThePicturePulsesUpHoldsAndComesBack) {
    PromoWorld w;
    Serve(Promo(Record({{"animateImage", "true"}, {"animateButton", "true"}})));
    CrossPromo* p = Open(w);
    ASSERT_TRUE(w.RunUntil([&] { return Risen(p); }));
    GameObject* image = Child(p, "PromoImage");
    GameObject* button = Child(p, "PromoDownload");
    double start = w->Clock();
    float buttonMax = 1;
    // Each time is measured from the common start on the engine's clock, so the small overshoot of
    // one wait does not add to the next.
    auto until = [&](double t) {
        while (w->Clock() - start < t) {
            w.Step();
            buttonMax = std::max(buttonMax, button->LocalScale().x);
        }
    };
    until(5);
    EXPECT_NEAR(image->LocalScale().x, 1.05f, 0.01f);
    until(15);
    EXPECT_FLOAT_EQ(image->LocalScale().x, 1.1f) << "holds for ten seconds";
    until(25);
    EXPECT_NEAR(image->LocalScale().x, 1.05f, 0.02f) << "and shrinks back";
    EXPECT_FLOAT_EQ(buttonMax, 1.02f);
}

TEST_F(Feed, AStillPanelLetsTheLoopRestAndAPulseWakesItOnlyWhileItMoves) {
    {
        PromoWorld w;
        Serve(Promo(Record()));
        CrossPromo* p = Open(w);
        ASSERT_TRUE(w.RunUntil([&] { return Risen(p); }));
        // Two more frames let the last of the rise finish; after that no motion is left to keep
        // the loop awake.
        w.Step(2);
        EXPECT_TRUE(std::isinf(w->IdleFor())) << w->IdleFor();
        EXPECT_NEAR(p->gameObject().FindChild("Shade")->GetComponent<Image>()->colour.a, 0.55f, 1e-6f);
        w.Back();  // input wakes it, and the slide runs every frame
        w.Step();
        EXPECT_EQ(w->IdleFor(), 0);
        ASSERT_TRUE(w.RunUntil([&] { return Gone(); }));
    }
    PromoWorld w;
    Serve(Promo(Record({{"animateImage", "true"}})));
    CrossPromo* p = Open(w);
    ASSERT_TRUE(w.RunUntil([&] { return Risen(p); }));
    GameObject* image = Child(p, "PromoImage");
    w.Step(60);
    EXPECT_EQ(w->IdleFor(), 0) << "the picture grows";
    while (image->LocalScale().x != 1.1f) w.Step();
    // The loop above ends in the frame that reaches full size, which is set to exactly 1.1; one
    // more frame lets the hold begin.
    w.Step();
    EXPECT_NEAR(w->IdleFor(), 10, 0.05) << "and holds for ten seconds";
}

// ---------------------------------------------------------------- hostile answers

TEST_F(Feed, HostileAnswersNeverShowThePanel) {
    // 100,000 records of 9 bytes make 900,000 bytes, and the nested elements below make 700,000.
    // Both stay under the limit of 1,048,576, so the reader has to cope with them and the size
    // check does not step in first.
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "<record/>";
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    // Each entity is ten times the one before it: a has 10 characters and e has 100,000, so the
    // eight uses in the title would grow to 800,000. The declaration is refused before any of them
    // is expanded.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE promo [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<promo>" + Record({{"title", "&e;&e;&e;&e;&e;&e;&e;&e;"}}) + "</promo>";
    struct Case {
        const char* what;
        std::string server;  // "" for the build's own: no promotion server
        std::string body;
        std::string line;    // the log line that names the failure
    };
    // An empty line means that the case checks just the outcome. The feeds with a bad picture are
    // well formed, but a panel needs both of its pictures. The deeply nested text is well formed
    // too and simply holds no record. Cutting the unclosed one at 300,000 characters leaves
    // exactly the opening tags.
    const Case cases[] = {
        {"no server listening", "http://127.0.0.1:1/api/feed.php", "", "PROMO connection exception: "},
        {"no promotion server in the build", "", "", "PROMO connection exception: no promotion server in this build"},
        {"HTTP 500", srv.Url("/500"), "", "PROMO connection exception: HTTP status 500"},
        {"50 MiB of feed", srv.Url("/huge"), "", "PROMO connection exception: the answer is larger than 1048576 bytes"},
        {"a redirect to file://", srv.Url("/to-file"), "", "PROMO connection exception: "},
        {"endless redirects", srv.Url("/loop"), "", "PROMO connection exception: "},
        {"a 30000 x 30000 picture", srv.Url("/api/feed.php"), Promo(Record({{"imageURL", Pic("huge.png")}})), ""},
        {"a picture that is not one", srv.Url("/api/feed.php"), Promo(Record({{"iconURL", Pic("text.png")}})), ""},
        {"a picture that is not there", srv.Url("/api/feed.php"), Promo(Record({{"iconURL", Pic("none.png")}})), ""},
        {"100,000 records", srv.Url("/api/feed.php"), Promo(many), "PROMO xml .Attribute() exception: 99980 more records"},
        {"invalid UTF-8", srv.Url("/api/feed.php"), Promo(Record({{"title", "bad \xC3\x28 text"}})),
         "PROMO xml exception: the answer is not valid UTF-8"},
        {"deeply nested elements", srv.Url("/api/feed.php"), "<promo>" + nested + "</promo>", ""},
        {"unclosed nesting", srv.Url("/api/feed.php"), "<promo>" + nested.substr(0, 300000), "PROMO xml exception: "},
        {"entity expansion", srv.Url("/api/feed.php"), laughs,
         "PROMO xml exception: document type declarations are not accepted"},
        {"not XML at all", srv.Url("/api/feed.php"), "\x01\x02 nonsense", "PROMO xml exception: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromoWorld w;
        Serve(c.body);
        // Real time and not the engine's clock, since what is tested is that no answer can hold
        // the program up.
        auto t0 = std::chrono::steady_clock::now();
        Open(w, c.server);
        ASSERT_TRUE(w.RunUntil([&] { return Gone(); }, 20));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        if (!c.line.empty()) {
            EXPECT_TRUE(w.log.Contains(c.line));
        }
        EXPECT_EQ(w.Count("PROMO: error"), 1u);
        // Twenty of the 100,000 empty records are logged one by one and the other 99,980 are
        // summed up in a single line.
        EXPECT_LE(w.log.Lines().size(), 40u) << "the log is not flooded";
        EXPECT_TRUE(w.opener.opened.empty());
        EXPECT_EQ(w.http.Pending(), 0u);
        w.Step(2);  // the game goes on
    }
}

TEST_F(Feed, ARefusedPictureIsLoggedAndThePanelNeverShows) {
    // Every file goes out labelled as a PNG, the JPEG included, so a refusal must come from the
    // content and not from the declared type.
    srv.server.Get(R"(/pic/file/([\w.-]+))", [](const httplib::Request& r, httplib::Response& res) {
        res.set_content(ReadFile(std::string(TWINSTACK_TEST_DATA) + "/fuzz/Picture/" + r.matches[1].str()), "image/png");
    });
    struct Case {
        const char* file;
        const char* attribute;
        const char* line;
    };
    // The claimed sizes are refused as read from the file: a chunk that announces over a thousand
    // MiB, or a side above 2048 pixels, must not lead to an allocation of that size. The messages
    // name the image or the icon after the attribute that was at fault.
    const Case cases[] = {
        {"jpeg-huffman-counts-past-table.jpg", "imageURL",
         "PROMO image refused: a JPEG picture; only PNG pictures are accepted"},
        {"png-idat-claims-1gb.png", "iconURL", "PROMO icon refused: a chunk claims 1090519040 bytes"},
        {"png-empty-idat-only.png", "imageURL", "PROMO image refused: an empty image data chunk"},
        {"png-empty-idat-before-data.png", "iconURL", "PROMO icon refused: an empty image data chunk"},
        {"png-ihdr-30000x30000.png", "imageURL",
         "PROMO image refused: the picture is 30000x30000 pixels, more than 2048 on a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PromoWorld w;
        Serve(Promo(Record({{c.attribute, srv.Url(std::string("/pic/file/") + c.file)}})));
        Open(w);
        ASSERT_TRUE(w.RunUntil([&] { return Gone(); }, 20));
        EXPECT_TRUE(w.log.Contains(c.line));
        EXPECT_EQ(w.Count("PROMO: error"), 1u);
    }
}

TEST_F(Feed, AnAnswerThatNeverEndsTimesOut) {
    PromoWorld w;
    // The server writes its first byte after about a second, well past the limit of 0.3 s set
    // here.
    Open(w, srv.Url("/drip"), 0.3f);
    ASSERT_TRUE(w.RunUntil([&] { return Gone(); }, 10));
    EXPECT_TRUE(w.log.Contains("PROMO connection exception: ")) << w.log.Lines().front();
    EXPECT_TRUE(w.log.Contains("PROMO: error"));
}

// The address is judged when the button is pressed and not when the feed is read, so the panel
// does rise. The press then opens nothing and logs the refusal, the statistics request fails as
// well, and the panel still goes away.
TEST_F(Feed, AClickAddressOtherThanAWebPageIsNeverOpened) {
    for (const char* click : {"file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(click);
        PromoWorld w;
        Serve(Promo(Record({{"clickURL", click}, {"statsURL", "file:///etc/hosts"}})));
        CrossPromo* p = Open(w);
        ASSERT_TRUE(w.RunUntil([&] { return Gone() || Risen(p); }));
        ASSERT_FALSE(Gone());
        w.Press("PromoDownload");
        ASSERT_TRUE(w.RunUntil([&] { return Gone(); }));
        EXPECT_TRUE(w.opener.opened.empty());
        EXPECT_TRUE(w.log.Contains("Open address refused"));
        EXPECT_TRUE(w.log.Contains("PROMO: click stats error"));
    }
}

// ---------------------------------------------------------------- closing

TEST_F(Feed, TheBackKeyWhileLoadingSlidesTheEmptyPanelAwayAndCancelsTheRequest) {
    PromoWorld w;
    CrossPromo* p = Open(w, srv.Url("/drip"));
    w.Step(5);
    EXPECT_EQ(w.http.Pending(), 1u);
    w.Back();
    w.Step();
    EXPECT_TRUE(p->closing);
    float first = p->ContentRect()->offsetMin.y;
    // The slide lasts 0.3 s, which is 18 frames, so two frames of it cover at most 800 * 2 / 18,
    // about 89 units. Content that had started from its waiting place would be near -800 or lower.
    EXPECT_GT(first, -800.f * 2 / 18) << "starts from its place, not from below the screen";
    size_t routines = w->GetRoutines().Count();
    w.Back();
    w.Step();
    EXPECT_LE(w->GetRoutines().Count(), routines) << "a second press starts nothing";
    // With the two frames above this makes 18, the length of the slide, and the panel is still
    // there; it is removed within the next three.
    w.Step(16);
    EXPECT_FALSE(Gone());
    w.Step(3);
    EXPECT_TRUE(Gone()) << "gone 0.3 s after the key";
    EXPECT_EQ(w.http.Pending(), 0u) << "the feed's request went with the panel";
    EXPECT_EQ(w.Count("PROMO: error"), 0u);
}

TEST_F(Feed, CloseThenBackEndsWithTheFirstSlide) {
    PromoWorld w;
    Serve(Promo(Record()));
    CrossPromo* p = Open(w);
    ASSERT_TRUE(w.RunUntil([&] { return Risen(p); }));
    w.Press("PromoClose");
    w.Step();
    w.Back();
    w.Step(15);
    EXPECT_FALSE(Gone());
    EXPECT_EQ(p->RootRect()->offsetMin.y, 0) << "close slides the content, not the root";
    // That is 17 frames after the back key, fewer than the 18 its own slide of 0.3 s would take,
    // so it was the slide of the close button that removed the panel.
    w.Step(2);
    EXPECT_TRUE(Gone()) << "removed when the 0.25 s slide ends";
}

TEST(PromoFeedReader, Utf8Check) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x80\x84"));
    // In order: a lead byte with nothing after it, one followed by a byte that does not continue
    // it, two overlong forms, a surrogate, a value above U+10FFFF, and a byte that does not occur
    // in UTF-8.
    for (const char* bad : {"\xC3", "\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    }
}

}  // namespace
}  // namespace ts

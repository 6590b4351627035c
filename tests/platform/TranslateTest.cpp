// The translation service: the compiled catalogues as msgfmt writes them, their plural rules, the
// choice of language from the system, what a missing or broken catalogue does, and the fonts.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/GameSetup.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "support/Files.h"
#include "support/Language.h"

namespace ts {
namespace {

namespace fs = std::filesystem;
using test::SpokenLanguage;

// Hands back the catalogue built for one language as raw bytes, so a test can parse it, damage a
// copy or write it somewhere else.
std::string MoBytes(const std::string& lang) {
    return test::ReadFile(fs::path(TWINSTACK_GENERATED_DIR) / "locale" / lang / "LC_MESSAGES" / "twinstack.mo");
}

TEST(Catalogue, TheShippedCataloguesGiveEachNumberItsPluralForm) {
    // Polish, Russian and Ukrainian have three forms, French counts 0 with 1, English has no catalogue.
    struct Case {
        // The language, the number, and the text expected once the number is put in.
        const char* lang;
        unsigned long n;
        const char* shown;
    };
    const Case cases[] = {
        {"en", 1, "1 undo"},         {"en", 0, "0 undos"},         {"fr", 0, "0 annulation"},  {"fr", 1, "1 annulation"},
        {"fr", 2, "2 annulations"},  {"pl", 1, "1 cofnięcie"},     {"pl", 3, "3 cofnięcia"},   {"pl", 5, "5 cofnięć"},
        {"pl", 12, "12 cofnięć"},    {"pl", 22, "22 cofnięcia"},   {"pl", 0, "0 cofnięć"},     {"ru", 1, "1 отмена"},
        {"ru", 21, "21 отмена"},     {"ru", 11, "11 отмен"},       {"ru", 3, "3 отмены"},      {"ru", 13, "13 отмен"},
        {"ru", 101, "101 отмена"},   {"uk", 4, "4 скасування"},    {"uk", 5, "5 скасувань"},   {"de", 1, "1 Zug zurückgenommen"},
        {"de", 2, "2 Züge zurückgenommen"},
    };
    for (const Case& c : cases) {
        SpokenLanguage speak(c.lang);
        // Stops at a language that did not load; otherwise the failure would only show as a row of
        // English texts.
        ASSERT_EQ(speak.Loaded(), c.lang);
        // TrN picks the form by the number but leaves %d standing, and Fill then puts the digits
        // in. In Russian 21 takes the form of 1, while 11 takes the form of many.
        EXPECT_EQ(Fill(TrN("%d undo", "%d undos", c.n), {std::to_string(c.n)}), c.shown) << c.lang << " " << c.n;
    }
}

TEST(Catalogue, ATextWithoutATranslationIsShownAsWritten) {
    SpokenLanguage speak("de");
    EXPECT_EQ(Tr("Play"), "Spielen");
    EXPECT_EQ(Tr("A text no catalogue has"), "A text no catalogue has");
    // Without a translation the English pair is used: 3 is not 1, so the plural comes back, its
    // place still unfilled because Fill was not called.
    EXPECT_EQ(TrN("%d thing", "%d things", 3), "%d things");
    EXPECT_EQ(Tr(""), "");  // the catalogue's header is not a text
}

TEST(Catalogue, RefusesBytesThatAreNotACatalogue) {
    const std::string good = MoBytes("de");
    // The undamaged bytes must parse first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(Catalogue::FromMo(good));
    std::string badMagic = good;
    badMagic[0] = 'x';
    std::string hugeCount = good;
    // The string count is the 32-bit word at byte 8, lowest byte first, so three bytes of ff make
    // it at least 16,777,215.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = '\xff';  // more strings than the file holds
    std::string strayOffset = good;
    // The first original string's offset (the word after its length) points far past the end.
    const size_t table = static_cast<unsigned char>(good[12]) | (static_cast<unsigned char>(good[13]) << 8);
    // A table entry is a 4-byte length followed by a 4-byte offset, so byte 7 is the top byte of
    // the first offset, which becomes at least 0x7f000000. The table's own position was read from
    // the two low bytes of its word, which holds while it starts below 65536.
    strayOffset[table + 7] = '\x7f';
    for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"empty", ""}, {"a header cut short", good.substr(0, 20)}, {"a bad magic number", badMagic},
             {"a count past the end", hugeCount}, {"a string past the end", strayOffset},
             {"half the file", good.substr(0, good.size() / 2)}}) {
        // Fresh for each case, so that a message left by an earlier refusal cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(Catalogue::FromMo(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(PluralRule, ReadsTheExpressionsCataloguesUse) {
    // For 12 the last digit is in 2 to 4, but 12 is neither below 10 nor at least 20, so the form
    // is 2; 22 passes both tests and gives 1.
    const char* slavic = "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    struct Case {
        const char* header;
        std::vector<std::pair<unsigned long, int>> forms;
    };
    // The rule with n/10 % 2 checks operator order and a choice nested in a choice: 10/10 % 2 is 1
    // and gives form 1, 20/10 % 2 is 0 and gives form 2.
    const Case cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}}},
        {"nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{0, 0}, {7, 0}}},
        {slavic, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {12, 2}, {14, 2}, {21, 0}, {22, 1}, {111, 2}, {1001, 0}}},
        {"nplurals=3; plural=!(n-1) ? 0 : n/10 % 2 ? 1 : 2;", {{1, 0}, {10, 1}, {20, 2}}},
        // A rule that names a form the catalogue does not have gives the first.
        {"nplurals=2; plural=n;", {{1, 1}, {5, 0}}},
        {"nplurals=2; plural=n%0;", {{5, 0}}},  // no division by zero
    };
    for (const Case& c : cases) {
        auto rule = PluralRule::Parse(c.header);
        // Must be an ASSERT, since the next line dereferences the rule.
        ASSERT_TRUE(rule) << c.header;
        for (auto [n, form] : c.forms) EXPECT_EQ(rule->FormFor(n), form) << c.header << " n=" << n;
    }
    // In turn: nothing at all, no form count, a count of zero, an open bracket, a choice without
    // its else, an unknown variable, and an operator without its right side.
    for (const char* bad : {"", "plural=(n != 1);", "nplurals=0; plural=0;", "nplurals=2; plural=(n != 1;",
                            "nplurals=2; plural=n ? 1;", "nplurals=2; plural=x;", "nplurals=2; plural=n == ;"})
        EXPECT_FALSE(PluralRule::Parse(bad)) << bad;
}

TEST(Fill, PutsEachArgumentInItsPlace) {
    struct Case {
        const char* format;
        std::string out;
    };
    // With the arguments A and B, numbered places count from 1 and may repeat, a place beyond the
    // last argument becomes empty, and a % that starts no known place stays as it is.
    const Case cases[] = {
        {"%s of %d", "A of B"},      {"%2$s, %1$s", "B, A"},        {"100%% %s", "100% A"},
        {"%s %s %s", "A B "},        {"no places", "no places"},    {"%1$d:%1$d", "A:A"},
        {"ends in %", "ends in %"},  {"%x stays", "%x stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fill(c.format, {"A", "B"}), c.out) << c.format;
}

TEST(Language, TheFirstWantedLanguageWithACatalogueIsSpoken) {
    struct Case {
        std::vector<std::string> wanted;
        const char* spoken;
    };
    // Encoding, modifier and letter case do not matter, and another region of the same language
    // will do, so pt_PT gets pt_BR. English ends the search although it has no catalogue, as do C
    // and POSIX, so the "de" after them is not reached.
    const Case cases[] = {
        {{"de_DE.UTF-8"}, "de"},        {{"de_AT@euro"}, "de"},       {{"pt"}, "pt_BR"},        {{"pt_PT.UTF-8"}, "pt_BR"},
        {{"pt-BR"}, "pt_BR"},           {{"PT_br"}, "pt_BR"},         {{"fr-CA"}, "fr"},        {{"uk_UA.UTF-8"}, "uk"},
        {{"ja", "tr_TR"}, "tr"},        {{"en_GB", "de"}, "en"},      {{"C.UTF-8", "de"}, "en"}, {{"POSIX"}, "en"},
        {{}, "en"},                     {{"sr@latin", "zh_TW"}, "en"}, {{"nl_BE"}, "nl"},       {{"Pl"}, "pl"},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& w : c.wanted) all += w + " ";
        EXPECT_EQ(ChooseLanguage(c.wanted), c.spoken) << all;
    }
}

TEST(Language, TheSystemsVariablesAreReadInGettextsOrder) {
    using Env = std::map<std::string, std::string>;
    auto read = [](const Env& env) {
        // Stands in for the environment: an unset variable gives null, one set to nothing gives an
        // empty string, and the cases below need both.
        return SystemLanguages([&](const char* v) -> const char* {
            auto it = env.find(v);
            return it == env.end() ? nullptr : it->second.c_str();
        });
    };
    using List = std::vector<std::string>;
    // LANGUAGE is split at its colons, the empty part between two of them is dropped, and the
    // locale from LANG follows as the last resort.
    EXPECT_EQ(read({{"LANGUAGE", "de:fr::it"}, {"LANG", "ru_RU.UTF-8"}}), (List{"de", "fr", "it", "ru_RU.UTF-8"}));
    EXPECT_EQ(read({{"LC_ALL", "pl_PL"}, {"LC_MESSAGES", "tr_TR"}, {"LANG", "nl_NL"}}), (List{"pl_PL"}));
    // A variable set to nothing counts as unset, so the next in order is asked.
    EXPECT_EQ(read({{"LC_ALL", ""}, {"LC_MESSAGES", "tr_TR"}, {"LANG", "nl_NL"}}), (List{"tr_TR"}));
    EXPECT_EQ(read({{"LANGUAGE", ""}, {"LANG", "es_ES"}}), (List{"es_ES"}));
    EXPECT_EQ(read({}), List{});
    // And the preference a Settings screen keeps comes before all of them.
    MemoryPreferences prefs;
    EXPECT_EQ(GameLanguage(prefs, {"de_DE"}), "de");
    prefs.SetString("language", "pt_BR");
    EXPECT_EQ(GameLanguage(prefs, {"de_DE"}), "pt_BR");
    // An empty preference means no choice was made, and the system's languages decide again.
    prefs.SetString("language", "");
    EXPECT_EQ(GameLanguage(prefs, {"uk"}), "uk");
}

TEST(Language, AMissingOrBrokenCatalogueLeavesTheGameInEnglishWithALogLine) {
    test::ScratchDir dir("locale");
    dir.Write("data/locale/fr/LC_MESSAGES/twinstack.mo", "This file is a note, not a catalogue of translations.");
    Log log;
    log.SetEcho(false);
    // A root is the game's data directory; catalogues are looked for in
    // locale/<language>/LC_MESSAGES below it.
    const std::vector<std::string> roots{(dir.Path() / "data").string()};
    // The return value is the language really in use, not the one asked for.
    EXPECT_EQ(LoadLanguage("fr", roots, log), "en");
    EXPECT_TRUE(log.Contains("cannot be read (not a compiled catalogue")) << log.Lines().back();
    EXPECT_EQ(Tr("Play"), "Play");
    EXPECT_EQ(LoadLanguage("de", roots, log), "en");
    EXPECT_TRUE(log.Contains("no catalogue for \"de\"")) << log.Lines().back();
    EXPECT_EQ(CurrentLanguage(), "en");

    // Installed, the catalogues lie in share/locale beside the game's share/twinstack.
    dir.Write("share/locale/de/LC_MESSAGES/twinstack.mo", MoBytes("de"));
    fs::create_directories(dir.Path() / "share/twinstack");
    EXPECT_EQ(LoadLanguage("de", {(dir.Path() / "share/twinstack").string()}, log), "de");
    EXPECT_EQ(Tr("Play"), "Spielen");
    // The catalogue in use is shared by the whole process; left in place, German would leak into
    // later tests that expect English.
    UseCatalogue(nullptr, "en");
}

// Every letter of every catalogue (translations, and the English they come from) is in the fonts
// the game draws with, the desktop's and the browser's alike.
TEST(Fonts, TheShippedFontsHaveEveryLetterTheCataloguesUse) {
    // Another test in the same process may have started the font library already, so it is started
    // only if needed.
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    std::map<std::string, std::set<char32_t>> letters;  // language -> code points
    for (const std::string& lang : test::AllLanguages()) {
        if (lang == "en") continue;
        // The whole source file is scanned, original texts and comments included, which is how the
        // English letters get checked although English itself is skipped.
        const std::string po = test::ReadFile(fs::path(TWINSTACK_SOURCE_DIR) / "po" / (lang + ".po"));
        ASSERT_FALSE(po.empty()) << lang;
        for (size_t i = 0; i < po.size();) {
            const auto c = static_cast<unsigned char>(po[i]);
            const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // Decodes UTF-8: the mask keeps the payload bits of the lead byte, and the loop adds
            // six bits per following byte. For D1 8F, D1 & 1F is 11 (hex), shifted by six it is
            // 440, and with 0F added it is U+044F.
            char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
            for (int k = 1; k < len && i + static_cast<size_t>(k) < po.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(po[i + static_cast<size_t>(k)]) & 0x3F);
            // Line breaks and other control characters need no glyph.
            if (cp >= 0x20) letters[lang].insert(cp);
            i += static_cast<size_t>(len);
        }
    }
    // Guards against a language silently dropping out, which would let the font check pass without
    // its letters.
    ASSERT_EQ(letters.size(), std::size(kCatalogueLanguages));
    for (const char* font : {"DejaVuSans", "DejaVuSans-Bold"}) {
        TTF_Font* f = TTF_OpenFont((std::string(TWINSTACK_ASSET_DIR) + "/fonts/" + font + ".ttf").c_str(), 20);
        ASSERT_NE(f, nullptr) << font;
        // The 32-bit query takes code points above U+FFFF too, which the 16-bit one cannot.
        for (const auto& [lang, cps] : letters)
            for (char32_t cp : cps) EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << font << " has no U+" << std::hex << static_cast<uint32_t>(cp) << " (" << lang << ")";
        TTF_CloseFont(f);
    }
}

}  // namespace
}  // namespace ts

#pragma once
// The player's language: compiled gettext catalogues (.mo) read by our own small reader, so the
// desktop and the browser build share one code path and the browser needs no libintl. English is
// the source text: a text without a translation is shown as it is written.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ts {

class Log;

// The languages the game ships catalogues for (gettext codes), English aside.
inline constexpr const char* kCatalogueLanguages[] = {"de", "fr", "es", "it", "pt_BR", "nl", "pl", "ru", "uk", "tr"};
// The catalogue's file name in a locale folder: <root>/locale/<lang>/LC_MESSAGES/twinstack.mo.
inline constexpr const char* kTextDomain = "twinstack";

// The Plural-Forms rule of a catalogue: a C expression of n, as gettext writes it.
class PluralRule {
public:
    // Parses "nplurals=3; plural=(n==1 ? 0 : ...);"; nothing when it is not one.
    [[nodiscard]] static std::optional<PluralRule> Parse(std::string_view header);
    [[nodiscard]] int Forms() const { return forms; }
    // The form for n, always within [0, Forms()).
    [[nodiscard]] int FormFor(unsigned long n) const;

    struct Node;

private:
    std::shared_ptr<const Node> expr;
    int forms = 2;
};

class Catalogue {
public:
    // Reads the bytes of a .mo file (either byte order); nothing, with `error` set, when the file
    // is not one or its tables point outside it.
    [[nodiscard]] static std::optional<Catalogue> FromMo(std::string_view bytes, std::string* error = nullptr);
    // The translation of `msgid`, or null when there is none (or it is empty).
    [[nodiscard]] const std::string* Find(std::string_view msgid) const;
    // The form of the plural entry `singular` for n, or null when there is none.
    [[nodiscard]] const std::string* FindPlural(std::string_view singular, unsigned long n) const;
    [[nodiscard]] size_t Size() const { return entries.size(); }
    [[nodiscard]] const PluralRule& Plural() const { return plural; }

private:
    std::unordered_map<std::string, std::vector<std::string>> entries;  // msgid (singular) -> forms
    PluralRule plural;
};

// ---------------------------------------------------------------- the language in use

// Makes `catalogue` (none: English) the one Tr() reads, for the language code given ("de").
void UseCatalogue(std::shared_ptr<const Catalogue> catalogue, std::string language);
// The code of the language in use ("en" when none is loaded).
[[nodiscard]] const std::string& CurrentLanguage();

// Marks a text for the catalogue where it is written (a table); Tr() translates it where it is shown.
constexpr const char* TrLater(const char* text) { return text; }
// The player's text for an English source text.
[[nodiscard]] std::string Tr(const std::string& text);
// The form of a text shown with a number (`singular` for one in English, `plural` otherwise).
[[nodiscard]] std::string TrN(const std::string& singular, const std::string& plural, unsigned long n);
// Puts `args` into a format's places: "%s" and "%d" take the next argument, "%1$s" a given one
// (a translation may reorder them); "%%" is a percent sign. A place without an argument stays empty.
[[nodiscard]] std::string Fill(std::string_view format, std::initializer_list<std::string> args);

// The weekdays' letters above a calendar's columns, Monday first, in the language in use (seven
// always: a translation that does not give seven is not used).
[[nodiscard]] std::vector<std::string> WeekdayLetters();

// ---------------------------------------------------------------- choosing the language

// The languages the system asks for, most wanted first: LANGUAGE (a colon-separated list), then
// the first set of LC_ALL, LC_MESSAGES and LANG. `getenv` reads a variable (null when unset).
[[nodiscard]] std::vector<std::string> SystemLanguages(const std::function<const char*(const char*)>& getenv);
// The catalogue language for the first of `wanted` that has one ("de_AT.UTF-8" -> "de",
// "pt" -> "pt_BR"); "en" when an English one comes first or none fits. `wanted` takes locale
// names and browser tags ("pt-BR") alike.
[[nodiscard]] std::string ChooseLanguage(const std::vector<std::string>& wanted);
// Loads the catalogue of `language` from the first asset root that has it (installed games keep
// them in share/locale beside share/twinstack, so `<root>/../locale` is looked at too) and makes
// it the one in use. A missing or broken catalogue is logged and leaves the game in English.
// Returns the language in use.
std::string LoadLanguage(const std::string& language, const std::vector<std::string>& roots, Log& log);
// The languages the system asks for, most wanted first, as the program found them at its start
// (the environment on the desktop, the browser's list on the web): a choice of "System" goes back
// to them.
void SetSystemLanguages(std::vector<std::string> wanted);
[[nodiscard]] const std::vector<std::string>& SystemLanguagesWanted();

}  // namespace ts

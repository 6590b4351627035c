/*
 * Turns English source texts into the player's language, from finding which language is wanted to
 * filling in the arguments of a format. ChooseLanguage() narrows the system's wishes to a code,
 * LoadLanguage() finds and parses that code's catalogue, and UseCatalogue() puts it in the one
 * shared Current, which Tr() and TrN() read on every call. Until a catalogue is set, and wherever
 * it lacks a text, the lookups fall back to the English passed in. A catalogue is parsed whole
 * before it is put in use, so a broken one leaves no half-filled state. The plural rule is parsed
 * once into a tree and evaluated for each number.
 */
#include "platform/Translate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileBytes.h"
#include "platform/Log.h"

namespace ts {

// ---------------------------------------------------------------- plural rule

struct PluralRule::Node {
    // The default Num with value 0 lets the parser hand back a harmless leaf after a fault.
    enum class Op { N, Num, Not, Mul, Div, Mod, Add, Sub, Lt, Le, Gt, Ge, Eq, Ne, And, Or, If } op = Op::Num;
    unsigned long value = 0;
    // Not uses only a, the binary operators a and b, and If all three: condition, yes, no. N and
    // Num leave them null, so Eval() must deal with those two before it follows a child.
    std::shared_ptr<const Node> a, b, c;
};

namespace {

using Node = PluralRule::Node;
using NodePtr = std::shared_ptr<const Node>;

// Recursive descent over the C subset gettext uses; any fault makes the whole rule unreadable.
class PluralParser {
public:
    explicit PluralParser(std::string_view s) : s(s) {}
    // Accepts the rule only when the whole text is consumed, apart from one optional ';' and white
    // space. "n != 1;" passes, while "n != 1 x" stops before the x and gives null.
    NodePtr Whole() {
        NodePtr e = ternary();
        skip();
        if (pos < s.size() && s[pos] == ';') ++pos;
        skip();
        return ok && pos == s.size() ? e : nullptr;
    }

private:
    void skip() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    }
    // Consumes t if it comes next. White space before it is skipped even when the match fails,
    // which is harmless because each token may be preceded by it.
    bool eat(std::string_view t) {
        skip();
        if (s.substr(pos, t.size()) != t) return false;
        pos += t.size();  // each level tries "<=" before "<"

        return true;
    }
    static NodePtr make(Node::Op op, NodePtr a, NodePtr b = nullptr, NodePtr c = nullptr) {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        n->c = std::move(c);
        return n;
    }
    // Both branches recurse into ternary(), so a chain such as "n==1 ? 0 : n==2 ? 1 : 2" nests in
    // the last branch, as in C.
    NodePtr ternary() {
        NodePtr cond = binary(0);
        if (!eat("?")) return cond;
        NodePtr yes = ternary();
        if (!eat(":")) ok = false;
        NodePtr no = ternary();
        return make(Node::Op::If, cond, yes, no);
    }
    // Levels from loosest to tightest binding.
    NodePtr binary(int level) {
        // The row index is the level, so the order of the rows is the precedence. Within a row, a
        // token that begins another one must come after it.
        static const std::vector<std::vector<std::pair<std::string_view, Node::Op>>> kLevels = {
            {{"||", Node::Op::Or}},
            {{"&&", Node::Op::And}},
            {{"==", Node::Op::Eq}, {"!=", Node::Op::Ne}},
            {{"<=", Node::Op::Le}, {">=", Node::Op::Ge}, {"<", Node::Op::Lt}, {">", Node::Op::Gt}},
            {{"+", Node::Op::Add}, {"-", Node::Op::Sub}},
            {{"*", Node::Op::Mul}, {"/", Node::Op::Div}, {"%", Node::Op::Mod}},
        };
        // Past the last row only operands are left.
        if (level == static_cast<int>(kLevels.size())) return unary();
        NodePtr left = binary(level + 1);
        // Looping here, with the right side read one level tighter, makes equal operators group to
        // the left: 10-4-3 is (10-4)-3 = 3. For "n%10==1" the equality level first gets n%10 as
        // its left side from the deeper levels, then eats "==" and reads 1. A fault anywhere below
        // clears ok and ends the loop.
        for (bool more = true; more && ok;) {
            more = false;
            for (const auto& [tok, op] : kLevels[static_cast<size_t>(level)])
                if (eat(tok)) {
                    left = make(op, left, binary(level + 1));
                    more = true;
                    break;
                }
        }
        return left;
    }
    NodePtr unary() {
        if (eat("!")) return make(Node::Op::Not, unary());
        if (eat("(")) {
            NodePtr e = ternary();
            if (!eat(")")) ok = false;
            return e;
        }
        skip();
        if (pos < s.size() && s[pos] == 'n') {
            ++pos;
            return make(Node::Op::N, nullptr);
        }
        if (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            auto n = std::make_shared<Node>();
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                n->value = n->value * 10 + static_cast<unsigned long>(s[pos++] - '0');
            return n;
        }
        // Neither n, a number, '!' nor '(' stands here. A zero leaf is returned instead of null so
        // that the callers can go on building their nodes; Whole() then discards the tree because
        // ok is false.
        ok = false;
        return make(Node::Op::Num, nullptr);
    }

    std::string_view s;
    size_t pos = 0;
    bool ok = true;
};

// Walks the tree with C's unsigned arithmetic; comparisons and logic give 0 or 1. The leaves, Not
// and If return before the shared step below, which dereferences both a and b.
unsigned long Eval(const Node& e, unsigned long n) {
    using Op = Node::Op;
    switch (e.op) {
        case Op::N: return n;
        case Op::Num: return e.value;
        case Op::Not: return !Eval(*e.a, n);
        case Op::If: return Eval(*e.a, n) ? Eval(*e.b, n) : Eval(*e.c, n);
        default: break;
    }
    // Both sides are computed even for && and ||. Skipping one would not change the result, since
    // evaluation has no side effects and a zero divisor yields 0 instead of trapping.
    const unsigned long x = Eval(*e.a, n), y = Eval(*e.b, n);
    switch (e.op) {
        case Op::Mul: return x * y;
        case Op::Div: return y ? x / y : 0;
        case Op::Mod: return y ? x % y : 0;
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Lt: return x < y;
        case Op::Le: return x <= y;
        case Op::Gt: return x > y;
        case Op::Ge: return x >= y;
        case Op::Eq: return x == y;
        case Op::Ne: return x != y;
        case Op::And: return x && y;
        case Op::Or: return x || y;
        default: return 0;
    }
}

}  // namespace

// Takes the catalogue's whole header entry and finds the two fields in it. From "nplurals=2;
// plural=(n != 1);" it gets forms = 2 and the expression "(n != 1);", which gives form 0 for n = 1
// and form 1 for n = 5.
std::optional<PluralRule> PluralRule::Parse(std::string_view header) {
    const auto np = header.find("nplurals=");
    // The search starts behind "nplurals=", so the expression has to follow the count.
    const auto pl = header.find("plural=", np == std::string_view::npos ? 0 : np + 9);
    if (np == std::string_view::npos || pl == std::string_view::npos) return std::nullopt;
    PluralRule r;
    size_t i = np + 9;
    r.forms = 0;
    while (i < header.size() && std::isdigit(static_cast<unsigned char>(header[i])))
        r.forms = r.forms * 10 + (header[i++] - '0');
    if (r.forms < 1 || r.forms > 6) return std::nullopt;
    std::string_view rest = header.substr(pl + 7);
    // The header holds further lines, which would fail the parser's end-of-text check. Without a
    // line break, find() gives npos and the rest is kept whole.
    rest = rest.substr(0, rest.find('\n'));
    r.expr = PluralParser(rest).Whole();
    if (!r.expr) return std::nullopt;
    return r;
}

int PluralRule::FormFor(unsigned long n) const {
    if (!expr) return n == 1 ? 0 : 1;  // the Germanic rule, English's own
    // The expression may yield a number the catalogue has no form for, such as a wrapped 0 - 1;
    // form 0 then stands in, which keeps the result a valid index.
    const unsigned long f = Eval(*expr, n);
    return f < static_cast<unsigned long>(forms) ? static_cast<int>(f) : 0;
}

// ---------------------------------------------------------------- .mo reader

std::optional<Catalogue> Catalogue::FromMo(std::string_view bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Catalogue> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The header of a .mo file is seven 32-bit words. This check must come before the reads of the
    // magic number and of the words at 4 to 16.
    if (bytes.size() < 28) return fail("too short for a catalogue");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The bytes are put together as little-endian whatever the machine, so a big-endian file shows
    // up as the same magic number with its bytes reversed.
    const uint32_t magic = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    bool little;
    if (magic == 0x950412deu) little = true;
    else if (magic == 0xde120495u) little = false;
    else return fail("not a compiled catalogue (bad magic number)");
    auto word = [&](size_t at) -> uint32_t {
        const unsigned char* q = p + at;
        return little ? q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24)
                      : q[3] | (q[2] << 8) | (q[1] << 16) | (static_cast<uint32_t>(q[0]) << 24);
    };
    // The upper half of the revision word is the major number; only 0 and 1 are read.
    if ((word(4) >> 16) > 1) return fail("a catalogue revision this reader does not know");
    // Held in 64 bits so that count * 8 and the sums below cannot wrap round and slip past the
    // bounds checks.
    const uint64_t count = word(8), originals = word(12), translations = word(16);
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
        return fail("its string tables reach past its end");
    // Each table row is eight bytes, the string's length and then its offset in the file. Row 2 of
    // a table at 28 is therefore read at 44 and 48. The view points into `bytes` and is copied
    // only when it is stored.
    auto text = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t len = word(static_cast<size_t>(table + i * 8)), at = word(static_cast<size_t>(table + i * 8 + 4));
        if (at + len > bytes.size()) return false;
        out = bytes.substr(static_cast<size_t>(at), static_cast<size_t>(len));
        return true;
    };
    Catalogue c;
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view id, str;
        if (!text(originals, i, id) || !text(translations, i, str)) return fail("a string reaches past its end");
        // The empty msgid carries the catalogue's metadata, not a text. When its plural rule
        // cannot be read, the default rule stays and the texts are still used.
        if (id.empty()) {
            if (auto r = PluralRule::Parse(str)) c.plural = *r;
            continue;
        }
        id = id.substr(0, id.find('\0'));  // the plural msgid follows the singular
        std::vector<std::string> forms;
        // The forms of a plural translation are separated by NULs: "Datei\0Dateien" becomes two
        // strings. A text without a NUL gives one form, and an empty translation gives one empty
        // form, which the lookups treat as missing.
        for (size_t start = 0;;) {
            const size_t end = str.find('\0', start);
            forms.emplace_back(str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        c.entries[std::string(id)] = std::move(forms);
    }
    return c;
}

const std::string* Catalogue::Find(std::string_view msgid) const {
    auto it = entries.find(std::string(msgid));
    if (it == entries.end() || it->second.empty() || it->second[0].empty()) return nullptr;
    return &it->second[0];
}

// The rule's form number can exceed the forms this entry really has, so it is checked again here;
// null lets TrN() use the English pair.
const std::string* Catalogue::FindPlural(std::string_view singular, unsigned long n) const {
    auto it = entries.find(std::string(singular));
    if (it == entries.end()) return nullptr;
    const auto form = static_cast<size_t>(plural.FormFor(n));
    if (form >= it->second.size() || it->second[form].empty()) return nullptr;
    return &it->second[form];
}

// ---------------------------------------------------------------- the language in use

namespace {
// Holding the catalogue by shared_ptr keeps it alive here even if the caller lets go of it. Null
// means English.
struct Current {
    std::shared_ptr<const Catalogue> catalogue;
    std::string language = "en";
};
// The one language of the running game, as the design makes the event bus one.
Current& current() {
    static Current c;
    return c;
}
}  // namespace

void UseCatalogue(std::shared_ptr<const Catalogue> catalogue, std::string language) {
    current().catalogue = std::move(catalogue);
    current().language = language.empty() ? "en" : std::move(language);
}

// The reference is to the live string, so its contents change with the next UseCatalogue().
const std::string& CurrentLanguage() { return current().language; }

// Returns a copy, so a text already fetched outlives a change of language.
std::string Tr(const std::string& text) {
    if (text.empty() || !current().catalogue) return text;
    const std::string* t = current().catalogue->Find(text);
    return t ? *t : text;
}

std::string TrN(const std::string& singular, const std::string& plural, unsigned long n) {
    if (current().catalogue)
        if (const std::string* t = current().catalogue->FindPlural(singular, n)) return *t;
    // Without a translated form the choice follows English, where only 1 is singular and 0 takes
    // the plural.
    return n == 1 ? singular : plural;
}

// Walks the format once and copies what is no place. With {"3", "10"}, "%s of %s" gives "3 of 10"
// and "%2$s: %1$s" gives "10: 3". Inserted arguments are not scanned again, so a '%' within one
// stays as it is.
std::string Fill(std::string_view format, std::initializer_list<std::string> args) {
    std::string out;
    size_t next = 0;
    auto arg = [&](size_t i) -> const std::string& {
        static const std::string none;
        return i < args.size() ? *(args.begin() + i) : none;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' as the last character has nothing after it to read and is copied literally.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char f = format[i + 1];
        if (f == '%') {
            out += '%';
            ++i;
        } else if (f == 's' || f == 'd') {
            out += arg(next++);
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(f)) && i + 3 < format.size() && format[i + 2] == '$' &&
                   (format[i + 3] == 's' || format[i + 3] == 'd')) {
            // One digit, counted from 1, and `next` does not move. For "%0$s" the subtraction
            // gives -1, which as a size_t lies beyond the arguments, so the place stays empty.
            out += arg(static_cast<size_t>(f - '1'));
            i += 3;
        } else {
            // An unknown sequence keeps its '%', and the next turn of the loop copies the
            // character after it.
            out += '%';
        }
    }
    return out;
}

// ---------------------------------------------------------------- choosing the language

std::vector<std::string> SystemLanguages(const std::function<const char*(const char*)>& getenv) {
    std::vector<std::string> out;
    if (const char* list = getenv("LANGUAGE"); list && *list) {
        std::stringstream ss(list);
        for (std::string item; std::getline(ss, item, ':');)
            if (!item.empty()) out.push_back(item);
    }
    // Only the first variable that is set counts, since each one overrides those after it. An
    // empty value counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = getenv(var); v && *v) {
            out.emplace_back(v);
            break;
        }
    return out;
}

// Brings each wish to the form "xx_YY" before comparing: "pt-br" becomes "pt_BR", and
// "de_AT.UTF-8" loses its encoding and becomes "de_AT". An exact match is tried over the whole
// list before the language alone, so "de_AT" reaches "de" only in the second pass.
std::string ChooseLanguage(const std::vector<std::string>& wanted) {
    for (const std::string& w : wanted) {
        if (w == "C" || w == "POSIX" || w.rfind("C.", 0) == 0) return "en";
        std::string code = w.substr(0, w.find_first_of(".@"));
        std::replace(code.begin(), code.end(), '-', '_');
        const std::string lang = code.substr(0, code.find('_'));
        std::string region = code.find('_') == std::string::npos ? "" : code.substr(code.find('_') + 1);
        std::transform(region.begin(), region.end(), region.begin(), [](unsigned char ch) { return std::toupper(ch); });
        std::string low = lang;
        std::transform(low.begin(), low.end(), low.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // English has no catalogue to find, so it must end the search here; otherwise a less
        // wanted language further down the list would win.
        if (low == "en") return "en";
        const std::string full = region.empty() ? low : low + "_" + region;
        for (const char* have : kCatalogueLanguages)
            if (full == have) return have;
        // The language alone, or the one country's catalogue it has ("pt" and "pt_PT" read pt_BR).
        for (const char* have : kCatalogueLanguages)
            if (std::string(have).substr(0, std::string(have).find('_')) == low) return have;
    }
    return "en";
}

namespace {
std::vector<std::string>& SystemWanted() {
    static std::vector<std::string> wanted;
    return wanted;
}
}  // namespace

void SetSystemLanguages(std::vector<std::string> wanted) { SystemWanted() = std::move(wanted); }

const std::vector<std::string>& SystemLanguagesWanted() { return SystemWanted(); }

std::string LoadLanguage(const std::string& language, const std::vector<std::string>& roots, Log& log) {
    if (language.empty() || language == "en") {
        UseCatalogue(nullptr, "en");
        return "en";
    }
    namespace fs = std::filesystem;
    const fs::path tail = fs::path(language) / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
    for (const std::string& root : roots) {
        // Within one root its own locale folder comes before the one beside it, and an earlier
        // root comes before a later one.
        for (const fs::path& file : {fs::path(root) / "locale" / tail, fs::path(root).parent_path() / "locale" / tail}) {
            std::error_code ec;
            // With an error code the test does not throw; a path that cannot be examined is passed
            // over like a missing one.
            if (!fs::is_regular_file(file, ec)) continue;
            const std::optional<std::string> bytes = ReadFileBytes(file.string());
            std::string why;
            auto c = bytes ? Catalogue::FromMo(*bytes, &why) : std::nullopt;
            // The first file found decides. If it is broken, the search ends in English and the
            // remaining roots are not tried.
            if (!c) {
                log.Write("Language: the catalogue " + file.string() + " cannot be read (" +
                          (why.empty() ? std::string("read error") : why) + "); the game speaks English");
                UseCatalogue(nullptr, "en");
                return "en";
            }
            // FromMo() has copied its strings, so the catalogue does not depend on `bytes`, which
            // ends with this turn of the loop.
            UseCatalogue(std::make_shared<const Catalogue>(std::move(*c)), language);
            return language;
        }
    }
    log.Write("Language: no catalogue for \"" + language + "\" among the game's data; the game speaks English");
    UseCatalogue(nullptr, "en");
    return "en";
}

std::vector<std::string> WeekdayLetters() {
    // One text for the row, so that a language can tell its two T's or S's apart.
    // TRANSLATORS: the weekdays' first letters above the calendar's columns, Monday first, seven of
    // them with a space between.
    const std::string english = TrLater("M T W T F S S");
    // The translated row is tried first, then the English one, which has seven letters and so ends
    // the loop with a full row. Splitting at white space lets an entry be longer than one
    // character.
    for (const std::string& row : {Tr(english), english}) {
        std::vector<std::string> letters;
        std::istringstream in(row);
        for (std::string l; in >> l;) letters.push_back(l);
        if (letters.size() == 7) return letters;
    }
    return {};
}

}  // namespace ts

// The promotion feed's reader in the browser, over the browser's own XML parser (the desktop's
// pugixml is a native library only). It refuses what the desktop reader refuses: text that is not
// valid UTF-8, any document type declaration (looked for before the parser sees the text, so no
// entity is ever declared, let alone expanded), a parse error, a root other than "promo" or one
// in a namespace (xmlns="" is none); the records then go through the same code as on the desktop.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "promo/PromoFeed.h"

namespace {

// Parses `text` and hands back JSON: {"error": "..."} or {"records": [[values...], ...]}, each
// record's values in the order of `names` up to the first attribute it lacks. (The script passes
// through a C string literal: it must hold no backslash escapes.)
EM_JS(char*, ts_read_promo_xml, (const char* textPtr, const char* namesPtr), {
    var result;
    try {
        var names = JSON.parse(UTF8ToString(namesPtr));
        var doc = new DOMParser().parseFromString(UTF8ToString(textPtr), "application/xml");
        var failure = doc.getElementsByTagName("parsererror");
        var root = doc.documentElement;
        if (failure.length > 0 || !root) {
            var why = failure.length > 0 ? failure[0].textContent.replace(/[^!-~]+/g, " ").trim() : "no document";
            result = { error: why.length > 200 ? why.slice(0, 200) : why };
        } else if (doc.doctype) {
            result = { error: "document type declarations are not accepted" };
        } else if (root.tagName !== "promo") {
            result = { error: 'the root element is "' + root.tagName + '", not "promo"' };
        } else if (root.namespaceURI !== null) {
            result = { error: 'the root element "promo" is in an XML namespace' };
        } else {
            var records = [];
            for (var rec = root.firstElementChild; rec; rec = rec.nextElementSibling) {
                if (rec.tagName !== "record") continue;
                var values = [];
                for (var k = 0; k < names.length; ++k) {
                    var a = rec.getAttribute(names[k]);
                    if (a === null) break;
                    values.push(a);
                }
                records.push(values);
            }
            result = { records: records };
        }
    } catch (e) {
        result = { error: "the browser could not read the XML (" + e + ")" };
    }
    var out = JSON.stringify(result);
    var n = lengthBytesUTF8(out) + 1;
    var p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});

}  // namespace

namespace ts {

void ReadPromoFeed(const std::string& text, PromoValues& v, const std::function<void(const std::string&)>& log) {
    auto fail = [&](const std::string& why) { log("PROMO xml exception: " + why); };
    if (!IsValidUtf8(text)) return fail("the answer is not valid UTF-8");
    // The browser's parser would read an internal subset; none gets that far. (A NUL would end
    // the text early on its way to the page, so it is refused too: XML has no place for one.)
    if (text.find("<!DOCTYPE") != std::string::npos) return fail("document type declarations are not accepted");
    if (text.find('\0') != std::string::npos) return fail("the answer holds a NUL character");

    nlohmann::json names = nlohmann::json::array();
    for (const char* n : PromoRecords::kNames) names.push_back(n);
    char* raw = ts_read_promo_xml(text.c_str(), names.dump().c_str());
    nlohmann::json result = nlohmann::json::parse(raw, nullptr, false);
    std::free(raw);
    if (result.is_discarded() || !result.is_object()) return fail("the browser's XML reader gave no answer");
    if (auto e = result.find("error"); e != result.end() && e->is_string()) return fail(e->get<std::string>());

    PromoRecords records(v, log);
    for (const auto& rec : result.value("records", nlohmann::json::array())) {
        records.Add([&](const char* name) -> std::optional<std::string> {
            for (size_t k = 0; k < std::size(PromoRecords::kNames) && k < rec.size(); ++k)
                if (std::strcmp(PromoRecords::kNames[k], name) == 0 && rec[k].is_string()) return rec[k].get<std::string>();
            return std::nullopt;
        });
    }
    records.Finish();
}

}  // namespace ts

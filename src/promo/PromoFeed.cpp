#include "promo/PromoFeed.h"

#include <pugixml.hpp>

#include <cstdint>

namespace ts {

namespace {
// A hostile feed of many broken records must not flood the log.
constexpr int kMaxRecordLines = 20;
}  // namespace

bool IsValidUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            auto d = static_cast<uint8_t>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void ReadPromoFeed(const std::string& text, PromoValues& v, const std::function<void(const std::string&)>& log) {
    auto fail = [&](const std::string& why) { log("PROMO xml exception: " + why); };
    if (!IsValidUtf8(text)) return fail("the answer is not valid UTF-8");
    pugi::xml_document doc;
    // Escapes are unescaped; a document type declaration is kept as a node only so it can be
    // refused: entities it declares are never expanded by the parser.
    unsigned flags = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!r) return fail(std::string(r.description()) + " at offset " + std::to_string(r.offset));
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) return fail("document type declarations are not accepted");
    pugi::xml_node root = doc.document_element();
    if (!root || std::string(root.name()) != "promo") {
        // A prefixed or namespaced root ("p:promo", xmlns="...") is not the feed's root.
        return fail(std::string("the root element is \"") + (root ? root.name() : "") + "\", not \"promo\"");
    }
    if (root.attribute("xmlns")) return fail("the root element \"promo\" is in an XML namespace");

    static constexpr const char* kNames[] = {"clickURL", "imageURL", "iconURL", "title", "statsURL",
                                             "description", "animateImage", "animateButton", "storeButton"};
    std::string* slots[] = {&v.clickURL, &v.imageURL, &v.iconURL, &v.title, &v.statsURL,
                            &v.description, &v.animateImage, &v.animateButton, &v.storeButton};
    int index = 0, logged = 0, unlogged = 0;
    for (pugi::xml_node rec = root.child("record"); rec; rec = rec.next_sibling("record")) {
        ++index;
        for (size_t k = 0; k < std::size(kNames); ++k) {
            pugi::xml_attribute a = rec.attribute(kNames[k]);
            if (!a) {
                if (logged < kMaxRecordLines) {
                    ++logged;
                    log("PROMO xml .Attribute() exception: record " + std::to_string(index) + " has no attribute \"" +
                        kNames[k] + "\"");
                } else {
                    ++unlogged;
                }
                break;
            }
            *slots[k] = a.value();
        }
    }
    if (unlogged > 0)
        log("PROMO xml .Attribute() exception: " + std::to_string(unlogged) + " more records lack an attribute");
}

}  // namespace ts

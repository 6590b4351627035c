#include "promo/PromoFeed.h"

#include <pugixml.hpp>

namespace ts {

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

    PromoRecords records(v, log);
    for (pugi::xml_node rec = root.child("record"); rec; rec = rec.next_sibling("record")) {
        records.Add([&](const char* name) -> std::optional<std::string> {
            pugi::xml_attribute a = rec.attribute(name);
            if (!a) return std::nullopt;
            return std::string(a.value());
        });
    }
    records.Finish();
}

}  // namespace ts

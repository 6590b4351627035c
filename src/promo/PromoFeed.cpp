#include "promo/PromoFeed.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ts {

namespace {

bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Bytes of an entity name or a character reference ("#x1F"); a loose superset, enough to find the ';'.
bool IsNameByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Text as the parser left it (references not replaced) into plain text. A document without a
// type declaration knows only the five predefined entities and character references; anything
// else, a bare '&', or a '<' in an attribute value makes the document not well-formed, as a
// validating reader (the browser's) says. pugixml would pass such references on as text.
bool Unescape(std::string_view raw, std::string* out, bool attribute, std::string& why) {
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '<' && attribute) {
            why = "a '<' in an attribute value";
            return false;
        }
        if (c != '&') {
            if (out) *out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < raw.size() && IsNameByte(raw[end])) ++end;
        if (end == raw.size() || raw[end] != ';' || end == i + 1) {
            why = "a '&' that starts no reference";
            return false;
        }
        std::string_view name = raw.substr(i + 1, end - i - 1);
        uint32_t code = 0;
        if (name == "lt") code = '<';
        else if (name == "gt") code = '>';
        else if (name == "amp") code = '&';
        else if (name == "apos") code = '\'';
        else if (name == "quot") code = '"';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) code = 0xFFFFFFFF;
            for (char d : digits) {
                uint32_t v = d >= '0' && d <= '9' ? d - '0'
                             : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                             : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                            : 0xFF;
                if (v == 0xFF || code > 0x10FFFF) {
                    code = 0xFFFFFFFF;
                    break;
                }
                code = code * (hex ? 16 : 10) + v;
            }
            if (!IsXmlChar(code)) {
                why = "the character reference \"&" + std::string(name) + ";\" names no XML character";
                return false;
            }
        } else {
            why = "the entity \"&" + std::string(name) + ";\" is not defined";
            return false;
        }
        if (out) AppendUtf8(*out, code);
        i = end;
    }
    return true;
}

std::string Plain(const char* raw) {
    std::string out, why;
    Unescape(raw, &out, true, why);
    return out;
}

// Whether the text begins with `what`, after a byte order mark if it has one.
bool AtStart(std::string_view text, std::string_view what) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text.starts_with(what);
}

// XML keeps "--" out of comments (and a '-' from their end).
bool BadComment(const pugi::xml_node& n) {
    std::string_view v = n.value();
    return n.type() == pugi::node_comment && (v.find("--") != std::string_view::npos || v.ends_with('-'));
}

// The document's own children: one root element, no text beside it, an XML declaration only at
// the very start.
bool TopLevelWellFormed(const std::string& text, const pugi::xml_document& doc, std::string& why) {
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (BadComment(n)) {
            why = "\"--\" in a comment";
            return false;
        }
        switch (n.type()) {
            case pugi::node_element: ++roots; break;
            case pugi::node_pcdata:
            case pugi::node_cdata: why = "text outside the root element"; return false;
            case pugi::node_declaration:
                if (n != doc.first_child() || !AtStart(text, "<?xml")) {
                    why = "an XML declaration that is not at the start";
                    return false;
                }
                break;
            default: break;
        }
    }
    if (roots == 0) {
        why = "no root element";
        return false;
    }
    if (roots > 1) {
        why = "a second root element";
        return false;
    }
    return true;
}

// The root element's tree, node by node in document order, with the namespace prefixes in force.
class TreeCheck {
public:
    explicit TreeCheck(pugi::xml_node top) : top(top) {}

    // Text with good references and no "]]>", comments without "--", well-formed elements.
    bool Node(const pugi::xml_node& n, std::string& why) {
        if (n.type() == pugi::node_pcdata) {
            if (!Unescape(n.value(), nullptr, false, why)) return false;
            if (std::string_view(n.value()).find("]]>") != std::string_view::npos) {
                why = "\"]]>\" in text";
                return false;
            }
        }
        if (BadComment(n)) {
            why = "\"--\" in a comment";
            return false;
        }
        return n.type() != pugi::node_element || Element(n, why);
    }

    // Next in document order: the first child, else the next sibling of the nearest ancestor that
    // has one, stopping at the root. The declarations of each element left go out of force.
    pugi::xml_node Next(pugi::xml_node n) {
        if (pugi::xml_node c = n.first_child()) return c;
        for (;;) {
            while (!declared.empty() && declared.back().second == n) {
                --inForce[declared.back().first];
                declared.pop_back();
            }
            if (n == top) return {};
            if (pugi::xml_node next = n.next_sibling()) return next;
            n = n.parent();
        }
    }

private:
    // Attributes with good values, none given twice, and every prefix declared (xmlns:p on the
    // element or an ancestor).
    bool Element(const pugi::xml_node& n, std::string& why) {
        names.clear();
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            names.emplace_back(a.name());
            if (!Unescape(a.value(), nullptr, true, why)) return false;
            if (std::string_view name = a.name(); name.starts_with("xmlns:")) {
                if (*a.value() == '\0') {
                    why = "the prefix of \"" + std::string(name) + "\" is declared empty";
                    return false;
                }
                declared.emplace_back(name.substr(6), n);
                ++inForce[name.substr(6)];
            }
        }
        std::sort(names.begin(), names.end());
        if (auto d = std::adjacent_find(names.begin(), names.end()); d != names.end()) {
            why = "the attribute \"" + std::string(*d) + "\" is given twice";
            return false;
        }
        if (!Bound(n.name(), false)) {
            why = "the element \"" + std::string(n.name()) + "\" has a prefix that is not declared";
            return false;
        }
        for (std::string_view name : names)
            if (!Bound(name, true)) {
                why = "the attribute \"" + std::string(name) + "\" has a prefix that is not declared";
                return false;
            }
        return true;
    }

    [[nodiscard]] bool Bound(std::string_view name, bool attribute) const {
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos) return true;
        const std::string_view prefix = name.substr(0, colon), local = name.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos) return false;
        if (prefix == "xml" || (attribute && prefix == "xmlns")) return true;
        auto it = inForce.find(prefix);
        return it != inForce.end() && it->second > 0;
    }

    const pugi::xml_node top;
    // The prefixes declared (xmlns:p) on the element being read and its ancestors, with the
    // element of each declaration, and how many declarations each prefix has in force.
    std::vector<std::pair<std::string_view, pugi::xml_node>> declared;
    std::unordered_map<std::string_view, int> inForce;
    std::vector<std::string_view> names;  // one element's attribute names, kept to spare allocations
};

// What makes a document that pugixml accepts not well-formed: more than one root element, text
// outside the root, an XML declaration other than at the very start, an attribute given twice,
// a prefix that no xmlns:prefix declares, a bad comment, and bad references. Walks the tree
// without recursion: a feed may nest deeply.
bool WellFormed(const std::string& text, const pugi::xml_document& doc, std::string& why) {
    if (!TopLevelWellFormed(text, doc, why)) return false;
    TreeCheck check(doc.document_element());
    for (pugi::xml_node n = doc.document_element(); n; n = check.Next(n))
        if (!check.Node(n, why)) return false;
    return true;
}

}  // namespace

void ReadPromoFeed(const std::string& text, PromoValues& v, const std::function<void(const std::string&)>& log) {
    auto fail = [&](const std::string& why) { log("PROMO xml exception: " + why); };
    if (!IsValidUtf8(text)) return fail("the answer is not valid UTF-8");
    pugi::xml_document doc;
    // References are left in place so that they can be checked (WellFormed) and then replaced;
    // a document type declaration is kept as a node only so it can be refused: entities it
    // declares are never expanded. As a fragment, text outside the root stays in the tree, to be
    // refused as well.
    unsigned flags = (pugi::parse_default | pugi::parse_doctype | pugi::parse_declaration | pugi::parse_comments |
                      pugi::parse_fragment) &
                     ~pugi::parse_escapes;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!r) return fail(std::string(r.description()) + " at offset " + std::to_string(r.offset));
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) return fail("document type declarations are not accepted");
    if (std::string why; !WellFormed(text, doc, why)) return fail("not well-formed: " + why);
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "promo") {
        // A prefixed or namespaced root ("p:promo", xmlns="...") is not the feed's root.
        return fail(std::string("the root element is \"") + root.name() + "\", not \"promo\"");
    }
    // xmlns="" says "no namespace", which is what the feed's root has anyway.
    if (!Plain(root.attribute("xmlns").value()).empty()) return fail("the root element \"promo\" is in an XML namespace");

    PromoRecords records(v, log);
    for (pugi::xml_node rec = root.child("record"); rec; rec = rec.next_sibling("record")) {
        records.Add([&](const char* name) -> std::optional<std::string> {
            pugi::xml_attribute a = rec.attribute(name);
            if (!a) return std::nullopt;
            return Plain(a.value());
        });
    }
    records.Finish();
}

}  // namespace ts

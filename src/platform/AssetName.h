#pragma once
// An asset path held once for the whole program: the draw list names its pictures and fonts
// with these, so that a frame's thousands of names are copied and compared as pointers.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ts {

class AssetName {
public:
    AssetName() noexcept : text(&none) {}
    // Looked up in (or added to) the program's table; safe from several threads at once. The
    // table keeps every name it is given, so give it asset paths, not texts that change.
    // Implicit both ways: a path is a name wherever one is asked, and a name reads as its path.
    AssetName(std::string_view name);
    AssetName(const std::string& name) : AssetName(std::string_view(name)) {}
    AssetName(const char* name) : AssetName(std::string_view(name)) {}

    [[nodiscard]] const std::string& str() const noexcept { return *text; }
    operator const std::string&() const noexcept { return *text; }
    [[nodiscard]] bool empty() const noexcept { return text->empty(); }
    [[nodiscard]] size_t size() const noexcept { return text->size(); }
    [[nodiscard]] const char* c_str() const noexcept { return text->c_str(); }

    // The same name when `name` is its text, else the name of `name`: a component keeps the
    // interned form of its string field and pays one compare a frame, not a lookup.
    const AssetName& Follow(const std::string& name) {
        if (*text != name) *this = AssetName(name);
        return *this;
    }

    friend bool operator==(AssetName a, AssetName b) noexcept { return a.text == b.text; }
    friend bool operator==(AssetName a, const std::string& b) noexcept { return *a.text == b; }
    friend bool operator==(AssetName a, std::string_view b) noexcept { return *a.text == b; }
    friend bool operator==(AssetName a, const char* b) noexcept { return *a.text == b; }
    friend std::ostream& operator<<(std::ostream& out, AssetName n);

    // Same text, same pointer: the hash of a name is the hash of where its text lives.
    [[nodiscard]] const void* Key() const noexcept { return text; }

private:
    static const std::string none;
    const std::string* text;
};

}  // namespace ts

template <>
struct std::hash<ts::AssetName> {
    size_t operator()(ts::AssetName n) const noexcept { return std::hash<const void*>{}(n.Key()); }
};

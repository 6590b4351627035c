/*
 * Keeps laid-out text between frames, filed under a hash of its key. BeginFrame counts frames and
 * drops stale layouts, Find stamps what it returns with that count, and Keep adds what Find did
 * not have.
 */
#include "platform/web/TextLayout.h"

#include <cstring>
#include <functional>
#include <utility>

namespace ts::web {

namespace {
// A float's bits (the browser's library has no std::bit_cast).
uint32_t Bits(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
}  // namespace

size_t TextLayoutCache::Hash(const Key& key) {
    size_t h = std::hash<std::string_view>{}(key.text);
    for (size_t part : {std::hash<const void*>{}(key.face), static_cast<size_t>(Bits(key.size)),
                        static_cast<size_t>(Bits(key.width))})
        h ^= part + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

// Different keys can share a hash, so Find needs this full comparison.
bool TextLayoutCache::Matches(const Entry& e, const Key& key) {
    return e.face == key.face && e.size == Bits(key.size) &&
           e.width == Bits(key.width) && e.text == key.text;
}

void TextLayoutCache::BeginFrame(uint64_t atlasGeneration) {
    ++frame;
    if (atlasGeneration != generation) {
        entries.clear();  // their glyphs' places in the atlas are gone
        generation = atlasGeneration;
        return;
    }
    // Sweeps every 64th frame: a layout last used in frame 10 survives frame 128 (age 118) and
    // goes in frame 192 (age 182).
    if (frame % 64 != 0) return;
    for (auto it = entries.begin(); it != entries.end();)
        it = frame - it->second.lastUsed > kKeepFrames ? entries.erase(it) : std::next(it);
}

const TextLayout* TextLayoutCache::Find(const Key& key) {
    auto [it, end] = entries.equal_range(Hash(key));
    for (; it != end; ++it)
        if (Matches(it->second, key)) {
            it->second.lastUsed = frame;
            return &it->second.layout;
        }
    return nullptr;
}

// Does not check for an equal entry, so call Find first. The reference survives later insertions,
// until BeginFrame erases the entry.
const TextLayout& TextLayoutCache::Keep(const Key& key, TextLayout layout) {
    Entry e{key.face, Bits(key.size), Bits(key.width), std::string(key.text),
            std::move(layout), frame};
    return entries.emplace(Hash(key), std::move(e))->second.layout;
}

}  // namespace ts::web

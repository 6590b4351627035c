#include "platform/TextMetrics.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/FileBytes.h"
#include "platform/FontFiles.h"
#include "platform/Log.h"

// Our own copy of the font reader, private to this file (the browser backend has its own).
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ts {

namespace {

struct Face {
    std::string bytes;
    stbtt_fontinfo info{};
    bool ok = false;
};

// One decoded face per font asset for the life of the program: the fonts are the game's own files.
Face* FaceOf(Engine& engine, const std::string& font) {
    static std::map<std::string, std::unique_ptr<Face>> faces;
    auto it = faces.find(font);
    if (it != faces.end()) return it->second->ok ? it->second.get() : nullptr;
    auto face = std::make_unique<Face>();
    // The painter names a missing font and its stand-in; measuring it says nothing more.
    Log quiet;
    quiet.SetEcho(false);
    const std::string file = FindFontFile(engine.GetAssets(), font, SystemFontFolders(), quiet);
    face->bytes = file.empty() ? std::string() : ReadFileBytes(file).value_or(std::string());
    const auto* p = reinterpret_cast<const unsigned char*>(face->bytes.data());
    face->ok = !file.empty() && !face->bytes.empty() && stbtt_InitFont(&face->info, p, stbtt_GetFontOffsetForIndex(p, 0)) != 0;
    Face* out = face->ok ? face.get() : nullptr;
    faces.emplace(font, std::move(face));
    return out;
}

// The next code point of UTF-8 `s` from `i` (a broken byte reads as itself).
char32_t Next(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    const int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 0; k < more && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

}  // namespace

std::optional<float> TextWidth(Engine& engine, const std::string& font, std::string_view text, float px) {
    Face* face = FaceOf(engine, font);
    if (!face) return std::nullopt;
    const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, px);
    // Advances alone: the painters kern from different tables (or not at all), and kerning only
    // ever takes a little away, so the width measured is never short of the one drawn.
    float widest = 0, line = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = Next(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        const int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
        line += scale * static_cast<float>(advance);
    }
    return std::max(widest, line);
}

}  // namespace ts

#pragma once
// The width of a line of text in one of the game's fonts, measured as the painters lay it out
// (a font's em is the pixel size asked for), so the engine can shrink a text
// to its place before any backend draws it.
#include <optional>
#include <string>
#include <string_view>

namespace ts {

class Engine;

// Width in pixels of the widest line of `text` in font asset `font` ("fonts/DejaVuSans-Bold") at
// `px` pixels; nothing when the font cannot be read. Fonts are read once and kept.
[[nodiscard]] std::optional<float> TextWidth(Engine& engine, const std::string& font, std::string_view text, float px);

}  // namespace ts

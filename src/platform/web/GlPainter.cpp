#include "platform/web/GlPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <unordered_map>
#include <optional>
#include <utility>

#include <emscripten/emscripten.h>

#include "platform/Log.h"
#include "platform/web/StbLibraries.h"
#include "platform/web/TextLayout.h"

namespace ts::web {

namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

std::vector<uint8_t> ReadFile(const std::string& path) {
    // In one read: a font is a megabyte, and a slow phone notices a byte-wise copy of it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) return {};
    return out;
}

// Decodes one UTF-8 code point at `i`, moving `i` past it; U+FFFD for a broken sequence.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i++);
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (b(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b(i++) & 0x3F);
    }
    return cp;
}

const char* kVertexShader = R"(#version 300 es
uniform vec2 screen;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = uv;
    vColour = colour;
    gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = texture(image, vUv) * vColour; }
)";

GLuint Compile(GLenum kind, const char* source, Log& log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log.Write(std::string("Drawing: a shader does not compile (") + info + "); nothing is drawn");
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// `bound` is the painter's record of the texture GL_TEXTURE_2D holds: the new one, after this.
GLuint MakeTexture(int w, int h, const void* rgba, GLuint& bound) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    bound = id;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

// Width and height from a lossless WebP's header (RIFF, "VP8L", then 14 bits each, less one), so
// that a picture's size is known while the browser still decodes it.
std::optional<std::pair<int, int>> WebpSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint8_t h[25] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    if (std::string(reinterpret_cast<char*>(h), 4) != "RIFF" || std::string(reinterpret_cast<char*>(h + 8), 4) != "WEBP" ||
        std::string(reinterpret_cast<char*>(h + 12), 4) != "VP8L" || h[20] != 0x2f)
        return std::nullopt;
    const uint32_t bits = h[21] | (h[22] << 8) | (h[23] << 16) | (static_cast<uint32_t>(h[24]) << 24);
    return std::pair<int, int>{static_cast<int>(bits & 0x3fff) + 1, static_cast<int>((bits >> 14) & 0x3fff) + 1};
}

}  // namespace

// The browser decodes the compact pictures itself, off the main thread; the straight (not
// premultiplied) pixels go from its bitmap into the bound texture as stb_image's would.
// 1 decoding, 2 ready, 3 failed; the first call starts the decoding. A decoding that ends sets
// the byte at `arrived` to 1.
EM_JS(int, ts_picture_state, (const char* file, volatile uint8_t* arrived), {
    const path = UTF8ToString(file);
    const all = Module.twinstackPictures || (Module.twinstackPictures = {});
    const p = all[path];
    if (p) return p.state;
    const entry = all[path] = { state: 1 };
    try {
        const blob = new Blob([FS.readFile(path)], { type: "image/webp" });
        createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" }).then(
            (bitmap) => { entry.bitmap = bitmap; entry.state = 2; HEAPU8[arrived] = 1; },
            (e) => { entry.error = String(e); entry.state = 3; HEAPU8[arrived] = 1; });
    } catch (e) {
        entry.error = String(e);
        entry.state = 3;
    }
    return entry.state;
});

// Uploads a ready picture into the bound texture and lets the bitmap go.
EM_JS(void, ts_picture_upload, (const char* file), {
    const entry = Module.twinstackPictures[UTF8ToString(file)];
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.pixelStorei(GLctx.UNPACK_COLORSPACE_CONVERSION_WEBGL, GLctx.NONE);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, entry.bitmap);
    entry.bitmap.close();
    entry.bitmap = null;
});

EM_JS(int, ts_pictures_decoding, (), {
    return Object.values(Module.twinstackPictures || {}).filter((p) => p.state === 1).length;
});

// Set by the page when a picture's decoding ends; the frame looks at it, not into the page.
static volatile uint8_t picturesArrived = 0;

// ---------------------------------------------------------------- the glyph atlas

// Glyphs of every font and pixel size share one texture, packed in shelves. When it fills up it
// is emptied at the start of the next frame and refilled with what is drawn then; the glyphs that
// did not fit are missing for that one frame.
class GlyphAtlas {
public:
    static constexpr int kSize = 2048;

    using Glyph = PlacedGlyph;
    struct Face {
        std::vector<uint8_t> data;
        stbtt_fontinfo info{};
        // Kerning in font units by pair of code points: stb looks both glyphs up for every pair.
        mutable std::unordered_map<uint64_t, int> kerning;
    };

    GlyphAtlas(Assets& a, Log& l, GLuint& boundTexture) : assets(a), log(l), bound(boundTexture) {
        texture = MakeTexture(kSize, kSize, nullptr, bound);  // WebGL clears a texture made without pixels
    }
    ~GlyphAtlas() {
        if (texture) glDeleteTextures(1, &texture);
        if (bound == texture) bound = 0;
    }

    [[nodiscard]] GLuint Texture() const { return texture; }
    [[nodiscard]] size_t Count() const { return glyphs.size(); }
    // Changes whenever glyphs already handed out lose their places (the atlas was emptied).
    [[nodiscard]] uint64_t Generation() const { return generation; }
    // A glyph did not fit this frame: what was laid out with it lacks it.
    [[nodiscard]] bool Full() const { return full; }

    void BeginFrame() {
        if (!full) return;
        glyphs.clear();
        shelfX = shelfY = shelfH = 0;
        full = false;
        ++generation;
    }

    // The font at `path`, opened once; nullptr (logged once) when it is missing or not a font.
    const Face* GetFace(AssetName path) {
        if (auto it = faces.find(path); it != faces.end()) return it->second.get();
        auto& slot = faces[path];
        std::string file = IsSafeAssetPath(path) ? assets.Resolve(path, ".ttf") : std::string();
        if (file.empty()) {
            log.Write("Font \"" + path.str() + "\": no such TTF in the asset folders; its text is not drawn");
            return nullptr;
        }
        auto f = std::make_unique<Face>();
        f->data = ReadFile(file);
        const int offset = f->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset)) {
            log.Write("Font \"" + path.str() + "\": " + file + " is not a font this game can read; its text is not drawn");
            return nullptr;
        }
        slot = std::move(f);
        return slot.get();
    }

    const Glyph& GetGlyph(const Face& face, int px, uint32_t cp) {
        const Key key{&face, px, cp};
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        Glyph g;
        const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(px));
        const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&face.info, index, &adv, &lsb);
        g.advance = static_cast<float>(adv) * scale;
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        stbtt_GetGlyphBitmapBox(&face.info, index, scale, scale, &ix0, &iy0, &ix1, &iy1);
        const int w = ix1 - ix0, h = iy1 - iy0;
        if (w > 0 && h > 0 && Place(w + 2, h + 2)) {
            // One pixel of empty border around each glyph keeps linear filtering from bleeding.
            std::vector<uint8_t> cover(static_cast<size_t>(w) * static_cast<size_t>(h));
            stbtt_MakeGlyphBitmap(&face.info, cover.data(), w, h, w, scale, scale, index);
            std::vector<uint8_t> rgba(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2) * 4, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &rgba[(static_cast<size_t>(y + 1) * static_cast<size_t>(w + 2) + static_cast<size_t>(x + 1)) * 4];
                    p[0] = p[1] = p[2] = 255;
                    p[3] = cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                }
            if (bound != texture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                bound = texture;
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, placedX, placedY, w + 2, h + 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            const float k = 1.f / kSize;
            g.u0 = static_cast<float>(placedX + 1) * k;
            g.u1 = static_cast<float>(placedX + 1 + w) * k;
            g.v0 = static_cast<float>(placedY + 1) * k;       // top row of the glyph
            g.v1 = static_cast<float>(placedY + 1 + h) * k;   // bottom row
            g.x0 = static_cast<float>(ix0);
            g.x1 = static_cast<float>(ix1);
            g.y0 = static_cast<float>(-iy1);  // stb's y points down from the baseline
            g.y1 = static_cast<float>(-iy0);
            g.drawn = true;
        } else if (w > 0 && h > 0) {
            return missing;  // did not fit: not remembered, so it is drawn once there is room
        }
        return glyphs.emplace(key, g).first->second;
    }

private:
    struct Key {
        const Face* face;
        int px;
        uint32_t cp;
        bool operator<(const Key& o) const {
            return std::tie(face, px, cp) < std::tie(o.face, o.px, o.cp);
        }
    };

    bool Place(int w, int h) {
        if (w > kSize || h > kSize) return false;
        if (shelfX + w > kSize) {
            shelfY += shelfH;
            shelfX = shelfH = 0;
        }
        if (shelfY + h > kSize) {
            full = true;
            return false;
        }
        placedX = shelfX;
        placedY = shelfY;
        shelfX += w;
        shelfH = std::max(shelfH, h);
        return true;
    }

    Assets& assets;
    Log& log;
    GLuint& bound;
    GLuint texture = 0;
    uint64_t generation = 0;
    std::unordered_map<AssetName, std::unique_ptr<Face>> faces;  // by the draw list's name; null entry: failed, logged
    std::map<Key, Glyph> glyphs;
    Glyph missing;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    int placedX = 0, placedY = 0;
    bool full = false;
};

// ---------------------------------------------------------------- the painter

GlPainter::GlPainter(std::vector<std::string> roots, Log& l) : assets(std::move(roots), l), log(l) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, log);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, log);
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            log.Write("Drawing: the shaders do not link; nothing is drawn");
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) return;
    screenUniform = glGetUniformLocation(program, "screen");
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    const uint8_t px[4] = {255, 255, 255, 255};
    white = MakeTexture(1, 1, px, boundTexture);
    glyphs = std::make_unique<GlyphAtlas>(assets, log, boundTexture);
    vertices.reserve(4 * 1024);
    // State no frame changes, set once: every call crosses from WebAssembly into JavaScript. The
    // vertex array (with the index buffer) and the vertex buffer stay bound, and nothing else in
    // the page draws with this context.
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
}

GlPainter::~GlPainter() {
    glyphs.reset();
    for (auto& [_, t] : textures)
        if (t.id) glDeleteTextures(1, &t.id);
    if (white) glDeleteTextures(1, &white);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
}

GlPainter::Stats GlPainter::GetStats() const {
    Stats s;
    for (auto& [_, t] : textures) s.textures += t.id ? 1 : 0;
    s.batches = lastBatches;
    s.glyphs = glyphs ? glyphs->Count() : 0;
    return s;
}

// ---------------------------------------------------------------- images

const GlPainter::Texture* GlPainter::GetTexture(AssetName name) {
    const std::string& path = name.str();
    if (auto it = textures.find(name); it != textures.end()) {
        if (it->second.decoding) FinishDecoding(path, it->second);
        return it->second.id ? &it->second : nullptr;
    }
    Texture& t = textures[name];  // a failed load is remembered, so it is logged once
    if (!program) return nullptr;
    std::string file = IsSafeAssetPath(path) ? assets.Resolve(path, ".png") : std::string();
    if (file.empty() && IsSafeAssetPath(path)) {
        // The compact form the browser decodes: not drawn until it is ready, a frame or two later.
        file = assets.Resolve(path, ".webp");
        if (!file.empty()) {
            const auto size = WebpSize(file);
            if (!size) {
                log.Write("Image \"" + path + "\": " + file + " is not a lossless WebP picture; it is not drawn");
                return nullptr;
            }
            t.w = size->first;
            t.h = size->second;
            t.file = file;
            t.decoding = true;
            ++decoding;
            FinishDecoding(path, t);
            return t.id ? &t : nullptr;
        }
    }
    if (file.empty()) {
        log.Write("Image \"" + path + "\": no such PNG in the asset folders; it is not drawn");
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!pixels) {
        log.Write("Image \"" + path + "\": cannot be read (" + stbi_failure_reason() + "); it is not drawn");
        return nullptr;
    }
    t.id = MakeTexture(w, h, pixels, boundTexture);
    t.w = w;
    t.h = h;
    stbi_image_free(pixels);
    return &t;
}

void GlPainter::FinishDecoding(const std::string& path, Texture& t) {
    const int state = ts_picture_state(t.file.c_str(), &picturesArrived);
    if (state == 1) return;
    t.decoding = false;
    --decoding;
    if (state == 3) {
        log.Write("Image \"" + path + "\": the browser cannot decode " + t.file + "; it is not drawn");
        t.w = t.h = 0;
        return;
    }
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    boundTexture = t.id;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ts_picture_upload(t.file.c_str());
}

bool GlPainter::PicturesArrived() {
    const bool arrived = picturesArrived != 0;
    picturesArrived = 0;
    return arrived;
}

int GlPainter::PageDecoding() { return ts_pictures_decoding(); }

void GlPainter::Prefetch(const std::vector<std::string>& roots, const std::string& path) {
    Log quiet;
    quiet.SetEcho(false);
    const std::string file = Assets(roots, quiet).Resolve(path, ".webp");
    if (!file.empty()) ts_picture_state(file.c_str(), &picturesArrived);
}

std::optional<Vec2> GlPainter::TextureSize(const std::string& path) {
    const AssetName name(path);
    const Texture* t = GetTexture(name);
    if (!t) {
        // A picture still being decoded already has its size.
        auto it = textures.find(name);
        if (it == textures.end() || !it->second.decoding) return std::nullopt;
        t = &it->second;
    }
    return Vec2{static_cast<float>(t->w), static_cast<float>(t->h)};
}

// ---------------------------------------------------------------- drawing

void GlPainter::AddQuad(GLuint texture, const Vec2 q[4], Color tint, float u0, float u1, float vTop, float vBottom) {
    const uint8_t rgba[4] = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    AddQuad(texture, q, rgba, u0, u1, vTop, vBottom);
}

void GlPainter::AddQuad(GLuint texture, const Vec2 q[4], const uint8_t rgba[4], float u0, float u1, float vTop, float vBottom) {
    const int quad = static_cast<int>(vertices.size() / 4);
    if (batches.empty() || batches.back().texture != texture) batches.push_back({texture, quad, 0});
    ++batches.back().quads;
    const uint8_t r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    for (int i = 0; i < 4; ++i) vertices.push_back({q[i].x, q[i].y, uv[i][0], uv[i][1], r, g, b, a});
}

namespace {

// One line of a text run, in code points, and its width at the layout size.
struct TextLine {
    std::vector<uint32_t> cps;
    float width = 0;
};

// Widths of runs in one face at one whole pixel size.
struct LineMeasure {
    GlyphAtlas& glyphs;
    const GlyphAtlas::Face& face;
    int px;
    float em;  // font units to pixels

    [[nodiscard]] float Kern(uint32_t a, uint32_t b) const {
        auto [it, added] = face.kerning.try_emplace((static_cast<uint64_t>(a) << 32) | b, 0);
        if (added) it->second = stbtt_GetCodepointKernAdvance(&face.info, static_cast<int>(a), static_cast<int>(b));
        return static_cast<float>(it->second) * em;
    }
    [[nodiscard]] float Width(const std::vector<uint32_t>& cps) const {
        float w = 0;
        for (size_t i = 0; i < cps.size(); ++i) {
            w += glyphs.GetGlyph(face, px, cps[i]).advance;
            if (i + 1 < cps.size()) w += Kern(cps[i], cps[i + 1]);
        }
        return w;
    }
};

// The lines at the text's own breaks.
std::vector<TextLine> SplitAtBreaks(const std::string& text) {
    std::vector<TextLine> lines(1);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') lines.emplace_back();
        else if (cp != '\r') lines.back().cps.push_back(cp);
    }
    return lines;
}

// A line wider than `maxWidth` wraps at spaces; a word wider than it keeps a line of its own.
void WrapLine(const TextLine& line, float maxWidth, const LineMeasure& measure, std::vector<TextLine>& out) {
    std::vector<uint32_t> current;
    size_t i = 0;
    while (i < line.cps.size()) {
        size_t wordEnd = i;
        while (wordEnd < line.cps.size() && line.cps[wordEnd] != ' ') ++wordEnd;
        std::vector<uint32_t> tryLine = current;
        if (!tryLine.empty()) tryLine.push_back(' ');
        tryLine.insert(tryLine.end(), line.cps.begin() + static_cast<long>(i), line.cps.begin() + static_cast<long>(wordEnd));
        if (!current.empty() && measure.Width(tryLine) > maxWidth) {
            out.push_back({current, measure.Width(current)});
            current.assign(line.cps.begin() + static_cast<long>(i), line.cps.begin() + static_cast<long>(wordEnd));
        } else {
            current = std::move(tryLine);
        }
        i = wordEnd + 1;
    }
    out.push_back({current, measure.Width(current)});
}

// The text's lines, measured, wrapped to `maxWidth` (none when 0).
std::vector<TextLine> LayOutLines(const std::string& text, float maxWidth, const LineMeasure& measure) {
    std::vector<TextLine> laid;
    for (TextLine& line : SplitAtBreaks(text)) {
        line.width = measure.Width(line.cps);
        if (maxWidth <= 0 || line.width <= maxWidth + 0.5f)
            laid.push_back(std::move(line));
        else
            WrapLine(line, maxWidth, measure, laid);
    }
    return laid;
}

// The text's lines and their glyphs, at the whole pixel size nearest the size asked for.
TextLayout LayOutText(GlyphAtlas& glyphs, const GlyphAtlas::Face& face, const DrawText& t) {
    // Laid out at a whole pixel size and scaled to the asked one, as on the desktop.
    const int px = std::clamp(static_cast<int>(std::lround(t.size)), 6, 256);
    TextLayout out;
    out.scale = t.size / static_cast<float>(px);
    const float em = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    out.lineHeight = static_cast<float>(ascent - descent + gap) * em;
    out.ascent = static_cast<float>(ascent) * em;
    const LineMeasure measure{glyphs, face, px, em};
    for (const TextLine& line : LayOutLines(t.text, t.box.Width() > 0 ? t.box.Width() / out.scale : 0, measure)) {
        out.lines.push_back({line.width, static_cast<uint32_t>(out.glyphs.size()), static_cast<uint32_t>(line.cps.size())});
        for (size_t i = 0; i < line.cps.size(); ++i)
            out.glyphs.push_back({glyphs.GetGlyph(face, px, line.cps[i]),
                                  i + 1 < line.cps.size() ? measure.Kern(line.cps[i], line.cps[i + 1]) : 0.f});
    }
    return out;
}

}  // namespace

void GlPainter::DrawTextItem(const DrawText& t) {
    if (t.text.empty() || t.size <= 0.f || t.colour.a <= 0.f) return;
    const GlyphAtlas::Face* face = glyphs->GetFace(t.font);
    if (!face) return;
    const TextLayoutCache::Key key{face, t.size, t.box.Width(), t.text};
    const TextLayout* layout = layouts.Find(key);
    if (!layout) {
        TextLayout laid = LayOutText(*glyphs, *face, t);
        // A glyph that did not fit is missing from this layout; the atlas starts again next frame.
        layout = glyphs->Full() ? &(scratchLayout = std::move(laid)) : &layouts.Keep(key, std::move(laid));
    }
    const uint8_t colour[4] = {ToByte(t.colour.r), ToByte(t.colour.g), ToByte(t.colour.b), ToByte(t.colour.a)};
    const GLuint texture = glyphs->Texture();
    PlaceText(*layout, t.box, t.align, [&](const Vec2(&q)[4], const PlacedGlyph& g) {
        AddQuad(texture, q, colour, g.u0, g.u1, g.v0, g.v1);
    });
}

void GlPainter::Paint(const DrawList& list, int width, int height) {
    if (width != viewWidth || height != viewHeight) {
        glViewport(0, 0, width, height);
        if (program) glUniform2f(screenUniform, static_cast<float>(width), static_cast<float>(height));
        viewWidth = width;
        viewHeight = height;
    }
    if (list.clear.r != clearColour.r || list.clear.g != clearColour.g || list.clear.b != clearColour.b) {
        clearColour = list.clear;
        glClearColor(clearColour.r, clearColour.g, clearColour.b, 1);  // the screen itself is opaque
    }
    glClear(GL_COLOR_BUFFER_BIT);
    if (!program) return;
    glyphs->BeginFrame();
    layouts.BeginFrame(glyphs->Generation());
    vertices.clear();
    batches.clear();
    // A frame's quads take turns among a few pages (a tile's body, face and shade): the last few
    // pages are remembered by name, so that a quad compares a name or two instead of hashing it.
    struct Recent {
        AssetName path;  // none: an unused slot (a quad named nothing never looks)
        const Texture* texture = nullptr;
    };
    std::array<Recent, 4> recent{};
    size_t nextRecent = 0;
    for (const auto& item : list.items) {
        if (item.kind == DrawItem::Kind::Text) {
            DrawTextItem(item.text);
            continue;
        }
        const DrawQuad& q = item.quad;
        GLuint tex = white;  // an item without a texture is a plain rectangle in its tint colour
        float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
        if (!q.texture.empty()) {
            const Recent* seen = nullptr;
            for (const Recent& r : recent)
                if (r.path == q.texture) {
                    seen = &r;
                    break;
                }
            const Texture* t = seen ? seen->texture : GetTexture(q.texture);
            if (!seen) recent[nextRecent++ % recent.size()] = {q.texture, t};  // a missing one too, for this frame
            if (!t) continue;
            tex = t->id;
            if (q.src.Width() > 0 && q.src.Height() > 0) {
                // Source rectangles are in texture pixels with y up from the image's bottom edge.
                u0 = q.src.minX / static_cast<float>(t->w);
                u1 = q.src.maxX / static_cast<float>(t->w);
                vTop = 1.f - q.src.maxY / static_cast<float>(t->h);
                vBottom = 1.f - q.src.minY / static_cast<float>(t->h);
            }
        }
        AddQuad(tex, q.quad, q.tint, u0, u1, vTop, vBottom);
    }
    lastBatches = batches.size();
    if (vertices.empty()) return;

    const size_t quads = vertices.size() / 4;
    if (quads > vboQuads) {
        vboQuads = std::max(quads, vboQuads * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboQuads * 4 * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
    if (quads > iboQuads) {
        iboQuads = std::max(quads, iboQuads * 2);
        std::vector<uint32_t> idx;
        idx.reserve(iboQuads * 6);
        for (uint32_t k = 0; k < iboQuads; ++k)
            for (uint32_t c : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(k * 4 + c);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    }
    for (const Batch& b : batches) {
        if (b.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            boundTexture = b.texture;
        }
        glDrawElements(GL_TRIANGLES, b.quads * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
    }
}

}  // namespace ts::web

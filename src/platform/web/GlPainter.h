#pragma once
// Draws the engine's draw list with WebGL 2 (emscripten's GLES 3): textured quads with their tint,
// batched by texture, one vertex upload a frame. Images are decoded with stb_image (PNG) or by the
// browser (lossless WebP, the browser build's compact pictures), text is laid
// out with stb_truetype from the shipped fonts into one glyph atlas.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AssetName.h"
#include "platform/Assets.h"
#include "platform/Backend.h"
#include "platform/web/TextLayout.h"

namespace ts {
class Log;
}

namespace ts::web {

class GlyphAtlas;

class GlPainter {
public:
    // Needs a current WebGL 2 context. Image paths ("Images/...") and font paths ("fonts/...") are
    // looked up in `assetRoots` with ".png" and ".ttf".
    GlPainter(std::vector<std::string> assetRoots, Log& log);
    ~GlPainter();
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    // False (logged) when the shaders cannot be made; nothing is drawn then.
    [[nodiscard]] bool Ready() const { return program != 0; }
    // Clears to the list's colour and draws every item into a `width` x `height` pixel target.
    void Paint(const DrawList& list, int width, int height);
    // Pixel size of an image asset, loading it when needed; nullopt when it cannot be loaded.
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path);

    struct Stats {
        size_t textures = 0;    // loaded images
        uint64_t batches = 0;   // draw calls in the last frame
        size_t glyphs = 0;      // glyphs in the atlas
    };
    [[nodiscard]] Stats GetStats() const;
    // Pictures the browser is still decoding (they are not drawn yet).
    [[nodiscard]] int Decoding() const { return decoding; }
    // Whether a picture finished decoding since the last call: the frame should be drawn again.
    [[nodiscard]] static bool PicturesArrived();
    // Pictures the browser is decoding, also those the page itself asked for before the game ran.
    [[nodiscard]] static int PageDecoding();
    // Starts the browser decoding a compact picture (asset path) that will soon be drawn, so that
    // it is ready when it is first asked for; needs no drawing context.
    static void Prefetch(const std::vector<std::string>& roots, const std::string& path);

private:
    struct Texture {
        GLuint id = 0;  // 0: the image could not be loaded (logged once), or is still decoding
        int w = 0, h = 0;
        bool decoding = false;  // the browser decodes `file` (a compact picture)
        std::string file;
    };
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Batch {
        GLuint texture;
        int firstQuad, quads;
    };

    const Texture* GetTexture(AssetName path);
    // Takes a decoded picture into its texture once the browser has it.
    void FinishDecoding(const std::string& path, Texture& t);
    void AddQuad(GLuint texture, const Vec2 q[4], Color tint, float u0, float u1, float vTop, float vBottom);
    void AddQuad(GLuint texture, const Vec2 q[4], const uint8_t rgba[4], float u0, float u1, float vTop, float vBottom);
    void DrawTextItem(const DrawText& t);

    Assets assets;
    Log& log;
    GLuint program = 0;
    GLint screenUniform = -1;
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboQuads = 0, iboQuads = 0;
    GLuint white = 0;  // 1x1 white texture: plain rectangles
    std::unordered_map<AssetName, Texture> textures;
    std::unique_ptr<GlyphAtlas> glyphs;
    TextLayoutCache layouts;
    TextLayout scratchLayout;  // one that cannot be kept (the atlas was full), for its one frame
    // What the context holds, so that a frame sets only what changed: each GL call crosses from
    // WebAssembly into JavaScript. Texture uploads bind too and keep `boundTexture` up to date.
    GLuint boundTexture = 0;
    int viewWidth = -1, viewHeight = -1;
    Color clearColour{-1, -1, -1, -1};
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    uint64_t lastBatches = 0;
    int decoding = 0;
};

}  // namespace ts::web

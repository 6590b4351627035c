#pragma once
// Draws the engine's draw list with an SDL_Renderer: the window and the offscreen screenshot
// painter share this code. Textures are loaded once per asset path; text runs are rendered once
// and kept while they are drawn, then evicted. The render target is taken to keep the last
// picture: a new list repaints only the rectangles where it differs from the last one.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AssetName.h"
#include "platform/Assets.h"
#include "platform/Backend.h"

namespace ts {
class Log;
}

namespace ts::sdl {

class Painter {
public:
    // `renderer` must outlive the painter. Image paths ("Images/...") and font paths
    // ("fonts/DejaVuSans") are looked up in `assetRoots` with ".png" and ".ttf"; a font the roots
    // lack is looked for in the system's fonts folders (FindFontFile).
    Painter(SDL_Renderer* renderer, std::vector<std::string> assetRoots, Log& log);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Brings the target up to `list`: where it differs from the last painted list the target is
    // cleared to the list's colour and drawn again, the rest is left; the caller presents.
    // `outputHeight` is the height of the render target in pixels (the list's y axis points up).
    void Paint(const DrawList& list, int outputHeight);
    // Width and height a PNG file's header gives, without decoding it; false when it is no PNG.
    static bool PngSize(const std::string& file, int& width, int& height);
    // The target no longer holds the last picture (new, resized or lost): the next Paint draws all.
    void Invalidate() { hasLast = false; }
    // Draws the last list again over the whole target (after a lost target).
    void Repaint(int outputHeight);
    // Whether upright quads go through the software renderer's blitter (on by default there): far
    // faster than triangles. A quad drawn at another size than its picture's is blitted from a copy
    // scaled once to that size (kept in a bounded cache), so every blit copies whole pixels and a
    // clipped one shows what an unclipped one does; the picture lands on whole pixels.
    void UseBlitter(bool on) { blitUpright = on && softwareRenderer; }
    // Pixel size of an image asset, loading it when needed; nullopt when it cannot be loaded.
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path);
    // A texture from pixels made at run time, drawn under `path` until removed.
    void AddImage(const std::string& path, const DecodedImage& image);
    void RemoveImage(const std::string& path);

    struct Stats {
        size_t textures = 0;     // loaded images
        size_t fonts = 0;        // open font sizes
        size_t runs = 0;         // cached text runs
        uint64_t runRenders = 0; // text runs rendered since the painter was made
        uint64_t batches = 0;    // geometry calls in the last frame
        bool fullPaint = false;  // the last frame was drawn whole
        size_t damageRects = 0;  // rectangles drawn again in the last frame (0 when whole)
        float damagePixels = 0;  // pixels drawn again in the last frame
        size_t scaledCopies = 0; // pictures kept scaled to the size they are drawn at
        size_t scaledBytes = 0;  // their pixels' bytes
        uint64_t scaledMade = 0; // scaled copies made since the painter was made
    };
    [[nodiscard]] Stats GetStats() const;
    // The rectangles (pixels, y up) the last Paint drew again; the whole target when it drew all.
    [[nodiscard]] const std::vector<Rect>& LastDamage() const { return lastDamage; }

    // A quad this much larger than half its picture's size needs the full page.
    static constexpr float kHalfLimit = 0.52f;
    static constexpr int kHalfFrames = 30;
    // How long an undrawn text run or font is kept, in painted frames.
    static constexpr uint64_t kKeepFrames = 300;
    static constexpr size_t kMaxRuns = 1024;
    // An image file's texture no frame has drawn for this many painted frames is let go (the
    // screen that showed it has gone) and loaded again if a later frame draws it.
    static constexpr uint64_t kKeepTextureFrames = 120;
    // Images larger than this on a side are not loaded (a small file can claim a huge picture).
    static constexpr int kMaxImageSide = 4096;
    // The scaled copies the blitter draws from are let go, least recently drawn first, past this.
    static constexpr size_t kMaxScaledBytes = size_t(16) << 20;
    // A text run that would render to more pixels than this is not drawn.
    static constexpr long long kMaxRunPixels = 4096ll * 4096ll;

private:
    struct Texture {
        SDL_Texture* texture = nullptr;  // null: the image could not be loaded (logged once)
        int w = 0, h = 0;                // the full picture's size (texture coordinates are of it)
        // A page with a copy at half size beside it ("<page>.half.png") is held at the size its
        // drawing needs: half while every quad shows it at half size or less, else full.
        std::string fullFile, halfFile;  // halfFile empty: the picture has one size
        bool half = false;               // `texture` holds the half-size copy
        float largest = 0;               // the largest drawn size / picture size in this frame
        int smallFrames = 0;             // frames in a row that drew it at half size or less
        uint64_t lastUsed = 0;           // the painted frame that last asked for it
        bool runtime = false;            // made from pixels at run time (AddImage): never let go
    };
    struct Run {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        float renderedSize = 1;
        uint64_t lastUsed = 0;
    };
    struct Font {
        TTF_Font* font = nullptr;
        uint64_t lastUsed = 0;
    };

    Texture* GetTexture(AssetName path);
    // Loads a PNG file into a texture (w and h its size); null with a log line when it cannot.
    SDL_Texture* LoadTexture(const std::string& path, const std::string& file, int& w, int& h);
    void SetLevel(Texture& t, bool half);
    // Holds each page with a half-size copy at the size the frame `list` needs: the first frame
    // that shows it larger than half makes it full; kHalfFrames frames in a row at half size or
    // less, half again.
    void ChooseLevels(const DrawList& list, int outputHeight);
    TTF_Font* GetFont(const std::string& path, int pixelSize);
    const Run* GetRun(const DrawText& t, int pixelSize, int wrapWidth);
    // Where a text run lands (corners as in DrawQuad); nullptr when it draws nothing.
    const Run* LayoutText(const DrawText& t, Vec2 quad[4]);
    [[nodiscard]] Rect Bounds(const DrawItem& item, int outputHeight);
    void DrawQuadItem(const DrawQuad& q, int outputHeight);
    void DrawTextItem(const DrawText& t, int outputHeight);
    void Flush();
    void Blit(SDL_Texture* tex, SDL_Rect src, const Vec2 quad[4], Color tint, int outputHeight);
    void Evict();
    // Textures the blitter can read back (streaming) in the software renderer; plain elsewhere.
    [[nodiscard]] int TextureAccess() const {
        return softwareRenderer ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    }
    SDL_Texture* FromSurface(SDL_Surface* s);
    // Destroys a picture's texture and the scaled copies made from it.
    void Drop(SDL_Texture* tex);
    // `src` of `tex` scaled to w x h, made once and kept; null when the pixels cannot be read.
    SDL_Texture* ScaledCopy(SDL_Texture* tex, SDL_Rect src, int w, int h);
    // True (logged once per painter) for an item reaching far beyond the output or not finite.
    bool Outsized(const Vec2 quad[4], int outputHeight);

    SDL_Renderer* renderer;
    Assets assets;
    std::vector<std::filesystem::path> systemFontFolders;  // where the fonts the data lacks are looked for
    Log& log;
    bool ttfReady = false;
    bool softwareRenderer = false;
    bool blitUpright = false;  // software renderer: upright textured quads go through the blitter
    std::unordered_map<AssetName, Texture> textures;
    std::unordered_map<std::string, Font> fonts;          // key: path + '@' + size
    std::unordered_map<std::string, bool> missingFonts;   // logged font paths
    std::unordered_map<std::string, std::string> fontFiles;  // font path -> its file, looked up once
    std::unordered_map<std::string, Run> runs;
    struct ScaledKey {
        SDL_Texture* source;
        int x, y, w, h, toW, toH;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled;
    size_t scaledBytes = 0;
    uint64_t scaledMade = 0;
    bool scaleFailed = false;  // a picture could not be read back: scaled blits sample as SDL does
    uint64_t frame = 0;
    uint64_t runRenders = 0;
    uint64_t batches = 0;
    int outputWidth = 0;
    bool outsizedLogged = false;
    bool lastFull = false;
    size_t lastRects = 0;
    float lastPixels = 0;

    // What the target shows.
    DrawList last;
    std::vector<Rect> lastBounds;
    int lastHeight = 0;
    bool hasLast = false;
    std::vector<Rect> bounds;  // of the list being painted
    std::vector<Rect> lastDamage;

    // The current batch: consecutive quads of one texture go to the renderer in one call.
    SDL_Texture* batchTexture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Text is rendered at whole pixel sizes within these bounds and scaled to the asked size.
inline constexpr int kMinFontPixels = 6;
inline constexpr int kMaxFontPixels = 256;
// A text size past any screen: such a run is refused, never laid out.
inline constexpr float kHugeText = 1e6f;

}  // namespace ts::sdl

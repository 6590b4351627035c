/*
 * Paints a list of quads and texts through an SDL renderer, redrawing just the parts that differ
 * from the frame before when that is cheaper. Paint raises the frame counter, picks image sizes,
 * measures the items, works out the damage, then sends the items that touch it to a triangle batch
 * or, when upright blits are on, to whole-pixel copies. Images, fonts, rendered text runs and
 * scaled copies live in caches stamped with that counter, and Evict drops what has gone undrawn
 * for long. Scaled copies are keyed by their source texture's address, so a cached texture that
 * goes while the painter lives must go through Drop. Quads gather while the texture stays the
 * same, and Flush must run before the texture, the clip or the drawing method changes.
 */
#include "platform/sdl/Painter.h"

#include <SDL_image.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Damage.h"
#include "platform/FontFiles.h"
#include "platform/Log.h"

namespace ts::sdl {

namespace {
// Clamps before scaling, so a colour part outside 0..1 cannot wrap round in the byte: 1.2 gives
// 255, 0.5 gives 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color ToColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Decodes a PNG a band of rows at a time straight into a texture, so that only the texture and
// one band are ever in memory: a whole decoded atlas page beside its texture was the game's
// highest point of memory. Null when the file is not a plain (non-interlaced) PNG that libspng
// reads; the caller then loads it whole.
SDL_Texture* LoadInBands(SDL_Renderer* renderer, int access, const std::string& file, int& w, int& h) {
    constexpr int kBandRows = 32;
    // Declared before the decoder context, so it is destroyed after it: libspng reads from this
    // FILE until the context is freed.
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!f) return nullptr;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_png_file(ctx.get(), f.get()) != 0) return nullptr;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || ihdr.interlace_method != SPNG_INTERLACE_NONE) return nullptr;
    // With the progressive flag this call only sets the decoder up; no pixels come out until the
    // row calls below. Every pixel format of the file is turned into 8-bit RGBA, with a tRNS chunk
    // applied as alpha.
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return nullptr;
    w = static_cast<int>(ihdr.width);
    h = static_cast<int>(ihdr.height);
    const size_t rowBytes = size_t(w) * 4;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, access, w, h);
    if (!t) return nullptr;
    std::vector<unsigned char> band(rowBytes * kBandRows);
    int r = 0;
    // Each turn fills up to 32 rows and uploads them at row y. A 70-row image goes up as 32, 32
    // and 6 rows.
    for (int y = 0; y < h && r == 0;) {
        int rows = 0;
        while (rows < kBandRows && y + rows < h) {
            r = spng_decode_row(ctx.get(), band.data() + size_t(rows) * rowBytes, rowBytes);
            // SPNG_EOI comes with the last row and is no error: that row is valid, so it is
            // counted before the loop ends. Any other non-zero result abandons the image.
            if (r != 0 && r != SPNG_EOI) break;
            ++rows;
            if (r == SPNG_EOI) break;
        }
        if (r != 0 && r != SPNG_EOI) break;
        SDL_Rect rect{0, y, w, rows};
        if (SDL_UpdateTexture(t, &rect, band.data(), static_cast<int>(rowBytes)) != 0) r = -1;
        y += rows;
        if (r == SPNG_EOI) {
            // An end reported before row h would leave the rest of the texture unfilled, so it
            // counts as a failure.
            r = y == h ? 0 : -1;
            break;
        }
    }
    if (r != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}
}  // namespace

// The renderer is borrowed: the destructor frees the textures and fonts but leaves the renderer
// alone. If the font library fails to start, GetFont answers null from then on and images still
// draw.
Painter::Painter(SDL_Renderer* r, std::vector<std::string> roots, Log& l)
    : renderer(r), assets(std::move(roots), l), systemFontFolders(SystemFontFolders()), log(l) {
    ttfReady = TTF_Init() == 0;
    if (!ttfReady) log.Write(std::string("Text: the font library cannot start (") + TTF_GetError() + "); no text is drawn");
    // This blend mode governs plain fills. Paint switches it off while it clears a damaged part
    // and relies on it being restored to blending.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    blitUpright = softwareRenderer;
    vertices.reserve(4 * 256);
    indices.reserve(6 * 256);
}

// Everything cached here is freed by hand, with the fonts closed before TTF_Quit shuts their
// library down. Entries that stand for a failed load hold a null texture and are skipped. Plain
// destruction is enough for the sources, since the scaled copies are all freed here too.
Painter::~Painter() {
    for (auto& [_, t] : textures)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [_, r] : runs)
        if (r.texture) SDL_DestroyTexture(r.texture);
    for (auto& [_, f] : fonts)
        if (f.font) TTF_CloseFont(f.font);
    for (auto& [_, c] : scaled) SDL_DestroyTexture(c.texture);
    if (ttfReady) TTF_Quit();
}

// Images that failed to load are not counted, while the run count includes texts remembered as
// undrawable.
Painter::Stats Painter::GetStats() const {
    Stats s;
    for (auto& [_, t] : textures) s.textures += t.texture ? 1 : 0;
    s.fonts = fonts.size();
    s.runs = runs.size();
    s.runRenders = runRenders;
    s.batches = batches;
    s.fullPaint = lastFull;
    s.damageRects = lastRects;
    s.damagePixels = lastPixels;
    s.scaledCopies = scaled.size();
    s.scaledBytes = scaledBytes;
    s.scaledMade = scaledMade;
    return s;
}

// ---------------------------------------------------------------- images

Painter::Texture* Painter::GetTexture(AssetName name) {
    // A hit renews the stamp that Evict reads. An entry without a texture is an earlier failure,
    // answered with null without touching the disk again.
    if (auto it = textures.find(name); it != textures.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    const std::string& path = name.str();
    Texture& t = textures[name];  // a failed load is remembered, so it is logged once
    t.lastUsed = frame;
    std::string file = IsSafeAssetPath(path) ? assets.Resolve(path, ".png") : std::string();
    if (file.empty()) {
        log.Write("Image \"" + path + "\": no such PNG in the asset folders; it is not drawn");
        return nullptr;
    }
    // The software renderer's blitter reads whole pixels of the picture's own size: one size there.
    std::string half = blitUpright ? std::string() : assets.Resolve(path + ".half", ".png");
    int w = 0, h = 0;
    if (!half.empty() && PngSize(file, w, h)) {
        // Start small; the first frame that needs more loads the full page.
        int hw = 0, hh = 0;
        // The half page must be exactly half the full one, rounded up: a 101x64 page needs a half
        // of 51x32. Any other size would shift the texture coordinates, so it is thrown away and
        // the full page is loaded instead.
        if (SDL_Texture* small = LoadTexture(path, half, hw, hh); small && hw == (w + 1) / 2 && hh == (h + 1) / 2) {
            t.texture = small;
            // The size kept is the full page's even while the half is loaded. Source rectangles
            // and TextureSize therefore mean the same at either level.
            t.w = w;
            t.h = h;
            t.fullFile = file;
            t.halfFile = half;
            t.half = true;
            return &t;
        } else if (small) {
            SDL_DestroyTexture(small);
        }
    }
    t.texture = LoadTexture(path, file, t.w, t.h);
    return t.texture ? &t : nullptr;
}

// Reads the size from the header first, so an oversized picture is refused before any of its
// pixels are decoded. Decoding by bands is tried next, then SDL_image for what that cannot read,
// such as interlaced files. The caller owns the result; null has been logged.
SDL_Texture* Painter::LoadTexture(const std::string& path, const std::string& file, int& w, int& h) {
    int pw = 0, ph = 0;
    if (!PngSize(file, pw, ph)) {
        log.Write("Image \"" + path + "\": " + file + " is not a PNG file; it is not drawn");
        return nullptr;
    }
    if (pw > kMaxImageSide || ph > kMaxImageSide) {
        log.Write("Image \"" + path + "\": " + std::to_string(pw) + "x" + std::to_string(ph) + " is larger than " +
                  std::to_string(kMaxImageSide) + " pixels on a side; it is not drawn");
        return nullptr;
    }
    SDL_Texture* texture = LoadInBands(renderer, TextureAccess(), file, w, h);
    if (!texture) {
        SDL_Surface* s = IMG_Load(file.c_str());
        if (!s) {
            log.Write("Image \"" + path + "\": cannot be read (" + IMG_GetError() + "); it is not drawn");
            return nullptr;
        }
        texture = FromSurface(s);
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
    }
    if (!texture) {
        log.Write("Image \"" + path + "\": no texture (" + SDL_GetError() + "); it is not drawn");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Loads the other size before letting go of the present one, so a failed load leaves the image
// drawable. The loaded size is discarded on purpose, because t.w and t.h keep describing the full
// page.
void Painter::SetLevel(Texture& t, bool half) {
    if (t.half == half || t.halfFile.empty()) return;
    int w = 0, h = 0;
    SDL_Texture* other = LoadTexture(half ? t.halfFile : t.fullFile, half ? t.halfFile : t.fullFile, w, h);
    if (!other) {
        t.halfFile.clear();  // keep what is loaded, and stop trying
        return;
    }
    // Quads already batched were meant for the old texture, so they are drawn before it is
    // destroyed, and the batch then carries on with the new one.
    if (batchTexture && batchTexture == t.texture) {
        Flush();
        batchTexture = other;
    }
    Drop(t.texture);
    t.texture = other;
    t.half = half;
    t.smallFrames = 0;
    hasLast = false;  // parts drawn from the other size must not stay beside the new: all again
}

// Finds the largest scale at which the frame shows each image and picks the full or half page by
// it. Going up happens in the same frame, as blur would show; going down waits for kHalfFrames
// small frames, so a size that wavers around the limit does not reload the page again and again.
// It must run before Paint reads hasLast, because a change of level clears that flag.
void Painter::ChooseLevels(const DrawList& list, int outputHeight) {
    // Every quad of the frame counts, drawn again or not: the frame shows them all.
    for (const auto& item : list.items) {
        const DrawQuad& q = item.quad;
        if (item.kind != DrawItem::Kind::Quad || q.texture.empty() || !(q.src.Width() > 0 && q.src.Height() > 0) ||
            Outsized(q.quad, outputHeight))
            continue;
        Texture* t = GetTexture(q.texture);
        if (!t || t->halfFile.empty()) continue;
        // Screen pixels per page pixel, measured along the quad's edges so that rotation does not
        // matter: a source 200 wide drawn 80 wide gives 0.4.
        const float across = std::hypot(q.quad[1].x - q.quad[0].x, q.quad[1].y - q.quad[0].y) / q.src.Width();
        const float down = std::hypot(q.quad[3].x - q.quad[0].x, q.quad[3].y - q.quad[0].y) / q.src.Height();
        t->largest = std::max({t->largest, across, down});
    }
    for (auto& [_, t] : textures) {
        // An image that was not measured this frame keeps its count of small frames and its level.
        if (t.halfFile.empty() || !t.texture || t.largest <= 0) continue;
        if (t.largest > kHalfLimit) {
            SetLevel(t, false);
            t.smallFrames = 0;
        } else if (++t.smallFrames >= kHalfFrames && !t.half) {
            SetLevel(t, true);
        }
        t.largest = 0;
    }
}

bool Painter::PngSize(const std::string& file, int& width, int& height) {
    // Signature, then the IHDR chunk: length, "IHDR", width and height as big-endian words.
    unsigned char head[24];
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof head || std::memcmp(head, sig, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto word = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) | head[at + 3];
    };
    uint32_t w = word(16), h = word(20);
    // Sizes past the int range are held at INT32_MAX instead of turning negative, so LoadTexture's
    // size limit still catches them.
    width = static_cast<int>(std::min<uint32_t>(w, INT32_MAX));
    height = static_cast<int>(std::min<uint32_t>(h, INT32_MAX));
    return true;
}

// Replaces any image of the same name. The entry is made before the checks, so a refused picture
// stays known under its name with no texture, and GetTexture then returns null without looking for
// a file.
void Painter::AddImage(const std::string& path, const DecodedImage& image) {
    RemoveImage(path);
    Texture& t = textures[path];
    t.runtime = true;
    // The product is taken in size_t, as width * height * 4 could overflow an int. Data of the
    // wrong length would be read past its end by the upload.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return;
    if (image.width > kMaxImageSide || image.height > kMaxImageSide) {
        log.Write("Image \"" + path + "\": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                  " is larger than " + std::to_string(kMaxImageSide) + " pixels on a side; it is not drawn");
        return;
    }
    t.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, TextureAccess(), image.width, image.height);
    if (!t.texture) {
        log.Write("Image \"" + path + "\": no texture (" + SDL_GetError() + "); it is not drawn");
        return;
    }
    SDL_UpdateTexture(t.texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    t.w = image.width;
    t.h = image.height;
}

// Pending quads that use the image are drawn first, since the batch holds just the pointer and the
// texture is about to be destroyed. An unknown name does nothing.
void Painter::RemoveImage(const std::string& path) {
    auto it = textures.find(path);
    if (it == textures.end()) return;
    if (batchTexture && batchTexture == it->second.texture) Flush();
    if (it->second.texture) Drop(it->second.texture);
    textures.erase(it);
    hasLast = false;  // the picture may show it: the next frame is drawn whole
}

std::optional<Vec2> Painter::TextureSize(const std::string& path) {
    const Texture* t = GetTexture(path);
    if (!t) return std::nullopt;
    return Vec2{static_cast<float>(t->w), static_cast<float>(t->h)};
}

// ---------------------------------------------------------------- text

TTF_Font* Painter::GetFont(const std::string& path, int px) {
    // Opens one font per file and pixel size, keyed like "name@24". The file lookup is kept
    // separately by name, so a second size does not search the folders again. A failure marks the
    // name itself: sizes already open go on working, but no new size of it is tried.
    if (!ttfReady) return nullptr;
    std::string key = path + '@' + std::to_string(px);
    if (auto it = fonts.find(key); it != fonts.end()) {
        it->second.lastUsed = frame;
        return it->second.font;
    }
    if (missingFonts.count(path)) return nullptr;
    auto known = fontFiles.find(path);
    if (known == fontFiles.end())  // FindFontFile logs what it could not find
        known = fontFiles.emplace(path, FindFontFile(assets, path, systemFontFolders, log)).first;
    const std::string& file = known->second;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    if (!f) {
        missingFonts[path] = true;
        if (!file.empty()) log.Write("Font \"" + path + "\": " + file + ": " + TTF_GetError() + "; its text is not drawn");
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts[key] = {f, frame};
    return f;
}

// Returns the rendered text from the cache or renders it now; a wrap of 0 breaks at newlines only.
// Failures after the font is found leave an empty entry, so the same text is not measured or
// rendered again each frame. The pointer belongs to the cache and holds until the run is evicted,
// which Paint does after drawing.
const Painter::Run* Painter::GetRun(const DrawText& t, int px, int wrap) {
    std::string key;
    key.reserve(t.font.size() + t.text.size() + 24);
    key.append(t.font).append(1, '\x1f').append(std::to_string(px)).append(1, '\x1f');
    key.append(std::to_string(wrap)).append(1, '\x1f').append(1, static_cast<char>('0' + static_cast<int>(t.align)));
    // The text goes last in the key, so whatever bytes it contains cannot be mistaken for the
    // size, wrap or alignment before it.
    key.append(1, '\x1f').append(t.text);
    if (auto it = runs.find(key); it != runs.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    TTF_Font* f = GetFont(t.font, px);
    if (!f) return nullptr;
    Run& run = runs[key];
    run.lastUsed = frame;
    run.renderedSize = static_cast<float>(px);
    TTF_SetFontWrappedAlign(f, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
    int tw = 0, th = 0;
    // Measured as one line before rendering, because rendering would allocate a surface of that
    // area. The product is taken in 64 bits, as two large ints could overflow.
    if (TTF_SizeUTF8(f, t.text.c_str(), &tw, &th) != 0 || static_cast<long long>(tw) * th > kMaxRunPixels) {
        log.Write("Text of " + std::to_string(t.text.size()) + " bytes at " + std::to_string(px) +
                  " px is too large to draw (or not UTF-8); it is not drawn");
        return nullptr;  // remembered as empty
    }
    // Rendered in white; the run's colour is applied as a tint when it is drawn.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrap));
    ++runRenders;
    if (!s) return nullptr;  // e.g. text that is not UTF-8; remembered as empty
    run.texture = FromSurface(s);
    run.w = s->w;
    run.h = s->h;
    SDL_FreeSurface(s);
    if (!run.texture) return nullptr;
    SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeLinear);
    return &run;
}

// Paint calls this last, when no batch or run pointer is in use any more. The sweep runs every
// 60th frame, or at once when there are too many runs. Ages are compared by adding to lastUsed,
// since subtracting from a small unsigned frame number would wrap round.
void Painter::Evict() {
    if (frame % 60 == 0 || runs.size() > kMaxRuns) {
        std::erase_if(runs, [&](auto& kv) {
            bool old = kv.second.lastUsed + kKeepFrames < frame;
            if (old && kv.second.texture) Drop(kv.second.texture);
            return old;
        });
        std::erase_if(fonts, [&](auto& kv) {
            bool old = kv.second.lastUsed + kKeepFrames < frame;
            if (old) TTF_CloseFont(kv.second.font);
            return old;
        });
        // Copies are freed directly here: Drop erases from this same map, which must not happen in
        // the middle of a sweep over it.
        std::erase_if(scaled, [&](auto& kv) {
            bool old = kv.second.lastUsed + kKeepTextureFrames < frame;
            if (old) {
                scaledBytes -= kv.second.bytes;
                SDL_DestroyTexture(kv.second.texture);
            }
            return old;
        });
        std::erase_if(textures, [&](auto& kv) {
            const Texture& t = kv.second;
            // Runtime images stay because there is no file to load them from again. Failed loads
            // stay too, or their log line would come back after each sweep.
            bool old = t.texture && !t.runtime && t.lastUsed + kKeepTextureFrames < frame;
            if (old) Drop(t.texture);
            return old;
        });
    }
    if (runs.size() > kMaxRuns) {
        // Many distinct runs in a short time: drop the least recently drawn half.
        std::vector<uint64_t> ages;
        ages.reserve(runs.size());
        for (auto& [_, r] : runs) ages.push_back(r.lastUsed);
        std::nth_element(ages.begin(), ages.begin() + static_cast<long>(ages.size() / 2), ages.end());
        // The cut is the median stamp. With stamps 3, 5, 7, 9 it is 7, so 3, 5 and 7 go and 9
        // stays. Runs stamped with the present frame are spared even when they equal the cut, so a
        // frame with very many texts does not lose its own.
        uint64_t cut = ages[ages.size() / 2];
        std::erase_if(runs, [&](auto& kv) {
            bool old = kv.second.lastUsed < cut || (kv.second.lastUsed == cut && kv.second.lastUsed != frame);
            if (old && kv.second.texture) Drop(kv.second.texture);
            return old;
        });
    }
}

// ---------------------------------------------------------------- scaled copies

namespace {
// Weights of the source pixels each output pixel of a row (or column) is made from: a tent one
// source pixel wide when enlarging (bilinear) and one output pixel wide when shrinking, so that
// every source pixel counts and thin lines do not shimmer as a tile grows and shrinks.
struct Taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] weights of output pixel i, from source pixel first[i]
};
// Shrinking 4 pixels to 2 gives scale 2 and reach 2. Output pixel 0 has its centre at 0.5 and
// takes source pixels 0, 1 and 2 with 0.75, 0.75 and 0.25, which become 3/7, 3/7 and 1/7.
// Enlarging 2 to 4, output pixel 1 has its centre at 0.25 and takes 0.75 and 0.25.
Taps MakeTaps(int from, int to) {
    Taps t;
    t.first.resize(size_t(to));
    t.count.resize(size_t(to));
    const double scale = double(from) / double(to);
    const double reach = std::max(1.0, scale);
    std::vector<float> w;
    for (int i = 0; i < to; ++i) {
        // Pixel centres lie at half units, so the halves are added before scaling and taken off
        // after; without them the picture would shift.
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = std::max(0, static_cast<int>(std::ceil(centre - reach)));
        const int hi = std::min(from - 1, static_cast<int>(std::floor(centre + reach)));
        w.clear();
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double v = std::max(0.0, 1.0 - std::abs(j - centre) / reach);
            w.push_back(static_cast<float>(v));
            sum += v;
        }
        if (w.empty() || sum <= 0) {  // past an edge: the nearest pixel
            const int j = std::clamp(static_cast<int>(std::lround(centre)), 0, from - 1);
            t.first[size_t(i)] = j;
            t.count[size_t(i)] = 1;
            t.weights.push_back(1.f);
            continue;
        }
        t.first[size_t(i)] = lo;
        t.count[size_t(i)] = static_cast<int>(w.size());
        // Dividing by the sum makes the weights add up to 1 even where the tent is cut off at an
        // edge, so borders do not darken or fade.
        for (float v : w) t.weights.push_back(static_cast<float>(v / sum));
    }
    return t;
}

// Scales RGBA pixels (bytes R, G, B, A) to ARGB8888 words, weighting colour by alpha so that
// transparent pixels lend no colour to the edges.
void Scale(const Uint8* src, int pitch, int w, int h, Uint32* out, int toW, int toH) {
    const Taps across = MakeTaps(w, toW), down = MakeTaps(h, toH);
    // Works in two passes, rows first and then columns, so each output pixel costs a few taps each
    // way instead of their product. The buffer holds toW by h pixels of four floats, unrounded
    // between the passes.
    std::vector<float> rows(size_t(toW) * size_t(h) * 4);  // premultiplied, scaled across
    for (int y = 0; y < h; ++y) {
        const Uint8* line = src + size_t(y) * size_t(pitch);
        float* o = rows.data() + size_t(y) * size_t(toW) * 4;
        size_t k = 0;
        for (int x = 0; x < toW; ++x, o += 4) {
            float r = 0, g = 0, b = 0, a = 0;
            const Uint8* p = line + size_t(across.first[size_t(x)]) * 4;
            for (int n = 0; n < across.count[size_t(x)]; ++n, p += 4) {
                // k runs on through the weights of the whole row, as they are stored one output
                // pixel after another, and starts again at 0 for each line.
                const float wa = across.weights[k++] * p[3];
                r += wa * p[0];
                g += wa * p[1];
                b += wa * p[2];
                a += wa;
            }
            o[0] = r;
            o[1] = g;
            o[2] = b;
            o[3] = a;
        }
    }
    size_t k = 0;
    for (int y = 0; y < toH; ++y) {
        const int first = down.first[size_t(y)], count = down.count[size_t(y)];
        const float* wy = down.weights.data() + k;
        k += size_t(count);
        for (int x = 0; x < toW; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int n = 0; n < count; ++n) {
                const float* p = rows.data() + (size_t(first + n) * size_t(toW) + size_t(x)) * 4;
                r += wy[n] * p[0];
                g += wy[n] * p[1];
                b += wy[n] * p[2];
                a += wy[n] * p[3];
            }
            Uint32 px = 0;
            // Below half a step the alpha would round to 0, so the pixel stays fully clear and the
            // division by a is avoided. Half opaque red with half clear green gives a = 127.5 and
            // r = 32512.5: red 255 at alpha 128, with no green in it.
            if (a > 0.5f) {
                auto channel = [&](float v) { return static_cast<Uint32>(std::clamp(std::lround(v / a), 0l, 255l)); };
                px = (std::min<Uint32>(255, static_cast<Uint32>(std::lround(a))) << 24) | (channel(r) << 16) |
                     (channel(g) << 8) | channel(b);
            }
            out[size_t(y) * size_t(toW) + size_t(x)] = px;
        }
    }
}
}  // namespace

size_t Painter::ScaledKeyHash::operator()(const ScaledKey& k) const {
    // Each step multiplies before mixing in the next number, so the order counts and 20x30 does
    // not simply hash like 30x20.
    size_t h = std::hash<const void*>()(k.source);
    for (int v : {k.x, k.y, k.w, k.h, k.toW, k.toH}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

// For the software renderer the texture is made streaming and RGBA32, the one kind that ScaledCopy
// can lock and read back. The surface stays the caller's to free.
SDL_Texture* Painter::FromSurface(SDL_Surface* s) {
    if (!softwareRenderer) return SDL_CreateTextureFromSurface(renderer, s);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, rgba->w, rgba->h);
    if (t) SDL_UpdateTexture(t, nullptr, rgba->pixels, rgba->pitch);
    SDL_FreeSurface(rgba);
    return t;
}

// Removes the scaled copies along with their source. The cache key holds the source's address, and
// a later texture created at the same address would otherwise be drawn with the old one's pixels.
void Painter::Drop(SDL_Texture* tex) {
    std::erase_if(scaled, [&](auto& kv) {
        if (kv.first.source != tex) return false;
        scaledBytes -= kv.second.bytes;
        SDL_DestroyTexture(kv.second.texture);
        return true;
    });
    SDL_DestroyTexture(tex);
}

// Returns a filtered copy of part of a texture at exactly w by h pixels, or null when the renderer
// has to scale it itself. The cache owns the copy. The lookup comes before the scaleFailed check,
// so copies made earlier remain usable after a failure.
SDL_Texture* Painter::ScaledCopy(SDL_Texture* tex, SDL_Rect src, int w, int h) {
    const ScaledKey key{tex, src.x, src.y, src.w, src.h, w, h};
    if (auto it = scaled.find(key); it != scaled.end()) {
        it->second.lastUsed = frame;
        return it->second.texture;
    }
    if (scaleFailed || src.w <= 0 || src.h <= 0 || w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxRunPixels)
        return nullptr;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_QueryTexture(tex, &format, &access, &tw, &th);
    // Rounding can push a source rectangle past the texture's edge, so it is trimmed here. The key
    // was taken before the trim, so the same request finds its copy next time.
    src.w = std::min(src.w, tw - src.x);
    src.h = std::min(src.h, th - src.y);
    if (format != SDL_PIXELFORMAT_RGBA32 || access != SDL_TEXTUREACCESS_STREAMING || src.x < 0 || src.y < 0 || src.w <= 0 ||
        src.h <= 0 || SDL_LockTexture(tex, &src, &pixels, &pitch) != 0) {
        if (format == SDL_PIXELFORMAT_RGBA32 && access == SDL_TEXTUREACCESS_STREAMING && src.w > 0 && src.h > 0) {
            log.Write(std::string("Drawing: a picture cannot be read back (") + SDL_GetError() +
                      "); scaled pictures are drawn by the renderer");
            scaleFailed = true;
        }
        return nullptr;
    }
    std::vector<Uint32> out(size_t(w) * size_t(h));
    Scale(static_cast<const Uint8*>(pixels), pitch, src.w, src.h, out.data(), w, h);
    // The locked pixels may be read only up to this point, so the scaling has to be finished
    // first.
    SDL_UnlockTexture(tex);
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!copy) return nullptr;
    SDL_UpdateTexture(copy, nullptr, out.data(), w * 4);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    const size_t bytes = out.size() * 4;
    // Least recently drawn first; what this frame draws stays even past the bound (a frame's worth).
    while (scaledBytes + bytes > kMaxScaledBytes && !scaled.empty()) {
        auto oldest = std::min_element(scaled.begin(), scaled.end(),
                                       [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        if (oldest->second.lastUsed == frame) break;
        scaledBytes -= oldest->second.bytes;
        SDL_DestroyTexture(oldest->second.texture);
        scaled.erase(oldest);
    }
    scaled[key] = {copy, bytes, frame};
    scaledBytes += bytes;
    ++scaledMade;
    return copy;
}

// ---------------------------------------------------------------- drawing

void Painter::Flush() {
    // The batch texture is left as it is: callers change it after the flush, never before, or the
    // waiting quads would be drawn with the wrong picture. A null texture draws the plain vertex
    // colours.
    if (!vertices.empty()) {
        SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        ++batches;
    }
    vertices.clear();
    indices.clear();
}

namespace {
// Appends one quad (corners bottom-left, bottom-right, top-right, top-left in y-up pixels) with
// texture coordinates u0..u1, vTop..vBottom.
void AppendQuad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const Vec2 q[4], float outputHeight, SDL_Color c,
                float u0, float u1, float vTop, float vBottom) {
    // Indices count from the vertices already in the batch, and two triangles share the diagonal
    // from corner 0 to corner 2. SDL's y runs downwards, so in a 600-pixel output a corner at y
    // 100 lands at 500.
    int base = static_cast<int>(v.size());
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    for (int i = 0; i < 4; ++i)
        v.push_back(SDL_Vertex{SDL_FPoint{q[i].x, outputHeight - q[i].y}, c, SDL_FPoint{uv[i][0], uv[i][1]}});
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
}
// Corners of an unrotated, unmirrored rectangle.
bool IsUpright(const Vec2 q[4]) {
    // A thousandth of a pixel is allowed for float error in the corners. The last two tests turn
    // away mirrored and empty quads, which a plain copy cannot show.
    constexpr float e = 1e-3f;
    return std::abs(q[0].y - q[1].y) < e && std::abs(q[2].y - q[3].y) < e && std::abs(q[0].x - q[3].x) < e &&
           std::abs(q[1].x - q[2].x) < e && q[1].x > q[0].x && q[3].y > q[0].y;
}
}  // namespace

// Waiting triangles are drawn first, or this picture would end up beneath items that come before
// it in the list.
void Painter::Blit(SDL_Texture* tex, SDL_Rect src, const Vec2 q[4], Color tint, int outputHeight) {
    // The software renderer blits upright rectangles far faster than it fills triangles.
    Flush();
    batchTexture = nullptr;
    SDL_Color c = ToColor(tint);
    // Whole pixels: the size rounded on its own, so that a moving quad keeps its size (and its copy).
    const int w = static_cast<int>(std::lround(q[1].x - q[0].x)), h = static_cast<int>(std::lround(q[3].y - q[0].y));
    // For example, a quad from 10.4 to 20.6 is placed at 10 with width 10, and moved to 10.6..20.8
    // it is placed at 11, still 10 wide. Rounding both edges would make it 11 wide and then 10.
    if (w <= 0 || h <= 0 || c.a == 0) return;
    const SDL_Rect dst{static_cast<int>(std::lround(q[0].x)), static_cast<int>(std::lround(static_cast<float>(outputHeight) - q[3].y)),
                       w, h};
    if (w != src.w || h != src.h) {
        if (SDL_Texture* copy = ScaledCopy(tex, src, w, h)) {
            tex = copy;
            src = {0, 0, w, h};
        }
    }
    // The tint is set on the texture itself, which the cache shares between items, so it goes back
    // to neutral after the copy.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopy(renderer, tex, &src, &dst);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    ++batches;
}

// True if any corner is out of range or not a number. On an output 1000 wide, x must lie between
// -8000 and 9000. The message is logged once for the painter's lifetime, as the item would likely
// come back each frame.
bool Painter::Outsized(const Vec2 q[4], int outputHeight) {
    // Reaching a few screens beyond the output is fine (a background with a margin); far beyond,
    // the renderer would spend its time and memory on pixels nobody sees.
    const float w = static_cast<float>(std::max(outputWidth, 1)), h = static_cast<float>(std::max(outputHeight, 1));
    for (int i = 0; i < 4; ++i) {
        if (std::isfinite(q[i].x) && std::isfinite(q[i].y) && q[i].x > -8 * w && q[i].x < 9 * w && q[i].y > -8 * h &&
            q[i].y < 9 * h)
            continue;
        if (!outsizedLogged)
            log.Write("Drawing: an item reaching far beyond the " + std::to_string(outputWidth) + "x" +
                      std::to_string(outputHeight) + " screen is left out (and any later ones)");
        outsizedLogged = true;
        return true;
    }
    return false;
}

void Painter::DrawQuadItem(const DrawQuad& q, int outputHeight) {
    if (Outsized(q.quad, outputHeight)) return;
    SDL_Texture* tex = nullptr;
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    if (!q.texture.empty()) {
        Texture* t = GetTexture(q.texture);
        // An image that failed to load draws nothing, rather than a plain rectangle in its tint.
        if (!t) return;
        tex = t->texture;
        if (q.src.Width() > 0 && q.src.Height() > 0) {
            // Source rectangles are in texture pixels with y up from the image's bottom edge.
            u0 = q.src.minX / static_cast<float>(t->w);
            u1 = q.src.maxX / static_cast<float>(t->w);
            // Texture coordinates run down from the top: on a page 100 high, a source from y 20 to
            // 50 gives vTop 0.5 and vBottom 0.8. With an empty source rectangle the whole image is
            // used.
            vTop = 1.f - q.src.maxY / static_cast<float>(t->h);
            vBottom = 1.f - q.src.minY / static_cast<float>(t->h);
        }
    }
    if (blitUpright && tex && IsUpright(q.quad)) {
        Texture* t = GetTexture(q.texture);
        // Blits take their source in pixels of the loaded texture, while t.w and t.h are the full
        // page's, so the full page is wanted here. The pointer is read again because SetLevel may
        // have destroyed the old texture.
        if (t->half) {
            SetLevel(*t, false);
            tex = t->texture;
        }
        SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(t->w))),
                     static_cast<int>(std::lround(vTop * static_cast<float>(t->h))),
                     static_cast<int>(std::lround((u1 - u0) * static_cast<float>(t->w))),
                     static_cast<int>(std::lround((vBottom - vTop) * static_cast<float>(t->h)))};
        Blit(tex, src, q.quad, q.tint, outputHeight);
        return;
    }
    // An item without a texture is a plain rectangle in its tint colour.
    if (tex != batchTexture) {
        Flush();
        batchTexture = tex;
    }
    AppendQuad(vertices, indices, q.quad, static_cast<float>(outputHeight), ToColor(q.tint), u0, u1, vTop, vBottom);
}

// Finds the rendered run for a text and the quad it fills, or null when nothing is to be drawn.
// Bounds and DrawTextItem both come through here, so the damage is worked out from the very place
// where the text is drawn. The negated comparisons also turn away a size that is not a number.
const Painter::Run* Painter::LayoutText(const DrawText& t, Vec2 quad[4]) {
    // A size past any screen is never laid out (Bounds and DrawTextItem log it).
    if (t.text.empty() || !(t.size > 0.f) || !(t.size < kHugeText) || t.colour.a <= 0.f) return nullptr;
    int px = std::clamp(static_cast<int>(std::lround(t.size)), kMinFontPixels, kMaxFontPixels);
    // Fonts open at whole pixel sizes and the rest is made up by stretching: within the limits,
    // size 20.4 is rendered at 20 and scaled by 1.02.
    float scale = t.size / static_cast<float>(px);
    const Run* run = GetRun(t, px, 0);
    if (!run) return nullptr;
    float boxW = t.box.Width();
    if (boxW > 0 && static_cast<float>(run->w) * scale > boxW + 0.5f) {
        // Wider than its box: wrap at word boundaries to the box width.
        int wrap = std::max(1, static_cast<int>(boxW / scale));
        if (const Run* wrapped = GetRun(t, px, wrap)) run = wrapped;
    }
    float w = static_cast<float>(run->w) * scale, h = static_cast<float>(run->h) * scale;
    float x = t.align == TextAlign::Left    ? t.box.minX
              : t.align == TextAlign::Right ? t.box.maxX - w
                                            : t.box.Center().x - w * 0.5f;
    float y = t.box.Center().y - h * 0.5f;
    if (scale == 1.f) {  // whole pixels keep unscaled glyphs sharp
        x = std::round(x);
        y = std::round(y);
    }
    quad[0] = {x, y};
    quad[1] = {x + w, y};
    quad[2] = {x + w, y + h};
    quad[3] = {x, y + h};
    return run;
}

// Measuring a text renders it if needed and renews its stamp, so a text that stays in the list
// keeps its run even while nothing around it is redrawn.
Rect Painter::Bounds(const DrawItem& item, int outputHeight) {
    if (item.kind == DrawItem::Kind::Quad) return Rect::Around(item.quad.quad);
    const DrawText& t = item.text;
    if (!t.text.empty() && t.colour.a > 0.f && !(t.size < kHugeText)) {
        // The text is not laid out; a square with its size as the side is enough for Outsized to
        // judge and log it.
        const Vec2 huge[4] = {{0, 0}, {t.size, 0}, {t.size, t.size}, {0, t.size}};
        Outsized(huge, outputHeight);  // logs
        return kNoBounds;
    }
    Vec2 quad[4];
    return LayoutText(item.text, quad) ? Rect::Around(quad) : kNoBounds;
}

void Painter::DrawTextItem(const DrawText& t, int outputHeight) {
    Vec2 quad[4];
    const Run* run = LayoutText(t, quad);
    if (!run || Outsized(quad, outputHeight)) return;
    if (blitUpright) {
        Blit(run->texture, {0, 0, run->w, run->h}, quad, t.colour, outputHeight);
        return;
    }
    if (run->texture != batchTexture) {
        Flush();
        batchTexture = run->texture;
    }
    AppendQuad(vertices, indices, quad, static_cast<float>(outputHeight), ToColor(t.colour), 0, 1, 0, 1);
}

// Items are drawn in list order, later ones on top, in each damaged part. The list is kept for the
// next comparison, so any change to a picture that the list itself does not show must clear
// hasLast, as SetLevel and RemoveImage do.
void Painter::Paint(const DrawList& list, int outputHeight) {
    ++frame;
    outputWidth = list.width;  // before anything judges an item against the screen
    ChooseLevels(list, outputHeight);
    batches = 0;
    bounds.clear();
    bounds.reserve(list.items.size());
    // Measured before any drawing, since the comparison with the last frame needs the bounds of
    // the complete list.
    for (const auto& item : list.items) bounds.push_back(Bounds(item, outputHeight));

    const bool sameFrame = hasLast && outputHeight == lastHeight && list.width == last.width &&
                           list.height == last.height && list.clear == last.clear;
    std::vector<Rect> damage;
    // Blits from scaled copies are exact under a clip; the renderer's own scaled blits are not.
    bool full = !sameFrame || (blitUpright && scaleFailed);
    if (!full) {
        damage = FrameDamage(last.items, lastBounds, list.items, bounds);
        // Two pixels around each change: linear filtering and rounding reach one pixel out.
        MergeDamage(damage, list.width, outputHeight, 2.f, 4);
        // Past half the screen, one clear and one pass cost less than clipped passes.
        full = DamageArea(damage) > 0.5f * static_cast<float>(list.width) * static_cast<float>(outputHeight);
    }

    SDL_Color c = ToColor(list.clear);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);  // the screen itself is opaque
    // The pointer left from the last frame may belong to a texture destroyed since, and a new
    // texture at that address would look like the same batch.
    batchTexture = nullptr;
    if (full) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderClear(renderer);
        // Items wholly off screen (a dialog waiting outside it) cost a draw call each and show nothing.
        const Rect screen{0, 0, static_cast<float>(list.width), static_cast<float>(outputHeight)};
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (bounds[i].Width() < 0 || !bounds[i].Overlaps(screen)) continue;
            const DrawItem& item = list.items[i];
            if (item.kind == DrawItem::Kind::Quad) DrawQuadItem(item.quad, outputHeight);
            else DrawTextItem(item.text, outputHeight);
        }
        Flush();
        lastPixels = static_cast<float>(list.width) * static_cast<float>(outputHeight);
    } else {
        for (const Rect& d : damage) {
            // The clip's top is the damage's upper edge turned over: with an output 600 high,
            // damage from y 100 to 150 becomes a clip at 450, 50 high.
            const SDL_Rect clip{static_cast<int>(d.minX), outputHeight - static_cast<int>(d.maxY),
                                static_cast<int>(d.Width()), static_cast<int>(d.Height())};
            SDL_RenderSetClipRect(renderer, &clip);
            // SDL_RenderClear ignores the clip and would wipe the whole target, so the part is
            // filled with the clear colour instead, replacing what was there.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer, &clip);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            for (size_t i = 0; i < list.items.size(); ++i) {
                // Items clear of this part are skipped, while one that touches several parts is
                // drawn once in each, cut by the clip.
                if (!bounds[i].Overlaps(d) || bounds[i].Width() < 0) continue;
                const DrawItem& item = list.items[i];
                if (item.kind == DrawItem::Kind::Quad) DrawQuadItem(item.quad, outputHeight);
                else DrawTextItem(item.text, outputHeight);
            }
            // The batch has to go out while this part's clip is still set; the next turn changes
            // it.
            Flush();
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        lastPixels = DamageArea(damage);
    }
    lastFull = full;
    lastRects = full ? 0 : damage.size();
    if (full) damage.assign(1, Rect{0, 0, static_cast<float>(list.width), static_cast<float>(outputHeight)});
    lastDamage.swap(damage);
    last = list;
    // The swap hands the old buffer back to bounds, which is cleared and filled again next frame
    // without a new allocation.
    lastBounds.swap(bounds);
    lastHeight = outputHeight;
    hasLast = true;
    Evict();
}

// Draws the last list again in full, for when the output's contents can no longer be relied on.
// Nothing happens before the first Paint, or after something has cleared hasLast.
void Painter::Repaint(int outputHeight) {
    if (!hasLast) return;
    // A copy, because Paint assigns its argument to last and should not be reading from the list
    // it overwrites.
    DrawList again = last;
    hasLast = false;
    Paint(again, outputHeight);
}

}  // namespace ts::sdl

/*
 * Fills a promotion panel from a web feed and moves it in and out of view with coroutines.
 * LoadXML() fetches the feed, then the two pictures, and either destroys the panel or writes the
 * texts and runs MoveUp(). Closing and downloading both end in MoveDownThenDestroy(). The slide
 * lives in the vertical offsets of the content or root rectangle, while the content's anchors hold
 * its size, so a resize does not disturb a motion. Update() derives the shade from those same
 * offsets and needs no word from the routines.
 */
#include "promo/CrossPromo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <charconv>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/ImageDecode.h"
#include "platform/Preferences.h"
#include "platform/Ui.h"
#include "promo/Settings.h"

namespace ts {

namespace {
constexpr const char* kUidKey = "UID";
constexpr size_t kMaxFeedBytes = 1u << 20;
constexpr size_t kMaxPictureBytes = 4u << 20;
constexpr int kMaxPictureSide = 2048;
constexpr float kShadeAlpha = 0.55f;
// The content keeps the shape it has on a 1280 x 800 screen (its template anchors), as large as
// the screen allows; the template's text sizes are for that size and scale with it. On a screen
// taller than wide the widgets take their upright places (the template's PortraitRect), in a
// content of the upright design's shape, with text sizes of its own.
constexpr float kDesignWidth = 0.62f * 1280, kDesignHeight = 0.88f * 800;
constexpr float kUprightWidth = 360, kUprightHeight = 520;
constexpr float kUprightTitleSize = 24, kUprightDescriptionSize = 17;
constexpr float kMaxWidthShare = 0.94f, kMaxHeightShare = 0.94f;

// Reaches `b` exactly when t reaches 1, so the routines' equality tests end them.
float Lerp01(float a, float b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // At t = 1 the computed sum can still miss `b` by a rounding step, and MoveUp() and
    // MoveDownThenDestroy() would then loop on; returning `b` itself rules that out.
    return t >= 1.f ? b : a + (b - a) * t;
}

// The fewest significant digits that read back as the same float (printf, because not every
// standard library here has the floating-point to_chars).
std::string DecimalText(float v) {
    char buf[32];
    // Version 1 gives "1" on the first pass; 1.1f gives "1", which reads back wrong, then "1.1",
    // which matches. Nine digits are enough for every finite float.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// Percent-escapes everything but the unreserved characters (a GUID passes unchanged).
std::string UrlEscape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: isalnum() is undefined for negative values, and c >> 4 has to
    // stay within 0 to 15 to index `hex`. A space, 0x20, becomes "%20".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

GameObject* FindPath(GameObject* from, const std::string& path) {
    GameObject* o = from;
    size_t start = 0;
    while (o && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        o = o->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return o;
}

template <class T>
T* Widget(const ObjectRef& r) {
    GameObject* o = r.Get();
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

CrossPromo::CrossPromo() : server(Settings::PROMO_SERVER) {}

// ---------------------------------------------------------------- set-up and frames

void CrossPromo::find() {
    // Start() and LoadXML() both call this, and whichever comes first resolves the widgets. The
    // flag is set before the search, so an incomplete template is logged once.
    if (found) return;
    found = true;
    GameObject* self = &gameObject();
    root = FindPath(self, rootChild);
    content = FindPath(self, rootChild + "/" + contentChild);
    shade = FindPath(self, shadeChild);
    if (GameObject* c = content.Get()) {
        promoIcon = c->FindChild("PromoIcon");
        promoImage = c->FindChild("PromoImage");
        promoDownload = c->FindChild("PromoDownload");
        titleLabel = c->FindChild("PromoTitle");
        descriptionLabel = c->FindChild("PromoDescription");
    } else {
        engine().LogLine("CrossPromo: the template has no content area \"" + rootChild + "/" + contentChild + "\"");
    }
}

void CrossPromo::Start() {
    gameObject().name = "CrossPromo";
    find();
    // The template's sizes are read before fitContent() overwrites fontSize; scaling from the live
    // value would compound with each resize.
    if (auto* t = Widget<Text>(titleLabel)) titleSize = t->fontSize;
    if (auto* t = Widget<Text>(descriptionLabel)) descriptionSize = t->fontSize;
    fitContent();
    // One full screen height down puts the content out of sight, where it waits for MoveUp().
    applyOffset(ContentRect(), screenHeight());
}

void CrossPromo::fitContent() {
    ScreenSize s = engine().Screen();
    RectTransform* c = ContentRect();
    if (!c || s.width <= 0 || s.height <= 0 || (s.width == fittedFor.width && s.height == fittedFor.height)) return;
    fittedFor = s;
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const bool upright = h > w;
    const float dw = upright ? kUprightWidth : kDesignWidth, dh = upright ? kUprightHeight : kDesignHeight;
    // Height is tried first, then width if that is too wide. On 1280 x 800, ch is 752 and cw about
    // 848, under the limit of 1203, so the text factor k is 752 / 704, about 1.07. On 400 x 800
    // the upright shape would need about 521 of width but may take 376, so ch drops to about 543
    // and k is about 1.04.
    float ch = kMaxHeightShare * h, cw = ch * dw / dh;
    if (cw > kMaxWidthShare * w) {
        cw = kMaxWidthShare * w;
        ch = cw * dh / dw;
    }
    // The size stays in the anchors; the corner offsets carry only the slide.
    c->anchorMin = {0.5f - cw / (2 * w), 0.5f - ch / (2 * h)};
    c->anchorMax = {0.5f + cw / (2 * w), 0.5f + ch / (2 * h)};
    c->Layout();
    if (auto* canvas = gameObject().GetComponent<Canvas>()) canvas->Layout();
    const float k = ch / dh;
    if (auto* t = Widget<Text>(titleLabel)) t->fontSize = (upright ? kUprightTitleSize : titleSize) * k;
    if (auto* t = Widget<Text>(descriptionLabel)) t->fontSize = (upright ? kUprightDescriptionSize : descriptionSize) * k;
}

void CrossPromo::Update() {
    fitContent();  // the window was resized
    // backDown can come again while the panel slides; `closing` keeps the key from starting a
    // second slide.
    if (engine().GetInput().backDown && !closing) {
        closing = true;
        StartRoutine(MoveDownThenDestroy(ContentRect(), 0.3f));
    }
    // The shade comes and goes with the content, and takes the presses only while it shows.
    if (auto* img = Widget<Image>(shade)) {
        const float shown = shownShare();
        img->colour.a = kShadeAlpha * shown;
        img->raycastTarget = shown > 0;
    }
}

float CrossPromo::shownShare() const {
    // Close() and the back key slide the content, while a download slides the root, so the larger
    // of the two offsets counts. On a screen 800 high, an offset of 200 gives 0.75 and a shade
    // alpha of about 0.41. The clamp holds the result at 1 during the overshoot of MoveUp().
    auto* c = ContentRect();
    if (!c) return 0;
    float off = -c->offsetMin.y;
    if (auto* r = RootRect()) off = std::max(off, -r->offsetMin.y);
    return std::clamp(1.f - off / screenHeight(), 0.f, 1.f);
}

double CrossPromo::NextUpdate() const {
    // Returning 0 asks for an Update() at once. A zero screen size must not count as a change,
    // because fitContent() ignores it and the request would repeat without end. The alpha can be
    // compared exactly since Update() stores the same product.
    const ScreenSize s = engine().Screen();
    if (ContentRect() && s.width > 0 && s.height > 0 && (s.width != fittedFor.width || s.height != fittedFor.height))
        return 0;
    if (auto* img = Widget<Image>(shade)) {
        const float shown = shownShare();
        if (img->colour.a != kShadeAlpha * shown || img->raycastTarget != (shown > 0)) return 0;
    }
    return kOnInput;
}

void CrossPromo::OnDestroy() {
    for (auto& p : pictures) engine().RemoveImage(p);
    pictures.clear();
}

bool CrossPromo::Command(const std::string& command) {
    if (command == "Close") Close();
    else if (command == "Download") Download();
    else return false;
    return true;
}

void CrossPromo::Show(const std::string& pid) { StartRoutine(LoadXML(pid)); }

void CrossPromo::Close() { StartRoutine(MoveDownThenDestroy(ContentRect(), 0.25f)); }

void CrossPromo::Download() { StartRoutine(SendStatsThenOpen()); }

void CrossPromo::UseStoreButton() {
#ifdef __EMSCRIPTEN__
    const std::string& badge = webStoreSprite;
#else
    const std::string& badge = desktopStoreSprite;
#endif
    if (auto* img = Widget<Image>(promoDownload)) img->sprite = badge;
}

RectTransform* CrossPromo::ContentRect() const { return Widget<RectTransform>(content); }
RectTransform* CrossPromo::RootRect() const { return Widget<RectTransform>(root); }

// At least 1, because shownShare() divides by it.
float CrossPromo::screenHeight() const { return static_cast<float>(std::max(1, engine().Screen().height)); }

void CrossPromo::applyOffset(RectTransform* rect, float offset) const {
    if (!rect) return;
    // A positive offset moves the rectangle down. Both corners shift alike, so its size is
    // unchanged.
    rect->offsetMin.y = -offset;
    rect->offsetMax.y = -offset;
    rect->Layout();
}

// ---------------------------------------------------------------- identifiers

std::string CrossPromo::GetUID() const {
    Preferences& prefs = engine().GetPreferences();
    std::string uid = prefs.GetString(kUidKey);
    if (!uid.empty()) return uid;
    // Escaped before it is stored, so LoadXML() can append the stored text to the address as it
    // stands.
    uid = UrlEscape(engine().GetDevice().NewGuid());
    prefs.SetString(kUidKey, uid);  // reaches storage with the next save
    return uid;
}

std::string CrossPromo::GetOS() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "linux";
#endif
}

// ---------------------------------------------------------------- the feed

void CrossPromo::setPicture(ObjectRef widget, const std::string& bytes) {
    auto* img = Widget<Image>(widget);
    // Leaving without setting haveImage or haveIcon makes LoadXML() treat the panel as incomplete,
    // so a missing widget has the same end as a missing picture.
    if (!img) return;
    std::string error;
    auto decoded = DecodeImage(bytes, error, kMaxPictureSide);
    if (!decoded) {
        // The completeness check then leaves the panel unshown; the line says why.
        engine().LogLine(std::string("PROMO ") + (widget == promoImage ? "image" : "icon") + " refused: " + error);
        return;
    }
    // The engine holds the picture under this path; `pictures` remembers it so that OnDestroy()
    // can remove it.
    std::string path = engine().AddImage(*decoded);
    pictures.push_back(path);
    img->sprite = path;
    if (widget == promoImage) haveImage = true;
    else haveIcon = true;
}

// `pid` is taken by value because the coroutine keeps its own copy in its frame; a reference could
// outlive the caller's string once the routine suspends.
Routine CrossPromo::LoadXML(std::string pid) {
    Engine& e = engine();
    if (pid.empty()) pid = e.GetDevice().PackageId();
    ScreenSize screen = e.Screen();
    std::string url = server + "?pid=" + pid + "&ver=" + DecimalText(version) + "&os=" + GetOS() + "&uid=" + GetUID() +
                      "&lng=" + e.GetDevice().SystemLanguage() + "&sw=" + std::to_string(screen.width) +
                      "&sh=" + std::to_string(screen.height) + "&edition=" + (Settings::STORE_EDITION ? "True" : "False");
    e.LogLine("PROMO URL: " + url);
    // Show() can start another run on the same panel. Flags left from an earlier run would let old
    // pictures pass the completeness check.
    feed = PromoValues{};
    clickURL.clear();
    statsURL.clear();
    haveImage = haveIcon = false;

    HttpAnswer answer;
    // An empty server takes the same way out as a failed request: the reason is logged, the
    // completeness check fails and the panel is destroyed.
    if (server.empty()) {
        answer.error = "no promotion server in this build";
    } else {
        HttpRequest req;
        req.url = url;
        req.maxBytes = kMaxFeedBytes;
        req.totalTimeout = feedTimeout;
        co_await FetchHttp(e.GetHttp(), req, answer);
    }
    auto log = [&e](const std::string& line) { e.LogLine(line); };
    if (!answer.error.empty()) {
        log("PROMO connection exception: " + answer.error);
    } else {
        ReadPromoFeed(answer.body, feed, log);
        clickURL = feed.clickURL;
        statsURL = feed.statsURL;
        // clear() alone keeps the capacity; the shrink request lets the feed's memory go before
        // the pictures arrive.
        answer.body.clear();
        answer.body.shrink_to_fit();

        // Without these three addresses the check below fails anyway, so no picture is requested.
        if (!feed.imageURL.empty() && !clickURL.empty() && !feed.iconURL.empty()) {
            find();
            HttpRequest pic;
            pic.maxBytes = kMaxPictureBytes;
            pic.url = feed.imageURL;
            HttpAnswer image;
            co_await FetchHttp(e.GetHttp(), pic, image);
            if (image.error.empty()) setPicture(promoImage, image.body);
            image.body.clear();
            image.body.shrink_to_fit();
            pic.url = feed.iconURL;
            HttpAnswer icon;
            co_await FetchHttp(e.GetHttp(), pic, icon);
            if (icon.error.empty()) setPicture(promoIcon, icon.body);
        }
    }

    // All or nothing: one missing text, address or picture removes the panel. The store button and
    // the animations are optional, and a value other than "true" leaves them off.
    if (feed.title.empty() || feed.description.empty() || clickURL.empty() || statsURL.empty() || !haveImage ||
        !haveIcon) {
        log("PROMO: error");
        e.Destroy(&gameObject());
        co_return;
    }

    find();
    if (auto* t = Widget<Text>(titleLabel)) t->text = feed.title;
    if (auto* t = Widget<Text>(descriptionLabel)) t->text = feed.description;
    if (feed.storeButton == "true") UseStoreButton();
    // The picture grows to 1.1 over 10 seconds and rests at both ends; the button pulses to 1.02
    // in 0.6 seconds without a rest. Neither is awaited, so both run on beside the rise.
    if (feed.animateImage == "true" && promoImage) StartRoutine(Blink(promoImage.Get(), 1.1f, 10, true));
    if (feed.animateButton == "true" && promoDownload) StartRoutine(Blink(promoDownload.Get(), 1.02f, 0.6f, false));
    co_await StartRoutine(MoveUp(ContentRect(), 0.35f));
}

Routine CrossPromo::SendStatsThenOpen() {
    Engine& e = engine();
    HttpRequest req;
    req.url = statsURL;
    HttpAnswer answer;
    co_await FetchHttp(e.GetHttp(), req, answer);
    // A failed count is logged and nothing more; the offer opens either way, but not before the
    // request has finished.
    if (!answer.error.empty()) e.LogLine("PROMO: click stats error");
    e.OpenUrl(clickURL);  // the opener refuses anything but web and store addresses
    StartRoutine(MoveDownThenDestroy(RootRect(), 0.3f));
}

// ---------------------------------------------------------------- motion

Routine CrossPromo::MoveUp(RectTransform* rect, float duration) {
    // The routine sleeps between frames, and the rectangle may be destroyed meanwhile. `target` is
    // tested before each use of the raw pointer.
    ObjectRef target = rect ? &rect->gameObject() : nullptr;
    co_await EndOfFrame{};
    const float h = screenHeight();
    float t0 = engine().Time();
    float offset = h;
    // The content rises 4 pixels past its rest, then settles back in 0.05 seconds. With h = 800
    // and a duration of 0.35, the offset is 398 after 0.175 seconds.
    while (offset != -4.f) {
        offset = Lerp01(h, -4.f, (engine().Time() - t0) / duration);
        if (target) applyOffset(rect, offset);
        co_await EndOfFrame{};
    }
    t0 = engine().Time();
    while (offset != 0.f) {
        offset = Lerp01(-4.f, 0.f, (engine().Time() - t0) / 0.05f);
        if (target) applyOffset(rect, offset);
        co_await EndOfFrame{};
    }
}

Routine CrossPromo::MoveDownThenDestroy(RectTransform* rect, float duration) {
    ObjectRef target = rect ? &rect->gameObject() : nullptr;
    // The height is read once, so a resize during the slide cannot move the end value that the
    // loop tests for. Without a rectangle the time still runs and the panel is still destroyed.
    const float h = screenHeight();
    float t0 = engine().Time();
    float offset = 0;
    for (;;) {
        // Tested before the next step, so the final position stands for a frame before the panel
        // goes.
        if (offset == h) {
            engine().Destroy(&gameObject());
            co_return;
        }
        offset = Lerp01(0, h, (engine().Time() - t0) / duration);
        if (target) applyOffset(rect, offset);
        co_await EndOfFrame{};
    }
}

Routine CrossPromo::Blink(GameObject* element, float endScale, float duration, bool sleep) {
    ObjectRef el = element;
    if (!el) co_return;
    float t0 = engine().Time();
    float s0 = element->LocalScale().x;
    float e = endScale;
    for (;;) {
        GameObject* o = el.Get();
        if (!o) co_return;
        float scale = Lerp01(s0, e, (engine().Time() - t0) / duration);
        o->SetLocalScale({scale, scale, 1});
        if (scale == e) {
            if (sleep) co_await WaitSeconds{10};
            // The ends trade places, so 1 to 1.1 is followed by 1.1 to 1. The clock restarts after
            // the pause; otherwise the rest would count as motion and the next leg would jump to
            // its end.
            std::swap(s0, e);
            s0 = scale;
            t0 = engine().Time();
        }
        co_await EndOfFrame{};
    }
}

}  // namespace ts

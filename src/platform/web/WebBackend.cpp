#include "platform/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"
#include "platform/web/GlPainter.h"

namespace ts::web {

namespace {

// Watches the canvas's size and the device's pixel ratio: a change sets the byte at `flag` to 1
// (the frame looks at that byte, not into the page). 0 when this browser cannot watch the size.
EM_JS(int, ts_canvas_watch, (const char* selector, volatile uint8_t* flag), {
    var w = Module.twinstackCanvasWatch = { observer: null, ratio: null, stopped: false };
    var changed = function() { if (!w.stopped) HEAPU8[flag] = 1; };
    // A media query of today's ratio answers once when the ratio moves; then the next one is asked.
    var watchRatio = function() {
        if (w.stopped || typeof window.matchMedia !== "function") return;
        var q = window.matchMedia("(resolution: " + window.devicePixelRatio + "dppx)");
        var once = function() { q.removeEventListener("change", once); changed(); watchRatio(); };
        q.addEventListener("change", once);
    };
    try {
        watchRatio();
        var el = document.querySelector(UTF8ToString(selector));
        if (el && typeof ResizeObserver === "function") {
            w.observer = new ResizeObserver(changed);
            w.observer.observe(el);
            return 1;
        }
    } catch (e) {
    }
    return 0;
});

EM_JS(void, ts_canvas_unwatch, (), {
    var w = Module.twinstackCanvasWatch;
    if (!w) return;
    w.stopped = true;
    if (w.observer) w.observer.disconnect();
});
// A phone's share sheet where there is one (a touch screen), the clipboard otherwise; both need the
// user's gesture, which the key or tap that asked for it still counts as.
EM_JS(int, ts_copy_text, (const char* text), {
    const t = UTF8ToString(text);
    try {
        if (navigator.share && window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
            navigator.share({text: t}).catch(function() {});
            return 1;
        }
        if (navigator.clipboard) {
            navigator.clipboard.writeText(t).catch(function() {});
            return 1;
        }
    } catch (e) {
    }
    return 0;
});
// The browser's own prompt: it waits for the answer, and a phone shows its keyboard for it.
EM_JS(char*, ts_ask_text, (const char* question), {
    var answer = "";
    try {
        answer = window.prompt(UTF8ToString(question), "") || "";
    } catch (e) {
    }
    var n = lengthBytesUTF8(answer) + 1;
    var p = _malloc(n);
    stringToUTF8(answer, p, n);
    return p;
});
}  // namespace

std::optional<std::string> WebBackend::AskText(const std::string& question) {
    char* answer = ts_ask_text(question.c_str());
    if (!answer) return std::string();
    std::string s = answer;
    std::free(answer);
    return s;
}

bool WebBackend::CopyText(const std::string& text) { return ts_copy_text(text.c_str()) != 0; }

WebBackend::WebBackend(std::string selector) : canvas(std::move(selector)) {}

std::unique_ptr<WebBackend> WebBackend::Create(const std::string& selector, std::vector<std::string> roots, Log& log) {
    std::unique_ptr<WebBackend> b(new WebBackend(selector));
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
        log.Write("Drawing: this browser gives the page no WebGL 2; nothing can be drawn");
        return nullptr;
    }
    b->painter = std::make_unique<GlPainter>(std::move(roots), log);
    b->UpdateSize();

    const char* c = b->canvas.c_str();
    void* self = b.get();
    emscripten_set_touchstart_callback(c, self, EM_TRUE, &WebBackend::OnTouch);
    emscripten_set_touchmove_callback(c, self, EM_TRUE, &WebBackend::OnTouch);
    emscripten_set_touchend_callback(c, self, EM_TRUE, &WebBackend::OnTouch);
    emscripten_set_touchcancel_callback(c, self, EM_TRUE, &WebBackend::OnTouch);
    emscripten_set_mousedown_callback(c, self, EM_TRUE, &WebBackend::OnMouse);
    emscripten_set_mousemove_callback(c, self, EM_TRUE, &WebBackend::OnMouse);
    // A release outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebBackend::OnMouse);
    emscripten_set_wheel_callback(c, self, EM_TRUE, &WebBackend::OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebBackend::OnKey);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, &WebBackend::OnVisibilityChange);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebBackend::OnResize);
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) b->visible = !v.hidden;
    b->lastFrame = emscripten_get_now();
    b->sizeWatched = ts_canvas_watch(c, &b->sizeChanged) != 0;
    return b;
}

WebBackend::~WebBackend() {
    ts_canvas_unwatch();
    const char* c = canvas.c_str();
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

int WebBackend::OnResize(int, const EmscriptenUiEvent*, void* p) {
    static_cast<WebBackend*>(p)->sizeDue = true;
    return EM_FALSE;
}

void WebBackend::UpdateSize() {
    // The canvas fills the page in CSS pixels; it is drawn at the device's pixel resolution.
    double w = 0, h = 0;
    emscripten_get_element_css_size(canvas.c_str(), &w, &h);
    const double dpr = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 8.0);
    const int pw = std::clamp(static_cast<int>(std::lround(w * dpr)), 1, 16384);
    const int ph = std::clamp(static_cast<int>(std::lround(h * dpr)), 1, 16384);
    cssWidth = std::max(1.0, w);
    cssHeight = std::max(1.0, h);
    if (pw != screen.width || ph != screen.height) {
        emscripten_set_canvas_element_size(canvas.c_str(), pw, ph);
        screen = {pw, ph};
    }
}

Vec2 WebBackend::ToPixels(double x, double y) const {
    // Page coordinates are CSS pixels from the canvas's top-left corner, y down.
    const double sx = screen.width / cssWidth, sy = screen.height / cssHeight;
    return {static_cast<float>(x * sx), static_cast<float>(screen.height - y * sy)};
}

int WebBackend::OnTouch(int type, const EmscriptenTouchEvent* e, void* p) {
    auto* self = static_cast<WebBackend*>(p);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 at = self->ToPixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: self->touch.Down(t.identifier, at, self->queued); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: self->touch.Move(t.identifier, at, self->queued); break;
            default: self->touch.Up(t.identifier, at, self->queued); break;
        }
    }
    return EM_TRUE;  // no page scroll or zoom, and no mouse events made up from the touch
}

int WebBackend::OnMouse(int type, const EmscriptenMouseEvent* e, void* p) {
    auto* self = static_cast<WebBackend*>(p);
    using T = InputEvent::Type;
    InputEvent ev{T::PointerMove};
    ev.position = self->ToPixels(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button == 0) ev.type = T::PointerDown;
        else if (e->button == 2) ev.type = T::RightDown;
        else return EM_FALSE;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button == 0) ev.type = T::PointerUp;
        else if (e->button == 2) ev.type = T::RightUp;
        else return EM_FALSE;
    }
    self->queued.push_back(ev);
    return type != EMSCRIPTEN_EVENT_MOUSEUP;  // a release elsewhere on the page stays the page's
}

int WebBackend::OnWheel(int, const EmscriptenWheelEvent* e, void* p) {
    auto* self = static_cast<WebBackend*>(p);
    // One notch for each wheel line; pixel-precise wheels report about 100 pixels a notch.
    double d = -e->deltaY;
    if (e->deltaMode == DOM_DELTA_PIXEL) d /= 100.0;
    else if (e->deltaMode == DOM_DELTA_PAGE) d *= 3.0;
    if (d != 0) {
        InputEvent w{InputEvent::Type::Wheel};
        w.delta = static_cast<float>(std::clamp(d, -3.0, 3.0));
        self->queued.push_back(w);
    }
    return EM_TRUE;
}

int WebBackend::OnKey(int, const EmscriptenKeyboardEvent* e, void* p) {
    auto* self = static_cast<WebBackend*>(p);
    if (std::strcmp(e->key, "Escape") != 0 && std::strcmp(e->key, "GoBack") != 0 && std::strcmp(e->key, "BrowserBack") != 0)
        return EM_FALSE;  // every other key stays the browser's (F5, F11, ...)
    if (!e->repeat) self->queued.push_back(InputEvent{InputEvent::Type::BackKey});
    return EM_TRUE;
}

int WebBackend::OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* p) {
    auto* self = static_cast<WebBackend*>(p);
    self->visible = !e->hidden;
    // The game hears of it as of a minimised window (it keeps the game and pauses).
    self->queued.push_back(InputEvent{self->visible ? InputEvent::Type::Shown : InputEvent::Type::Hidden});
    if (self->visibilityChanged) self->visibilityChanged(self->visible);
    return EM_FALSE;
}

void WebBackend::PollEvents(std::vector<InputEvent>& out) {
    // Resizes, orientation changes and a moved-to-another-screen pixel ratio.
    const double now = emscripten_get_now();
    const bool changed = sizeChanged != 0;
    sizeChanged = 0;
    if (sizeDue || changed || (!sizeWatched && now - sizeRead >= 500)) {
        UpdateSize();
        sizeDue = false;
        sizeRead = now;
    }
    out.insert(out.end(), queued.begin(), queued.end());
    queued.clear();
    frameTime = std::clamp((now - lastFrame) / 1000.0, 0.0, kMaxFrameTime);
    lastFrame = now;
}

void WebBackend::Present(const DrawList& list) {
    painter->Paint(list, screen.width, screen.height);
    ++presented;
    if (painter->Decoding() == 0) ++completePresented;
}

std::optional<Vec2> WebBackend::TextureSize(const std::string& path) { return painter->TextureSize(path); }

bool WebBackend::PicturesArrived() { return GlPainter::PicturesArrived(); }

int WebBackend::Decoding() const { return painter->Decoding(); }

}  // namespace ts::web

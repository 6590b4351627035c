#include "platform/web/FetchHttp.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>

namespace ts::web {

struct FetchHttp::Transfer {
    emscripten_fetch_t* fetch = nullptr;  // closed by the owner only, never inside a callback
    size_t maxBytes = 0;
    double deadline = 0;   // emscripten_get_now() milliseconds
    bool tooLarge = false; // noted while the answer arrives, acted on in Update
    bool done = false;
    HttpAnswer answer;
};

namespace {

bool IsWebAddress(const char* url) {
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

// Where the answer finally came from, after the browser's redirects ("" when unknown).
EM_JS(char*, ts_fetch_final_url, (int id), {
    var xhr = (typeof Fetch !== 'undefined' && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
    var url = (xhr && xhr.responseURL) ? xhr.responseURL : "";
    var n = lengthBytesUTF8(url) + 1;
    var p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
});

// emscripten's fetch_close only forgets the request: its XMLHttpRequest would go on downloading
// and writing into the freed fetch. The request is silenced and aborted here first.
EM_JS(void, ts_fetch_abort, (int id), {
    var xhr = (typeof Fetch !== 'undefined' && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

std::string TooLarge(size_t max) { return "the answer is larger than " + std::to_string(max) + " bytes"; }

void OnProgress(emscripten_fetch_t* f) {
    auto* t = static_cast<FetchHttp::Transfer*>(f->userData);
    if (!t) return;
    // The announced length, or what has come so far.
    if ((f->totalBytes > 0 && f->totalBytes > t->maxBytes) || f->dataOffset + f->numBytes > t->maxBytes)
        t->tooLarge = true;
}

void OnSuccess(emscripten_fetch_t* f) {
    auto* t = static_cast<FetchHttp::Transfer*>(f->userData);
    if (!t || t->done) return;
    t->done = true;
    t->answer.status = f->status;
    char* finalUrl = ts_fetch_final_url(static_cast<int>(f->id));
    const bool webFinal = finalUrl[0] == '\0' || IsWebAddress(finalUrl);
    std::free(finalUrl);
    if (!webFinal) {
        t->answer.error = "the request was redirected away from http and https";
    } else if (t->tooLarge || f->numBytes > t->maxBytes) {
        t->answer.error = TooLarge(t->maxBytes);
    } else if (f->status >= 400) {
        t->answer.error = "HTTP status " + std::to_string(f->status);
    } else {
        t->answer.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
}

void OnError(emscripten_fetch_t* f) {
    auto* t = static_cast<FetchHttp::Transfer*>(f->userData);
    if (!t || t->done) return;
    t->done = true;
    t->answer.status = f->status;
    if (f->status >= 400) {
        t->answer.error = "HTTP status " + std::to_string(f->status);
    } else if (emscripten_get_now() >= t->deadline) {
        t->answer.error = "the request timed out";
    } else {
        // The browser says no more than this on a refused connection, a blocked request or a
        // redirect to another scheme.
        t->answer.error = std::string("the request failed") + (f->statusText[0] ? std::string(": ") + f->statusText : "");
    }
}

// Stops a fetch without its callbacks reaching a transfer that is going away.
void Close(emscripten_fetch_t*& f) {
    if (!f) return;
    f->userData = nullptr;
    ts_fetch_abort(static_cast<int>(f->id));
    emscripten_fetch_close(f);
    f = nullptr;
}

}  // namespace

FetchHttp::FetchHttp() = default;

FetchHttp::~FetchHttp() {
    for (auto& [id, t] : transfers) Close(t->fetch);
}

HttpRequestId FetchHttp::Get(const HttpRequest& r) {
    auto t = std::make_unique<Transfer>();
    HttpRequestId id = ++next;
    t->maxBytes = r.maxBytes;
    t->deadline = emscripten_get_now() + r.totalTimeout * 1000.0;
    if (!IsWebAddress(r.url.c_str())) {
        t->done = true;
        t->answer.error = "only http and https addresses are fetched";
        transfers[id] = std::move(t);
        return id;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<uint32_t>(r.totalTimeout * 1000);
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!t->fetch) {
        t->done = true;
        t->answer.error = "the request could not be started";
    }
    transfers[id] = std::move(t);
    return id;
}

void FetchHttp::Update() {
    const double now = emscripten_get_now();
    for (auto& [id, t] : transfers) {
        if (t->done) continue;
        if (t->tooLarge) {
            Close(t->fetch);
            t->done = true;
            t->answer.error = TooLarge(t->maxBytes);
        } else if (now >= t->deadline) {
            // The request's own timeout should have fired; this holds even where it does not.
            Close(t->fetch);
            t->done = true;
            t->answer.error = "the request timed out";
        }
    }
}

std::optional<HttpAnswer> FetchHttp::Take(HttpRequestId id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return HttpAnswer{"unknown request", 0, {}};
    if (!it->second->done) return std::nullopt;
    HttpAnswer a = std::move(it->second->answer);
    Close(it->second->fetch);
    transfers.erase(it);
    return a;
}

void FetchHttp::Cancel(HttpRequestId id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    Close(it->second->fetch);
    transfers.erase(it);
}

}  // namespace ts::web

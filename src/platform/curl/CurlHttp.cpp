/*
 * Runs GET requests side by side on the caller's own thread. Get makes a Transfer and files it
 * under a fresh id, Update lets curl move the data and marks ended transfers through Finish, and
 * Take or Cancel removes the entry and frees its handle. A request that fails at the start is
 * filed as done too, so the caller learns of it like any other failure, from the answer Take
 * returns. An easy handle is in the multi handle only while its transfer is not done.
 */
#include "platform/curl/CurlHttp.h"

#include <curl/curl.h>

#include <mutex>

namespace ts {

// Curl holds raw pointers to this object and its errorBuffer, so it must stay at one address until
// the easy handle is cleaned up.
struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    size_t maxBytes = 0;
    bool tooLarge = false;
    bool done = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpAnswer answer;
};

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    size_t n = size * count;
    // Checked before the append, so the body never grows past maxBytes, even when the server
    // announced no size or the data is unpacked on arrival.
    if (t->answer.body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    t->answer.body.append(data, n);
    return n;
}

bool IsWebAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.compare(0, std::char_traits<char>::length(p), p) == 0; };
    return starts("http://") || starts("https://");
}

}  // namespace

// The library and its TLS stack start with the first request, not with the game: most runs never
// fetch anything (no promotion server is set), and starting them costs a few megabytes.
CurlHttp::CurlHttp() = default;

CurlHttp::~CurlHttp() {
    for (auto& [id, t] : transfers) {
        // A running handle must leave the multi handle before it is cleaned up, and the multi
        // handle goes last. Done transfers were already taken out or never went in.
        if (!t->done) curl_multi_remove_handle(static_cast<CURLM*>(multi), t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers.clear();
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

HttpRequestId CurlHttp::Get(const HttpRequest& r) {
    auto t = std::make_unique<Transfer>();
    HttpRequestId id = ++next;
    t->maxBytes = r.maxBytes;
    if (!IsWebAddress(r.url)) {
        t->done = true;
        t->answer.error = "only http and https addresses are fetched";
        transfers[id] = std::move(t);
        return id;
    }
    if (!multi) {
        GlobalInit();
        multi = curl_multi_init();
    }
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    if (!e || !multi) {
        t->done = true;
        t->answer.error = "the HTTP client could not be started";
        transfers[id] = std::move(t);
        return id;
    }
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalTimeout * 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // what curl can unpack; sizes count unpacked bytes
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Twinstack");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    // The pointer stays good when t is moved into the map below, because only the unique_ptr
    // moves, not the Transfer.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    if (curl_multi_add_handle(static_cast<CURLM*>(multi), e) != CURLM_OK) {
        t->done = true;
        t->answer.error = "the request could not be started";
    }
    transfers[id] = std::move(t);
    return id;
}

void CurlHttp::Finish(Transfer& t, int code) {
    t.done = true;
    curl_multi_remove_handle(static_cast<CURLM*>(multi), t.easy);
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.answer.status);
    // The size limit is tested first because OnData's refusal arrives here as a plain write error,
    // which would hide the real cause.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        t.answer.error = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        t.answer.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (t.answer.status >= 400) {
        t.answer.error = "HTTP status " + std::to_string(t.answer.status);
    }
    // A failed request gives no partial body or error page; the status is kept.
    if (!t.answer.error.empty()) t.answer.body.clear();
}

void CurlHttp::Update() {
    if (!multi) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi), &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
        auto it = transfers.find(static_cast<HttpRequestId>(reinterpret_cast<uintptr_t>(priv)));
        // The result is copied into the argument before Finish removes the handle, which makes the
        // message m invalid.
        if (it != transfers.end() && !it->second->done) Finish(*it->second, m->data.result);
    }
}

std::optional<HttpAnswer> CurlHttp::Take(HttpRequestId id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return HttpAnswer{"unknown request", 0, {}};
    // Still running: the caller asks again after a later Update. A done answer can be taken once;
    // a second Take finds no entry.
    if (!it->second->done) return std::nullopt;
    HttpAnswer a = std::move(it->second->answer);
    if (it->second->easy) curl_easy_cleanup(it->second->easy);
    transfers.erase(it);
    return a;
}

void CurlHttp::Cancel(HttpRequestId id) {
    auto it = transfers.find(id);
    // An id already taken or cancelled has no entry, so cancelling it again does nothing.
    if (it == transfers.end()) return;
    Transfer& t = *it->second;
    if (t.easy) {
        if (!t.done) curl_multi_remove_handle(static_cast<CURLM*>(multi), t.easy);
        curl_easy_cleanup(t.easy);
    }
    transfers.erase(it);
}

}  // namespace ts

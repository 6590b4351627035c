#pragma once
// HTTP GET in the browser over emscripten's fetch (an XMLHttpRequest underneath). The browser
// moves the transfers on by itself; Update, once a frame, enforces the limits the callbacks can
// only note: an answer larger than the request allows is aborted there, and so is one past its
// total time. Only http and https are fetched; the browser follows redirects, never to another
// scheme, and the final address is checked again once the answer is in.
#include <map>
#include <memory>

#include "platform/Http.h"

namespace ts::web {

class FetchHttp : public Http {
public:
    FetchHttp();
    ~FetchHttp() override;
    FetchHttp(const FetchHttp&) = delete;
    FetchHttp& operator=(const FetchHttp&) = delete;

    HttpRequestId Get(const HttpRequest& request) override;
    std::optional<HttpAnswer> Take(HttpRequestId id) override;
    void Cancel(HttpRequestId id) override;
    void Update() override;

    struct Transfer;  // one request's fetch and answer (FetchHttp.cpp)

private:
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    HttpRequestId next = 0;
};

}  // namespace ts::web

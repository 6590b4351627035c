#pragma once
// HTTP GET for the game's few web requests. A request is started, its answer polled once a frame
// on the main thread (nothing ever blocks a frame), and it can be cancelled at any time. The
// desktop uses libcurl (platform/curl); a backend without a network fails every request.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Routine.h"

namespace ts {

struct HttpRequest {
    std::string url;                      // only http:// and https:// are fetched
    size_t maxBytes = 1u << 20;           // a longer answer is an error
    float connectTimeout = 5;             // seconds
    float totalTimeout = 15;              // seconds, the whole transfer
    int maxRedirects = 3;                 // each to http or https only
};

struct HttpAnswer {
    std::string error;   // empty on success; else a short text for the log
    long status = 0;     // the HTTP status, when an answer came
    std::string body;
};

// 0 is no request.
using HttpRequestId = uint64_t;

class Http {
public:
    virtual ~Http() = default;
    // Starts a GET; never blocks.
    virtual HttpRequestId Get(const HttpRequest& request) = 0;
    // The answer once the request has completed (the request is then forgotten); nullopt while
    // it runs. An unknown id completes at once with an error.
    virtual std::optional<HttpAnswer> Take(HttpRequestId id) = 0;
    // Stops a request and forgets it; unknown ids are ignored.
    virtual void Cancel(HttpRequestId id) = 0;
    // Moves the transfers on; the engine calls this once a frame.
    virtual void Update() = 0;
};

// No network in this program: every request fails with `reason`.
class NoHttp : public Http {
public:
    explicit NoHttp(std::string why = "no network in this build") : reason(std::move(why)) {}
    HttpRequestId Get(const HttpRequest&) override { return ++next; }
    std::optional<HttpAnswer> Take(HttpRequestId) override { return HttpAnswer{reason, 0, {}}; }
    void Cancel(HttpRequestId) override {}
    void Update() override {}

private:
    std::string reason;
    HttpRequestId next = 0;
};

// A timed routine that sends `request` and waits, a frame at a time, until its answer is in
// `out`. When the routine is destroyed first (its host went away) the request is cancelled.
// `http` and `out` must outlive the routine.
Routine FetchHttp(Http& http, HttpRequest request, HttpAnswer& out);

}  // namespace ts

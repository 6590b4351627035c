#include "platform/Http.h"

namespace ts {

namespace {
// Cancels the request when the routine's frame goes before the answer came.
struct PendingRequest {
    Http& http;
    HttpRequestId id;
    ~PendingRequest() {
        if (id) http.Cancel(id);
    }
};
}  // namespace

Routine FetchHttp(Http& http, HttpRequest request, HttpAnswer& out) {
    PendingRequest pending{http, http.Get(request)};
    for (;;) {
        if (auto answer = http.Take(pending.id)) {
            pending.id = 0;
            out = std::move(*answer);
            co_return;
        }
        co_await NextFrame{};
    }
}

}  // namespace ts

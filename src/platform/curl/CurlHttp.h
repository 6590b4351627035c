#pragma once
// HTTP GET over libcurl's multi interface: every transfer advances a little in Update, once a
// frame on the main thread, and never blocks it. Only http and https are spoken, redirects
// included; the request's limits on time, redirects and answer size are enforced by curl.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Http.h"

namespace ts {

class CurlHttp : public Http {
public:
    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestId Get(const HttpRequest& request) override;
    std::optional<HttpAnswer> Take(HttpRequestId id) override;
    void Cancel(HttpRequestId id) override;
    void Update() override;

    // Transfers that have neither been taken nor cancelled (tests).
    [[nodiscard]] size_t Pending() const { return transfers.size(); }

    struct Transfer;  // one request's curl handle and answer (CurlHttp.cpp)

private:
    void Finish(Transfer& t, int curlCode);

    void* multi = nullptr;  // CURLM*
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    HttpRequestId next = 0;
};

}  // namespace ts

/*
 * Checks an address in stages and hands it to Launch only when no stage objects. RefusalReason
 * first tests the string as a whole, then branches on the scheme: a store link is judged by its
 * package id, a web address by its host and port. The first failed test decides the reason, and an
 * empty reason means acceptance. Open turns that answer into a log line and either stops or
 * launches.
 */
#include "platform/UrlOpener.h"

#include "platform/Log.h"

namespace ts {

namespace {
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsPackageChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
}  // namespace

std::string RefusalReason(const std::string& url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > 2048) return "the address is too long";
    for (unsigned char c : url) {
        if (c < 0x21 || c > 0x7e) return "the address has spaces, control or non-ASCII characters";
        if (c == '"' || c == '\'' || c == '\\' || c == '`' || c == '<' || c == '>') return "the address has quotes or brackets";
    }
    if (url[0] == '-') return "the address starts with '-'";
    std::string rest;
    if (StartsWith(url, "https://")) rest = url.substr(8);
    else if (StartsWith(url, "http://")) rest = url.substr(7);
    else if (StartsWith(url, "market://")) {
        const std::string form = "market://details?id=";
        if (!StartsWith(url, form.c_str())) return "a store link must be market://details?id=PACKAGE";
        std::string id = url.substr(form.size());
        // Without an '&', find returns npos and substr keeps the whole id. For "a.b&x=1" only
        // "a.b" gets the package tests; the rest has passed just the whole-string ones.
        id = id.substr(0, id.find('&'));
        if (id.empty() || id.front() == '.' || id.back() == '.') return "the store link has no package id";
        for (char c : id)
            if (!IsPackageChar(c)) return "the store link's package id has a character outside letters, digits, '_' and '.'";
        return {};
    } else {
        return "only http, https and store links are opened";
    }
    // A web address needs a host: letters, digits, '-' and '.', optionally a port.
    size_t end = rest.find_first_of("/?#");
    std::string host = rest.substr(0, end);
    // From "a.example:80/x" the host part is "a.example:80", split into port "80" and host
    // "a.example". The first colon splits, so "a:b:80" leaves port "b:80", which fails the digit
    // test.
    if (auto colon = host.find(':'); colon != std::string::npos) {
        std::string port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return "the address has a bad port";
    }
    if (host.empty()) return "the address has no host";
    for (char c : host)
        if (!IsHostChar(c)) return "the address's host has a character outside letters, digits, '-' and '.'";
    if (host.front() == '-' || host.front() == '.') return "the address's host is malformed";
    return {};
}

bool UrlOpener::Open(const std::string& url) {
    if (std::string why = RefusalReason(url); !why.empty()) {
        log.Write("Open address refused: " + why);
        return false;
    }
    // The check leaves printable ASCII of bounded length: safe to write as it is.
    log.Write("Open address: " + url);
    return Launch(url);
}

}  // namespace ts

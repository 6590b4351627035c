#include "platform/sdl/SystemUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"

extern char** environ;

namespace ts::sdl {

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

pid_t SpawnArgv(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "nothing to start";
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child gets its own process group, so a terminal's Ctrl+C for the game does not reach it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}

SystemUrlOpener::~SystemUrlOpener() { Reap(false); }

void SystemUrlOpener::Reap(bool wait) {
    std::erase_if(children, [&](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return false;  // still running
        if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log.Write("Open address: " + program + " ended with status " + std::to_string(WEXITSTATUS(status)));
        return true;
    });
}

bool SystemUrlOpener::Open(const std::string& url) {
    Reap(false);
    if (std::string why = RefusalReason(url); !why.empty()) {
        log.Write("Open address refused: " + why);
        return false;
    }
    std::string target = url;
    if (StartsWith(url, "market://") && !storeWebPage.empty()) {
        std::string id = url.substr(std::strlen("market://details?id="));
        target = storeWebPage + id.substr(0, id.find('&'));
    }
    std::string error;
    pid_t pid = SpawnArgv({program, target}, error);
    if (pid < 0) {
        log.Write("Open address: cannot start " + program + " (" + error + ")");
        return false;
    }
    children.push_back(pid);
    return true;
}

}  // namespace ts::sdl

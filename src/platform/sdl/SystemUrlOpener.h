#pragma once
// Opens web addresses and store links with the desktop's opener (xdg-open), started directly with
// an argument vector: no shell ever sees the address.
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/UrlOpener.h"

namespace ts {
class Log;
}

namespace ts::sdl {

// Starts `argv[0]` (looked up in PATH) with exactly these arguments, without a shell; the child's
// process id, or -1 with `error` set.
pid_t SpawnArgv(const std::vector<std::string>& argv, std::string& error);

class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(Log& l, std::string opener = "xdg-open") : UrlOpener(l), program(std::move(opener)) {}
    ~SystemUrlOpener() override;

    // When set (an https:// prefix), store links are opened as this prefix followed by the
    // package id, for desktops that have no handler for store links. Empty: handed on as they are.
    void SetStoreWebPage(std::string prefix) { storeWebPage = std::move(prefix); }
    // Collects finished openers; with `wait`, waits for all of them (tests).
    void Reap(bool wait);
    [[nodiscard]] const std::vector<pid_t>& Children() const { return children; }

protected:
    bool Launch(const std::string& url) override;

private:
    std::string program;
    std::string storeWebPage;
    std::vector<pid_t> children;
};

}  // namespace ts::sdl

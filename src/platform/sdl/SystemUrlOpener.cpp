/*
 * Starts the opener program as a child process for each address and keeps its process id until the
 * child is collected. Launch first reaps finished children, then turns a store link into a web
 * address if a page is set, and spawns. It does not wait for the opener, so a non-zero exit is
 * logged only by a later Reap.
 */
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
}  // namespace

pid_t SpawnArgv(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "nothing to start";
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // These pointers borrow argv's strings, so argv must stay unchanged until the spawn returns.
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
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}

// Does not wait, so an opener still running cannot hold up destruction.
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
        // A pid that waitpid fails on is dropped too, or it would be asked about at every Reap.
        return true;
    });
}

bool SystemUrlOpener::Launch(const std::string& url) {
    Reap(false);
    std::string target = url;
    if (StartsWith(url, "market://") && !storeWebPage.empty()) {
        std::string id = url.substr(std::strlen("market://details?id="));
        // "com.a.b&x=1" becomes "com.a.b"; without '&', find gives npos and the whole id is kept.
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

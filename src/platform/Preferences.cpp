#include "platform/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace ts {

namespace fs = std::filesystem;

int32_t Preferences::GetInt(const std::string& key, int32_t def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

nlohmann::ordered_json Preferences::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : values) {
        if (auto* i = std::get_if<int32_t>(&v)) {
            j[k] = *i;
        } else if (auto* f = std::get_if<float>(&v)) {
            // Write the float's shortest decimal form, so 75.4 reads as 75.4 and not 75.40000152.
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, *f);
            double d = std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
            j[k] = d;
        } else {
            j[k] = std::get<std::string>(v);
        }
    }
    return j;
}

bool Preferences::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return false;
    std::map<std::string, Value> parsed;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (v.is_number_integer()) {
            auto n = v.get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return false;
            parsed[it.key()] = static_cast<int32_t>(n);
        } else if (v.is_number_float()) {
            parsed[it.key()] = static_cast<float>(v.get<double>());
        } else if (v.is_string()) {
            parsed[it.key()] = v.get<std::string>();
        } else {
            return false;
        }
    }
    values = std::move(parsed);
    return true;
}

FilePreferences::FilePreferences(std::string p, Log& l) : path(std::move(p)), log(l) { Load(); }

std::string FilePreferences::DefaultPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        base = ".";
    }
    return base + "/twinstack/preferences.json";
}

void FilePreferences::Load() {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_discarded() && FromJson(j)) return;

    // Keep the unreadable store for the player or a bug report; start on defaults.
    std::string aside = path + ".unreadable-" + std::to_string(std::time(nullptr));
    fs::rename(path, aside, ec);
    if (ec)
        log.Write("Preferences: " + path + " is unreadable and could not be moved aside (" + ec.message() +
                  "); starting with defaults and leaving it untouched");
    else
        log.Write("Preferences: " + path + " is unreadable; moved it to " + aside + " and started with defaults");
    values.clear();
    if (ec) path += ".new";  // never overwrite a store we could not move aside
}

namespace {
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool FilePreferences::Save() {
    std::error_code ec;
    fs::path target(path);
    fs::create_directories(target.parent_path(), ec);
    std::string text = ToJson().dump(2) + "\n";
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log.Write("Preferences: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        log.Write("Preferences: saving " + path + " failed: " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty = false;
    return true;
}

}  // namespace ts

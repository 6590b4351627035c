#pragma once
// Shared pieces of the fuzz harnesses: a scratch folder made once per process, and writing an
// input into it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ts::fuzz {

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string s = (std::filesystem::temp_directory_path() / "twinstack-fuzz-XXXXXX").string();
        if (!mkdtemp(s.data())) std::abort();
        return std::filesystem::path(s);
    }();
    return dir;
}

inline std::filesystem::path WriteInput(const std::string& rel, const uint8_t* data, size_t size) {
    std::filesystem::path p = Scratch() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p;
}

}  // namespace ts::fuzz

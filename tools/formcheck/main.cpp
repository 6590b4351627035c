// twinstack-formcheck [--quiet] FILE...   checks form assets; exit 1 on any fault, and on two
// forms with the same places (one layout shipped twice).
#include "play/FormFile.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/AssetRoots.h"
#include "app/GameSetup.h"
#include "platform/Log.h"

namespace {

// The program's own asset folder that holds the tile template the forms are made of.
std::string DefaultRoot(const char* argv0) {
    ts::Log log;
    for (const auto& r : ts::AssetRoots({}, ts::ExecutableDir(argv0), log))
        if (std::filesystem::exists(std::filesystem::path(r) / "Prefabs/Bone.json")) return r;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string builtIn = DefaultRoot(argc > 0 ? argv[0] : nullptr);
    bool quiet = false;
    int faults = 0, files = 0;
    ts::ComponentRegistry registry;
    ts::RegisterAllComponents(registry);
    std::map<formcheck::Places, std::string> layouts;  // places -> the first file that has them
    for (int a = 1; a < argc; a++) {
        std::string arg = argv[a];
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        files++;
        // The asset root is the folder above "Prefabs" in the file's path when it holds the tile
        // template, else the program's own (a form saved by the editor lies in the player's folder).
        std::string root = builtIn;
        auto abs = std::filesystem::absolute(arg).string();
        if (auto p = abs.rfind("/Prefabs/"); p != std::string::npos &&
                                             std::filesystem::exists(abs.substr(0, p) + "/Prefabs/Bone.json"))
            root = abs.substr(0, p);
        try {
            const formcheck::Form form = formcheck::LoadForm(arg, root, registry);
            auto rep = formcheck::CheckForm(form);
            if (auto [it, added] = layouts.emplace(formcheck::PlacesOf(form), arg); !added && !form.tiles.empty())
                rep.faults.push_back("the same places as " + it->second);
            std::fputs(formcheck::FormatReport(rep, !quiet).c_str(), stdout);
            if (!rep.faults.empty()) faults++;
        } catch (const std::exception& e) {
            std::fprintf(stdout, "%s: FAULT: %s\n", arg.c_str(), e.what());
            faults++;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: twinstack-formcheck [--quiet] FILE...\n");
        return 2;
    }
    std::printf("%d form(s) checked, %d with faults\n", files, faults);
    return faults ? 1 : 0;
}

#pragma once
// Speaks a language of the shipped catalogues while it lives, then English again.
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Translate.h"

namespace ts::test {

class SpokenLanguage {
public:
    explicit SpokenLanguage(const std::string& language) {
        log.SetEcho(false);
        loaded = LoadLanguage(language, {TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR}, log);
    }
    ~SpokenLanguage() { UseCatalogue(nullptr, "en"); }
    SpokenLanguage(const SpokenLanguage&) = delete;
    SpokenLanguage& operator=(const SpokenLanguage&) = delete;
    // The language in use: the one asked for, or "en" when its catalogue could not be loaded.
    [[nodiscard]] const std::string& Loaded() const { return loaded; }

private:
    Log log;
    std::string loaded;
};

// English and every language the game ships a catalogue for.
inline std::vector<std::string> AllLanguages() {
    std::vector<std::string> out{"en"};
    for (const char* l : kCatalogueLanguages) out.emplace_back(l);
    return out;
}

}  // namespace ts::test

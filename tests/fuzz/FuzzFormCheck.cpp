// The form checker on any file: a report or a clear refusal, never a crash or a stall.
#include <stdexcept>

#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "play/FormFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ts::ComponentRegistry registry = [] {
        ts::ComponentRegistry r;
        ts::RegisterAllComponents(r);
        return r;
    }();
    std::filesystem::path file = ts::fuzz::WriteInput("Prefabs/Forms/Fuzz/Fuzz1.json", data, size);
    try {
        auto report = formcheck::CheckForm(formcheck::LoadForm(file.string(), TWINSTACK_ASSET_DIR, registry));
        (void)formcheck::FormatReport(report, true);
    } catch (const std::runtime_error&) {
        // refused with a message: the checker's answer to a file it cannot read
    }
    return 0;
}

// In the test binary a handler left on the event bus fails the test that left it, and is taken
// off so that the next test starts on an empty bus.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace ts::test {
namespace {

[[maybe_unused]] const bool installed = [] {
    busLeftoverReporter = [](const std::string& what) {
        ADD_FAILURE() << what;
        EventManager::OnBacklightEvent().Clear();
        EventManager::OnCheckFinishEvent().Clear();
        EventManager::OnSoundEvent().Clear();
    };
    return true;
}();

}  // namespace
}  // namespace ts::test

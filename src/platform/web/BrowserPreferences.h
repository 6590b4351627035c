#pragma once
// The preferences in the browser's local storage: the same JSON document the desktop keeps in its
// file, under one storage key. A save is one storage write, which the browser applies whole, so a
// closed tab leaves either the old or the new store. An unreadable store is kept aside under a key
// of its own, not overwritten, and the game starts with defaults.
#include <string>

#include "platform/Preferences.h"

namespace ts {
class Log;
}

namespace ts::web {

class BrowserPreferences : public Preferences {
public:
    static constexpr const char* kStorageKey = "twinstack.preferences";

    explicit BrowserPreferences(Log& log, std::string key = kStorageKey);
    bool Save() override;

private:
    std::string key;
    Log& log;
};

}  // namespace ts::web

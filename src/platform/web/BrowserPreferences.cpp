/*
 * Loads the preferences from the browser's local storage once, in the constructor, and writes them
 * back as one text in Save. Two small JavaScript functions do the storage access and turn
 * exceptions into return values, so the C++ side sees only a null pointer or a nonzero result.
 * Parsing, serialising and the record of changes come from the base class.
 */
#include "platform/web/BrowserPreferences.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace {

// The stored text, or null when there is none (or storage is switched off). The caller frees it.
// NOLINTBEGIN
EM_JS(char*, ts_storage_read, (const char* key), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        // Counts UTF-8 bytes, not JavaScript characters, plus the terminating zero: "é" has length
        // 1 but needs 2 + 1 = 3 bytes.
        const n = lengthBytesUTF8(v) + 1;
        const p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        // A storage exception looks the same to the caller as a missing key.
        return 0;
    }
});

// 0 on success, 1 when storage refused the write (full, switched off, private mode).
EM_JS(int, ts_storage_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        return 1;
    }
});
// NOLINTEND

}  // namespace

namespace ts::web {

BrowserPreferences::BrowserPreferences(Log& l, std::string k) : key(std::move(k)), log(l) {
    char* raw = ts_storage_read(key.c_str());
    if (!raw) return;  // first run: defaults
    std::string text(raw);
    std::free(raw);
    std::vector<std::string> refused;
    std::string why;
    if (ParseText(text, values, refused, why)) {
        for (const std::string& r : refused) log.Write("Preferences: left out a stored value: " + r);
        return;
    }
    values.clear();
    // The time in seconds keeps copies set aside at different times under separate keys.
    const std::string aside = key + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (ts_storage_write(aside.c_str(), text.c_str()) == 0)
        log.Write("Preferences: the stored preferences cannot be read; kept aside as \"" + aside + "\", starting with defaults");
    else
        log.Write("Preferences: the stored preferences cannot be read and cannot be kept aside; starting with defaults, "
                  "and the damaged store stays until the first save");
}

bool BrowserPreferences::Save() {
    if (!Dirty()) return true;
    const std::string text = ToText();
    if (ts_storage_write(key.c_str(), text.c_str()) != 0) {
        log.Write("Preferences: the browser's storage refused the preferences (full or switched off); they are kept for this visit only");
        return false;
    }
    // Reached only after a successful write; a refused one leaves both records as they were, so a
    // later Save can try again.
    dirty = false;
    changed.clear();
    return true;
}

}  // namespace ts::web

#pragma once
// Which of several competing routines may still act on an object: the one that claimed it last.
// Claims are keyed by weak handle, so an object made later in a freed slot starts unclaimed.
// One table lives in the engine; a claim is given back by its holder (or lapses when the
// object goes and a newer claim on the same slot can never match it).
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/ObjectRef.h"

namespace ts {

class ObjectClaims {
public:
    // Claims `o` and returns the token of this claim; every earlier claim on `o` stops holding.
    uint64_t Claim(const ObjectRef& o) {
        const uint64_t token = next++;
        latest[o.Key()] = token;
        return token;
    }
    // True while the claim with `token` is the latest on `o`.
    [[nodiscard]] bool Holds(const ObjectRef& o, uint64_t token) const {
        auto it = latest.find(o.Key());
        return it != latest.end() && it->second == token;
    }
    // Gives the claim back; a later claim on `o` is left alone.
    void Release(const ObjectRef& o, uint64_t token) {
        if (Holds(o, token)) latest.erase(o.Key());
    }
    // Objects claimed right now (for tests).
    [[nodiscard]] size_t Count() const { return latest.size(); }

private:
    std::unordered_map<uint64_t, uint64_t> latest;  // handle key -> latest token
    uint64_t next = 1;
};

}  // namespace ts

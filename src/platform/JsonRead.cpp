/*
 * Converts JSON values to C++ types, testing kind and range before the output is assigned. The
 * vector and colour readers share Floats, which fills a local array, so a bad element halfway
 * through leaves the caller's value untouched.
 */
#include "platform/JsonRead.h"

#include <cmath>
#include <limits>

namespace ts::jsonread {

bool Float(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Tested while still a double, because narrowing a value beyond float's range is undefined.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

bool Int(const Json& j, int& out) {
    // Unsigned values come first: is_number_integer accepts them too, and 2^64-1 read as int64_t
    // would become -1 and pass.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    auto i = j.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
}

bool Bool(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool Text(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

namespace {
template <size_t N>
bool Floats(const Json& j, size_t least, float (&v)[N]) {
    // Elements past the JSON array's end keep the caller's zeros: [3, 4] with N = 3 gives z = 0.
    if (!j.is_array() || j.size() < least || j.size() > N) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (!Float(j[i], v[i])) return false;
    return true;
}
}  // namespace

bool Vector2(const Json& j, Vec2& out) {
    float v[2]{};
    if (!Floats(j, 2, v)) return false;
    out = {v[0], v[1]};
    return true;
}

bool Vector3(const Json& j, Vec3& out, bool zOptional) {
    float v[3]{};
    if (!Floats(j, zOptional ? 2 : 3, v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool Colour(const Json& j, Color& out) {
    float v[4]{};
    if (!Floats(j, 4, v)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace ts::jsonread

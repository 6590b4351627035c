#pragma once
// Checked reads of JSON values from data files: each gives false, leaving `out` as it was, for a
// value of another kind or one the target type cannot hold (1e39 as a float, 2^31 as an int).
// None of them throws.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace ts::jsonread {

using Json = nlohmann::ordered_json;

bool Float(const Json& j, float& out);
bool Int(const Json& j, int& out);
bool Bool(const Json& j, bool& out);
bool Text(const Json& j, std::string& out);
// [x, y] ...; Vec3 also takes [x, y] with z = 0 when `zOptional`.
bool Vector2(const Json& j, Vec2& out);
bool Vector3(const Json& j, Vec3& out, bool zOptional = false);
bool Colour(const Json& j, Color& out);

}  // namespace ts::jsonread

/*
 * Moves component fields between objects and JSON through the FieldVisitor interface. The reader
 * looks each name up and hands what it finds to the checked jsonread functions; an absent name is
 * no error and leaves the field alone. The writer's one method here turns an object reference into
 * a name.
 */
#include "platform/JsonFields.h"

#include "platform/GameObject.h"
#include "platform/JsonRead.h"

namespace ts {

const nlohmann::ordered_json* JsonFieldReader::Get(const char* name) const {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

void JsonFieldReader::Bad(const char* name, const char* want) {
    // Complaints gather in the caller's string, so one pass can report several bad fields.
    if (!err.empty()) err += "; ";
    err += std::string("field \"") + name + "\" should be " + want;
}

void JsonFieldReader::Field(const char* name, int& v) {
    if (auto* e = Get(name); e && !jsonread::Int(*e, v)) Bad(name, "an integer");
}

void JsonFieldReader::Field(const char* name, float& v) {
    if (auto* e = Get(name); e && !jsonread::Float(*e, v)) Bad(name, "a number");
}

void JsonFieldReader::Field(const char* name, bool& v) {
    if (auto* e = Get(name); e && !jsonread::Bool(*e, v)) Bad(name, "true or false");
}

void JsonFieldReader::Field(const char* name, std::string& v) {
    if (auto* e = Get(name); e && !jsonread::Text(*e, v)) Bad(name, "a text");
}

void JsonFieldReader::Field(const char* name, Vec2& v) {
    if (auto* e = Get(name); e && !jsonread::Vector2(*e, v)) Bad(name, "[x, y]");
}

void JsonFieldReader::Field(const char* name, Vec3& v) {
    if (auto* e = Get(name); e && !jsonread::Vector3(*e, v)) Bad(name, "[x, y, z]");
}

void JsonFieldReader::Field(const char* name, Color& v) {
    if (auto* e = Get(name); e && !jsonread::Colour(*e, v)) Bad(name, "[r, g, b, a]");
}

void JsonFieldWriter::Field(const char* name, ObjectRef& v) {
    GameObject* o = v.Get();
    // Null is written when the reference gives no object; the reader ignores references, so this
    // is never read back.
    j[name] = o ? nlohmann::ordered_json(o->name) : nlohmann::ordered_json(nullptr);
}

}  // namespace ts

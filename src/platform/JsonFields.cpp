#include "platform/JsonFields.h"

#include "platform/GameObject.h"

namespace ts {

const nlohmann::ordered_json* JsonFieldReader::Get(const char* name) const {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

void JsonFieldReader::Bad(const char* name, const char* want) {
    if (!err.empty()) err += "; ";
    err += std::string("field \"") + name + "\" should be " + want;
}

void JsonFieldReader::Field(const char* name, int& v) {
    if (auto* e = Get(name)) {
        if (e->is_number_integer()) v = e->get<int>();
        else Bad(name, "an integer");
    }
}

void JsonFieldReader::Field(const char* name, float& v) {
    if (auto* e = Get(name)) {
        if (e->is_number()) v = e->get<float>();
        else Bad(name, "a number");
    }
}

void JsonFieldReader::Field(const char* name, bool& v) {
    if (auto* e = Get(name)) {
        if (e->is_boolean()) v = e->get<bool>();
        else Bad(name, "true or false");
    }
}

void JsonFieldReader::Field(const char* name, std::string& v) {
    if (auto* e = Get(name)) {
        if (e->is_string()) v = e->get<std::string>();
        else Bad(name, "a text");
    }
}

namespace {
bool Numbers(const nlohmann::ordered_json& e, size_t n) {
    if (!e.is_array() || e.size() != n) return false;
    for (auto& x : e)
        if (!x.is_number()) return false;
    return true;
}
}  // namespace

void JsonFieldReader::Field(const char* name, Vec2& v) {
    if (auto* e = Get(name)) {
        if (Numbers(*e, 2)) v = {(*e)[0].get<float>(), (*e)[1].get<float>()};
        else Bad(name, "[x, y]");
    }
}

void JsonFieldReader::Field(const char* name, Vec3& v) {
    if (auto* e = Get(name)) {
        if (Numbers(*e, 3)) v = {(*e)[0].get<float>(), (*e)[1].get<float>(), (*e)[2].get<float>()};
        else Bad(name, "[x, y, z]");
    }
}

void JsonFieldReader::Field(const char* name, Color& v) {
    if (auto* e = Get(name)) {
        if (Numbers(*e, 4)) v = {(*e)[0].get<float>(), (*e)[1].get<float>(), (*e)[2].get<float>(), (*e)[3].get<float>()};
        else Bad(name, "[r, g, b, a]");
    }
}

void JsonFieldWriter::Field(const char* name, ObjectRef& v) {
    GameObject* o = v.Get();
    j[name] = o ? nlohmann::ordered_json(o->name) : nlohmann::ordered_json(nullptr);
}

}  // namespace ts

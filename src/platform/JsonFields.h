#pragma once
// Component fields to and from JSON: data files set them, state dumps show them.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Fields.h"

namespace ts {

// Sets fields from a JSON object; wrong kinds are reported through `error` and leave the field as it was.
class JsonFieldReader : public FieldVisitor {
public:
    JsonFieldReader(const nlohmann::ordered_json& obj, std::string& error) : j(obj), err(error) {}
    void Field(const char* name, int& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, bool& v) override;
    void Field(const char* name, std::string& v) override;
    void Field(const char* name, Vec2& v) override;
    void Field(const char* name, Vec3& v) override;
    void Field(const char* name, Color& v) override;
    void Field(const char*, ObjectRef&) override {}

private:
    const nlohmann::ordered_json* Get(const char* name) const;
    void Bad(const char* name, const char* want);
    const nlohmann::ordered_json& j;
    std::string& err;
};

class JsonFieldWriter : public FieldVisitor {
public:
    explicit JsonFieldWriter(nlohmann::ordered_json& out) : j(out) {}
    void Field(const char* name, int& v) override { j[name] = v; }
    void Field(const char* name, float& v) override { j[name] = v; }
    void Field(const char* name, bool& v) override { j[name] = v; }
    void Field(const char* name, std::string& v) override { j[name] = v; }
    void Field(const char* name, Vec2& v) override { j[name] = {v.x, v.y}; }
    void Field(const char* name, Vec3& v) override { j[name] = {v.x, v.y, v.z}; }
    void Field(const char* name, Color& v) override { j[name] = {v.r, v.g, v.b, v.a}; }
    void Field(const char* name, ObjectRef& v) override;

private:
    nlohmann::ordered_json& j;
};

}  // namespace ts

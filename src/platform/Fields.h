#pragma once
// Reflection of a component's public fields, so data files can set them and state dumps can show them.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Math.h"
#include "platform/ObjectRef.h"

namespace ts {

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    // References are shown (as the object's name) but never set from data.
    virtual void Field(const char* name, ObjectRef& v) = 0;
};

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

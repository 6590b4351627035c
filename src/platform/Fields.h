#pragma once
// Reflection of a component's public fields, so data files can set them and state dumps can show them.
// The JSON reader and writer of these fields are in JsonFields.h; component headers need only this one.
#include <string>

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

}  // namespace ts

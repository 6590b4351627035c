#pragma once
// A marker component of the layout editor's data: two public fields that nothing reads.
#include "platform/Component.h"
#include "platform/Fields.h"

namespace ts {

class Tile final : public Component {
    TS_COMPONENT(Tile)
public:
    bool enb = true;
    int type = 1;

    void Fields(FieldVisitor& v) override {
        v.Field("enb", enb);
        v.Field("type", type);
    }
};

}  // namespace ts

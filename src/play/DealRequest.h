#pragma once
// A deal asked for by code (the command line, "Play a deal…", "Replay this deal", the daily
// deal). The object carrying it survives scene loads; the game screen deals the code's form and
// number instead of the stored form and a fresh number, and takes the object away.
#include <string>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Fields.h"

namespace ts {

class DealRequest final : public Component {
    TS_COMPONENT(DealRequest)
public:
    std::string code;  // "Medium2-48213"
    std::string date;  // the daily deal's date ("2026-12-25"), empty for any other deal

    void Fields(FieldVisitor& v) override {
        v.Field("code", code);
        v.Field("date", date);
    }
};

// Leaves a request for the next game screen (replacing an earlier one); the caller loads it.
inline void RequestDeal(Engine& e, const std::string& code, const std::string& date = {}) {
    if (DealRequest* old = e.FindComponent<DealRequest>()) e.Destroy(&old->gameObject());
    GameObject* o = e.CreateObject("DealRequest");
    auto* r = o->AddComponent<DealRequest>();
    r->code = code;
    r->date = date;
    e.KeepOnLoad(o);
}

// The request still waiting, or nullptr.
[[nodiscard]] inline DealRequest* ActiveDealRequest(const Engine& e) {
    DealRequest* r = e.FindComponent<DealRequest>();
    return r && !r->gameObject().PendingRemoval() ? r : nullptr;
}

}  // namespace ts

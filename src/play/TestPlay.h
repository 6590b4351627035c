#pragma once
// A board played from memory instead of the stored size and form: the layout editor's Test play.
// The object carrying it survives scene loads; while it exists the game screen deals its form,
// and every way out of the game screen (Escape, the finish dialog's next, the Main button) leads
// to `returnScene`, which takes the object away again.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Fields.h"

namespace ts {

class TestPlay final : public Component {
    TS_COMPONENT(TestPlay)
public:
    nlohmann::ordered_json form;    // a form asset's object tree, as a form file holds it
    std::string returnScene;        // where the game screen goes back to
    nlohmann::ordered_json design;  // what the returning screen needs to pick up where it was
    bool fixedFaces = false;        // the form's face ids are dealt as they stand (a lesson board)

    void Fields(FieldVisitor& v) override {
        v.Field("returnScene", returnScene);
        v.Field("fixedFaces", fixedFaces);
    }
};

// The running test play, or nullptr.
[[nodiscard]] inline TestPlay* ActiveTestPlay(const Engine& e) {
    TestPlay* t = e.FindComponent<TestPlay>();
    return t && !t->gameObject().PendingRemoval() ? t : nullptr;
}

}  // namespace ts

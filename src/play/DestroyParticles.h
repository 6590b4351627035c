#pragma once
// Removes a one-shot particle effect's object once the effect has played: its duration plus 1 s
// after the object starts.
#include "platform/Component.h"

namespace ts {

class DestroyParticles : public Component {
    TS_COMPONENT(DestroyParticles)
public:
    void Start() override;

private:
    Routine RemoveLater(float seconds);
};

}  // namespace ts

/*
 * A routine begun at start waits, then destroys its own object; without a ParticleSystem the wait
 * is just one second.
 */
#include "play/DestroyParticles.h"

#include "platform/Engine.h"
#include "platform/ParticleSystem.h"

namespace ts {

void DestroyParticles::Start() {
    auto* ps = gameObject().GetComponent<ParticleSystem>();
    StartRoutine(RemoveLater((ps ? ps->duration : 0.f) + 1.f));
}

Routine DestroyParticles::RemoveLater(float seconds) {
    co_await WaitSeconds{seconds};
    engine().Destroy(&gameObject());
}

}  // namespace ts

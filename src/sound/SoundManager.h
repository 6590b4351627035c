#pragma once
// The sound player: plays the game's effects on request of the event bus and holds the sound
// switch. One instance is kept for the whole run; a later copy removes itself.
//
// Its object carries two children with an AudioSource each: the effects source (child
// `effectsChild`, every effect plays on it) and the music source (child `musicChild`, which
// plays its looping clip by itself; the player only mutes and unmutes it).
#include <string>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "play/EventManager.h"

namespace ts {

class AudioSource;

class SoundManager : public Component {
    TS_COMPONENT(SoundManager)
public:
    std::string effectsChild = "Effects";
    std::string musicChild = "Music";

    void Fields(FieldVisitor& v) override {
        v.Field("effectsChild", effectsChild);
        v.Field("musicChild", musicChild);
    }

    [[nodiscard]] static SoundManager* GetInstance() { return instance; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Handler of the bus's sound event: "enable", "shuh", "move" (sets the effects pitch to
    // `pinch` first; the pitch stays for later sounds), "touch", "box", "finish" (the won
    // board's fanfare, always at its own pitch), "volume" (the stored volumes are applied). Other
    // names do nothing.
    void OnSound(std::string name, float pinch);
    // The sound switch: both sources take the opposite of the effects source's mute state.
    void Enable();
    // Sets both sources' volumes from the preferences (per cent; the mute switch stays apart).
    void ApplyVolumes();

    [[nodiscard]] AudioSource* EffectsSource() const { return audio; }
    [[nodiscard]] AudioSource* MusicSource() const { return audioMusic; }

private:
    ClipId Load(const std::string& path);
    void PlayOnce(ClipId clip);

    static inline SoundManager* instance = nullptr;
    AudioSource* audio = nullptr;
    AudioSource* audioMusic = nullptr;
    float effectsBase = 1, musicBase = 1;  // the sources' own volumes, at 100 %
    ClipId touchSound{};
    ClipId shuhSound{};
    ClipId moveSound{};
    ClipId boxSound{};
    ClipId finishSound{};
    Subscription soundSubscription;  // held while enabled
};

}  // namespace ts

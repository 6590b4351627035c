/*
 * Declares the component that ties a scene object to one Audio source. Awake hands the public
 * fields over to that source, so a later change of pitch, volume or mute must go through its
 * setter to be heard, while loop is read again at each Play.
 */
#pragma once
#include <string>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Fields.h"

namespace ts {

// A sound source on an object. With `playOnAwake` it starts `clip` by itself (music).
class AudioSource final : public Component {
    TS_COMPONENT(AudioSource)
public:
    std::string clip;  // asset path, e.g. "Sounds/music"
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;

    void Fields(FieldVisitor& v) override {
        v.Field("clip", clip);
        v.Field("loop", loop);
        v.Field("playOnAwake", playOnAwake);
        v.Field("volume", volume);
        v.Field("pitch", pitch);
        v.Field("mute", mute);
    }
    void Awake() override;
    void OnDestroy() override;

    void PlayOneShot(ClipId c, float volumeScale = 1);
    void Play();
    void Stop();
    void SetPitch(float p);
    void SetMute(bool m);
    void SetVolume(float v);
    [[nodiscard]] bool Muted() const { return mute; }
    [[nodiscard]] float Pitch() const { return pitch; }
    [[nodiscard]] SourceId Source() const { return source; }

private:
    // Empty until Awake and again after OnDestroy.
    SourceId source{};
    // Empty when clip is unset or could not be loaded; Play then does nothing.
    ClipId loaded{};
};

}  // namespace ts

/*
 * Passes a component's settings and play requests on to the engine's Audio. Awake makes the source
 * and loads the clip; from then on the setters write both the field and the source, which keeps
 * the two in step.
 */
#include "platform/AudioSource.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Engine.h"

namespace ts {

void AudioSource::Awake() {
    Audio& a = engine().GetAudio();
    source = a.CreateSource();
    a.SetPitch(source, pitch);
    a.SetVolume(source, volume);
    a.SetMute(source, mute);
    if (!clip.empty()) {
        std::string file = engine().GetAssets().Resolve(clip, ".wav");
        loaded = file.empty() ? ClipId{} : a.LoadClip(file);
        if (!loaded) engine().LogLine("Sound \"" + clip + "\": missing or not a WAV sound; the source stays silent");
    }
    // Comes last, so that the first sound has its clip loaded and starts with the pitch, volume
    // and mute set above.
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    if (source) engine().GetAudio().DestroySource(source);
    // Later calls then pass the empty id, which Audio ignores.
    source = {};
}

void AudioSource::PlayOneShot(ClipId c, float volumeScale) {
    if (c) engine().GetAudio().PlayOneShot(source, c, volumeScale);
}

void AudioSource::Play() {
    if (loaded) engine().GetAudio().Play(source, loaded, loop);
}

void AudioSource::Stop() { engine().GetAudio().Stop(source); }

void AudioSource::SetPitch(float p) {
    pitch = p;
    engine().GetAudio().SetPitch(source, p);
}

void AudioSource::SetMute(bool m) {
    mute = m;
    engine().GetAudio().SetMute(source, m);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    engine().GetAudio().SetVolume(source, v);
}

}  // namespace ts

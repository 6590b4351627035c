#pragma once
// Sound playback: clips loaded by asset path, sources with one-shot play, looping play, pitch,
// volume and mute.
#include <string>
#include <vector>

namespace ts {

using ClipId = int;    // 0 = no clip
using SourceId = int;  // 0 = no source

class Audio {
public:
    virtual ~Audio() = default;
    // Loads a WAV file (full path); 0 when it is missing or not a sound (logged by the caller).
    virtual ClipId LoadClip(const std::string& filePath) = 0;
    virtual SourceId CreateSource() = 0;
    virtual void DestroySource(SourceId s) = 0;
    // Plays `clip` once on `s`, overlapping whatever `s` already plays, at the source's pitch.
    virtual void PlayOneShot(SourceId s, ClipId clip, float volumeScale) = 0;
    // Plays `clip` as the source's own sound, looping or not; replaces what it played before.
    virtual void Play(SourceId s, ClipId clip, bool loop) = 0;
    virtual void Stop(SourceId s) = 0;
    virtual void SetPitch(SourceId s, float pitch) = 0;
    virtual void SetVolume(SourceId s, float volume) = 0;
    virtual void SetMute(SourceId s, bool mute) = 0;
    [[nodiscard]] virtual bool IsPlaying(SourceId s) const = 0;
    // Called once a frame.
    virtual void Update() {}
};

// Audio without a device: remembers what was asked, so tests can check it.
class NullAudio : public Audio {
public:
    struct Play {
        SourceId source;
        ClipId clip;
        float pitch;
        bool muted;
        bool loop;
        bool oneShot;
    };
    std::vector<std::string> clips;  // index = id - 1
    std::vector<Play> plays;

    ClipId LoadClip(const std::string& filePath) override;
    SourceId CreateSource() override;
    void DestroySource(SourceId) override {}
    void PlayOneShot(SourceId s, ClipId clip, float volumeScale) override;
    void Play(SourceId s, ClipId clip, bool loop) override;
    void Stop(SourceId s) override;
    void SetPitch(SourceId s, float pitch) override;
    void SetVolume(SourceId, float) override {}
    void SetMute(SourceId s, bool mute) override;
    [[nodiscard]] bool IsPlaying(SourceId s) const override;
    [[nodiscard]] float Pitch(SourceId s) const;
    [[nodiscard]] bool Muted(SourceId s) const;
    // The asset file name of a clip id (for tests): "touch", "move", ...
    [[nodiscard]] std::string ClipName(ClipId id) const;

private:
    struct Source {
        float pitch = 1;
        bool muted = false;
        bool playing = false;
    };
    std::vector<Source> sources;  // index = id - 1
};

}  // namespace ts

#pragma once
// Sound with OpenAL Soft. Each engine source owns a set of voices (OpenAL sources) drawn from one
// shared pool: one-shots overlap on voices of their own, and a source's own sound (music) keeps a
// voice until it is stopped. Clips are WAV files converted to 16-bit mono or stereo.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace ts {
class Log;
}

namespace ts::sdl {

class OpenAlAudio : public Audio {
public:
    // nullptr (logged) when no audio device can be opened.
    static std::unique_ptr<OpenAlAudio> Create(Log& log);
    ~OpenAlAudio() override;

    ClipId LoadClip(const std::string& filePath) override;
    SourceId CreateSource() override;
    void DestroySource(SourceId s) override;
    void PlayOneShot(SourceId s, ClipId clip, float volumeScale) override;
    void Play(SourceId s, ClipId clip, bool loop) override;
    void Stop(SourceId s) override;
    void SetPitch(SourceId s, float pitch) override;
    void SetVolume(SourceId s, float volume) override;
    void SetMute(SourceId s, bool mute) override;
    [[nodiscard]] bool IsPlaying(SourceId s) const override;
    void Update() override;

    // What OpenAL itself reports for the voices a source is playing (for tests and diagnostics).
    struct VoiceState {
        ClipId clip;
        float pitch;
        float gain;
        bool looping;
        bool oneShot;
    };
    [[nodiscard]] std::vector<VoiceState> Voices(SourceId s) const;

    // Voices shared by all sources; when all are busy the oldest one-shot is cut short.
    static constexpr int kMaxVoices = 32;

private:
    explicit OpenAlAudio(Log& l) : log(l) {}
    struct Voice {
        ALuint al = 0;
        SourceId owner{};     // empty: free
        ClipId clip{};
        bool oneShot = false;
        float volumeScale = 1;
        uint64_t started = 0;
    };
    struct Source {
        float pitch = 1, volume = 1;
        bool muted = false;
    };
    Voice* TakeVoice();
    void Release(Voice& v);
    [[nodiscard]] bool Busy(const Voice& v) const;
    [[nodiscard]] float Gain(const Source& s, const Voice& v) const { return s.muted ? 0.f : s.volume * v.volumeScale; }

    Log& log;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioSlots<ClipId, ALuint> buffers;
    std::map<std::string, ClipId> clipByPath;  // every clip loaded, once per file
    AudioSlots<SourceId, Source> sources;
    std::vector<Voice> voices;
    uint64_t playCount = 0;
};

}  // namespace ts::sdl

#include "platform/sdl/OpenAlAudio.h"

// ALSA is the desktop's sound layer under OpenAL; the browser's OpenAL has none.
#if __has_include(<alsa/asoundlib.h>)
#include <alsa/asoundlib.h>
#define TWINSTACK_HAS_ALSA 1
#endif

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/Log.h"
#include "platform/WavFile.h"

namespace ts::sdl {

#ifdef TWINSTACK_HAS_ALSA
namespace {
// ALSA writes its own lines to the terminal while OpenAL looks for a device ("cannot find card",
// "Unknown PCM"); without a sound card they only repeat what the game's log line says.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
#endif

std::unique_ptr<OpenAlAudio> OpenAlAudio::Create(Log& log) {
    std::unique_ptr<OpenAlAudio> a(new OpenAlAudio(log));
    a->voices.reserve(kMaxVoices);
    // OpenAL's and ALSA's own error lines repeat what the one line below says; both are kept
    // when OpenAL's log level is asked for.
    if (!std::getenv("ALSOFT_LOGLEVEL")) {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
#ifdef TWINSTACK_HAS_ALSA
        snd_lib_error_set_handler(QuietAlsa);
#endif
    }
    a->device = alcOpenDevice(nullptr);
    if (!a->device) {
        log.Write("Sound: no audio device; the game runs silently");
        return nullptr;
    }
    a->context = alcCreateContext(a->device, nullptr);
    if (!a->context || !alcMakeContextCurrent(a->context)) {
        log.Write("Sound: the audio device cannot be used; the game runs silently");
        return nullptr;  // the destructor closes the device
    }
    // Every sound plays at the listener, unpanned and unattenuated.
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0, 0, 0);
    alListenerf(AL_GAIN, 1);
    const char* name = alcGetString(a->device, ALC_DEVICE_SPECIFIER);
    log.Write(std::string("Sound: OpenAL on ") + (name ? name : "the default device"));
    return a;
}

OpenAlAudio::~OpenAlAudio() {
    if (context) {
        for (auto& v : voices) {
            alSourceStop(v.al);
            alDeleteSources(1, &v.al);
        }
        for (const auto& [file, clip] : clipByPath)
            if (const ALuint* b = buffers.Find(clip)) alDeleteBuffers(1, b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

// ---------------------------------------------------------------- clips

ClipId OpenAlAudio::LoadClip(const std::string& file) {
    if (auto it = clipByPath.find(file); it != clipByPath.end()) return it->second;
    // OpenAL takes 16-bit mono or stereo at any rate.
    std::string error;
    std::optional<PcmSound> pcm = ReadWavFile(file, error);
    if (!pcm) {
        // The caller names the clip that is missing; what is wrong inside a file is said here.
        if (error != "cannot be opened") log.Write("Sound \"" + file + "\": " + error);
        return {};
    }
    ALuint buf = 0;
    alGetError();
    alGenBuffers(1, &buf);
    alBufferData(buf, pcm->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm->samples.data(),
                 static_cast<ALsizei>(pcm->samples.size() * sizeof(int16_t)), pcm->rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buf);
        return {};
    }
    ClipId id = buffers.Add(buf);
    clipByPath[file] = id;
    return id;
}

// ---------------------------------------------------------------- sources and voices

SourceId OpenAlAudio::CreateSource() { return sources.Add({}); }

void OpenAlAudio::DestroySource(SourceId s) {
    if (!sources.Find(s)) return;
    for (auto& v : voices)
        if (v.owner == s) Release(v);
    sources.Remove(s);
}

bool OpenAlAudio::Busy(const Voice& v) const {
    if (!v.owner) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.al, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudio::Release(Voice& v) {
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, 0);
    v.owner = {};
    v.clip = {};
}

namespace {
constexpr ALenum kSourceSpatializeSoft = 0x1214;  // AL_SOURCE_SPATIALIZE_SOFT (AL_SOFT_source_spatialize)
}  // namespace

OpenAlAudio::Voice* OpenAlAudio::TakeVoice() {
    for (auto& v : voices)
        if (!Busy(v)) {
            if (v.owner) Release(v);
            return &v;
        }
    if (voices.size() < kMaxVoices) {
        Voice v;
        alGetError();
        alGenSources(1, &v.al);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(v.al, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.al, AL_POSITION, 0, 0, 0);
            // The game's sounds are all heard where the listener is: no panning stage. (In the
            // browser, a mono sound's first play on a voice would otherwise build a panner, a
            // good part of a slow phone's frame; a library without the switch ignores it.)
            alSourcei(v.al, kSourceSpatializeSoft, AL_FALSE);
            alGetError();
            voices.push_back(v);
            return &voices.back();
        }
    }
    // All voices busy: cut the oldest one-shot short.
    Voice* oldest = nullptr;
    for (auto& v : voices)
        if (v.oneShot && (!oldest || v.started < oldest->started)) oldest = &v;
    if (oldest) Release(*oldest);
    return oldest;
}

void OpenAlAudio::PlayOneShot(SourceId s, ClipId clip, float volumeScale) {
    Source* src = sources.Find(s);
    const ALuint* buffer = buffers.Find(clip);
    if (!src || !buffer) return;
    Voice* v = TakeVoice();
    if (!v) return;
    v->owner = s;
    v->clip = clip;
    v->oneShot = true;
    v->volumeScale = std::max(0.f, volumeScale);
    v->started = ++playCount;
    alSourcei(v->al, AL_BUFFER, static_cast<ALint>(*buffer));
    alSourcei(v->al, AL_LOOPING, AL_FALSE);
    // A one-shot keeps the pitch the source had when it began.
    alSourcef(v->al, AL_PITCH, src->pitch);
    alSourcef(v->al, AL_GAIN, Gain(*src, *v));
    alSourcePlay(v->al);
}

void OpenAlAudio::Play(SourceId s, ClipId clip, bool loop) {
    Source* src = sources.Find(s);
    if (!src) return;
    for (auto& v : voices)
        if (v.owner == s && !v.oneShot) Release(v);
    const ALuint* buffer = buffers.Find(clip);
    if (!buffer) return;
    Voice* v = TakeVoice();
    if (!v) return;
    v->owner = s;
    v->clip = clip;
    v->oneShot = false;
    v->volumeScale = 1;
    v->started = ++playCount;
    alSourcei(v->al, AL_BUFFER, static_cast<ALint>(*buffer));
    alSourcei(v->al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v->al, AL_PITCH, src->pitch);
    alSourcef(v->al, AL_GAIN, Gain(*src, *v));
    alSourcePlay(v->al);
}

void OpenAlAudio::Stop(SourceId s) {
    for (auto& v : voices)
        if (v.owner == s) Release(v);
}

void OpenAlAudio::SetPitch(SourceId s, float pitch) {
    Source* src = sources.Find(s);
    if (!src) return;
    src->pitch = std::clamp(pitch, 0.01f, 8.f);
    // The source's own sound follows at once; one-shots already under way keep theirs.
    for (auto& v : voices)
        if (v.owner == s && !v.oneShot) alSourcef(v.al, AL_PITCH, src->pitch);
}

void OpenAlAudio::SetVolume(SourceId s, float volume) {
    Source* src = sources.Find(s);
    if (!src) return;
    src->volume = std::max(0.f, volume);
    for (auto& v : voices)
        if (v.owner == s) alSourcef(v.al, AL_GAIN, Gain(*src, v));
}

void OpenAlAudio::SetMute(SourceId s, bool mute) {
    Source* src = sources.Find(s);
    if (!src) return;
    src->muted = mute;
    // Muted voices play on in silence, so unmuting music resumes where it has got to.
    for (auto& v : voices)
        if (v.owner == s) alSourcef(v.al, AL_GAIN, Gain(*src, v));
}

bool OpenAlAudio::IsPlaying(SourceId s) const {
    return std::any_of(voices.begin(), voices.end(), [&](const Voice& v) { return v.owner == s && Busy(v); });
}

void OpenAlAudio::Update() {
    for (auto& v : voices)
        if (v.owner && !Busy(v)) Release(v);
}

std::vector<OpenAlAudio::VoiceState> OpenAlAudio::Voices(SourceId s) const {
    std::vector<VoiceState> out;
    for (const auto& v : voices) {
        if (v.owner != s || !Busy(v)) continue;
        VoiceState st{v.clip, 0, 0, false, v.oneShot};
        alGetSourcef(v.al, AL_PITCH, &st.pitch);
        alGetSourcef(v.al, AL_GAIN, &st.gain);
        ALint loop = 0;
        alGetSourcei(v.al, AL_LOOPING, &loop);
        st.looping = loop == AL_TRUE;
        out.push_back(st);
    }
    return out;
}

}  // namespace ts::sdl

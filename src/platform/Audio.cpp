/*
 * Stands in for sound playback by keeping records: a clip is its file path, a source a few
 * settings, and each accepted play request is appended to plays with the pitch and mute state the
 * source had at that moment. Every lookup goes through the slot tables, so a stale or empty id
 * changes nothing and reads back as zero, false or an empty string.
 */
#include "platform/Audio.h"

#include <filesystem>

namespace ts {

ClipId NullAudio::LoadClip(const std::string& filePath) {
    std::error_code ec;
    // The error_code overload reports a file system error as "not a file" instead of throwing. The
    // contents are not read.
    if (!std::filesystem::is_regular_file(filePath, ec)) return {};
    return clips.Add(filePath);
}

SourceId NullAudio::CreateSource() { return sources.Add({}); }

void NullAudio::DestroySource(SourceId s) { sources.Remove(s); }

void NullAudio::PlayOneShot(SourceId s, ClipId clip, float) {
    const Source* src = sources.Find(s);
    if (!src || !clips.Find(clip)) return;
    plays.push_back({s, clip, src->pitch, src->muted, false, true});
}

void NullAudio::Play(SourceId s, ClipId clip, bool loop) {
    Source* src = sources.Find(s);
    if (!src || !clips.Find(clip)) return;
    // Stays set until Stop or DestroySource, also for a clip that does not loop, since no time
    // passes here.
    src->playing = true;
    plays.push_back({s, clip, src->pitch, src->muted, loop, false});
}

void NullAudio::Stop(SourceId s) {
    if (Source* src = sources.Find(s)) src->playing = false;
}

void NullAudio::SetPitch(SourceId s, float pitch) {
    if (Source* src = sources.Find(s)) src->pitch = pitch;
}

void NullAudio::SetVolume(SourceId s, float volume) {
    if (Source* src = sources.Find(s)) src->volume = volume;
}

float NullAudio::Volume(SourceId s) const {
    const Source* src = sources.Find(s);
    return src ? src->volume : 0.f;
}

void NullAudio::SetMute(SourceId s, bool mute) {
    if (Source* src = sources.Find(s)) src->muted = mute;
}

bool NullAudio::IsPlaying(SourceId s) const {
    const Source* src = sources.Find(s);
    return src && src->playing;
}

float NullAudio::Pitch(SourceId s) const {
    const Source* src = sources.Find(s);
    return src ? src->pitch : 0.f;
}

bool NullAudio::Muted(SourceId s) const {
    const Source* src = sources.Find(s);
    return src && src->muted;
}

std::string NullAudio::ClipName(ClipId id) const {
    const std::string* file = clips.Find(id);
    return file ? std::filesystem::path(*file).stem().string() : std::string();
}

}  // namespace ts

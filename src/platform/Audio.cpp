#include "platform/Audio.h"

#include <filesystem>

namespace ts {

ClipId NullAudio::LoadClip(const std::string& filePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) return 0;
    clips.push_back(filePath);
    return static_cast<ClipId>(clips.size());
}

SourceId NullAudio::CreateSource() {
    sources.emplace_back();
    return static_cast<SourceId>(sources.size());
}

void NullAudio::PlayOneShot(SourceId s, ClipId clip, float) {
    if (s <= 0 || s > static_cast<int>(sources.size()) || clip == 0) return;
    auto& src = sources[s - 1];
    plays.push_back({s, clip, src.pitch, src.muted, false, true});
}

void NullAudio::Play(SourceId s, ClipId clip, bool loop) {
    if (s <= 0 || s > static_cast<int>(sources.size()) || clip == 0) return;
    auto& src = sources[s - 1];
    src.playing = true;
    plays.push_back({s, clip, src.pitch, src.muted, loop, false});
}

void NullAudio::Stop(SourceId s) {
    if (s > 0 && s <= static_cast<int>(sources.size())) sources[s - 1].playing = false;
}

void NullAudio::SetPitch(SourceId s, float pitch) {
    if (s > 0 && s <= static_cast<int>(sources.size())) sources[s - 1].pitch = pitch;
}

void NullAudio::SetMute(SourceId s, bool mute) {
    if (s > 0 && s <= static_cast<int>(sources.size())) sources[s - 1].muted = mute;
}

bool NullAudio::IsPlaying(SourceId s) const {
    return s > 0 && s <= static_cast<int>(sources.size()) && sources[s - 1].playing;
}

float NullAudio::Pitch(SourceId s) const {
    return s > 0 && s <= static_cast<int>(sources.size()) ? sources[s - 1].pitch : 0.f;
}

bool NullAudio::Muted(SourceId s) const {
    return s > 0 && s <= static_cast<int>(sources.size()) && sources[s - 1].muted;
}

std::string NullAudio::ClipName(ClipId id) const {
    if (id <= 0 || id > static_cast<int>(clips.size())) return {};
    return std::filesystem::path(clips[id - 1]).stem().string();
}

}  // namespace ts

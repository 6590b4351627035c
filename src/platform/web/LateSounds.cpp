#include "platform/web/LateSounds.h"

namespace ts::web {

ClipId LateSounds::LoadClip(const std::string& filePath) {
    if (!coming.count(filePath)) return inner->LoadClip(filePath);
    for (auto& [slot, s] : standIns)
        if (s.file == filePath) return ClipId{slot, 1};
    const uint32_t slot = kFirstStandIn + static_cast<uint32_t>(standIns.size());
    standIns[slot] = {filePath, {}};
    return ClipId{slot, 1};
}

ClipId LateSounds::Real(ClipId c) const {
    if (c.slot < kFirstStandIn) return c;
    auto it = standIns.find(c.slot);
    return it == standIns.end() ? ClipId{} : it->second.real;
}

bool LateSounds::Arrived(const std::string& file) {
    if (!coming.erase(file)) return false;
    bool loaded = false;
    for (auto& [slot, s] : standIns) {
        if (s.file != file) continue;
        s.real = inner->LoadClip(file);
        loaded = static_cast<bool>(s.real);
        // `erase` returns the next iterator, so only skipped entries are stepped over by hand.
        for (auto w = waiting.begin(); w != waiting.end();) {
            if (w->second.clip.slot != slot) {
                ++w;
                continue;
            }
            if (s.real) inner->Play(w->second.source, s.real, w->second.loop);
            w = waiting.erase(w);
        }
    }
    return loaded;
}

void LateSounds::DestroySource(SourceId s) {
    waiting.erase(s.slot);
    inner->DestroySource(s);
}

void LateSounds::PlayOneShot(SourceId s, ClipId clip, float volumeScale) {
    // An effect that is not there yet is simply not heard.
    if (ClipId r = Real(clip)) inner->PlayOneShot(s, r, volumeScale);
}

void LateSounds::Play(SourceId s, ClipId clip, bool loop) {
    // Drops the source's earlier request, which Arrived would otherwise start over this clip.
    waiting.erase(s.slot);
    if (ClipId r = Real(clip)) {
        inner->Play(s, r, loop);
        return;
    }
    if (clip.slot < kFirstStandIn) return;
    inner->Stop(s);  // it replaces what the source played before
    waiting[s.slot] = {s, clip, loop};
}

void LateSounds::Stop(SourceId s) {
    waiting.erase(s.slot);
    inner->Stop(s);
}

bool LateSounds::IsPlaying(SourceId s) const { return waiting.count(s.slot) > 0 || inner->IsPlaying(s); }

}  // namespace ts::web

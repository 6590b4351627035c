#pragma once
// Sounds whose files arrive after the game has started (the browser build makes its music loop in
// the page while the menu already shows): a clip of such a file loads at once as a stand-in, a
// source asked to play it waits, and when the file arrives the clip is loaded and the waiting
// sources start. Everything else goes straight to the Audio it wraps.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Audio.h"

namespace ts::web {

class LateSounds : public Audio {
public:
    explicit LateSounds(std::unique_ptr<Audio> inner) : inner(std::move(inner)) {}

    // `file` (a full path) is still being made; a LoadClip of it gives a stand-in until Arrived.
    void Expect(const std::string& file) { coming.insert(file); }
    // The file is written: its clip is loaded, and the sources that were asked to play it start.
    // A file that cannot be loaded leaves them silent; false then (the caller logs it).
    bool Arrived(const std::string& file);

    ClipId LoadClip(const std::string& filePath) override;
    SourceId CreateSource() override { return inner->CreateSource(); }
    void DestroySource(SourceId s) override;
    void PlayOneShot(SourceId s, ClipId clip, float volumeScale) override;
    void Play(SourceId s, ClipId clip, bool loop) override;
    void Stop(SourceId s) override;
    void SetPitch(SourceId s, float pitch) override { inner->SetPitch(s, pitch); }
    void SetVolume(SourceId s, float volume) override { inner->SetVolume(s, volume); }
    void SetMute(SourceId s, bool mute) override { inner->SetMute(s, mute); }
    [[nodiscard]] bool IsPlaying(SourceId s) const override;
    void Update() override { inner->Update(); }

private:
    struct StandIn {
        std::string file;
        ClipId real;  // empty until the file arrived and loaded
    };
    struct Waiting {
        SourceId source;
        ClipId clip;
        bool loop;
    };
    // Stand-in ids from the top of the slot range, clear of the wrapped Audio's own.
    static constexpr uint32_t kFirstStandIn = 0x80000000u;
    // The clip to hand on: `c` itself, or the loaded clip of a stand-in (empty while it waits).
    [[nodiscard]] ClipId Real(ClipId c) const;

    std::unique_ptr<Audio> inner;
    std::set<std::string> coming;
    std::map<uint32_t, StandIn> standIns;  // by slot
    std::map<uint32_t, Waiting> waiting;   // by source slot
};

}  // namespace ts::web

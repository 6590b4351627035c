#pragma once
// Sound playback: clips loaded by asset path, sources with one-shot play, looping play, pitch,
// volume and mute.
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// A clip or a source of an Audio: a slot and a generation, as object handles are. Once its
// source is destroyed an id names nothing, also after the slot has been given to a new source;
// every call with such an id (or the empty id {}) does nothing.
template <class Tag>
struct AudioHandle {
    uint32_t slot = 0;  // 1 and up; 0 is the empty id
    uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const AudioHandle&) const = default;
};
using ClipId = AudioHandle<struct ClipTag>;
using SourceId = AudioHandle<struct SourceTag>;

// What an Audio keeps behind the ids of one kind. Add reuses a freed slot with the next
// generation; Find gives nullptr for a stale or empty id. Pointers from Find stay valid until
// the next Add.
template <class Id, class T>
class AudioSlots {
public:
    Id Add(T value) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].alive) return Fill(i, std::move(value));
        entries.push_back({});
        return Fill(entries.size() - 1, std::move(value));
    }
    // The id and every copy of it name nothing from now on.
    void Remove(Id id) {
        if (Entry* e = EntryOf(id)) {
            e->alive = false;
            e->value = T{};
        }
    }
    [[nodiscard]] T* Find(Id id) {
        Entry* e = EntryOf(id);
        return e ? &e->value : nullptr;
    }
    [[nodiscard]] const T* Find(Id id) const { return const_cast<AudioSlots*>(this)->Find(id); }

private:
    struct Entry {
        T value{};
        uint32_t generation = 0;
        bool alive = false;
    };
    Id Fill(size_t i, T value) {
        Entry& e = entries[i];
        e.value = std::move(value);
        e.alive = true;
        ++e.generation;
        return Id{static_cast<uint32_t>(i + 1), e.generation};
    }
    Entry* EntryOf(Id id) {
        if (id.slot == 0 || id.slot > entries.size()) return nullptr;
        Entry& e = entries[id.slot - 1];
        return e.alive && e.generation == id.generation ? &e : nullptr;
    }
    std::vector<Entry> entries;  // index = slot - 1
};

class Audio {
public:
    virtual ~Audio() = default;
    // Loads a WAV file (full path); the empty id when it is missing or not a sound (logged by the caller).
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
    std::vector<Play> plays;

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
    [[nodiscard]] float Pitch(SourceId s) const;
    [[nodiscard]] bool Muted(SourceId s) const;
    [[nodiscard]] float Volume(SourceId s) const;
    // The asset file name of a clip id (for tests): "touch", "move", ...
    [[nodiscard]] std::string ClipName(ClipId id) const;

private:
    struct Source {
        float pitch = 1;
        float volume = 1;
        bool muted = false;
        bool playing = false;
    };
    AudioSlots<ClipId, std::string> clips;  // the file of each clip
    AudioSlots<SourceId, Source> sources;
};

}  // namespace ts

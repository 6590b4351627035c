#include "sound/SoundManager.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/EventManager.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"

namespace ts {

namespace {
AudioSource* SourceOf(GameObject& owner, const std::string& childName) {
    GameObject* child = owner.FindChild(childName);
    return child ? child->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

void SoundManager::Awake() {
    audio = SourceOf(gameObject(), effectsChild);
    audioMusic = SourceOf(gameObject(), musicChild);
    if (instance && instance != this) {
        // A copy (the sound player's scene was loaded again): it goes, and must not start a
        // second music stream in the meantime. Its children wake after it, so this holds.
        for (AudioSource* s : {audio, audioMusic})
            if (s) {
                s->playOnAwake = false;
                if (s->Source()) s->Stop();
            }
        engine().Destroy(&gameObject());
        return;
    }
    instance = this;
    engine().KeepOnLoad(&gameObject());
    if (audio) effectsBase = audio->volume;
    if (audioMusic) musicBase = audioMusic->volume;
    if (!audio) engine().LogLine("SoundManager: no effects source (child \"" + effectsChild + "\"); effects stay silent");
    if (!audioMusic) engine().LogLine("SoundManager: no music source (child \"" + musicChild + "\")");
    touchSound = Load("Sounds/touch");
    shuhSound = Load("Sounds/shuh1");
    moveSound = Load("Sounds/move");
    boxSound = Load("Sounds/action1");
    finishSound = Load("Sounds/finish");
    // The switch and the volumes as the player left them.
    if (engine().GetPreferences().GetInt(prefkeys::kSound, 1) == 0)
        for (AudioSource* s : {audio, audioMusic})
            if (s) s->SetMute(true);
    ApplyVolumes();
}

void SoundManager::ApplyVolumes() {
    const Preferences& prefs = engine().GetPreferences();
    // The player's share of the mix the sources were made with.
    if (audio) audio->SetVolume(effectsBase * static_cast<float>(StoredVolume(prefs, prefkeys::kSoundVolume)) / 100.f);
    if (audioMusic)
        audioMusic->SetVolume(musicBase * static_cast<float>(StoredVolume(prefs, prefkeys::kMusicVolume)) / 100.f);
}

ClipId SoundManager::Load(const std::string& path) {
    std::string file = engine().GetAssets().Resolve(path, ".wav");
    ClipId id = file.empty() ? ClipId{} : engine().GetAudio().LoadClip(file);
    if (!id) engine().LogLine("SoundManager: sound \"" + path + "\" is missing or not a WAV sound; it stays silent");
    return id;
}

void SoundManager::OnEnable() {
    soundSubscription = EventManager::OnSoundEvent().Listen(MakeHandler(this, &SoundManager::OnSound));
}

void SoundManager::OnDisable() { soundSubscription.Reset(); }

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SoundManager::PlayOnce(ClipId clip) {
    if (audio && clip) audio->PlayOneShot(clip, 1.f);
}

void SoundManager::OnSound(std::string name, float pinch) {
    if (name == "enable") Enable();
    if (name == "volume") ApplyVolumes();
    if (name == "shuh") PlayOnce(shuhSound);
    if (name == "move") {
        if (audio) audio->SetPitch(pinch);
        PlayOnce(moveSound);
    }
    if (name == "touch") PlayOnce(touchSound);
    if (name == "box") PlayOnce(boxSound);
    if (name == "finish" && audio) {
        // A tune played at the last flight's pitch would be out of tune: it plays at its own, and
        // the pitch that "move" left stays for the sounds after it.
        const float kept = audio->Pitch();
        audio->SetPitch(1.f);
        PlayOnce(finishSound);
        audio->SetPitch(kept);
    }
}

void SoundManager::Enable() {
    if (!audio) return;
    const bool muted = audio->Muted();
    audio->SetMute(!muted);
    if (audioMusic) audioMusic->SetMute(!muted);
    engine().GetPreferences().SetInt(prefkeys::kSound, muted ? 1 : 0);
}

}  // namespace ts

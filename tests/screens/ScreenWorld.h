#pragma once
// A headless world on the game's real scene assets, with the sounds the screens ask for.
#include <string>
#include <vector>

#include "play/EventManager.h"
#include "support/Files.h"
#include "support/TestWorld.h"

namespace ts::test {

// Records every sound request of the event bus while it lives.
class SoundLog {
public:
    SoundLog() : subscription(EventManager::OnSoundEvent().Listen(MakeHandler(this, &SoundLog::OnSound))) {}
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;
    void OnSound(std::string name, float pinch) {
        names.push_back(name);
        pitches.push_back(pinch);
    }
    // The names heard since the last Take.
    std::vector<std::string> Take() { return std::exchange(names, {}); }
    std::vector<std::string> names;
    std::vector<float> pitches;

private:
    Subscription subscription;
};

struct ScreenWorld {
    TestWorld w;
    SoundLog sounds;
    // `laterRoots` are searched after the shipped assets (the player's data folder).
    explicit ScreenWorld(ScreenSize size = {1280, 800}, std::vector<std::string> laterRoots = {})
        : w(size, 1.0 / 60.0, std::move(laterRoots)) {}

    // Loads a scene asset and runs its first frame (the screen's start).
    void Open(const std::string& scene) {
        EXPECT_TRUE(w->LoadSceneNow(scene)) << scene;
        w.Step();
    }
    [[nodiscard]] float H() { return static_cast<float>(w->Screen().height); }
    [[nodiscard]] float W() { return static_cast<float>(w->Screen().width); }
    [[nodiscard]] float Y(const std::string& name) { return w->Find(name)->Position().y; }
    [[nodiscard]] float X(const std::string& name) { return w->Find(name)->Position().x; }
    // Seconds of game time until the scene changes from the current one (or -1).
    double SecondsUntilSceneChange(int maxFrames = 300) {
        const std::string now = w->SceneName();
        const double t0 = w->Clock();
        if (!w.StepUntil([&] { return w->SceneName() != now; }, maxFrames)) return -1;
        return w->Clock() - t0;
    }
    // Presses the button in the next frame and runs that frame.
    void PressNow(const std::string& name) {
        w.Press(name);
        w.Step();
    }
    void BackNow() {
        w.Back();
        w.Step();
    }
    // Saves copies of a shipped Small form as the player's forms Small<from> .. Small<to> in
    // `data` (a folder passed as a later root).
    static void SaveSmallForms(const ScratchDir& data, int from, int to) {
        const std::string shipped = ReadFile(std::string(TWINSTACK_ASSET_DIR) + "/Prefabs/Forms/Small/Small2.json");
        auto form = nlohmann::ordered_json::parse(shipped);
        for (int n = from; n <= to; ++n) {
            form["name"] = "Small" + std::to_string(n);
            data.Write("Prefabs/Forms/Small/Small" + std::to_string(n) + ".json", form.dump());
        }
    }
    int ThemeObjects() {
        int n = 0;
        for (auto& o : w->Objects()) n += (o->tag == "Theme" && !o->PendingRemoval()) ? 1 : 0;
        return n;
    }
};

}  // namespace ts::test

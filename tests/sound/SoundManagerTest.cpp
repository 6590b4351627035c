// The sound player: its name table, the pitch that "move" leaves on the effects source, the
// sound switch over both sources, the looping music, and the copy that removes itself.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/AudioSource.h"
#include "platform/Preferences.h"
#include "play/EventManager.h"
#include "sound/SoundManager.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using test::TestWorld;
using json = nlohmann::ordered_json;

// A scene with one sound player and two child sources, effects and music, is loaded into a
// headless world. Requests go in by name through EventManager::Sound, and the tests read the
// outcome from the silent audio: its list of plays, with clip, pitch and mute state, and the
// present state of each source. The scene must be loaded before a request is sent, because the
// player that answers comes from it. Pitch and mute state outlast a single request, so a test that
// needs a clean start makes a new world.
struct SoundWorld {
    TestWorld w;
    explicit SoundWorld(float effectsPitch = 1.f) {
        // The test's own folder is searched before the shipped assets, so these tiny files are
        // found first. They carry clip names, which differ from request names in two cases: "shuh"
        // plays shuh1 and "box" plays action1.
        for (const char* s : {"touch", "shuh1", "move", "action1", "finish", "music"})
            w.WriteText(std::string("Sounds/") + s + ".wav", "RIFF");
        w.WriteAsset("scenes/Sound", SoundScene(effectsPitch));
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(w->LoadSceneNow("Sound"));
        w.Step();
    }
    static json SoundScene(float pitch) {
        json scene = json::parse(R"({"objects": [{"name": "SoundManager", "components": {"SoundManager": {}},
            "children": [
              {"name": "Effects", "components": {"AudioSource": {}}},
              {"name": "Music", "components": {"AudioSource": {"clip": "Sounds/music", "loop": true, "playOnAwake": true}}}
            ]}]})");
        // Child 0 is the effects source, so the order of the children in the text above matters;
        // the music source keeps its own pitch.
        scene["objects"][0]["children"][0]["components"]["AudioSource"]["pitch"] = pitch;
        return scene;
    }
    SoundManager* sm() { return SoundManager::GetInstance(); }
    SourceId effects() { return sm()->EffectsSource()->Source(); }
    SourceId music() { return sm()->MusicSource()->Source(); }
    // One-shot plays on the effects source since `from`, as clip names.
    std::vector<std::string> EffectPlays(size_t from = 0) {
        // The looping music is not a one-shot and is left out. Pass the length of the play list
        // taken before a request to see only what that request played.
        std::vector<std::string> out;
        for (size_t i = from; i < w.audio.plays.size(); ++i)
            if (w.audio.plays[i].oneShot && w.audio.plays[i].source == effects()) out.push_back(w.audio.ClipName(w.audio.plays[i].clip));
        return out;
    }
};

TEST(SoundManager, PlaysEachNameOnTheEffectsSourceAndIgnoresOthers) {
    struct Case {
        const char* name;
        std::vector<std::string> plays;
    };
    // Names must match exactly: "Touch" and the clip name "shuh1" play nothing, and "enable " with
    // a trailing space does not work the switch, which the mute checks below confirm.
    std::vector<Case> cases = {{"shuh", {"shuh1"}}, {"move", {"move"}},  {"touch", {"touch"}}, {"box", {"action1"}}, {"finish", {"finish"}},
                               {"Touch", {}},       {"BOX", {}},         {"shuh1", {}},        {"", {}},
                               {"enable ", {}},     {"unknown", {}}};
    for (auto& c : cases) {
        SoundWorld s;
        ASSERT_NE(s.sm(), nullptr);
        // Loading the scene has already recorded the music's play, so counting starts after it.
        size_t before = s.w.audio.plays.size();
        EventManager::Sound(c.name, 1.f);
        EXPECT_EQ(s.EffectPlays(before), c.plays) << '"' << c.name << '"';
        EXPECT_FALSE(s.w.audio.Muted(s.effects())) << c.name;
        EXPECT_FALSE(s.w.audio.Muted(s.music())) << c.name;
        EXPECT_EQ(s.w.audio.Pitch(s.effects()), 1.f) << c.name;
    }
}

TEST(SoundManager, MovePitchStaysOnTheSourceForLaterSounds) {
    SoundWorld s(0.9f);
    EventManager::Sound("touch", 1.3f);  // not "move": its pitch argument is ignored
    EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 0.9f) << "before the first move, the configured pitch";
    EventManager::Sound("move", 0.8f);
    EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 0.8f);
    for (const char* n : {"touch", "box", "shuh"}) {
        EventManager::Sound(n, 1.f);
        EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 0.8f) << n;
    }
    EventManager::Sound("move", 1.05f);
    EventManager::Sound("box", 1.f);
    EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 1.05f);
    // The won board's tune keeps its own pitch and leaves the move's for the sounds after it.
    EventManager::Sound("finish", 1.f);
    EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 1.f);
    EventManager::Sound("touch", 1.f);
    EXPECT_FLOAT_EQ(s.w.audio.plays.back().pitch, 1.05f);
}

TEST(SoundManager, EnableTogglesBothSourcesFromTheEffectsState) {
    struct Case {
        bool effectsMuted, musicMuted;
        bool after;  // both sources after one "enable"
    };
    // The new state is the opposite of the effects source's, given to both sources. With effects
    // muted and music on, both end up on; flipping each by itself would only swap them.
    for (Case c : {Case{false, false, true}, Case{true, true, false}, Case{true, false, false}, Case{false, true, true}}) {
        SoundWorld s;
        s.sm()->EffectsSource()->SetMute(c.effectsMuted);
        s.sm()->MusicSource()->SetMute(c.musicMuted);
        EventManager::Sound("enable", 1.f);
        EXPECT_EQ(s.w.audio.Muted(s.effects()), c.after);
        EXPECT_EQ(s.w.audio.Muted(s.music()), c.after);
        // The sources agree by now, so the second switch brings the effects source back to where
        // it began and the music follows it.
        EventManager::Sound("enable", 1.f);
        EXPECT_EQ(s.w.audio.Muted(s.effects()), !c.after) << "two switches give the state before them";
        EXPECT_EQ(s.w.audio.Muted(s.music()), !c.after);
    }
    // Sounds asked for while switched off are played muted (heard as nothing).
    SoundWorld s;
    EventManager::Sound("enable", 1.f);
    EventManager::Sound("touch", 1.f);
    EXPECT_TRUE(s.w.audio.plays.back().muted);
    // The default of 1 differs from the expected 0, so this passes only if the value was really
    // stored.
    EXPECT_EQ(s.w->GetPreferences().GetInt("sound", 1), 0) << "the switch is stored for the next start";
}

TEST(SoundManager, MusicLoopsAndASecondPlayerRemovesItself) {
    SoundWorld s;
    // Counts plays on any source that are not one-shots, so music started by a second player would
    // show up too.
    auto musicPlays = [&] {
        int n = 0;
        for (auto& p : s.w.audio.plays)
            if (!p.oneShot) {
                ++n;
                EXPECT_TRUE(p.loop);
            }
        return n;
    };
    EXPECT_EQ(musicPlays(), 1);
    SoundManager* first = s.sm();
    EventManager::Sound("enable", 1.f);  // off
    // Loading the same scene again brings in a second player while the first is still alive; the
    // frames that follow give the copy time to remove itself.
    s.w->LoadScene("Sound");
    s.w.Step(2);
    EXPECT_EQ(s.sm(), first) << "the first player is kept";
    int players = 0;
    // All objects are searched, since GetInstance would not reveal a second player.
    for (auto& o : s.w->Objects()) players += o->GetComponent<SoundManager>() ? 1 : 0;
    EXPECT_EQ(players, 1) << "the copy removed itself";
    EXPECT_EQ(musicPlays(), 1) << "the copy started no second music";
    // A copy still listening would have each request handled twice.
    EXPECT_EQ(EventManager::OnSoundEvent().Count(), 1u) << "only the kept player listens";
    EXPECT_TRUE(s.w.audio.Muted(s.effects())) << "the switch lasts across scenes";
    size_t before = s.w.audio.plays.size();
    EventManager::Sound("box", 1.f);
    EXPECT_EQ(s.EffectPlays(before), std::vector<std::string>{"action1"}) << "its clips are still loaded";
}

TEST(SoundManager, APlayerWithoutItsSourcesIsLoggedAndStaysQuiet) {
    TestWorld w;
    ASSERT_TRUE(w.Scene("Bare", json::parse(R"({"objects": [{"name": "SoundManager", "components": {"SoundManager": {}}}]})")));
    EXPECT_TRUE(w.log.Contains("no effects source"));
    // Both sounds and the switch are sent, as either would otherwise use a source that is not
    // there.
    for (const char* n : {"touch", "move", "box", "shuh", "enable"}) EventManager::Sound(n, 0.7f);
    EXPECT_TRUE(w.audio.plays.empty());
}

}  // namespace
}  // namespace ts

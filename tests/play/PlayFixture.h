#pragma once
// A game screen on a small fixture form: the real "GameScene" scene with a form written into the
// test's private asset folder and chosen through the stored "size" and "form".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/EventManager.h"
#include "play/GameScene.h"
#include "support/TestWorld.h"

namespace ts::test {

// One tile of a fixture form: grid position (world units at scale 1), layer (z = -layer), face id.
struct FixtureTile {
    float x, y;
    int layer;
    int type;
};

inline nlohmann::ordered_json FormJson(const std::string& name, const std::vector<FixtureTile>& tiles) {
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    int order = 0;
    for (const auto& t : tiles)
        children.push_back({{"prefab", "Prefabs/Bone"},
                            {"position", {t.x, t.y, -static_cast<float>(t.layer)}},
                            {"components",
                             {{"SpriteRenderer", {{"order", t.layer * 90 + order++}}},
                              {"Bone", {{"type", t.type}, {"layer", t.layer}}}}}});
    return {{"name", name}, {"tag", "Form"}, {"position", {0, 0, 0}}, {"components", nlohmann::ordered_json::object()},
            {"children", {{{"name", "Layer0"}, {"children", children}}}}};
}

// Records what the event bus carries while it lives.
struct BusRecorder {
    std::vector<std::string> events;  // "backlight", "checkFinish", "sound:NAME"
    std::vector<float> pitches;       // of the sounds, in order
    BusRecorder()
        : backlight(EventManager::OnBacklightEvent().Listen(MakeHandler(this, &BusRecorder::OnBacklight))),
          checkFinish(EventManager::OnCheckFinishEvent().Listen(MakeHandler(this, &BusRecorder::OnCheckFinish))),
          sound(EventManager::OnSoundEvent().Listen(MakeHandler(this, &BusRecorder::OnSound))) {}
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;
    void OnBacklight() { events.push_back("backlight"); }
    void OnCheckFinish() { events.push_back("checkFinish"); }
    void OnSound(std::string name, float pitch) {
        events.push_back("sound:" + name);
        pitches.push_back(pitch);
    }
    [[nodiscard]] int Count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }

private:
    Subscription backlight, checkFinish, sound;
};

class PlayWorld : public TestWorld {
public:
    // Writes the form "Test<n>" of size "Test" and opens the game screen on it.
    explicit PlayWorld(const std::vector<FixtureTile>& tiles, ScreenSize size = {1280, 800}, int n = 1)
        : TestWorld(size) {
        WriteAsset("Prefabs/Forms/Test/Test" + std::to_string(n), FormJson("Test" + std::to_string(n), tiles));
        prefs.SetString("size", "Test");
        prefs.SetInt("form", n);
        Open();
    }
    PlayWorld() : TestWorld() {}  // the stored preferences pick the form; call Open()

    void Open() {
        EXPECT_TRUE(engine->LoadSceneNow("GameScene"));
        Step();  // the screen starts: deal and fly-in
    }
    // Runs until every tile has reached its place (and the first highlight has run).
    void Settle() {
        Step(5);
        ASSERT_TRUE(StepUntil([&] {
            for (auto* t : Tiles())
                if (t->GetComponent<Bone>()->Motion().moveToPosition) return false;
            return true;
        }));
        Step(70);  // past the first highlight (1 s after the start) and its fades
    }

    [[nodiscard]] std::vector<GameObject*> Tiles() const { return engine->FindAllWithTag("Bone"); }
    [[nodiscard]] GameObject* Tile(size_t i) const { return Tiles().at(i); }
    [[nodiscard]] Bone* B(size_t i) const { return Tile(i)->GetComponent<Bone>(); }
    [[nodiscard]] Color ColourOf(size_t i) const { return Tile(i)->GetComponent<SpriteRenderer>()->colour; }
    [[nodiscard]] GameScene* GS() const { return engine->FindComponent<GameScene>(); }
    // Sets the dealt faces directly, so a test knows which tiles pair.
    void SetFaces(const std::vector<std::pair<int, int>>& typeAndGroup) {
        for (size_t i = 0; i < typeAndGroup.size(); ++i) {
            B(i)->type = typeAndGroup[i].first;
            B(i)->group = typeAndGroup[i].second;
        }
    }
    // Taps the centre of tile i and runs that frame.
    void TapTile(size_t i) { TapObject(Tile(i)); }
    void TapObject(GameObject* o) {
        Vec3 p = o->Position();
        TapWorld({p.x, p.y});
        Step();
    }
    // Presses a UI button of the screen by name and runs that frame.
    void PressNow(const std::string& name) {
        Press(name);
        Step();
    }
};

inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

}  // namespace ts::test

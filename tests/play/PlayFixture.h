#pragma once
// A game screen on a small fixture form: the real "GameScene" scene with a form written into the
// test's private asset folder and chosen through the stored "size" and "form".
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/FreeTileRules.h"
#include "play/EventManager.h"
#include "play/GameScene.h"
#include "play/Solver.h"
#include "support/TestWorld.h"

namespace ts::test {

// One tile of a fixture form: grid position (world units at scale 1), layer (z = -layer), face id.
// A tile as a form file places it (its layer at the file's thin step).
struct FixtureTile {
    float x, y;
    int layer;
    int type;
    // Where the board puts it: its layer raised to the drawn step.
    [[nodiscard]] Vec3 OnBoard(float scale = 1) const {
        const Vec2 up = FormRaise(-static_cast<float>(layer));
        return {(x + up.x) * scale, (y + up.y) * scale, -static_cast<float>(layer)};
    }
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
    // Writes the form "Test<n>" of size "Test" and opens the game screen on it, at the form's own
    // scale: fixture forms are a handful of tiles placed in world units, and the tests measure
    // them there (the board filling the view has tests of its own).
    explicit PlayWorld(const std::vector<FixtureTile>& tiles, ScreenSize size = {1280, 800}, int n = 1)
        : TestWorld(size) {
        AtFormScale();
        WriteAsset("Prefabs/Forms/Test/Test" + std::to_string(n), FormJson("Test" + std::to_string(n), tiles));
        prefs.SetString("size", "Test");
        prefs.SetInt("form", n);
        Open();
    }
    PlayWorld() : TestWorld() { AtFormScale(); }  // the stored preferences pick the form; call Open()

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
    // Sets the dealt faces directly, so a test knows which tiles pair, and tells the screen.
    void SetFaces(const std::vector<std::pair<int, int>>& typeAndGroup) {
        for (size_t i = 0; i < typeAndGroup.size(); ++i) {
            B(i)->type = typeAndGroup[i].first;
            B(i)->group = typeAndGroup[i].second;
        }
        GS()->ReadBoardFromTiles();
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

// Three free pairs side by side: A, B and C (faces 1, 2 and 3 once kThreePairFaces are set).
inline const std::vector<FixtureTile> kThreePairs{{-5, 0, 0, 1}, {-3, 0, 0, 1}, {-1, 0, 0, 2},
                                           {1, 0, 0, 2},  {3, 0, 0, 3},  {5, 0, 0, 3}};
inline const std::vector<std::pair<int, int>> kThreePairFaces{{1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}};

// The faces lying in the tray, as letters in order ("AA"; "" for an empty tray).
inline std::string Tray(PlayWorld& w) {
    std::string out;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->inBox) out += static_cast<char>('A' + b->type - 1);
    std::sort(out.begin(), out.end());
    return out;
}

// Every tile in play at its place or lying in the tray (none flying, waiting or shuffling).
inline bool Resting(PlayWorld& w) {
    for (GameObject* o : w.Tiles()) {
        const Bone* b = o->GetComponent<Bone>();
        const BoneMotion& m = b->Motion();
        if (m.move || m.moveToBox || m.moveToPosition || m.shuffleForward || m.shuffleBack) return false;
        if (!b->active && !b->inBox) return false;  // between its flight and the move into the tray
    }
    return true;
}

// Plays `moves` on a board of pairs A, B, C ... (faces 1, 2, 3 ...): "A" takes pair A, "S"
// shuffles, "u" undoes, "~" waits until every tile rests, "+12" runs 12 frames, "=AA" expects
// the tray to show pair A ("=" an empty tray).
inline void PlayTray(PlayWorld& w, const std::string& moves) {
    std::istringstream in(moves);
    for (std::string m; in >> m;) {
        SCOPED_TRACE("at \"" + m + "\" of \"" + moves + "\"");
        if (m == "~") {
            ASSERT_TRUE(w.StepUntil([&] { return Resting(w); }, 600));
        } else if (m == "u") {
            w.PressNow("Undo");
        } else if (m[0] == '+') {
            w.Step(std::stoi(m.substr(1)));
        } else if (m == "S") {
            w.PressNow("Shuffle");
        } else if (m[0] == '=') {
            EXPECT_EQ(Tray(w), m.substr(1));
        } else {
            const int type = m[0] - 'A' + 1;
            std::vector<GameObject*> pair;
            for (GameObject* o : w.Tiles())
                if (Bone* b = o->GetComponent<Bone>(); b->active && b->type == type) pair.push_back(o);
            ASSERT_EQ(pair.size(), 2u);
            w.TapObject(pair[0]);
            w.TapObject(pair[1]);
            ASSERT_FALSE(pair[1]->GetComponent<Bone>()->active) << "taken";
        }
    }
}

inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

// The tiles in play as the form checker's records, in tile-list order; flowers and seasons match
// within their group, so each group gets one id for the solver.
inline std::vector<formcheck::Tile> SolverTiles(PlayWorld& w) {
    std::vector<formcheck::Tile> out;
    for (GameObject* o : w.Tiles()) {
        Bone* b = o->GetComponent<Bone>();
        if (!b->active) continue;
        const Rect r = o->GetComponent<BoxCollider>()->WorldBounds();
        formcheck::Tile t;
        t.x = r.Center().x;
        t.y = r.Center().y;
        t.z = o->Position().z;
        t.w = r.Width();
        t.h = r.Height();
        t.type = b->group >= 1 ? 1000 + b->group : b->type;
        out.push_back(t);
    }
    return out;
}

}  // namespace ts::test

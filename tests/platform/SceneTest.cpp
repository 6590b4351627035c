// Scenes and objects: loading from data, deferred removal, objects kept across loads,
// hooks in order, templates with overrides, and bad data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;
using test::TestWorld;

// Records its hooks into a shared list.
class Probe : public Component {
    TS_COMPONENT(Probe)
public:
    // Static because the engine creates Probes from scene data, so a test has no chance to pass a
    // list to an instance. While it is null, hooks run but record nothing.
    static inline std::vector<std::string>* journal = nullptr;
    int value = 0;
    std::string label;
    void Fields(FieldVisitor& v) override {
        // These names are the keys under "Probe" in the scene and template data. A key that is
        // absent leaves the member as it was, which is how a template's label survives an override
        // that sets only value.
        v.Field("value", value);
        v.Field("label", label);
    }
    void Note(const char* hook) {
        // The name is read when the hook runs, so entries look like "a.Awake" and a renamed object
        // would be listed under its new name.
        if (journal) journal->push_back(gameObject().name + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Gives each test its own world and an empty journal, with Probe known to the registry before any
// scene or template names it.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.registry.Register<Probe>();
        Probe::journal = &journal;
    }
    // Runs before the fixture's members are destroyed. The journal is declared after the world and
    // so dies first; a hook called while the world is torn down would otherwise write to a dead
    // vector.
    void TearDown() override { Probe::journal = nullptr; }
    TestWorld w;
    std::vector<std::string> journal;
};

TEST_F(SceneTest, HooksRunInTheDocumentedOrder) {
    ASSERT_TRUE((w.Scene("S", {{"objects", json::array({{{"name", "a"}, {"components", {{"Probe", json::object()}}}}})}})));
    // Awake and OnEnable have run by the time the load returns; Start waits for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    w.Step(2);
    // Two frames give one Start, ahead of the first Update, and two Updates.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
    journal.clear();
    w->Find("a")->SetActive(false);
    w.Step();
    // Find also returns objects that are switched off, which this line depends on.
    w->Find("a")->SetActive(true);
    w->Destroy(w->Find("a"));
    w.Step();
    // The frame spent switched off adds no Update, and switching on again brings OnEnable but no
    // second Start. The Update before the last OnDisable shows that an object marked for removal
    // still takes part in its final frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(SceneTest, RemovalIsDeferredToTheEndOfTheFrame) {
    ASSERT_TRUE((w.Scene("S", {{"objects", json::array({{{"name", "p"}, {"tag", "T"},
                                                        {"children", json::array({{{"name", "c"}, {"tag", "T"}}})}}})}})));
    GameObject* p = w->Find("p");
    ObjectRef ref = p->Ref();
    ObjectRef child = w->Find("c")->Ref();
    w->Destroy(p);
    EXPECT_EQ(w->Find("p"), p) << "still found in the frame of the request";
    // Parent and child both carry the tag "T", so a count of 2 shows that neither has left yet.
    EXPECT_EQ(w->FindAllWithTag("T").size(), 2u);
    EXPECT_TRUE(ref.IsValid());
    w.Step();
    EXPECT_EQ(w->Find("p"), nullptr);
    EXPECT_EQ(w->Find("c"), nullptr) << "children go with their parent";
    EXPECT_FALSE(ref.IsValid());
    EXPECT_FALSE(child.IsValid());
    // A new object in the freed slot is not reached through the old handle.
    GameObject* n = w->CreateObject("n");
    EXPECT_NE(ref.Get(), n);
}

TEST_F(SceneTest, ASceneLoadReplacesEverythingButKeptObjects) {
    w.WriteAsset("scenes/Next", {{"camera", {{"orthographicSize", 3.5}}},
                                 {"objects", json::array({{{"name", "fresh"}}})}});
    ASSERT_TRUE((w.Scene("First", {{"objects", json::array({{{"name", "keep"}, {"children", json::array({{{"name", "kid"}}})}},
                                                            {{"name", "gone"}, {"components", {{"Probe", json::object()}}}}})}})));
    // The child is marked instead of its root, so finding "keep" after the load shows that the
    // mark reaches upwards too.
    w->KeepOnLoad(w->Find("kid"));  // keeps its whole tree
    w->LoadScene("Next");
    EXPECT_EQ(w->SceneName(), "First") << "a load takes effect at the end of the frame";
    EXPECT_NE(w->Find("gone"), nullptr);
    w.Step();
    EXPECT_EQ(w->SceneName(), "Next");
    EXPECT_EQ(w->Find("gone"), nullptr);
    EXPECT_NE(w->Find("keep"), nullptr);
    EXPECT_NE(w->Find("kid"), nullptr);
    EXPECT_NE(w->Find("fresh"), nullptr);
    EXPECT_FLOAT_EQ(w->GetCamera().orthographicSize, 3.5f);
    EXPECT_EQ(w->Objects().front()->name, "keep") << "kept objects come first in scene order";
    EXPECT_NE(std::find(journal.begin(), journal.end(), "gone.OnDestroy"), journal.end());
}

TEST_F(SceneTest, AMissingOrBrokenSceneIsLoggedAndTheCurrentOneGoesOn) {
    ASSERT_TRUE((w.Scene("Here", {{"objects", json::array({{{"name", "still"}}})}})));
    // Written as raw text because a JSON value could not express a file that breaks off in the
    // middle.
    w.WriteText("scenes/Broken.json", "{ \"objects\": [ ");
    // A missing file, malformed JSON and a name that climbs out of the scenes folder. Each needs a
    // frame of its own, since a load is only carried out at the frame's end.
    for (std::string name : {"Nowhere", "Broken", "../etc/passwd"}) {
        w->LoadScene(name);
        w.Step();
        EXPECT_EQ(w->SceneName(), "Here");
        EXPECT_NE(w->Find("still"), nullptr);
    }
    EXPECT_TRUE(w.log.Contains("\"scenes/Nowhere\": not found"));
    EXPECT_TRUE(w.log.Contains("\"scenes/Broken\": malformed JSON"));
    EXPECT_TRUE(w.log.Contains("Scene \"../etc/passwd\" cannot be loaded"));
}

// Loads a scene at once from inside its own Update.
class Leaver : public Component {
    TS_COMPONENT(Leaver)
public:
    void Update() override {
        // Replacing the scene right here would destroy this object in the middle of its own
        // Update, and the next line would write to freed memory.
        engine().LoadSceneNow("Next");
        gameObject().name = "still here";  // the object must outlive the call
    }
};

TEST_F(SceneTest, ALoadAskedForDuringAFrameWaitsForItsEnd) {
    w.registry.Register<Leaver>();
    w.WriteAsset("scenes/Next", {{"objects", json::array({{{"name", "fresh"}}})}});
    ASSERT_TRUE((w.Scene("S", {{"objects", json::array({{{"name", "l"}, {"components", {{"Leaver", json::object()}}}}})}})));
    w.Step();
    EXPECT_EQ(w->SceneName(), "Next");
    EXPECT_NE(w->Find("fresh"), nullptr);
    // Searches for the new name, because Update renamed the object before the old scene went;
    // looking for "l" would find nothing even if the object had stayed.
    EXPECT_EQ(w->Find("still here"), nullptr);
}

TEST_F(SceneTest, TemplatesInstantiateWithOverridesAndFieldsFromData) {
    w.WriteAsset("Prefabs/Thing", {{"name", "Thing"}, {"tag", "Bone"},
                                   {"components", {{"Probe", {{"value", 3}, {"label", "base"}}},
                                                   {"SpriteRenderer", {{"sprite", "Images/x"}, {"order", 4}}}}}});
    // One child overrides the template's value of 3 with 7 and sets a position; the other names a
    // template that doesn't exist, which is logged and leaves the rest of the board intact.
    w.WriteAsset("Prefabs/Board", {{"name", "Board"},
                                   {"children", json::array({{{"prefab", "Prefabs/Thing"}, {"position", {1, 2, -1}},
                                                              {"components", {{"Probe", {{"value", 7}}}}}},
                                                             {{"prefab", "Prefabs/Missing"}}})}});
    GameObject* board = w->Instantiate("Prefabs/Board", {0.5f, 0, 0});
    ASSERT_NE(board, nullptr);
    auto things = w->FindAllWithTag("Bone");
    ASSERT_EQ(things.size(), 1u);
    auto* probe = things[0]->GetComponent<Probe>();
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(probe->label, "base") << "fields not overridden keep the template's value";
    EXPECT_EQ(things[0]->GetComponent<SpriteRenderer>()->order, 4);
    // The child's position is relative to the board: 0.5 + 1 = 1.5, 0 + 2 = 2 and 0 - 1 = -1.
    EXPECT_EQ(things[0]->Position(), (Vec3{1.5f, 2, -1}));
    EXPECT_TRUE(w.log.Contains("\"Prefabs/Missing\": not found"));

    w.WriteAsset("Prefabs/Odd", {{"name", "Odd"}, {"components", {{"Nope", json::object()}, {"Probe", {{"value", "x"}}}}}});
    // An unknown component or a value of the wrong type is logged, yet the object is still
    // created. Only a missing top-level template, as below, yields null.
    ASSERT_NE(w->Instantiate("Prefabs/Odd", {}), nullptr);
    EXPECT_TRUE(w.log.Contains("unknown component \"Nope\""));
    EXPECT_TRUE(w.log.Contains("field \"value\" should be an integer"));
    EXPECT_EQ(w->Instantiate("Prefabs/NotThere", {}), nullptr);
}

TEST_F(SceneTest, WorldTransformsFollowParents) {
    GameObject* root = w->CreateObject("root");
    GameObject* kid = w->CreateObject("kid", root);
    kid->SetLocalPosition({1, 0, -2});
    root->SetLocalScale({2, 2, 1});
    root->SetLocalPosition({1, 1, 0});
    // Scale applies before translation: x = 1 * 2 + 1 = 3, y = 0 * 2 + 1 = 1, z = -2 * 1 + 0 = -2.
    EXPECT_EQ(kid->Position(), (Vec3{3, 1, -2}));
    EXPECT_EQ(kid->WorldScale(), (Vec3{2, 2, 1}));
    root->SetLocalRotation(90);
    // A quarter turn counterclockwise takes the scaled offset (2, 0) to (0, 2), and adding the
    // root's (1, 1) gives (1, 3).
    EXPECT_NEAR(kid->Position().x, 1, 1e-5);
    EXPECT_NEAR(kid->Position().y, 3, 1e-5);
    // Sets a world position, so it has to be converted back through the root's scale, rotation and
    // translation.
    kid->SetPosition({0, 0, 0});
    EXPECT_NEAR(kid->Position().x, 0, 1e-5);
    EXPECT_NEAR(kid->Position().y, 0, 1e-5);
    kid->SetParent(nullptr);
    EXPECT_NEAR(kid->Position().x, 0, 1e-5);
    EXPECT_EQ(kid->WorldScale(), (Vec3{2, 2, 1})) << "reparenting keeps the world scale";
}

TEST_F(SceneTest, ActivityFollowsParentsThroughLoadsSwitchesAndMoves) {
    // a > b > c, with b switched off in the scene's data; c's Probe updates only while c is active.
    ASSERT_TRUE((w.Scene("S", {{"objects", json::array({{{"name", "a"},
                                                        {"children", json::array({{{"name", "b"}, {"active", false},
                                                                                   {"children", json::array({{{"name", "c"},
                                                                                                              {"components", {{"Probe", json::object()}}}}})}}})}}})}})));
    GameObject *a = w->Find("a"), *b = w->Find("b"), *c = w->Find("c");
    // Runs one frame and counts only that frame's updates of c.
    auto updates = [&] {
        journal.clear();
        w.Step();
        return std::count(journal.begin(), journal.end(), "c.Update");
    };
    // The steps build on one another, so their order matters. An object is active when its own
    // switch and those of all its ancestors are on: c moved to the top becomes active although a
    // is still off, and c switched on under b stays inactive because b is off.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool aOn, bOn, cOn;
    } steps[] = {
        {"as loaded", [] {}, true, false, false},
        {"b on", [&] { b->SetActive(true); }, true, true, true},
        {"a off", [&] { a->SetActive(false); }, false, false, false},
        {"c moved to the top", [&] { c->SetParent(nullptr); }, false, false, true},
        {"c moved under the switched-off a", [&] { c->SetParent(a); }, false, false, false},
        {"a on again", [&] { a->SetActive(true); }, true, true, true},
        {"c off itself, then b off", [&] { c->SetActive(false), b->SetActive(false); }, true, false, false},
        {"c on under the switched-off b", [&] { c->SetParent(b), c->SetActive(true); }, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Checked before a frame runs, so a switch or move must take effect at once.
        EXPECT_EQ(a->ActiveInHierarchy(), s.aOn);
        EXPECT_EQ(b->ActiveInHierarchy(), s.bOn);
        EXPECT_EQ(c->ActiveInHierarchy(), s.cOn);
        EXPECT_EQ(updates(), s.cOn ? 1 : 0);
    }
}

TEST_F(SceneTest, RaycastPicksTheColliderNearestTheViewer) {
    // Makes a collider reaching 0.35 to each side of its centre and 0.44 above and below it,
    // before rotation.
    auto tile = [&](const char* name, Vec3 p, float rot, bool active = true) {
        GameObject* o = w->CreateObject(name);
        o->SetPosition(p);
        o->SetLocalRotation(rot);
        o->AddComponent<BoxCollider>()->size = {0.7f, 0.88f};
        o->SetActive(active);
        return o;
    };
    tile("low", {0, 0, 0}, 0);
    tile("high", {0.2f, 0.1f, -1}, 0);
    // Lies nearest of all, since a lower z is closer to the viewer, and would win the first two
    // raycasts if inactive objects were not skipped.
    tile("hidden", {0, 0, -3}, 0, false);
    tile("far", {5, 5, 0}, 45);
    ASSERT_NE(w->Raycast({0.1f, 0.1f}), nullptr);
    EXPECT_EQ(w->Raycast({0.1f, 0.1f})->gameObject().name, "high");
    // Inside "low", but left of "high", whose left edge is at 0.2 - 0.35 = -0.15.
    EXPECT_EQ(w->Raycast({-0.3f, -0.4f})->gameObject().name, "low");
    EXPECT_EQ(w->Raycast({2, 2}), nullptr);
    // A rotated box reports the axis-aligned box around its outline: wider than the box itself.
    Rect r = w->Find("far")->GetComponent<BoxCollider>()->WorldBounds();
    // At 45 degrees both sides add to the width: (0.7 + 0.88) * 0.7071 is about 1.117.
    EXPECT_NEAR(r.Width(), (0.7f + 0.88f) * std::sqrt(0.5f), 1e-4);
    // The raycast tests that surrounding box, not the rotated outline. The point is 0.5 from the
    // centre on each axis, within the half width of about 0.559, but about 0.707 away along one of
    // the box's own axes, beyond its half sizes.
    EXPECT_NE(w->Raycast({5.5f, 5.5f}), nullptr);
    // Screen pixels map through the orthographic camera.
    Vec2 px = w->WorldToScreen({0.1f, 0.1f});
    // Checks only that the two mappings undo each other, not which pixel the point lands on.
    Vec2 back = w->ScreenToWorld(px);
    EXPECT_NEAR(back.x, 0.1f, 1e-4);
    EXPECT_NEAR(back.y, 0.1f, 1e-4);
}

}  // namespace
}  // namespace ts

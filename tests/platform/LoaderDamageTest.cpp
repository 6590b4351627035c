// Damaged scenes and templates: every kind of bad field is logged with its file and skipped, the
// rest of the scene loads, and nothing a data file holds can throw out of the loader, recurse
// without bound or grow without end.
#include <gtest/gtest.h>

#include "platform/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using test::TestWorld;

// Builds the text with loops, so its depth uses no stack here and only the loader has to cope with
// it. Each level opens an object and its list, and the second loop closes them in reverse; a depth
// of 1 gives {"name": "n", "children": [{}]}.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// Each row puts one piece of damage in front of a good object named "ok". Finding that object with
// its field set shows that the loader went on past the damage. Values such as 1e39 still fit a
// double, so the JSON parser takes them and the loader's own range check has to refuse them;
// 2147483648 and -2147483649 lie one step outside a 32-bit int.
TEST(LoaderDamage, ABadFieldIsLoggedAndSkippedAndTheRestOfTheSceneLoads) {
    struct Row {
        const char* what;
        // A row's text must end with its own comma, because the good object follows directly in
        // the same list. An empty text leaves the good object alone in it.
        std::string objects;  // put before the good object "ok"
        // Must be a complete JSON value, as it is pasted in unquoted after "camera". The rows that
        // damage objects pass "{}".
        std::string camera;   // the scene's camera entry
        const char* logged;
    } rows[] = {
        {"a name that is a number", R"({"name": 5},)", "{}", R"("name" is not a text)"},
        {"a tag that is a list", R"({"name": "t", "tag": [1]},)", "{}", R"("tag" is not a text)"},
        {"active as a text", R"({"name": "t", "active": "yes"},)", "{}", R"("active" is not true or false)"},
        {"a position past the float range", R"({"name": "t", "position": [1e39, 0, 0]},)", "{}", R"("position" is not)"},
        {"a rotation as a text", R"({"name": "t", "rotation": "left"},)", "{}", R"("rotation" is not a number)"},
        {"components as a list", R"({"name": "t", "components": []},)", "{}", R"("components" is not an object)"},
        {"a component's fields as a number", R"({"name": "t", "components": {"SpriteRenderer": 3}},)", "{}",
         "SpriteRenderer: its fields are not an object"},
        {"an integer field past the int range", R"({"name": "t", "components": {"SpriteRenderer": {"order": 1e10}}},)",
         "{}", R"(field "order" should be an integer)"},
        {"an integer field one past the int range",
         R"({"name": "t", "components": {"SpriteRenderer": {"order": 2147483648}}},)", "{}",
         R"(field "order" should be an integer)"},
        {"an integer field one below the int range",
         R"({"name": "t", "components": {"SpriteRenderer": {"order": -2147483649}}},)", "{}",
         R"(field "order" should be an integer)"},
        {"a colour past the float range",
         R"({"name": "t", "components": {"SpriteRenderer": {"colour": [1, 1, 1e300, 1]}}},)", "{}",
         R"(field "colour" should be [r, g, b, a])"},
        {"children as a number", R"({"name": "t", "children": 5},)", "{}", R"("children" is not a list)"},
        {"an entry that is a text", R"("thing",)", "{}", "an object entry is not a JSON object"},
        {"a template path that is a number", R"({"prefab": 12},)", "{}", R"(template "" could not be used)"},
        {"camera background of texts", "", R"({"background": ["a", "b", "c", "d"]})", R"(camera "background" is not)"},
        {"camera size past the float range", "", R"({"orthographicSize": 1e39})", R"(camera "orthographicSize")"},
        {"camera position of texts", "", R"({"position": ["x", 0, 0]})", R"(camera "position")"},
        {"100,000 nested children", Nested(100000) + ",", "{}", "levels deep"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestWorld w;
        // For the first row the file reads {"camera": {}, "objects": [{"name": 5},{"name": "ok",
        // ...}]}. The document as a whole stays valid JSON, so the damage is met field by field
        // and not by the parser.
        w.WriteText("scenes/Damaged.json", R"({"camera": )" + r.camera + R"(, "objects": [)" + r.objects +
                                               R"({"name": "ok", "components": {"SpriteRenderer": {"order": 7}}}]})");
        ASSERT_TRUE(w->LoadSceneNow("Damaged"));
        EXPECT_EQ(w->SceneName(), "Damaged");
        GameObject* ok = w->Find("ok");
        // Ends this test at once when the object is missing, since the next line reads through the
        // pointer.
        ASSERT_NE(ok, nullptr);
        // The 7 comes from the file, so the good object's component fields were applied too and
        // not only its name.
        EXPECT_EQ(ok->GetComponent<SpriteRenderer>()->order, 7);
        EXPECT_TRUE(w.log.Contains(r.logged)) << (w.log.Lines().empty() ? "(no log)" : w.log.Lines().back());
        EXPECT_TRUE(w.log.Contains("scenes/Damaged")) << "the line names the file";
        // Runs two frames, so that an object left half filled by its damaged entry also has to
        // survive being updated and drawn.
        w.Step(2);
    }
}

// The refusal must come from the size alone, so the file holds a valid scene and the log is
// searched for the size message.
TEST(LoaderDamage, AnOversizedAssetIsNotReadAndTheCurrentSceneRuns) {
    TestWorld w;
    ASSERT_TRUE(w.Scene("Here", {{"objects", nlohmann::ordered_json::array({{{"name", "still"}}})}}));
    // Well-formed, and loadable but for its size.
    w.WriteText("scenes/Huge.json", R"({"objects": [{"name": "huge"}], "pad": ")" + std::string(17u << 20, 'x') + "\"}");
    // Asked for here and judged after a frame, unlike LoadSceneNow in the test above, whose result
    // is checked at once.
    w->LoadScene("Huge");
    w.Step();
    // Both halves matter: the old scene keeps its name, and no object of the refused file has
    // slipped into it.
    EXPECT_EQ(w->SceneName(), "Here");
    EXPECT_EQ(w->Find("huge"), nullptr);
    EXPECT_TRUE(w.log.Contains("\"scenes/Huge\"")) << (w.log.Lines().empty() ? "(no log)" : w.log.Lines().back());
    EXPECT_TRUE(w.log.Contains("more than an asset may hold"));
}

// Three ways to fail in the parser itself: 1e400 is past the range of a double, the second text
// stops inside its list, and the third begins with bytes that are not UTF-8. There is no tree to
// salvage, so unlike a bad field each of them refuses the whole scene.
TEST(LoaderDamage, AFileTheParserRefusesLeavesTheCurrentSceneRunning) {
    for (const char* text : {R"({"objects": [{"name": "x", "position": [1e400, 0, 0]}]})", R"({"objects": [)",
                             "\xff\xfe{}"}) {
        TestWorld w;
        ASSERT_TRUE(w.Scene("Here", {{"objects", nlohmann::ordered_json::array({{{"name", "still"}}})}}));
        w.WriteText("scenes/Broken.json", text);
        w->LoadScene("Broken");
        w.Step();
        EXPECT_EQ(w->SceneName(), "Here");
        // The old objects must still be there, which holds only if the file is parsed before the
        // running scene is taken down.
        EXPECT_NE(w->Find("still"), nullptr);
        EXPECT_TRUE(w.log.Contains("\"scenes/Broken\": malformed JSON")) << text;
    }
}

TEST(LoaderDamage, ATemplateThatMultipliesItselfStopsAtTheObjectBudget) {
    TestWorld w;
    // Four copies of itself in each: 4^16 objects if nothing stopped it.
    w.WriteText("Prefabs/Grow.json", R"({"name": "g", "children": [{"prefab": "Prefabs/Grow"}, {"prefab": "Prefabs/Grow"},
        {"prefab": "Prefabs/Grow"}, {"prefab": "Prefabs/Grow"}]})");
    // The budget cuts the tree short but does not fail the call: the root still comes back, with
    // the children made so far.
    GameObject* root = w->Instantiate("Prefabs/Grow", {});
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(w.log.Contains("objects; the rest are left out"));
    // Counts the objects of the whole world, so whatever the test world holds besides the template
    // falls under the same bound.
    EXPECT_LE(w->Objects().size(), 50000u);
    // The lower bound shows that the template did grow until it was stopped, and was not refused
    // at its first reference to itself.
    EXPECT_GT(w->Objects().size(), 1000u);
    // The next load has a budget of its own.
    w.WriteText("Prefabs/Small.json", R"({"name": "s", "children": [{"name": "a"}, {"name": "b"}]})");
    ASSERT_NE(w->Instantiate("Prefabs/Small", {}), nullptr);
    // "b" is the last object of the small template. Were the spent budget carried over from the
    // load before, it would be left out.
    EXPECT_NE(w->Find("b"), nullptr);
}

}  // namespace
}  // namespace ts

// UI widgets: canvas scaling, anchored layout, and which widget a tap reaches.
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;
using test::TestWorld;

class Controller : public Component {
    TS_COMPONENT(Controller)
public:
    static inline std::vector<std::string>* presses = nullptr;
    bool IsScreenController() const override { return true; }
    void ButtonsCallback(const std::string& name) override { presses->push_back(name); }
    bool Command(const std::string& c) override {
        presses->push_back("cmd:" + c);
        return true;
    }
};

json Widget(const std::string& name, Vec2 amin, Vec2 amax, Vec2 omin, Vec2 omax, json extra = json::object()) {
    json c = {{"RectTransform", {{"anchorMin", {amin.x, amin.y}}, {"anchorMax", {amax.x, amax.y}},
                                 {"offsetMin", {omin.x, omin.y}}, {"offsetMax", {omax.x, omax.y}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return {{"name", name}, {"components", c}};
}

class UiTest : public ::testing::Test {
protected:
    UiTest() : w({1600, 1000}) {
        w.registry.Register<Controller>();
        Controller::presses = &presses;
    }
    ~UiTest() override { Controller::presses = nullptr; }
    void Load() {
        json canvas = {{"name", "Canvas"}, {"components", {{"Canvas", {{"referenceHeight", 500}}}}},
                       {"children", json::array({
                           Widget("Corner", {1, 0}, {1, 0}, {-100, 0}, {0, 50}, {{"Button", json::object()}}),
                           Widget("Stretch", {0, 0}, {1, 1}, {10, 10}, {-10, -10}),
                           Widget("Under", {0.25f, 0.5f}, {0.25f, 0.5f}, {-20, -20}, {20, 20}, {{"Button", json::object()}}),
                           Widget("Cover", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {{"Image", {{"raycastTarget", true}}}}),
                           Widget("Next", {0.75f, 0.5f}, {0.75f, 0.5f}, {-20, -20}, {20, 20},
                                  {{"Button", {{"command", "Next"}, {"target", "Ctl"}}}}),
                       })}};
        json scene = {{"objects", json::array({canvas, {{"name", "Ctl"}, {"components", {{"Controller", json::object()}}}}})}};
        ASSERT_TRUE(w.Scene("Ui", scene));
    }
    TestWorld w;
    std::vector<std::string> presses;
};

TEST_F(UiTest, CanvasScalesByHeightAndAnchorsPlaceElements) {
    Load();
    // Screen 1600x1000 with a 500-unit canvas: two pixels per canvas unit.
    GameObject* corner = w->Find("Corner");
    Rect r = corner->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.minX, 1400);
    EXPECT_FLOAT_EQ(r.maxX, 1600);
    EXPECT_FLOAT_EQ(r.minY, 0);
    EXPECT_FLOAT_EQ(r.maxY, 100);
    EXPECT_EQ(corner->Position(), (Vec3{1500, 50, 0})) << "the object stands at its pivot, in pixels";
    Rect s = w->Find("Stretch")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(s.minX, 20);
    EXPECT_FLOAT_EQ(s.maxY, 980);
    // Moving the element by world position moves its rectangle; the anchored position follows.
    auto* rt = corner->GetComponent<RectTransform>();
    // Relative to the anchor point (the bottom-right corner), in canvas units.
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{-50, 25}));
    corner->SetPosition({1500, 150, 0});
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{-50, 75}));
    rt->SetAnchoredPosition({-50, 25});
    EXPECT_EQ(corner->Position(), (Vec3{1500, 50, 0}));
    // A new screen size lays everything out again.
    w.backend.SetScreen({800, 500});
    w.Step();
    EXPECT_FLOAT_EQ(rt->ScreenRect().minX, 700);
}

TEST_F(UiTest, ATapReachesTheTopmostWidgetAndNotTheWorld) {
    Load();
    w.Tap({1500, 50});
    w.Step();
    EXPECT_EQ(presses, (std::vector<std::string>{"Corner"}));
    EXPECT_FALSE(w->GetInput().pointerDown) << "a press on a button is not a tap on the board";
    // "Under" lies beneath a later, raycast-blocking image: the tap is swallowed.
    w.Tap({400, 500});
    w.Step();
    EXPECT_EQ(presses.size(), 1u);
    EXPECT_FALSE(w->GetInput().pointerDown);
    // Outside every widget the world sees the tap.
    w.Tap({1000, 900});
    w.Step();
    EXPECT_TRUE(w->GetInput().pointerDown);
    // Command buttons reach their target; scripted presses by name work on hidden-under buttons too.
    w.Tap({1200, 500});
    w.Press("Under");
    w.Step();
    EXPECT_EQ(presses, (std::vector<std::string>{"Corner", "cmd:Next", "Under"})) << "in the order of the events";
    w->Find("Corner")->SetActive(false);
    EXPECT_FALSE(w->PressButton("Corner"));
    EXPECT_TRUE(w.log.Contains("No active button named \"Corner\""));
}

}  // namespace
}  // namespace ts

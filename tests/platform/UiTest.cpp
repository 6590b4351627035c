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

TEST_F(UiTest, ARelayoutKeepsAnOffsetGivenToAnElementAsAShareOfItsParent) {
    Load();
    GameObject* under = w->Find("Under");  // anchored at a quarter of the width, half the height
    auto* rt = under->GetComponent<RectTransform>();
    EXPECT_EQ(rt->LaidOutPosition(), (Vec3{400, 500, 0}));
    under->SetPosition({400, 1500, 0});  // parked one screen height above its place
    w.backend.SetScreen({1000, 1600});
    w.Step();
    EXPECT_EQ(rt->LaidOutPosition(), (Vec3{250, 800, 0}));
    EXPECT_NEAR(under->Position().y, 800 + 1600, 0.01f) << "still one screen height above";
    EXPECT_NEAR(under->Position().x, 250, 0.01f);
    // An element at its place stays at its place.
    EXPECT_EQ(w->Find("Corner")->Position(), (Vec3{840, 80, 0}));
}

TEST(Text, AFloorKeepsSmallTextReadableInSmallWindowsAndLeavesLargerTextAlone) {
    struct Case {
        ScreenSize screen;
        float fontSize, minSize, drawn;  // canvas units, pixels per 400 px of the shorter side, pixels
    };
    // A canvas 800 units high: 400x300 draws at 0.375 px a unit, 1280x800 at 1, 800x1280 at 1.6.
    for (Case c : {Case{{400, 300}, 20, 0, 7.5f}, Case{{400, 300}, 20, 14, 10.5f}, Case{{1280, 800}, 20, 14, 28},
                   Case{{1280, 800}, 40, 14, 40}, Case{{800, 1280}, 20, 14, 32}}) {
        TestWorld w(c.screen);
        json label = Widget("Label", {0, 0}, {1, 1}, {0, 0}, {0, 0},
                            {{"Text", {{"text", "Jade"}, {"fontSize", c.fontSize}, {"minSize", c.minSize}}}});
        ASSERT_TRUE(w.Scene("Text", {{"objects", json::array({{{"name", "Canvas"},
                                                                 {"components", {{"Canvas", json::object()}}},
                                                                 {"children", json::array({label})}}})}}));
        EXPECT_FLOAT_EQ(w->Find("Label")->GetComponent<Text>()->DrawnSize(), c.drawn)
            << c.screen.width << "x" << c.screen.height << " " << c.fontSize << " " << c.minSize;
    }
}

// What a label's drawn size depends on; a label is built with these, or a built one changed to them.
struct LabelSetup {
    std::string text = "Jade";
    std::string font = "fonts/DejaVuSans-Bold";
    float fontSize = 32, width = 400, scale = 1, textScale = 1, minSize = 0;
    bool wrap = false, followsTextScale = true;
    ScreenSize screen{1280, 800};
};

std::unique_ptr<TestWorld> LabelWorld(const LabelSetup& s) {
    auto w = std::make_unique<TestWorld>(s.screen);
    json label = Widget("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {-s.width / 2, -50}, {s.width / 2, 50},
                        {{"Text", {{"text", s.text}, {"font", s.font}, {"fontSize", s.fontSize}, {"minSize", s.minSize},
                                   {"wrap", s.wrap}, {"followsTextScale", s.followsTextScale}}}});
    EXPECT_TRUE(w->Scene("Text", {{"objects", json::array({{{"name", "Canvas"},
                                                              {"components", {{"Canvas", json::object()}}},
                                                              {"children", json::array({label})}}})}}));
    (*w)->Find("Label")->SetLocalScale({s.scale, s.scale, 1});
    (*w)->SetTextScale(s.textScale);
    return w;
}

void ChangeLabel(TestWorld& w, const LabelSetup& s) {
    GameObject* label = w->Find("Label");
    auto* t = label->GetComponent<Text>();
    t->text = s.text;
    t->font = s.font;
    t->fontSize = s.fontSize;
    t->minSize = s.minSize;
    t->wrap = s.wrap;
    t->followsTextScale = s.followsTextScale;
    auto* rt = label->GetComponent<RectTransform>();
    rt->offsetMin.x = -s.width / 2;
    rt->offsetMax.x = s.width / 2;
    label->SetLocalScale({s.scale, s.scale, 1});
    w->SetTextScale(s.textScale);
    if (s.screen.width != w->Screen().width || s.screen.height != w->Screen().height) {
        w.backend.SetScreen(s.screen);
        w.Step();
    }
    w->Find("Canvas")->GetComponent<Canvas>()->Layout();
}

// The size is kept between frames: a change of anything it depends on must still be seen, giving
// what a label made that way from the start gives.
TEST(Text, ItsSizeFollowsEachChangeOfWhatItDependsOn) {
    LabelSetup fits;  // drawn at its own size
    LabelSetup tight;  // made smaller to fit its place
    tight.text = "Twinstack tiles of jade";
    tight.width = 150;
    LabelSetup larger;  // at the player's larger text
    larger.textScale = 1.15f;
    LabelSetup tiny;  // in a small window
    tiny.fontSize = 10;
    tiny.screen = {600, 800};
    LabelSetup small = tiny;  // held up by the floor
    small.minSize = 14;
    struct Case {
        const char* what;
        LabelSetup before;
        void (*change)(LabelSetup&);
    };
    const Case cases[] = {
        {"text", tight, [](LabelSetup& s) { s.text = "Twinstack tiles"; }},
        {"font", tight, [](LabelSetup& s) { s.font = "fonts/DejaVuSans"; }},
        {"its rect", tight, [](LabelSetup& s) { s.width = 200; }},
        {"wrap", tight, [](LabelSetup& s) { s.wrap = true; }},
        {"font size", fits, [](LabelSetup& s) { s.fontSize = 40; }},
        {"scale", fits, [](LabelSetup& s) { s.scale = 1.5f; }},
        {"text scale", fits, [](LabelSetup& s) { s.textScale = 1.15f; }},
        {"following the text scale", larger, [](LabelSetup& s) { s.followsTextScale = false; }},
        {"floor", tiny, [](LabelSetup& s) { s.minSize = 14; }},
        {"window's shorter side", small, [](LabelSetup& s) { s.screen = {700, 800}; }},
    };
    for (const Case& c : cases) {
        LabelSetup after = c.before;
        c.change(after);
        const auto size = [](TestWorld& w) { return w->Find("Label")->GetComponent<Text>()->DrawnSize(); };
        auto w = LabelWorld(c.before);
        const float was = size(*w);
        ChangeLabel(*w, after);
        const float now = size(*w);
        EXPECT_NE(now, was) << c.what;
        EXPECT_FLOAT_EQ(now, size(*LabelWorld(after))) << c.what;
    }
}

TEST(GridLayout, ARowOnAWideScreenAColumnOrAnEvenGridOnATallOne) {
    struct Case {
        ScreenSize screen;
        int items;
        int columns;
    };
    // Cards of 300x333 canvas units with 70 between them, on a canvas 800 units high.
    for (Case c : {Case{{1280, 800}, 3, 3}, Case{{1280, 800}, 5, 3}, Case{{2560, 800}, 5, 5}, Case{{390, 844}, 3, 1},
                   Case{{390, 844}, 4, 2}, Case{{600, 800}, 3, 2}}) {
        TestWorld w(c.screen);
        json items = json::array();
        for (int i = 0; i < c.items; ++i) items.push_back(Widget("Item" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -166.5f}, {150, 166.5f}));
        json grid = Widget("Grid", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {{"GridLayout", {{"cell", {300, 333}}, {"spacing", 70}}}});
        grid["children"] = items;
        ASSERT_TRUE(w.Scene("Grid", {{"objects", json::array({{{"name", "Canvas"},
                                                                 {"components", {{"Canvas", json::object()}}},
                                                                 {"children", json::array({grid})}}})}}));
        EXPECT_EQ(w->Find("Grid")->GetComponent<GridLayout>()->Columns(), c.columns) << c.screen.width << " " << c.items;
        // Every cell inside the screen, none over another.
        std::vector<Rect> cells;
        for (int i = 0; i < c.items; ++i) cells.push_back(w->Find("Item" + std::to_string(i))->GetComponent<RectTransform>()->ScreenRect());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_GE(cells[i].minX, -0.01f);
            EXPECT_LE(cells[i].maxX, static_cast<float>(c.screen.width) + 0.01f);
            EXPECT_GE(cells[i].minY, -0.01f);
            EXPECT_LE(cells[i].maxY, static_cast<float>(c.screen.height) + 0.01f);
            for (size_t k = i + 1; k < cells.size(); ++k)
                EXPECT_FALSE(cells[i].minX < cells[k].maxX - 0.5f && cells[k].minX < cells[i].maxX - 0.5f &&
                             cells[i].minY < cells[k].maxY - 0.5f && cells[k].minY < cells[i].maxY - 0.5f);
        }
    }
}


// A slider 400 px wide and 40 px high in the middle of the screen: its knob's middle runs from
// x 620 to 980.
TEST_F(UiTest, ASliderFollowsAMouseOrFingerDragUntilReleaseAndTheKeysWhileFocused) {
    for (bool touch : {false, true}) {
        json canvas = {{"name", "Canvas"}, {"components", {{"Canvas", {{"referenceHeight", 500}}}}},
                       {"children", json::array({Widget("Volume", {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -10}, {100, 10},
                                                        {{"Slider", {{"value", 50}, {"step", 5}}},
                                                         {"Button", {{"command", "grab"}}}})})}};
        ASSERT_TRUE(w.Scene("Slider", {{"objects", json::array({canvas})}}));
        auto* slider = w->Find("Volume")->GetComponent<Slider>();
        std::vector<float> heard;
        slider->onChange = [&](float v) { heard.push_back(v); };
        auto pointer = [&](InputEvent::Type type, float x) {
            InputEvent e{type};
            e.position = {x, 500};
            e.touch = touch;
            w.backend.Schedule(w.backend.Frame() + 1, e);
            w.Step();
        };
        pointer(InputEvent::Type::PointerDown, 620 + 0.25f * 360);
        EXPECT_FLOAT_EQ(slider->value, 25) << touch;
        EXPECT_TRUE(slider->Dragging());
        pointer(InputEvent::Type::PointerMove, 620 + 0.76f * 360);  // lands on the nearest step
        EXPECT_FLOAT_EQ(slider->value, 75) << touch;
        pointer(InputEvent::Type::PointerMove, 2000);  // past the end: held at the top
        EXPECT_FLOAT_EQ(slider->value, 100) << touch;
        pointer(InputEvent::Type::PointerUp, 2000);
        pointer(InputEvent::Type::PointerMove, 620);
        EXPECT_FLOAT_EQ(slider->value, 100) << "let go, it stays";
        EXPECT_FALSE(slider->Dragging());
        EXPECT_EQ(heard, (std::vector<float>{25, 75, 100})) << "each change once";

        // Keys move it only while it has the focus, a step at a time, within its range.
        auto key = [&](const char* name) {
            InputEvent e{InputEvent::Type::Key};
            e.name = name;
            w.backend.Schedule(w.backend.Frame() + 1, e);
            w.Step();
        };
        key("left");
        EXPECT_FLOAT_EQ(slider->value, 100);
        slider->focused = true;
        key("left");
        key("left");
        EXPECT_FLOAT_EQ(slider->value, 90);
        for (int i = 0; i < 4; ++i) key("right");
        EXPECT_FLOAT_EQ(slider->value, 100);
    }
}

}  // namespace
}  // namespace ts

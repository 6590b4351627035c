// The form lists: the buttons made for the forms of each size, the panel and title motions,
// the stored choice, Escape, and presses while the panels are still coming in.
#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/Preferences.h"
#include "platform/Sketch.h"
#include "platform/Ui.h"
#include "play/GameScene.h"
#include "screens/FormScene.h"
#include "screens/ScreenWorld.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Null once the list's scene is gone, so a wait that may run past a scene change has to test the
// pointer first.
FormScene* Form(ScreenWorld& s) { return s.w->FindComponent<FormScene>(); }

// Runs until the panels rest and the title has arrived.
void Settle(ScreenWorld& s) {
    // The condition uses the scene unchecked, so call this while the list stays open. A failed
    // ASSERT here ends this helper, not the test that called it.
    ASSERT_TRUE(s.w.StepUntil([&] { return !Form(s)->moveIn && !Form(s)->moveTitleDown; }, 600));
}

TEST(FormScene, EachListOffersAButtonPerForm) {
    for (const char* size : {"Small", "Medium", "Large"}) {
        // A fresh world for each size, so no scene or stored choice carries over from the one
        // before.
        ScreenWorld s;
        s.Open(std::string(size) + "Scene");
        std::vector<int> forms = FormScene::FormNumbers(s.w.E(), size);
        ASSERT_GE(forms.size(), 8u) << size;
        size_t onPanels = s.w->Find("Panel1")->Children().size() + s.w->Find("Panel2")->Children().size();
        EXPECT_EQ(onPanels, forms.size() + 1) << size << ": a button per form, and the last card for a deal code";
        EXPECT_NE(s.w->Find("PlayDeal"), nullptr);
        for (int n : forms) {
            GameObject* b = s.w->Find(std::to_string(n));
            ASSERT_NE(b, nullptr) << size << " " << n;
            EXPECT_NE(b->GetComponent<Button>(), nullptr);
            EXPECT_EQ(b->FindChild("Label")->GetComponent<Text>()->text, std::to_string(n));
            // Resolve gives an empty path when it finds no file. A card numbered 3 in the small
            // list therefore needs Prefabs/Forms/Small/Small3.json behind it.
            EXPECT_FALSE(s.w->GetAssets().Resolve("Prefabs/Forms/" + std::string(size) + "/" + size + std::to_string(n), ".json").empty());
        }
    }
}

TEST(FormScene, PanelsSlideInAndTheTitleComesDown) {
    ScreenWorld s;
    s.Open("MediumScene");
    const float w = s.W(), h = s.H();
    EXPECT_EQ(s.sounds.Take(), std::vector<std::string>{"shuh"});
    // The first frame's update has already moved them one step.
    const float d = 2200.f * s.w->DeltaTime();
    EXPECT_FLOAT_EQ(s.X("Panel1"), -0.5f * w + d);
    EXPECT_FLOAT_EQ(s.X("Panel2"), 1.5f * w - d);
    // The panels share the room between the title and the back button: 0.51 to 0.86 h and 0.14 to 0.49 h.
    EXPECT_NEAR(s.Y("Panel1"), 0.685f * h, 0.01f);
    // The expected heights are the middles of the two bands: (0.51 + 0.86) / 2 = 0.685 and (0.14 +
    // 0.49) / 2 = 0.315.
    EXPECT_NEAR(s.Y("Panel2"), 0.315f * h, 0.01f);
    EXPECT_FLOAT_EQ(s.Y("Title"), 1.5f * h - 600.f * s.w->DeltaTime());
    s.w.Step(9);
    // Ten frames: the one Open has run and the nine above. The tolerance takes up the rounding of
    // ten separate float steps.
    EXPECT_NEAR(s.Y("Title"), 1.5f * h - 600.f * 10 * s.w->DeltaTime(), 0.01f) << "600 pixels per second";
    ASSERT_TRUE(s.w.StepUntil([&] { return !Form(s)->moveIn; }, 100));
    // Compared exactly, because the last step has to land on the middle, not stop a fraction of a
    // step before or past it.
    EXPECT_EQ(s.X("Panel1"), 0.5f * w);
    EXPECT_EQ(s.X("Panel2"), 0.5f * w);
    Settle(s);
    EXPECT_EQ(s.Y("Title"), 0.92f * h);
    EXPECT_EQ(s.Y("ButtonBack"), 0.07f * h);
}

TEST(FormScene, AFormPressStoresTheSizeAndFormThenOpensTheGame) {
    for (const char* size : {"Small", "Medium", "Large"}) {
        ScreenWorld s;
        s.Open(std::string(size) + "Scene");
        Settle(s);
        // Drops the sound of the slide-in, so the next Take holds just what the press caused.
        s.sounds.Take();
        s.PressNow("3");
        EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "touch"}));
        EXPECT_FALSE(s.w->GetPreferences().HasKey("form")) << "nothing is stored before the panels are out";
        // The wait ends when the panels are out or the scene has gone, whichever the step brings
        // first. Its result is not checked here; a wait that ran out would show in the preferences
        // below.
        s.w.StepUntil([&] { return !Form(s) || !Form(s)->moveOut; }, 100);
        EXPECT_EQ(s.w->GetPreferences().GetString("size"), size);
        EXPECT_EQ(s.w->GetPreferences().GetInt("form"), 3);
        // The choice is stored as the panels finish, and the scene changes a frame later. The
        // second step below gives the game a frame in which to deal the form.
        s.w.Step();
        EXPECT_EQ(s.w->SceneName(), "GameScene") << size;
        s.w.Step();
        GameObject* shown = s.w->FindWithTag("Form");
        ASSERT_NE(shown, nullptr) << size;
        EXPECT_EQ(shown->name, std::string(size) + "3") << "the game deals the chosen form";
    }
}

TEST(FormScene, TheLastOfTwoPressesDecides) {
    ScreenWorld s;
    s.Open("LargeScene");
    Settle(s);
    s.PressNow("2");
    s.PressNow("5");
    // The first "shuh" is the slide-in, not yet taken; each press then adds its own "shuh" and
    // "touch".
    EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "shuh", "touch", "shuh", "touch"}));
    s.w.StepUntil([&] { return !Form(s) || !Form(s)->moveOut; }, 100);
    // The number is stored when the panels are out, so the second press can still replace 2 with
    // 5.
    EXPECT_EQ(s.w->GetPreferences().GetInt("form"), 5);
}

TEST(FormScene, EscapeSlidesThePanelsOutSilentlyAndGoesBack) {
    ScreenWorld s;
    s.Open("SmallScene");
    Settle(s);
    s.sounds.Take();
    s.BackNow();
    // The panels leave by the sides they came from: the first to the left, the second to the
    // right.
    EXPECT_LT(s.X("Panel1"), 0.5f * s.W());
    EXPECT_GT(s.X("Panel2"), 0.5f * s.W());
    s.SecondsUntilSceneChange();
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
    EXPECT_TRUE(s.sounds.Take().empty());
    // Leaving by Escape is no choice. Compare a form press, which stores the size even when its
    // name turns out to be no number.
    EXPECT_FALSE(s.w->GetPreferences().HasKey("size"));
}

TEST(FormScene, EscapeLeavesTitleAndBackButtonWhereTheyAre) {
    ScreenWorld s;
    s.Open("SmallScene");
    Settle(s);
    s.BackNow();
    // The same five frames in which the on-screen back button visibly moves both of these, as the
    // next test shows.
    s.w.Step(5);
    EXPECT_EQ(s.Y("Title"), 0.92f * s.H());
    EXPECT_EQ(s.Y("ButtonBack"), 0.07f * s.H());
}

TEST(FormScene, BackButtonSendsTitleUpAndButtonDown) {
    ScreenWorld s;
    s.Open("SmallScene");
    Settle(s);
    s.sounds.Take();
    s.PressNow("Back");
    // The on-screen button makes the sounds of a press, where Escape makes none, though both lead
    // to ModeScene.
    EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "touch"}));
    s.w.Step(5);
    EXPECT_GT(s.Y("Title"), 0.92f * s.H());
    EXPECT_LT(s.Y("ButtonBack"), 0.07f * s.H());
    s.SecondsUntilSceneChange();
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
}

TEST(FormScene, APressWhileThePanelsComeInEndsTheSlideIn) {
    for (bool escape : {false, true}) {
        ScreenWorld s;
        s.Open("MediumScene");
        s.w.Step(3);
        // Guards the setup: had the panels come to rest within three frames, the presses below
        // would test nothing about the slide-in.
        ASSERT_TRUE(Form(s)->moveIn);
        if (escape) s.BackNow();
        else s.PressNow("4");
        // The slide-in has to end with the press itself, not when the panels would have arrived.
        EXPECT_FALSE(Form(s)->moveIn);
        // The panels reach their out positions within one screen width's time.
        ASSERT_TRUE(s.w.StepUntil([&] { return !Form(s) || !Form(s)->moveOut; }, 40)) << escape;
        s.w.Step();
        if (escape) {
            EXPECT_EQ(s.w->SceneName(), "ModeScene");
        } else {
            // The press made during the slide-in still counts: its number is stored once the
            // panels are out.
            EXPECT_EQ(s.w->GetPreferences().GetInt("form"), 4);
        }
    }
}

TEST(FormScene, APressWhileTheTitleComesDownSendsItBackUp) {
    // A name that is no number keeps the screen: the title must not freeze half-way down.
    ScreenWorld s;
    s.Open("MediumScene");
    s.w.Step(38);  // the panels rest, the title is still coming
    // These two checks pin down the moment the test needs. If the speeds or the screen change, it
    // stops here instead of pressing at some other point of the motion.
    ASSERT_FALSE(Form(s)->moveIn);
    ASSERT_TRUE(Form(s)->moveTitleDown);
    // Called directly, since PressNow would need a button of that name.
    Form(s)->ButtonsCallback("one");  // no button carries it
    const float y = s.Y("Title");
    s.w.Step(3);
    EXPECT_GT(s.Y("Title"), y);
    ASSERT_TRUE(s.w.StepUntil([&] { return !Form(s)->moveTitleUp; }, 300));
    // Both go back to where they started, the title above the screen and the back button below it,
    // give or take a pixel.
    EXPECT_GE(s.Y("Title"), 1.5f * s.H() - 1);
    EXPECT_LE(s.Y("ButtonBack"), -0.5f * s.H() + 1);
    EXPECT_EQ(s.w->SceneName(), "MediumScene");
}

TEST(FormScene, ANameThatIsNoNumberStoresOnlyTheSize) {
    ScreenWorld s;
    s.Open("MediumScene");
    Settle(s);
    Form(s)->ButtonsCallback("three");
    s.w.StepUntil([&] { return !Form(s) || !Form(s)->moveOut; }, 100);
    // A few more frames, so that a late scene change would show up too.
    s.w.Step(5);
    EXPECT_EQ(s.w->SceneName(), "MediumScene");
    // The size comes from the scene and is stored whatever the name is; the form number is left
    // out when the name does not parse.
    EXPECT_EQ(s.w->GetPreferences().GetString("size"), "Medium");
    EXPECT_FALSE(s.w->GetPreferences().HasKey("form"));
    EXPECT_TRUE(s.w.log.Contains("three"));
    // Escape then finds the panels out and goes back in the next frame.
    s.BackNow();
    s.w.Step();
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
}

TEST(FormScene, SizeOfScene) {
    EXPECT_EQ(FormScene::SizeOfScene("SmallScene"), "Small");
    EXPECT_EQ(FormScene::SizeOfScene("LargeScene"), "Large");
    // A scene that is no form list gives an empty size, and the match is case-sensitive, as the
    // next line shows.
    EXPECT_EQ(FormScene::SizeOfScene("GameScene"), "");
    EXPECT_EQ(FormScene::SizeOfScene("smallScene"), "");
}

// A layer or order number past the int range is no number: it must not wrap round and draw the
// tile under the others.
TEST(FormScene, ALayoutPictureTakesNoNumberPastTheIntRange) {
    test::ScreenWorld s;
    // Written before the scene opens, as the cards draw their pictures from the layout files.
    // 2147483648 is one past the largest int and would wrap to -2147483648, putting the second
    // tile before the one of order -5. 2147483650 would wrap to -2147483646 and put the third tile
    // at the bottom.
    s.w.WriteText("Prefabs/Forms/Small/Small1.json", R"({"name": "Small1", "children": [
        {"prefab": "Prefabs/Bone", "position": [0, 0, 0], "components": {"Bone": {"layer": 0}, "SpriteRenderer": {"order": -5}}},
        {"prefab": "Prefabs/Bone", "position": [5, 0, 0], "components": {"Bone": {"layer": 0}, "SpriteRenderer": {"order": 2147483648}}},
        {"prefab": "Prefabs/Bone", "position": [0, 5, -2], "components": {"Bone": {"layer": 2147483650}}}]})");
    s.Open("SmallScene");
    const Sketch* sketch = s.w->Find("1")->FindChild("Shape")->GetComponent<Sketch>();
    // Three tiles at two pieces each: tile i has pieces 2i and 2i + 1, in drawing order.
    ASSERT_EQ(sketch->pieces.size(), 6u);
    // Twice the centre, which does just as well for comparing two tiles. The first tile lies at x
    // 0 and the second at x 5, so the smaller value tells which was drawn first.
    auto centre = [&](size_t i) { return sketch->pieces[i].rect.minX + sketch->pieces[i].rect.maxX; };
    EXPECT_LT(centre(0), centre(2)) << "order -5 first, then the order that is no number (0)";
    EXPECT_GT(sketch->pieces[5].colour.r, sketch->pieces[1].colour.r)
        << "the layer that is no number comes from the depth (2): on top, drawn lighter";
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

TEST(FormScene, EachButtonShowsItsLayoutItsBestTimeAndItsMarks) {
    test::ScreenWorld s;
    // 221.4 seconds are 3 minutes and 41.4 seconds, shown as 03:41; the clean best of 250 seconds
    // is 4 minutes 10. Form 3 gets a best time but no clean one.
    s.w.prefs.SetFloat("bestTimeSmall1", 221.4f);
    s.w.prefs.SetFloat("cleanBestTimeSmall1", 250.f);
    s.w.prefs.SetFloat("bestTimeSmall3", 90.f);
    s.w->SetDataFolder(s.w.dir.string());
    // A saved game marks form 2 as waiting; an empty object is enough for that.
    s.w.WriteText("Games/Small2.json", "{}");
    s.Open("SmallScene");
    auto child = [&](const char* button, const char* name) { return s.w->Find(button)->FindChild(name); };
    EXPECT_EQ(child("1", "Best")->GetComponent<Text>()->text, "best 03:41");
    // The best won without hints or undos, under the best, where there is one; the picture
    // gives up a line for it and stays clear of the lines.
    ASSERT_NE(child("1", "CleanBest"), nullptr);
    EXPECT_EQ(child("1", "CleanBest")->GetComponent<Text>()->text, "\u2605 04:10");
    EXPECT_EQ(child("3", "CleanBest"), nullptr) << "a best with help only";
    const Rect shape = child("1", "Shape")->GetComponent<RectTransform>()->ScreenRect();
    const Rect name = child("1", "Name")->GetComponent<RectTransform>()->ScreenRect();
    const Rect best = child("1", "Best")->GetComponent<RectTransform>()->ScreenRect();
    const Rect clean = child("1", "CleanBest")->GetComponent<RectTransform>()->ScreenRect();
    // Screen y grows upwards, so each line's top must lie at or below the bottom of the one above:
    // picture, name, best, clean best. Half a pixel is allowed for rounding.
    EXPECT_LE(name.maxY, shape.minY + 0.5f);
    EXPECT_LE(best.maxY, name.minY + 0.5f);
    EXPECT_LE(clean.maxY, best.minY + 0.5f);
    EXPECT_GE(clean.minY, child("3", "Best")->GetComponent<RectTransform>()->ScreenRect().minY - 0.5f)
        << "the card's lowest line stays where it was";
    EXPECT_TRUE(child("1", "Done")->ActiveSelf()) << "finished at least once";
    EXPECT_EQ(child("2", "Best")->GetComponent<Text>()->text, "") << "nothing yet";
    EXPECT_FALSE(child("2", "Done")->ActiveSelf());
    EXPECT_TRUE(child("2", "Waiting")->ActiveSelf()) << "an unfinished game waits";
    EXPECT_FALSE(child("1", "Waiting")->ActiveSelf());
    // The picture: a rim and a face for every tile of the form, all inside the picture's box.
    const nlohmann::ordered_json* form = s.w->GetAssets().Json("Prefabs/Forms/Small/Small1");
    ASSERT_NE(form, nullptr);
    size_t tiles = 0;
    // Tiles are nested one level down, under the layers, so the layers' child counts are added up.
    for (const auto& layer : (*form)["children"]) tiles += layer["children"].size();
    const Sketch* sketch = child("1", "Shape")->GetComponent<Sketch>();
    EXPECT_EQ(sketch->pieces.size(), 2 * tiles);
    const Rect box = child("1", "Shape")->GetComponent<RectTransform>()->LocalRect();
    // Started at the opposite edges, so the first piece replaces both values.
    float left = box.maxX, right = box.minX;
    for (size_t i = 0; i < sketch->pieces.size(); ++i) {
        // Placed gives a piece where it is drawn in the box, which is why the box above is the
        // local rectangle and not the one on the screen.
        const Rect r = sketch->Placed(i);
        EXPECT_GE(r.minX, box.minX - 1e-3f);
        EXPECT_LE(r.maxX, box.maxX + 1e-3f);
        EXPECT_GE(r.minY, box.minY - 1e-3f);
        EXPECT_LE(r.maxY, box.maxY + 1e-3f);
        left = std::min(left, r.minX);
        right = std::max(right, r.maxX);
    }
    EXPECT_NEAR(left - box.minX, box.maxX - right, 1e-2f) << "centred";
    // Different layouts, different pictures.
    const auto& pieces = sketch->pieces;
    const auto& other = child("8", "Shape")->GetComponent<Sketch>()->pieces;
    // Compares the number of pieces, the left edge of the first and the top edge of the last. A
    // difference in one of them is enough.
    EXPECT_FALSE(other.size() == pieces.size() && other.front().rect.minX == pieces.front().rect.minX &&
                 other.back().rect.maxY == pieces.back().rect.maxY);
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

TEST(FormScene, PagesTurnByArrowKeyAndWheelAndTheBackKeyStillLeaves) {
    test::ScratchDir data("forms");
    test::ScreenWorld::SaveSmallForms(data, 25, 30);  // after the 24 shipped ones
    // A small window, so that the forms spread over several pages, with the scratch folder added
    // as a place to find layouts.
    test::ScreenWorld s({400, 300}, {data.Path().string()});
    s.Open("SmallScene");
    Settle(s);
    FormScene* list = Form(s);
    // The turns below go as far as page index 2, so at least three pages are needed.
    ASSERT_GT(list->Pages(), 2) << "30 forms do not fit one page of a small window";
    auto shown = [&](int form) { return s.w->Find(std::to_string(form))->ActiveInHierarchy(); };
    EXPECT_TRUE(shown(1));
    // Forms are numbered from 1 and pages from 0, so PerPage() + 1 is the first form of the second
    // page.
    EXPECT_FALSE(shown(list->PerPage() + 1));
    // Each way of turning a page, and the first page does not turn back further.
    struct Turn {
        const char* how;
        int page;
    };
    // The order matters, as each turn starts where the last one ended. From page 0, left stays at
    // 0, right goes to 1, PageNext to 2, wheel-up back to 1, PagePrev to 0 and wheel-down to 1.
    for (const Turn& t : {Turn{"left", 0}, Turn{"right", 1}, Turn{"PageNext", 2}, Turn{"wheel-up", 1}, Turn{"PagePrev", 0},
                          Turn{"wheel-down", 1}}) {
        const std::string how = t.how;
        if (how == "left" || how == "right") {
            // Input is scheduled for the coming frame, so it takes the step after it to act.
            s.w.backend.Schedule(s.w.backend.Frame() + 1, InputEvent{InputEvent::Type::Key, {}, 0, how});
            s.w.Step();
        } else if (how.rfind("wheel", 0) == 0) {
            s.w.Wheel(how == "wheel-up" ? 1 : -1);
            s.w.Step();
        } else {
            s.PressNow(how);
        }
        Settle(s);
        EXPECT_EQ(list->page, t.page) << how;
        EXPECT_TRUE(shown(t.page * list->PerPage() + 1)) << how;
    }
    // A wider window holds more on a page; the form that led the page stays in sight.
    for (ScreenSize size : {ScreenSize{1920, 1080}, ScreenSize{390, 844}, ScreenSize{400, 300}}) {
        // Worked out anew each round, because the resize before may have changed both the page and
        // the number per page. With 4 to a page, page 1 leads with form 5; in a window that holds
        // 12, form 5 belongs on page 0.
        const int lead = list->page * list->PerPage() + 1;
        s.w.backend.SetScreen(size);
        s.w.Step(3);
        EXPECT_TRUE(shown(lead)) << size.width << "x" << size.height;
    }
    // A form of a later page opens as any other; Escape from a later page goes back.
    const int later = list->page * list->PerPage() + 2;
    s.PressNow(std::to_string(later));
    s.w.StepUntil([&] { return !Form(s) || !Form(s)->moveOut; }, 200);
    EXPECT_EQ(s.w->GetPreferences().GetInt("form"), later);
    // The old list went with its scene, so from here on the pointer in list must not be used.
    s.Open("SmallScene");
    Settle(s);
    s.PressNow("PageNext");
    s.BackNow();
    s.SecondsUntilSceneChange();
    // Back leaves the list at once; it does not turn to the first page before that.
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

// The last card of a list takes a typed code: a bad one is named under the field and changes
// nothing else; a good one, of any size's form, is dealt.
TEST(FormScene, PlayADealTakesATypedCodeAndSaysWhatIsWrongWithABadOne) {
    test::ScreenWorld s;
    // A choice that differs from both the open list and the codes typed below, so an overwrite
    // would be noticed.
    s.w.prefs.SetString("size", "Large");
    s.w.prefs.SetInt("form", 3);
    s.Open("SmallScene");
    s.w.Step(120);
    FormScene* f = s.w->FindComponent<FormScene>();
    ASSERT_NE(f, nullptr);
    // The card for a code comes after the last form, hence on the last page. The frames after each
    // turn let the page settle before the next press.
    while (f->page < f->Pages() - 1) {
        s.PressNow("PageNext");
        s.w.Step(60);
    }
    s.PressNow("PlayDeal");
    // TypedDeal gives something to read once the field is open; the loop below empties the field
    // through it.
    ASSERT_TRUE(f->TypedDeal());
    auto type = [&](const std::vector<std::string>& keys) {
        // One key per frame, by key name, so the dash is typed as "minus".
        for (const std::string& k : keys) {
            InputEvent e{InputEvent::Type::Key};
            e.name = k;
            s.w.backend.Schedule(s.w.backend.Frame() + 1, e);
            s.w.Step();
        }
    };
    auto error = [&] { return s.w->Find("DealError")->GetComponent<Text>()->text; };
    struct Bad {
        std::vector<std::string> keys;
        const char* says;
    };
    // The first code, medium2, has no dash. The second, medium99-5, is well formed but names a
    // layout that does not exist; the message spells it Medium99 although it was typed in small
    // letters.
    for (const Bad& b : {Bad{{"m", "e", "d", "i", "u", "m", "2"}, "dash"}, Bad{{"m", "e", "d", "i", "u", "m", "9", "9", "minus", "5"}, "no layout Medium99"}}) {
        type(b.keys);
        // A refused code stays in the field, so it is deleted key by key at the end of the round;
        // otherwise the next code would be added to it.
        type({"enter"});
        EXPECT_NE(error().find(b.says), std::string::npos) << error();
        EXPECT_EQ(s.w->SceneName(), "SmallScene");
        EXPECT_EQ(s.w.prefs.GetString("size"), "Large");
        EXPECT_EQ(s.w.prefs.GetInt("form"), 3);
        while (f->TypedDeal() && !f->TypedDeal()->empty()) type({"backspace"});
    }
    type({"m", "e", "d", "i", "u", "m", "2", "minus", "4", "8", "2", "1", "3"});
    // The bad codes were sent with Enter; this one goes by the button, so both ways are covered.
    s.PressNow("DealPlay");
    ASSERT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "GameScene"; }, 10));
    s.w.Step();
    // Typed as medium2-48213 in the small list, and dealt as a medium form with the capital put
    // in.
    EXPECT_EQ(s.w->FindComponent<GameScene>()->deal, "Medium2-48213");
    EXPECT_EQ(s.w.prefs.GetString("size"), "Large") << "the stored choice of form stays";
}

}  // namespace
}  // namespace ts

// Every screen at every window shape, checked over the state dump's rectangles: what the player
// should see lies inside the window, buttons do not overlap, text is large enough to read, the
// board's tiles keep clear of the button bar, the timer and the tray, and the hidden main-menu
// title stays hidden. Each menu card names itself in live text, and the text of the menus fits its
// place on one line and stays on its card, measured with the game's own fonts: in every language
// the game speaks (German runs long, Russian and Ukrainian wide).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/Bone.h"
#include "play/PlayerSettings.h"
#include "play/GameScene.h"
#include "editor/Editor.h"
#include "play/Lesson.h"
#include "play/GameStats.h"
#include "promo/CrossPromo.h"
#include "screens/FormScene.h"
#include "screens/Menu.h"
#include "screens/SettingsPanel.h"
#include "screens/ScreenWorld.h"
#include "support/Language.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;
using test::ScreenWorld;

const ScreenSize kShapes[] = {{400, 300},   {800, 600},   {1024, 768}, {1280, 800}, {1920, 1080},
                              {2560, 1440}, {800, 1280},  {1080, 1920}, {390, 844}, {844, 390}};

struct Box {
    std::string name;
    float x, y, w, h;
    [[nodiscard]] bool Overlaps(const Box& o) const {
        constexpr float e = 0.5f;  // touching edges are not an overlap
        return x < o.x + o.w - e && o.x < x + w - e && y < o.y + o.h - e && o.y < y + h - e;
    }
};

class Dump {
public:
    explicit Dump(const json& d) : state(d) {
        W = d["screen"][0].get<float>();
        H = d["screen"][1].get<float>();
        for (const auto& o : d["objects"]) byName.emplace(o["name"].get<std::string>(), &o);
    }
    float W = 0, H = 0;

    // The objects that are meant to be seen: active, with a rectangle, not in a dialog waiting
    // above the screen.
    [[nodiscard]] std::vector<const json*> Shown() const {
        std::vector<const json*> out;
        for (const auto& o : state["objects"])
            if (o["active"].get<bool>() && o.contains("rect") && !Parked(o)) out.push_back(&o);
        return out;
    }
    [[nodiscard]] static Box BoxOf(const json& o) {
        const auto& r = o["rect"];
        return {o["name"].get<std::string>(), r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    [[nodiscard]] bool Inside(const Box& b) const {
        constexpr float e = 0.5f;
        return b.x >= -e && b.y >= -e && b.x + b.w <= W + e && b.y + b.h <= H + e;
    }
    [[nodiscard]] const json* Find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }

private:
    [[nodiscard]] bool Parked(const json& o) const {
        for (const json* p = &o; p;) {
            if ((*p)["components"].contains("Menu") && (*p)["position"][1].get<float>() >= H) return true;
            p = (*p)["parent"].is_string() ? Find((*p)["parent"].get<std::string>()) : nullptr;
        }
        return false;
    }
    const json& state;
    std::multimap<std::string, const json*> byName;
};

// The checks every screen must pass; `where` names the screen and shape in failures.
void CheckScreen(const json& state, const std::string& where) {
    Dump d(state);
    std::vector<Box> buttons;
    std::vector<Box> tiles;
    const float minText = 14.f * std::min(d.W, d.H) / 400.f;
    for (const json* o : d.Shown()) {
        const Box b = Dump::BoxOf(*o);
        const auto& comps = (*o)["components"];
        const bool isButton = comps.contains("Button");
        const bool isTile = (*o)["tag"] == "Bone";
        const bool isThumb = b.name.rfind("Thumb", 0) == 0;
        if (isButton || isTile || isThumb) {
            EXPECT_TRUE(d.Inside(b)) << where << ": " << b.name << " at [" << b.x << ", " << b.y << ", " << b.w << ", "
                                     << b.h << "] leaves the window";
        }
        if (isButton) buttons.push_back(b);
        if (isTile) tiles.push_back(b);
        if (comps.contains("Text") && !(*o)["text"].get<std::string>().empty() && d.Inside(b)) {
            const float px = (*o)["textSize"].get<float>();
            EXPECT_GE(px, minText) << where << ": the text of " << b.name << " is " << px << " px high";
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t k = i + 1; k < buttons.size(); ++k)
            EXPECT_FALSE(buttons[i].Overlaps(buttons[k])) << where << ": " << buttons[i].name << " overlaps " << buttons[k].name;
    // The plates beside the board (tiles left, best time) must be seen wherever the bar goes.
    for (const char* plate : {"TilesLeftPlate", "TimerPlate"}) {
        const json* o = d.Find(plate);
        if (!o || !o->contains("rect") || !(*o)["active"].get<bool>()) continue;
        const Box b = Dump::BoxOf(*o);
        EXPECT_TRUE(d.Inside(b)) << where << ": " << plate << " at [" << b.x << ", " << b.y << ", " << b.w << ", "
                                 << b.h << "] leaves the window";
    }
    for (const char* blocker : {"ButtonBar", "TimerPlate", "TilesLeftPlate", "Undo", "Pause", "Box"}) {
        const json* o = d.Find(blocker);
        if (!o || !o->contains("rect")) continue;
        const Box b = Dump::BoxOf(*o);
        const auto hit = std::find_if(tiles.begin(), tiles.end(), [&](const Box& t) { return t.Overlaps(b); });
        EXPECT_TRUE(hit == tiles.end()) << where << ": a tile lies under " << blocker;
    }
}

// Measures text as the painter lays it out: one line of one of the game's fonts at a pixel size.
class FontRuler {
public:
    FontRuler() {
        if (TTF_WasInit() == 0) ready = TTF_Init() == 0;
    }
    ~FontRuler() {
        for (auto& [path, font] : fonts)
            if (font) TTF_CloseFont(font);
    }
    FontRuler(const FontRuler&) = delete;
    FontRuler& operator=(const FontRuler&) = delete;
    // Width and line height of `text` drawn `px` pixels high in `font` ("fonts/DejaVuSans-Bold");
    // nothing when the font cannot be opened.
    [[nodiscard]] std::optional<std::pair<float, float>> Size(const std::string& font, const std::string& text, float px) {
        auto it = fonts.find(font);
        if (it == fonts.end())
            it = fonts.emplace(font, TTF_OpenFont((std::string(TWINSTACK_ASSET_DIR) + "/" + font + ".ttf").c_str(), kPx)).first;
        int w = 0, h = 0;
        if (!ready || !it->second || TTF_SizeUTF8(it->second, text.c_str(), &w, &h) != 0) return std::nullopt;
        const float k = px / static_cast<float>(kPx);
        return std::pair{static_cast<float>(w) * k, static_cast<float>(h) * k};
    }

private:
    static constexpr int kPx = 200;  // large, so that hinting hardly changes the proportions
    bool ready = true;
    std::map<std::string, TTF_Font*> fonts;
};

// The width of a dumped text as it is drawn, in pixels.
float FontRulerWidth(const json& o) {
    static FontRuler ruler;
    const auto size = ruler.Size(o["components"]["Text"]["font"].get<std::string>(), o["text"].get<std::string>(),
                                 o["textSize"].get<float>());
    return size ? size->first : 0.f;
}

// Every shown line of text fits its box on one line (a wider one would break into lines the
// layout has no room for), and text laid on a picture (a card, a form button) stays on it.
void CheckTextFits(const json& state, const std::string& where) {
    static FontRuler ruler;
    Dump d(state);
    for (const json* o : d.Shown()) {
        const auto& comps = (*o)["components"];
        if (!comps.contains("Text")) continue;
        const std::string text = (*o)["text"].get<std::string>();
        if (text.empty() || text.find('\n') != std::string::npos) continue;
        const Box box = Dump::BoxOf(*o);
        const auto size = ruler.Size(comps["Text"]["font"].get<std::string>(), text, (*o)["textSize"].get<float>());
        ASSERT_TRUE(size) << where << ": the font of " << box.name << " cannot be measured";
        const auto [w, h] = *size;
        EXPECT_LE(w, box.w + 0.5f) << where << ": \"" << text << "\" (" << w << " px) is wider than its place (" << box.w
                                   << " px) and would break into lines";
        const json* parent = (*o)["parent"].is_string() ? d.Find((*o)["parent"].get<std::string>()) : nullptr;
        if (!parent || !(*parent)["components"].contains("Image") || !parent->contains("rect")) continue;
        const Box card = Dump::BoxOf(*parent);
        const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
        constexpr float e = 0.5f;
        EXPECT_TRUE(cx - w / 2 >= card.x - e && cy - h / 2 >= card.y - e && cx + w / 2 <= card.x + card.w + e &&
                    cy + h / 2 <= card.y + card.h + e)
            << where << ": \"" << text << "\" reaches past " << card.name;
    }
}

// Every card of a menu (the objects "Thumb1", "Thumb2", ...) carries its name, in order, as live
// text of its own; a name baked into the card's picture has none. Its size and fit are checked
// with all other text.
void CheckCardLabels(const json& state, const std::string& where, const std::vector<std::string>& names) {
    Dump d(state);
    std::vector<std::string> shown;
    for (const json* o : d.Shown()) {
        const std::string name = (*o)["name"].get<std::string>();
        if (name.size() < 6 || name.rfind("Thumb", 0) != 0 || !std::isdigit(static_cast<unsigned char>(name[5]))) continue;
        const json* label = nullptr;
        for (const json* c : d.Shown())
            if ((*c)["parent"] == name && (*c)["components"].contains("Text") && !(*c)["text"].get<std::string>().empty())
                label = c;
        if (label) shown.push_back((*label)["text"].get<std::string>());
        else ADD_FAILURE() << where << ": the card " << name << " shows no name of its own";
    }
    std::vector<std::string> spoken;
    for (const std::string& n : names) spoken.push_back(Tr(n));
    EXPECT_EQ(shown, spoken) << where;
}

// The names the cards of each menu show, left to right and top to bottom.
const std::map<std::string, std::vector<std::string>> kCardNames = {
    {"MainScene", {"Play", "Themes", "Tiles"}},
    {"ModeScene", {"Small", "Medium", "Large"}},
    {"TilesScene", {"Ivory", "Jade", "Contrast", "Clear"}},
    {"ThemesScene", {"Sand", "Lagoon", "Slate", "Dusk", "Sage"}},
};

std::string Where(const std::string& screen, ScreenSize s) {
    const std::string in = CurrentLanguage() == "en" ? "" : " in " + CurrentLanguage();
    return screen + " at " + std::to_string(s.width) + "x" + std::to_string(s.height) + in;
}

// How many forms the game ships of `size` (read once).
int ShippedForms(const std::string& size) {
    static std::map<std::string, int> counts;
    if (auto it = counts.find(size); it != counts.end()) return it->second;
    ScreenWorld s;
    return counts[size] = static_cast<int>(s.w->GetAssets().List("Prefabs/Forms/" + size, ".json").size());
}

// Statistics of the widest kind: thousands of games, a full chart, a month of daily deals.
void FillStatistics(ScreenWorld& s) {
    for (int i = 0; i < 1200; ++i) {
        const char* outcome = i % 7 == 0 ? "L" : "W";
        s.w.prefs.SetString("game." + std::to_string(10000 + i),
                            std::string("v1 Medium24 ") + std::to_string(63900000000 + i * 100) + " " +
                                std::to_string(63900000050 + i * 100) + " " + outcome + " 3599 " + std::to_string(i % 13) +
                                " " + std::to_string(i % 17));
    }
    std::string times;
    for (int i = 0; i < 30; ++i) times += std::to_string(600 + i * 100) + " ";
    const CivilDate now = DateOfSeconds(s.w.device.ClockTicks() / 10'000'000);  // this month's calendar
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d-", now.year, now.month);
    for (int d = 1; d <= 28; d += 2)
        s.w.prefs.SetFloat(std::string("dailyTime") + month + (d < 10 ? "0" : "") + std::to_string(d), 3599);
    s.w.prefs.SetString("lastTimesMedium24", times);
    s.w.prefs.SetString("lastDealMedium24", "Medium24-99999");
    s.w.prefs.SetString("size", "Medium");
    s.w.prefs.SetInt("form", 24);
}

// The cases that run through every screen or list take a language each.
class InEachLanguage : public ::testing::TestWithParam<std::string> {};

// Every menu screen, at the players' text size and (in the languages that run longest) at the larger one.
TEST_P(InEachLanguage, EveryMenuScreenFitsEveryShape) {
    const std::string& language = GetParam();
    test::SpokenLanguage speak(language);
    ASSERT_EQ(speak.Loaded(), language);
    const std::vector<float> textScales =
        language == "en" || language == "de" ? std::vector<float>{1.f, kLargerTextScale} : std::vector<float>{1.f};
    for (ScreenSize size : kShapes) {
        for (const float textScale : textScales)
        for (const char* scene :
             {"MainScene", "ModeScene", "SmallScene", "MediumScene", "LargeScene", "TilesScene", "ThemesScene", "StatsScene",
              "DailyScene"}) {
            ScreenWorld s(size);
            s.w->SetTextScale(textScale);
            // Every form has a record, of the widest kind, so that the form lists show their times,
            // and a best won without help beside it.
            for (const BoardSize& b : kBoardSizes)
                for (int form = 1; form <= ShippedForms(b.name); ++form) {
                    s.w.prefs.SetFloat(std::string("bestTime") + b.name + std::to_string(form), 59 * 60 + 59);
                    s.w.prefs.SetFloat(std::string("cleanBestTime") + b.name + std::to_string(form), 59 * 60 + 58);
                }
            FillStatistics(s);
            s.Open(scene);
            s.w.Step(180);  // every entry has ended
            const json state = s.w->DumpState();
            const std::string where = Where(scene, size) + (textScale > 1 ? " with larger text" : "");
            CheckScreen(state, where);
            CheckTextFits(state, where);
            if (auto names = kCardNames.find(scene); names != kCardNames.end())
                CheckCardLabels(state, where, names->second);
            if (std::string(scene) == "MainScene") {
                const Dump d(state);
                const Box title = Dump::BoxOf(*d.Find("Title"));
                EXPECT_GE(title.y, static_cast<float>(size.height)) << Where(scene, size) << ": the title shows";
                // The cards sit in the middle of the room the logo leaves, not in its upper half.
                float top = 0, bottom = d.H;
                for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) {
                    const Box b = Dump::BoxOf(*d.Find(t));
                    top = std::max(top, b.y + b.h);
                    bottom = std::min(bottom, b.y);
                }
                const float above = Dump::BoxOf(*d.Find("Logo")).y - top;
                EXPECT_GT(above, 0) << Where(scene, size) << ": the cards reach the logo";
                // The row of small buttons under the cards lies below them, clear of them.
                float rowTop = 0;
                for (const char* b : {"DailyButton", "HowToPlayButton", "StatisticsButton", "SettingsButton"}) {
                    const Box more = Dump::BoxOf(*d.Find(b));
                    rowTop = std::max(rowTop, more.y + more.h);
                }
                const float below = bottom - rowTop;
                EXPECT_GT(below, 0) << Where(scene, size) << ": the cards reach the row under them";
                EXPECT_NEAR(above, below, 0.06f * d.H) << Where(scene, size) << ": room above and below the cards";
            }
        }
    }
}

// Every page of the Settings screen, from the main menu and over a game, at both text sizes.
TEST(WindowShapes, EveryPageOfTheSettingsFitsEveryShape) {
    for (ScreenSize size : kShapes)
        for (const float textScale : {1.f, kLargerTextScale})
            for (const bool overGame : {false, true}) {
                ScreenWorld s(size);
                s.w->SetTextScale(textScale);
                if (overGame) {
                    s.w.prefs.SetString("size", "Large");
                    s.w.prefs.SetInt("form", 1);
                    s.Open("GameScene");
                    s.w.Step(60);
                    s.PressNow("Settings");
                } else {
                    s.Open("SettingsScene");
                }
                s.w.Step();
                auto* panel = s.w->FindComponent<SettingsPanel>();
                ASSERT_NE(panel, nullptr);
                for (int p = 0; p < panel->Pages(); ++p) {
                    panel->ShowPage(p);
                    s.w.Step();
                    const json state = s.w->DumpState();
                    const std::string where = Where(overGame ? "Settings over a game" : "Settings", size) + " page " +
                                              std::to_string(p + 1) + (textScale > 1 ? " with larger text" : "");
                    // Over a game, only the panel's own parts count: the game lies under its cover.
                    json shown = state;
                    if (overGame) {
                        json kept = json::array();
                        for (const auto& o : state["objects"]) {
                            const std::string n = o["name"].get<std::string>();
                            if (n.rfind("Settings", 0) == 0 && n != "Settings") kept.push_back(o);  // not the gear
                        }
                        shown["objects"] = kept;
                    }
                    CheckScreen(shown, where);
                    CheckTextFits(shown, where);
                }
            }
}

// One case a language: each runs long (every shape, two lists, every page).
class ALongFormList : public ::testing::TestWithParam<std::string> {};

TEST_P(ALongFormList, PagesWithReadableButtonsOfOneSize) {
    // The player's own forms join the shipped ones; a page holds what fits with readable text, and
    // the pages together hold every form once, each with its record and mark.
    test::SpokenLanguage speak(GetParam());
    ASSERT_EQ(speak.Loaded(), GetParam());
    for (int forms : {30, 40}) {
        test::ScratchDir data("forms");
        ScreenWorld::SaveSmallForms(data, ShippedForms("Small") + 1, forms);
        for (ScreenSize size : kShapes) {
            ScreenWorld s(size, {data.Path().string()});
            for (int form = 1; form <= forms; ++form) s.w.prefs.SetFloat("bestTimeSmall" + std::to_string(form), 59 * 60 + 59);
            s.Open("SmallScene");
            s.w.Step(180);
            auto* list = s.w->FindComponent<FormScene>();
            ASSERT_NE(list, nullptr);
            const std::string where = Where("SmallScene with " + std::to_string(forms) + " forms", size);
            std::vector<int> seen;
            for (int page = 0; page < list->Pages(); ++page) {
                if (page > 0) {
                    s.PressNow("PageNext");
                    ASSERT_TRUE(s.w.StepUntil([&] { return !list->moveIn; }, 300)) << where;
                }
                // The shipped layouts' names under their pictures fit as the records do.
                const json state = s.w->DumpState();
                const std::string at = where + ", page " + std::to_string(page + 1);
                CheckScreen(state, at);
                CheckTextFits(state, at);
                const Dump d(state);
                std::optional<Box> first;
                int onPage = 0;
                for (const json* o : d.Shown()) {
                    const std::string name = (*o)["name"].get<std::string>();
                    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
                    const Box b = Dump::BoxOf(*o);
                    if (!first) first = b;
                    EXPECT_NEAR(b.w, first->w, 0.5f) << at << ": form " << name << " has a button of another size";
                    EXPECT_NEAR(b.h, first->h, 0.5f) << at << ": form " << name << " has a button of another size";
                    GameObject* button = s.w->Find(name);
                    EXPECT_EQ(button->FindChild("Best")->GetComponent<Text>()->text, Fill(Tr("best %s"), {"59:59"})) << at << ": " << name;
                    EXPECT_TRUE(button->FindChild("Done")->ActiveSelf()) << at << ": " << name;
                    seen.push_back(std::stoi(name));
                    ++onPage;
                }
                EXPECT_LE(onPage, list->PerPage()) << at;
                const json *prev = d.Find("PagePrev"), *next = d.Find("PageNext");
                ASSERT_TRUE(prev && next) << at;
                EXPECT_EQ((*prev)["active"].get<bool>(), page > 0) << at;
                EXPECT_EQ((*next)["active"].get<bool>(), page + 1 < list->Pages()) << at;
            }
            std::vector<int> all(static_cast<size_t>(forms));
            for (int i = 0; i < forms; ++i) all[static_cast<size_t>(i)] = i + 1;
            EXPECT_EQ(seen, all) << where << ": every form once, in order";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, ALongFormList, ::testing::ValuesIn(test::AllLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(InEachLanguage, AFormListHoldsAtLeastHalfAsManyFormsAPageAsInEnglish) {
    // Longer names may take a step of the grid, never half the page (a page once fell to 2 of 10).
    for (ScreenSize size : {ScreenSize{1280, 800}, ScreenSize{800, 600}, ScreenSize{390, 844}, ScreenSize{844, 390}}) {
        for (const char* scene : {"SmallScene", "MediumScene", "LargeScene"}) {
            int perPage[2] = {0, 0};  // English, then the language
            for (int i = 0; i < 2; ++i) {
                test::SpokenLanguage speak(i == 0 ? "en" : GetParam());
                ScreenWorld s(size);
                s.Open(scene);
                s.w.Step(180);
                auto* list = s.w->FindComponent<FormScene>();
                ASSERT_NE(list, nullptr);
                perPage[i] = list->PerPage();
            }
            test::SpokenLanguage speak(GetParam());
            EXPECT_GE(2 * perPage[1], perPage[0])
                << Where(scene, size) << ": " << perPage[1] << " forms a page, " << perPage[0] << " in English";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, InEachLanguage, ::testing::ValuesIn(test::AllLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Opens the game screen on a form of `size` and runs until the deal has flown in.
void DealtBoard(ScreenWorld& s, const std::string& size, int form) {
    s.w.prefs.SetString("size", size);
    s.w.prefs.SetInt("form", form);
    s.Open("GameScene");
    s.w.Step(120);
}

TEST(WindowShapes, TheLargestBoardsFitAtTheFirstZoomStepAndTheDialogFits) {
    for (ScreenSize size : kShapes) {
        for (int form = 1; form <= ShippedForms("Large"); ++form) {
            ScreenWorld s(size);
            DealtBoard(s, "Large", form);
            const std::string where = Where("Large" + std::to_string(form), size);
            ASSERT_GT(s.w->FindAllWithTag("Bone").size(), 100u) << where;
            CheckScreen(s.w->DumpState(), where);
            if (form == 1) {
                // Every line the dialog can show: a new best beside the old, the place, the mark;
                // at both text sizes.
                s.w->Find("Menu")->GetComponent<Menu>()->ShowFinishReport(
                    {.time = 75.4f, .undos = 2, .hints = 3, .best = 75.4f, .earlierBest = 90, .newBest = true,
                     .cleanBest = 59 * 60 + 58, .bestWithHelp = true, .place = 1, .of = 10});
                s.w.Step(120);
                s.w->SetTextScale(kLargerTextScale);
                s.w.Step();
                CheckScreen(s.w->DumpState(), where + ", finish dialog with larger text");
                CheckTextFits(s.w->DumpState(), where + ", finish dialog with larger text");
                s.w->SetTextScale(1);
                s.w.Step();
                const json state = s.w->DumpState();
                CheckScreen(state, where + ", finish dialog");
                // The title sits on the middle of the panel's header band (15 % of its height down
                // from the top in the art), not at the band's upper edge.
                const Dump dump(state);
                const Box panel = Dump::BoxOf(*dump.Find("Menu")), title = Dump::BoxOf(*dump.Find("MenuTitle"));
                EXPECT_NEAR(title.y + title.h / 2, panel.y + panel.h * 0.85f, panel.h * 0.02f) << where;
            }
        }
    }
}

TEST(WindowShapes, TheSmallestBoardFillsTheRoomItIsGiven) {
    // The first view enlarges a board as well as shrinking it: Small 1 once used half the height of
    // a desktop window and a third of a phone on its side.
    for (ScreenSize size : kShapes) {
        ScreenWorld s(size);
        DealtBoard(s, "Small", 1);
        const std::string where = Where("Small1", size);
        CheckScreen(s.w->DumpState(), where);
        std::optional<Rect> board;
        for (GameObject* t : s.w->FindAllWithTag("Bone")) {
            const Rect r = t->GetComponent<BoxCollider>()->WorldBounds();
            board = board ? Rect{std::min(board->minX, r.minX), std::min(board->minY, r.minY), std::max(board->maxX, r.maxX),
                                 std::max(board->maxY, r.maxY)}
                          : r;
        }
        ASSERT_TRUE(board) << where;
        const Rect area = s.w->FindComponent<GameScene>()->PlayArea();
        EXPECT_GT(std::max(board->Width() / area.Width(), board->Height() / area.Height()), 0.7f)
            << where << ": the board spans " << board->Width() << " x " << board->Height() << " of " << area.Width()
            << " x " << area.Height();
    }
}

TEST(WindowShapes, TheLessonsPanelFitsEveryShapeAtEveryStep) {
    for (ScreenSize size : kShapes) {
        ScreenWorld s(size);
        s.Open("MainScene");
        s.w.Step(120);
        s.PressNow("HowToPlay");
        ASSERT_TRUE(s.w.StepUntil([&] { return s.w->SceneName() == "GameScene"; }, 300));
        Lesson* lesson = ActiveLesson(*s.w.engine);
        ASSERT_NE(lesson, nullptr);
        for (int step = Lesson::kFreeTiles; step < Lesson::kSteps; ++step) {
            if (step == Lesson::kFlowers) {
                lesson->Deal(step);
                s.w.Step(2);
            }
            lesson->step = step;
            s.w.Step(120);
            const std::string where = Where("Lesson step " + std::to_string(step + 1), size);
            const json state = s.w->DumpState();
            CheckScreen(state, where);
            CheckTextFits(state, where);
            const Dump d(state);
            ASSERT_TRUE(d.Find("LessonPanel")) << where;
            const Box panel = Dump::BoxOf(*d.Find("LessonPanel"));
            EXPECT_TRUE(d.Inside(panel)) << where << ": the panel leaves the window";
            // The board it talks about stays in sight beside it.
            for (const json* o : d.Shown()) {
                if ((*o)["tag"] != "Bone") continue;
                EXPECT_FALSE(Dump::BoxOf(*o).Overlaps(panel)) << where << ": the panel covers a tile";
            }
        }
    }
}

TEST(WindowShapes, AnEnlargedBoardsPairRestsInTheTrayAtTheTraysOwnSize) {
    // The tray does not grow with the board's fit: a pair in it keeps the tray's proportions.
    ScreenWorld s({844, 390});
    DealtBoard(s, "Small", 1);
    ASSERT_GT(s.w->FindComponent<GameScene>()->zoomBase, 1.2f) << "Small 1 is enlarged on a phone on its side";
    s.PressNow("Hint");
    std::vector<GameObject*> pair;
    for (GameObject* t : s.w->FindAllWithTag("Bone"))
        if (t->GetComponent<Bone>()->Hinted()) pair.push_back(t);
    ASSERT_EQ(pair.size(), 2u);
    for (GameObject* t : pair) {
        s.w.TapWorld({t->Position().x, t->Position().y});
        s.w.Step(2);
    }
    ASSERT_TRUE(s.w.StepUntil([&] { return pair[0]->GetComponent<Bone>()->inBox && pair[1]->GetComponent<Bone>()->inBox; }, 600));
    s.w.Step(30);  // the shrink
    const GameObject* box = s.w->Find("Box");
    for (GameObject* t : pair) EXPECT_NEAR(t->WorldScale().x, 0.68f * box->LocalScale().x, 1e-3f);
}

// The objects of the dump from `root` down, alone in a dump of their own.
json Subtree(const json& state, const std::string& root) {
    json out = state;
    out["objects"] = json::array();
    std::vector<std::string> names{root};
    for (const auto& o : state["objects"]) {
        const std::string name = o["name"].get<std::string>();
        const bool under = name == root || (o["parent"].is_string() && std::find(names.begin(), names.end(),
                                                                                 o["parent"].get<std::string>()) != names.end());
        if (!under) continue;
        names.push_back(name);
        out["objects"].push_back(o);
    }
    return out;
}

TEST(WindowShapes, TheResumeAndSaveChangesDialogsFitEveryShape) {
    // Both panels are wider than a portrait window at the canvas's scale; they shrink to fit it.
    struct Case {
        const char* scene;
        const char* panel;
        bool readable;  // the game's text floor holds (the editor is made for desktop windows)
    };
  for (const std::string& language : test::AllLanguages()) {
    test::SpokenLanguage speak(language);
    for (ScreenSize size : kShapes) {
        for (const float textScale : {1.f, kLargerTextScale})
        for (const Case& c : {Case{"SmallScene", "ResumePanel", true}, Case{"EditorScene", "SaveChangesPanel", false}}) {
            ScreenWorld s(size);
            s.w->SetTextScale(textScale);
            s.Open(c.scene);
            s.w.Step(180);
            if (std::string(c.scene) == "EditorScene") {
                s.w->Find("SaveChanges")->SetActive(true);
            } else {
                ASSERT_NE(s.w->Instantiate("Prefabs/UI/ResumeChoice", {0, 0, 0}), nullptr);
            }
            s.w.Step();
            const json dialog = Subtree(s.w->DumpState(), c.panel);
            const std::string where = Where(c.scene, size) + ", " + c.panel + (textScale > 1 ? " with larger text" : "");
            const Dump d(dialog);
            ASSERT_GT(d.Shown().size(), 4u) << where;
            const float minText = 14.f * std::min(d.W, d.H) / 400.f - 0.01f;  // float sums round
            for (const json* o : d.Shown()) {
                const Box b = Dump::BoxOf(*o);
                EXPECT_TRUE(d.Inside(b)) << where << ": " << b.name << " at [" << b.x << ", " << b.y << ", " << b.w << ", "
                                         << b.h << "] leaves the window";
                if (c.readable && (*o)["components"].contains("Text")) {
                    EXPECT_GE((*o)["textSize"].get<float>(), minText) << where << ": the text of " << b.name;
                }
            }
            CheckTextFits(dialog, where);
        }
    }
  }
}

TEST(WindowShapes, ThePromotionPanelIsLargeAndReadsOnEveryShape) {
    // On a phone held upright the panel takes its upright layout instead of shrinking the wide one
    // into a strip with small text and a small button.
    for (ScreenSize size : kShapes) {
        ScreenWorld s(size);
        s.Open("SmallScene");
        GameObject* o = s.w->Instantiate("Prefabs/CrossPromo", {});
        ASSERT_NE(o, nullptr);
        s.w.Step();
        auto* p = o->GetComponent<CrossPromo>();
        GameObject* content = o->FindChild("Panel")->FindChild("Content");
        content->FindChild("PromoTitle")->GetComponent<Text>()->text = "Night Garden";
        content->FindChild("PromoDescription")->GetComponent<Text>()->text = "Calm evenings among lanterns";
        p->StartRoutine(p->MoveUp(p->ContentRect(), 0.35f));
        s.w.Step(60);
        const std::string where = Where("the promotion panel", size);
        const json panel = Subtree(s.w->DumpState(), "CrossPromo");
        CheckScreen(panel, where);
        CheckTextFits(panel, where);
        const Dump d(panel);
        const float shorter = std::min(d.W, d.H);
        const Box download = Dump::BoxOf(*d.Find("PromoDownload")), area = Dump::BoxOf(*d.Find("Content"));
        EXPECT_GE(download.h, 0.11f * shorter) << where << ": the download button is " << download.h << " px high";
        EXPECT_GE(area.w * area.h, 0.4f * d.W * d.H) << where << ": the panel is " << area.w << " x " << area.h << " px";
    }
}

TEST(WindowShapes, AGameFitsItsBoardAgainWhenTheWindowChangesShape) {
    ScreenWorld s({1280, 800});
    DealtBoard(s, "Large", 2);
    auto* game = s.w->FindComponent<GameScene>();
    GameObject* form = game->Form.Get();
    ASSERT_NE(form, nullptr);
    s.PressNow("SizeMinus");  // one step below the fitted zoom
    const float step = form->LocalScale().x / game->zoomBase;
    for (ScreenSize size : {ScreenSize{390, 844}, ScreenSize{2560, 1440}, ScreenSize{800, 600}}) {
        s.w.backend.SetScreen(size);
        s.w.Step(90);
        CheckScreen(s.w->DumpState(), Where("Large2 after a resize", size));
        EXPECT_NEAR(form->LocalScale().x / game->zoomBase, step, 1e-4f) << "the player's zoom step is kept";
    }
}

TEST(WindowShapes, TheNoMovesBannerLiesWhereNothingElseIsAndReads) {
    // Undo is one way out of a board without moves, and the count of tiles left says how far the
    // game got: the banner lies on none of what the screen shows beside the board.
  for (const std::string& language : test::AllLanguages()) {
    test::SpokenLanguage speak(language);
    for (ScreenSize size : kShapes) {
        ScreenWorld s(size);
        DealtBoard(s, "Small", 1);
        s.w->Find("NoMoves")->SetActive(true);
        s.w.Step();
        const json state = s.w->DumpState();
        const Dump d(state);
        const Box banner = Dump::BoxOf(*d.Find("NoMoves"));
        EXPECT_TRUE(d.Inside(banner)) << Where("the banner", size);
        for (const char* name : {"Undo", "Pause", "TimerPlate", "BestTime", "TilesLeftPlate", "ButtonBar", "Box"})
            EXPECT_FALSE(banner.Overlaps(Dump::BoxOf(*d.Find(name)))) << Where("the banner", size) << " covers " << name;
        const json shown = Subtree(state, "NoMoves");
        const float minText = 14.f * std::min(d.W, d.H) / 400.f;
        for (const json* o : Dump(shown).Shown()) {
            if ((*o)["components"].contains("Text")) {
                EXPECT_GE((*o)["textSize"].get<float>(), minText) << Where("the banner", size) << ": " << (*o)["name"];
            }
        }
        CheckTextFits(shown, Where("the banner", size));
    }
  }
}

TEST(WindowShapes, TheFinishDialogTheRateDialogAndThePauseCoverReadInEveryLanguage) {
    // The longest lines each can show: a new best beside the old, the place, both helps counted.
    for (const std::string& language : test::AllLanguages()) {
        test::SpokenLanguage speak(language);
        for (ScreenSize size : kShapes) {
            ScreenWorld s(size);
            DealtBoard(s, "Small", 1);
            // With helps counted, and without (the mark beside its words).
            for (int helps : {0, 25}) {
                s.w->Find("Menu")->GetComponent<Menu>()->ShowFinishReport({.time = 3599, .undos = helps, .hints = helps, .best = 3599,
                                                                            .earlierBest = 3599, .newBest = true, .place = 10, .of = 10});
                s.w.Step(120);
                const json finish = Subtree(s.w->DumpState(), "Menu");
                const std::string where = Where("the finish dialog", size) + (helps ? " with helps" : " without helps");
                CheckScreen(finish, where);
                CheckTextFits(finish, where);
                const Dump d(finish);
                if (helps == 0) {
                    ASSERT_NE(d.Find("CleanMarkText"), nullptr) << where;
                    const Box icon = Dump::BoxOf(*d.Find("CleanMarkIcon"));
                    const json& text = *d.Find("CleanMarkText");
                    const auto w = FontRulerWidth(text);
                    const Box box = Dump::BoxOf(text);
                    EXPECT_GE(box.x + box.w / 2 - w / 2, icon.x + icon.w - 0.5f) << where << ": the words reach the mark";
                }
            }
            s.w->Find("RateMenu")->GetComponent<Menu>()->ShowRate();
            s.w.Step(120);
            const json rate = Subtree(s.w->DumpState(), "RateMenu");
            CheckScreen(rate, Where("the rate dialog", size));
            CheckTextFits(rate, Where("the rate dialog", size));
        }
        for (ScreenSize size : kShapes) {
            ScreenWorld s(size);
            DealtBoard(s, "Small", 1);
            s.PressNow("Pause");
            s.w.Step(30);
            const json cover = Subtree(s.w->DumpState(), "PauseCover");
            ASSERT_GT(Dump(cover).Shown().size(), 1u) << Where("the pause cover", size);
            CheckTextFits(cover, Where("the pause cover", size));
        }
    }
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

TEST(WindowShapes, TheEditorsGridKeepsMostOfEveryWindowAndItsControlsFit) {
    // An upright or small window folds the controls into a bar along the bottom: the grid keeps
    // the rest, with tiles large enough to work on.
    struct Case {
        ScreenSize size;
        float minTile;  // pixels across a tile
    };
    for (const Case& c : {Case{{1280, 800}, 28}, Case{{800, 1280}, 28}, Case{{390, 844}, 20}, Case{{800, 600}, 20}}) {
        ScreenWorld s(c.size);
        RegisterEditorComponents(s.w.registry);
        s.Open("EditorScene");
        s.w.Step(2);
        const std::string where = std::to_string(c.size.width) + "x" + std::to_string(c.size.height);
        Editor* ed = s.w->FindComponent<Editor>();
        ASSERT_NE(ed, nullptr) << where;
        EXPECT_GE(ed->TileSizePixels(), c.minTile) << where;
        GameObject* panel = s.w->Find("Controls");
        const Rect bar = panel->GetComponent<RectTransform>()->ScreenRect();
        std::vector<Rect> buttons;
        for (GameObject* o : panel->Children()) {
            auto* rt = o->GetComponent<RectTransform>();
            if (!rt || !o->ActiveInHierarchy()) continue;
            const Rect r = rt->ScreenRect();
            EXPECT_TRUE(r.minX >= -0.5f && r.minY >= -0.5f && r.maxX <= s.W() + 0.5f && r.maxY <= s.H() + 0.5f)
                << where << ": " << o->name << " leaves the window";
            if (o->GetComponent<Button>()) {
                for (const Rect& b : buttons)
                    EXPECT_FALSE(r.minX < b.maxX - 0.5f && b.minX < r.maxX - 0.5f && r.minY < b.maxY - 0.5f && b.minY < r.maxY - 0.5f)
                        << where << ": " << o->name << " overlaps another button";
                buttons.push_back(r);
            }
        }
        for (GameObject* t : s.w->FindAllWithTag("Bone")) {
            const Vec2 p = s.w->WorldToScreen({t->Position().x, t->Position().y});
            EXPECT_FALSE(bar.Contains(p)) << where << ": a tile under the controls";
            EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < s.W() && p.y < s.H()) << where << ": a tile off the window";
        }
    }
}

}  // namespace
}  // namespace ts

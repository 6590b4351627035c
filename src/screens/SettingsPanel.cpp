/*
 * Builds the settings rows, spreads them over one or two columns and as many pages as they need,
 * and writes each change to the preferences. Start makes the rows before the layout, because the
 * layout measures their texts. Key presses arrive through Update, button presses through
 * ButtonsCallback and slider moves through volumeChanged. A change then ends either in refresh,
 * which repaints the elements that exist, or in layout, which throws the page away and makes it
 * anew from a Frame and a Plan. The row index ties the parts together: focus, pageStarts,
 * rowObjects and most element names use it.
 */
#include "screens/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"
#include "screens/Theme.h"

namespace ts {

using json = nlohmann::ordered_json;

namespace {
const Color kCream{1, 0.97f, 0.9f, 1};
const Color kPale{0.85f, 0.9f, 0.88f, 1};
constexpr const char* kBold = "fonts/DejaVuSans-Bold";
constexpr const char* kRegular = "fonts/DejaVuSans";
// Widths of the fonts' letters on average, in shares of the size, a little generous: the layout
// gives each text this much room.
constexpr float kBoldEm = 0.64f;
constexpr float kRegularEm = 0.56f;

// Both anchors sit at the parent's bottom-left corner, so the four numbers are plain coordinates
// inside the parent. In these brace lists a list made up of pairs that start with a string becomes
// a JSON object, and other lists, such as {0, 0}, become arrays.
json RectAt(float x0, float y0, float x1, float y1) {
    return {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"offsetMin", {x0, y0}}, {"offsetMax", {x1, y1}},
            {"pivot", {0.5, 0.5}}};
}
json TextDesc(const std::string& text, const char* font, float size, const Color& c, const char* align) {
    return {{"text", text}, {"font", font}, {"fontSize", size}, {"colour", {c.r, c.g, c.b, c.a}}, {"align", align}};
}
// Multiplied by a share of the size below, the count gives a text's estimated width: 20 letters of
// the bold font at size 30 take 20 * 0.64 * 30 = 384 units.
float Chars(const std::string& s) {
    // Letters, not bytes: the language names carry accents.
    float n = 0;
    // In UTF-8 the second and later bytes of a letter have the form 10xxxxxx; skipping them counts
    // an accented letter of two bytes once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1.f : 0.f;
    return n;
}
// The text broken once, at the space nearest its middle.
std::string TwoLines(const std::string& s) {
    // Positions here are bytes, which is near enough for choosing a space. In "a bc def" the
    // middle is 4 and the spaces are at 1 and 4, so the break falls after "a bc". Of two spaces
    // equally near, the earlier one stays.
    const size_t mid = s.size() / 2;
    size_t best = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ' && (best == std::string::npos || (i > mid ? i - mid : mid - i) < (best > mid ? best - mid : mid - best)))
            best = i;
    // A text without a space cannot be broken and comes back whole.
    if (best == std::string::npos) return s;
    return s.substr(0, best) + "\n" + s.substr(best + 1);
}
}  // namespace

void SettingsPanel::Start() {
    Engine& e = engine();
    // With a return scene the panel is a screen of its own and needs the background; over a game
    // it makes none.
    if (!returnScene.empty()) Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    makeRows();
    build();
}

// The order of the rows does not depend on the language, so stepLanguage can make them again and
// still use the old focus index.
void SettingsPanel::makeRows() {
    rows.clear();
    rows.push_back({Kind::Volume, prefkeys::kSoundVolume, Tr("Sound volume"), Tr("Tile sounds; one plays as you drag."), -1});
    rows.push_back({Kind::Volume, prefkeys::kMusicVolume, Tr("Music volume"), Tr("The music behind the game."), -1});
    rows.push_back({Kind::Language, prefkeys::kLanguage, Tr("Language"), Tr("The system's language or one you choose."), -1});
    const auto switches = PlayerSwitches();
    for (size_t i = 0; i < switches.size(); ++i)
        rows.push_back({Kind::Switch, switches[i].key, Tr(switches[i].label), Tr(switches[i].explanation), static_cast<int>(i)});
}

int SettingsPanel::RowOf(const std::string& key) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key) return static_cast<int>(i);
    return -1;
}

double SettingsPanel::NextUpdate() const { return kOnInput; }

void SettingsPanel::Update() {
    Engine& e = engine();
    const ScreenSize s = e.Screen();
    // Also picks up the new text size after toggle has changed it. The check stands before the one
    // for closing and before the keys, so the keys act on the pages of the present layout.
    if (s.width != laidOutWidth || s.height != laidOutHeight || e.TextScale() != laidOutScale) build();
    const Input& in = e.GetInput();
    // From Close on, the panel takes no more input, so a second key or press cannot close it
    // twice.
    if (closing) return;
    if (in.backDown) {
        Close();
        return;
    }
    if (in.KeyDown("down")) moveFocus(+1);
    if (in.KeyDown("up")) moveFocus(-1);
    if (focus < 0 || focus >= static_cast<int>(rows.size())) return;
    const Row& r = rows[static_cast<size_t>(focus)];
    // Left and right are handled here for the language alone. On a volume row the slider is marked
    // as focused by refresh instead.
    if (r.kind == Kind::Language) {
        if (in.KeyDown("left")) stepLanguage(-1);
        if (in.KeyDown("right")) stepLanguage(+1);
    }
    if (r.kind != Kind::Volume && (in.KeyDown("enter") || in.KeyDown("space"))) {
        if (r.kind == Kind::Switch) toggle(focus);
        else stepLanguage(+1);
    }
}

void SettingsPanel::ButtonsCallback(const std::string& name) {
    if (closing) return;
    EventManager::Sound("touch", 1);
    if (name == "SettingsBack") Close();
    else if (name == "SettingsPrev") ShowPage(page - 1);
    else if (name == "SettingsNext") ShowPage(page + 1);
    else if (name == "SettingsLanguage") {
        focus = RowOf(prefkeys::kLanguage);
        stepLanguage(+1);
    } else if (name.rfind("SettingsSwitch", 0) == 0) {
        // 14 is the length of "SettingsSwitch". The number after it is the row, not the place in
        // the switch table: three rows come first, so the first switch is "SettingsSwitch3".
        // Without digits atoi gives 0, a volume row, which the check of the kind turns away.
        const int row = std::atoi(name.c_str() + 14);
        if (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].kind == Kind::Switch) {
            focus = row;
            toggle(row);
        }
    }
}

// `row` must be a switch row, since other kinds have switchIndex -1; both callers check the kind
// first. The change is saved at once, not when the panel closes.
void SettingsPanel::toggle(int row) {
    Engine& e = engine();
    const PlayerSwitch& s = PlayerSwitches()[static_cast<size_t>(rows[static_cast<size_t>(row)].switchIndex)];
    SetSwitch(e.GetPreferences(), s, !SwitchOn(e.GetPreferences(), s));
    e.GetPreferences().Save();
    if (std::string(s.key) == prefkeys::kLargerText) ApplyTextSize(e);  // this screen is laid out again with it
    refresh();
}

int SettingsPanel::languageIndex() const {
    const std::string chosen = ChosenLanguage(engine().GetPreferences());
    const auto langs = LanguageChoices();
    for (size_t i = 0; i < langs.size(); ++i)
        if (chosen == langs[i].code) return static_cast<int>(i);
    // A stored code that is not among the choices counts as the first choice, so stepping goes on
    // from there.
    return 0;
}

void SettingsPanel::stepLanguage(int by) {
    Engine& e = engine();
    const int n = static_cast<int>(LanguageChoices().size());
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // n: with 5 choices, one step back from 0 gives (-1 + 5) % 5 = 4.
    const int next = ((languageIndex() + by) % n + n) % n;
    // An empty code means that the system's wanted languages decide which language is loaded.
    const std::string code = LanguageChoices()[static_cast<size_t>(next)].code;
    e.GetPreferences().SetString(prefkeys::kLanguage, code);
    e.GetPreferences().Save();
    // The game speaks the new language at once: this panel is laid out again in it, and every
    // screen opened from now on (the game screen under the panel keeps its texts until it is left).
    const std::string language = ChooseLanguage(code.empty() ? SystemLanguagesWanted() : std::vector<std::string>{code});
    // Two choices can lead to the same language, for instance the system's own and that language
    // by name. Then nothing is loaded, and refresh just shows the new name.
    if (language != CurrentLanguage()) {
        LoadLanguage(language, e.GetAssets().Roots(), e.GetLog());
        // The rebuild may move both values, as texts of another length can change the pages. The
        // focus is put back first, because ShowPage then checks it against the page it shows.
        const int focused = focus, shown = page;
        makeRows();
        build();
        focus = focused;
        ShowPage(shown);
    }
    refresh();
}

void SettingsPanel::volumeChanged(const std::string& key, float value) {
    Engine& e = engine();
    // Rounded to a whole number and set without Save, as a drag calls this many times; Close saves
    // it, or an earlier change of a switch or the language does.
    e.GetPreferences().SetInt(key, static_cast<int>(std::lround(value)));
    EventManager::Sound("volume", 1);
    // The effects' volume is heard as it changes, a short tile sound now and then.
    if (key == prefkeys::kSoundVolume && (lastPreview < 0 || e.Clock() - lastPreview >= previewGap)) {
        // A negative lastPreview means that none has sounded yet. With a gap of 0.15 s, changes at
        // 1.00, 1.10 and 1.16 s sound at 1.00 and 1.16.
        lastPreview = e.Clock();
        EventManager::Sound("touch", 1);
    }
}

void SettingsPanel::moveFocus(int by) {
    const int n = static_cast<int>(rows.size());
    // The focus stops at the first and last row and does not wrap.
    focus = std::clamp(focus + by, 0, n - 1);
    // The focused row is always on the page shown.
    int p = 0;
    while (p + 1 < Pages() && pageStarts[static_cast<size_t>(p + 1)] <= focus) ++p;
    // With pages starting at rows 0, 4 and 8, focus 5 gives page 1. ShowPage leaves the focus
    // alone here, because the row lies on that page; it also ends in a refresh, so one of the two
    // calls is enough.
    if (p != page) ShowPage(p);
    else refresh();
}

void SettingsPanel::ShowPage(int p) {
    // There are no pages until a layout has been made.
    if (Pages() == 0) return;
    // Clamping lets the page buttons ask for page - 1 or page + 1 without knowing where the pages
    // end.
    p = std::clamp(p, 0, Pages() - 1);
    const int first = pageStarts[static_cast<size_t>(p)];
    const int end = p + 1 < Pages() ? pageStarts[static_cast<size_t>(p + 1)] : static_cast<int>(rows.size());
    // Turning the page takes the focus along to the first row of the new page, unless the focused
    // row is on it already.
    if (focus < first || focus >= end) focus = first;
    if (p == page && content.Get()) {
        refresh();
        return;
    }
    // Set before layout, which reads it to decide which rows get elements.
    page = p;
    layout();
}

void SettingsPanel::Close() {
    if (closing) return;
    closing = true;
    Engine& e = engine();
    e.GetPreferences().Save();
    EventManager::Sound("shuh", 1);
    // Loading the scene ends the work here; telling the game and destroying the panel are for the
    // case where it lies over another screen. There the first component of the game that accepts
    // "settingsChanged" ends the search.
    if (!returnScene.empty()) {
        e.LoadScene(returnScene);
        return;
    }
    // Over a game: it takes the new settings as the panel goes.
    if (GameObject* game = e.Find("GameScene"))
        for (auto& c : game->Components())
            if (c->Command("settingsChanged")) break;
    e.Destroy(&gameObject());
}

// ---------------------------------------------------------------- layout

namespace {
// The sizes one layout uses, in canvas units.
struct Sizes {
    float label = 30, explain = 24, gap = 16;
};
}  // namespace

void SettingsPanel::build() {
    Engine& e = engine();
    const ScreenSize s = e.Screen();
    // Update compares against these three values, so they must be stored with each layout, or it
    // would build again on every call.
    laidOutWidth = s.width;
    laidOutHeight = s.height;
    laidOutScale = e.TextScale();
    layout();
}

// The window's measures a layout works from, in canvas units.
struct SettingsPanel::Frame {
    float W = 0, H = 0;
    float f = 1;           // canvas units to pixels
    float k = 1;           // the player's text size
    float floorU = 0;      // the smallest text that reads on this window
    float margin = 0, navH = 0, titleH = 84;
    float wide = 0;        // the width the rows share
    float top = 0, bottom = 0;
    float longestLanguage = 0, longestExplain = 0;  // in letters
    Sizes z;               // the sizes before a plan fits them to its columns

    // The control's width on the label line, for a label size.
    [[nodiscard]] float ControlWidth(const Row& r, float label) const {
        switch (r.kind) {
            case Kind::Volume: return 7.f * label * k;
            // The 0.9 matches the size RowElement gives the pill's text, and 1.5 sizes are left as
            // room around it. A longest name of 10 letters at label size 30 and text scale 1 needs
            // (10 * 0.64 * 0.9 + 1.5) * 30 = 217.8 units.
            case Kind::Language: return (longestLanguage * kBoldEm * 0.9f + 1.5f) * label * k;
            case Kind::Switch: break;
        }
        return 3.4f * label * k;
    }
    // The widest label line: a label beside its control.
    [[nodiscard]] float LineNeed(const std::vector<Row>& rows, float label) const {
        float n = 0;
        for (const Row& r : rows) n = std::max(n, Chars(r.label) * kBoldEm * label * k + z.gap + ControlWidth(r, label));
        return n;
    }
    // The foot: back on the left, the pages on the right.
    void AddFoot(json& kids, int page, int pages) const {
        // The side of the square buttons. At W = 360 and a margin of 12 it is 336 / 5.5 = 61.1;
        // three buttons and three gaps of 12 then leave about 117 for the page number. In a wide
        // window 84 is the limit.
        const float b = std::min({84.f, navH - 12, (W - 2 * margin) / 5.5f});
        auto iconButton = [&](const char* name, const char* sprite, float x0) {
            kids.push_back({{"name", name},
                            {"components",
                             {{"RectTransform", RectAt(x0, 6, x0 + b, 6 + b)},
                              {"Image", {{"sprite", sprite}, {"colour", {1, 1, 1, 1}}}},
                              {"Button", {{"target", "SettingsPanel"}}}}}});
        };
        iconButton("SettingsBack", "Images/UI/back", margin);
        // With a single page the foot holds just the back button.
        if (pages <= 1) return;
        iconButton("SettingsPrev", "Images/UI/page_prev", W - margin - 2 * b - 12);
        iconButton("SettingsNext", "Images/UI/page_next", W - margin - b);
        kids.push_back({{"name", "SettingsPageText"},
                        {"components",
                         {{"RectTransform", RectAt(margin + b + 12, 6, W - margin - 2 * b - 24, 6 + b)},
                          {"Text", TextDesc(std::to_string(page + 1) + " / " + std::to_string(pages), kBold,
                                            std::max(26.f, floorU), kPale, "center")}}}});
    }
};

// One arrangement of the rows in columns: the sizes, each row's lines and place, the pages.
struct SettingsPanel::Plan {
    struct Place {
        int column;
        float y;  // top of the row
    };
    Sizes z;
    float colW = 0, lineL = 0, lineE = 0, pad = 0;
    std::vector<int> lines;
    std::vector<float> height, labelLine;
    std::vector<Place> places;
    std::vector<int> starts;
    bool labelsFit = true;

    static Plan Make(const Frame& fr, const std::vector<Row>& rows, int columns) {
        Plan p;
        p.z = fr.z;
        // Neighbouring columns stand two margins apart: a shared width of 1128 with margins of 36
        // gives two columns of (1128 - 72) / 2 = 528.
        p.colW = (fr.wide - static_cast<float>(columns - 1) * 2 * fr.margin) / static_cast<float>(columns);
        // The order is fixed: sizes come from the column width, row heights from the sizes, and
        // places from the heights.
        p.fitSizes(fr, rows);
        p.measureRows(fr, rows);
        p.placeRows(fr, columns);
        return p;
    }

    // A narrow column: the label line shrinks to fit, never below the readable size; explanations
    // on one line where the readable size allows it.
    void fitSizes(const Frame& fr, const std::vector<Row>& rows) {
        if (fr.LineNeed(rows, z.label) > colW) z.label = std::max(fr.floorU, z.label * colW / fr.LineNeed(rows, z.label));
        labelsFit = fr.LineNeed(rows, z.label) <= colW;
        // The outer max keeps this at or above floorU, which the clamp below needs, as std::clamp
        // is undefined when its lower bound exceeds the upper one.
        z.explain = std::min(z.explain, std::max(fr.floorU, z.label * 0.85f));
        // The size at which the longest explanation just fills one line. In a column of 528 with
        // 40 letters at text scale 1 it is 516 / (40 * 0.56) = 23.0.
        const float oneLine = (colW - 12) / (fr.longestExplain * kRegularEm * fr.k);
        z.explain = std::clamp(oneLine, fr.floorU, z.explain);
    }

    // Each row's height: the label line (as tall as a finger needs for a slider) and one or two
    // lines of explanation.
    void measureRows(const Frame& fr, const std::vector<Row>& rows) {
        lineL = z.label * fr.k * 1.35f;
        lineE = z.explain * fr.k * 1.3f;
        pad = z.explain * 0.6f;
        // 40 pixels turned into canvas units: at a scale factor of 0.5 a slider's line is at least
        // 80 units tall, even if its label needs only 40.5.
        const float sliderLine = std::max(lineL, 40.f / fr.f);
        const size_t n = rows.size();
        lines.assign(n, 1);
        height.assign(n, 0);
        labelLine.assign(n, 0);
        places.assign(n, {});
        for (size_t i = 0; i < n; ++i) {
            // The 12 is the inset of 6 on each side that RowElement gives the explanation; the two
            // must change together.
            lines[i] = Chars(rows[i].explanation) * kRegularEm * z.explain * fr.k > colW - 12 ? 2 : 1;
            labelLine[i] = rows[i].kind == Kind::Volume ? sliderLine : lineL;
            height[i] = labelLine[i] + lineE * static_cast<float>(lines[i]) + pad;
        }
    }

    // Pages: the columns of a page fill one after the other, top to bottom.
    void placeRows(const Frame& fr, int columns) {
        int column = 0;
        float y = fr.top;
        for (size_t i = 0; i < height.size(); ++i) {
            // The first row opens page 0 without a test. With top 600, bottom 100, one column and
            // rows 200 tall, rows 0 and 1 start at 600 and 400; row 2 would end at 0, so it opens
            // page 1 at 600. A row taller than a whole column still gets the top of one, so each
            // row has a place.
            if (i == 0) starts.push_back(0);
            else if (y - height[i] < fr.bottom) {
                if (++column >= columns) {
                    column = 0;
                    starts.push_back(static_cast<int>(i));
                }
                y = fr.top;
            }
            places[i] = {column, y};
            y -= height[i];
        }
    }

    // Row `i`'s element: its label, its explanation and its control (a slider, or a pill that
    // shows the state or the chosen language).
    [[nodiscard]] json RowElement(int i, const Row& r, const Frame& fr, Preferences& prefs) const {
        const size_t at = static_cast<size_t>(i);
        const Place& p = places[at];
        // Column 1 with a margin of 36 and a width of 528 runs from 36 + 600 = 636 to 1164, one
        // margin short of a window 1200 wide.
        const float x0 = fr.margin + static_cast<float>(p.column) * (colW + 2 * fr.margin), x1 = x0 + colW;
        const float y1 = p.y, y0 = p.y - height[at];
        const float w = x1 - x0, h = y1 - y0;
        // ButtonsCallback matches the switch and language names, so a change here needs one there.
        const std::string rowName = r.kind == Kind::Switch     ? "SettingsSwitch" + std::to_string(i)
                                    : r.kind == Kind::Language ? std::string("SettingsLanguage")
                                                               : "SettingsRow" + std::to_string(i);
        // The row's background starts fully transparent; refresh gives the focused row its faint
        // tint.
        json row = {{"name", rowName},
                    {"components",
                     {{"RectTransform", RectAt(x0, y0, x1, y1)},
                      {"Image", {{"sprite", "Images/UI/plain"}, {"colour", {1, 1, 1, 0}}}}}},
                    {"children", json::array()}};
        // The whole row is the button for a switch or the language, and the pill inside merely
        // shows the value. A volume row gets none, because its slider takes the press.
        if (r.kind != Kind::Volume) row["components"]["Button"] = {{"target", "SettingsPanel"}};
        json& parts = row["children"];
        // Half of the padding lies above the label line and half below the explanation, so the
        // parts add up to the height from measureRows.
        const float labelTop = h - pad * 0.5f;
        const float line = labelLine[at];
        // A slider takes half the row: the longer its track, the finer a drag.
        const float labelW = Chars(r.label) * kBoldEm * 1.12f * z.label * fr.k + z.gap + 6;  // with room to spare
        // A slider takes half the row or what the label leaves, whichever is less, but not less
        // than its ControlWidth. In a row of 528 with a 12-letter label at size 30, the label
        // takes 280 and the slider gets 248 instead of 264. A pill is held to 55% of the row.
        const float control = r.kind == Kind::Volume ? std::max(fr.ControlWidth(r, z.label), std::min(w * 0.5f, w - labelW))
                                                     : std::min(fr.ControlWidth(r, z.label), w * 0.55f);
        parts.push_back({{"name", "SettingsLabel" + std::to_string(i)},
                         {"components",
                          {{"RectTransform", RectAt(6, labelTop - line, w - control - z.gap, labelTop)},
                           {"Text", TextDesc(r.label, kBold, z.label, kCream, "left")}}}});
        const std::string explain = lines[at] > 1 ? TwoLines(r.explanation) : r.explanation;
        parts.push_back({{"name", "SettingsExplain" + std::to_string(i)},
                         {"components",
                          {{"RectTransform", RectAt(6, pad * 0.5f, w - 6, labelTop - line)},
                           {"Text", TextDesc(explain, kRegular, z.explain, kPale, "left")}}}});
        const float cy0 = labelTop - line, cy1 = labelTop;
        if (r.kind == Kind::Volume) {
            parts.push_back({{"name", "SettingsSlider" + std::to_string(i)},
                             {"components",
                              {{"RectTransform", RectAt(w - control, cy0, w - 4, cy1)},
                               {"Slider", {{"value", StoredVolume(prefs, r.key.c_str())}}},
                               {"Button", {{"command", "grab"}}}}}});
        } else {
            // The pill's text is made empty; refresh fills it in after the layout, finding both
            // elements by these names.
            parts.push_back({{"name", "SettingsPill" + std::to_string(i)},
                             {"components",
                              {{"RectTransform", RectAt(w - control, cy0, w - 2, cy1)},
                               {"Image", {{"sprite", "Images/UI/button"}, {"colour", {1, 1, 1, 1}}}}}},
                             {"children",
                              {{{"name", "SettingsValue" + std::to_string(i)},
                                {"components",
                                 {{"RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {0, 0}},
                                                     {"offsetMax", {0, 0}}, {"pivot", {0.5, 0.5}}}},
                                  {"Text", TextDesc("", kBold, z.label * 0.9f, kCream, "center")}}}}}}});
        }
        return row;
    }
};

SettingsPanel::Frame SettingsPanel::measureFrame(const Canvas& canvas) const {
    const Engine& e = engine();
    Frame fr;
    const Rect area = canvas.LocalRect();
    fr.W = area.Width();
    fr.H = area.Height();
    fr.f = canvas.ScaleFactor();
    fr.k = e.TextScale();
    const ScreenSize s = e.Screen();
    // The smallest text that reads on this window, in canvas units (a share of the shorter side).
    fr.floorU = 14.f * static_cast<float>(std::min(s.width, s.height)) / 400.f / fr.f * 1.02f;
    fr.margin = std::max(12.f, 0.03f * fr.W);
    // Uses the least margin, 12, and the same 5.5 as AddFoot, where the extra 12 is taken off
    // again for the space above and below the buttons.
    fr.navH = std::min(96.f, (fr.W - 2 * 12.f) / 5.5f + 12);
    // The longest texts decide the sizes: each row's label beside its control, its explanation.
    for (const LanguageChoice& l : LanguageChoices()) fr.longestLanguage = std::max(fr.longestLanguage, Chars(Tr(l.name)));
    // The usual sizes are 30 and 24, and they grow where those would be too small to read. With a
    // floor of 21.4 they stay; with 42.8 they become 47.1 and 42.8.
    fr.z.label = std::max(30.f, fr.floorU * 1.1f);
    fr.z.explain = std::max(24.f, fr.floorU);
    for (const Row& r : rows) fr.longestExplain = std::max(fr.longestExplain, Chars(r.explanation));
    fr.wide = fr.W - 2 * fr.margin;
    fr.top = fr.H - fr.titleH;
    fr.bottom = fr.navH + 8;
    return fr;
}

void SettingsPanel::layout() {
    Engine& e = engine();
    auto* canvas = gameObject().GetComponent<Canvas>();
    if (!canvas) return;
    if (GameObject* old = content.Get()) {
        old->SetActive(false);
        e.Destroy(old);
    }
    // Cleared before the new elements exist, and kept as long as `rows`, because refresh reads it
    // by row index.
    rowObjects.assign(rows.size(), ObjectRef());
    const Frame fr = measureFrame(*canvas);
    // Two columns where they save a page and every label line fits.
    Plan chosen = Plan::Make(fr, rows, 1);
    // Two columns must need strictly fewer pages; with equal counts the single, wider column
    // stays.
    if (Plan two = Plan::Make(fr, rows, 2); two.labelsFit && two.starts.size() < chosen.starts.size()) chosen = std::move(two);
    pageStarts = chosen.starts;
    // A larger window can need fewer pages than before, so the page shown may no longer exist.
    page = std::clamp(page, 0, Pages() - 1);
    const int first = pageStarts[static_cast<size_t>(page)];
    const int end = page + 1 < Pages() ? pageStarts[static_cast<size_t>(page + 1)] : static_cast<int>(rows.size());
    if (focus < first || focus >= end) focus = first;

    json root = {{"name", "SettingsContent"},
                 {"components", {{"RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {0, 0}},
                                                     {"offsetMax", {0, 0}}, {"pivot", {0.5, 0.5}}}}}},
                 {"children", json::array()}};
    json& kids = root["children"];
    const float titleSize = std::max(44.f, fr.floorU * 1.3f);
    kids.push_back({{"name", "SettingsTitle"},
                    {"components",
                     {{"RectTransform", RectAt(fr.margin, fr.H - fr.titleH + 6, fr.W - fr.margin, fr.H - 6)},
                      {"Text", TextDesc(TrLater("Settings"), kBold, titleSize, kCream, "center")}}}});
    for (int i = first; i < end; ++i)
        kids.push_back(chosen.RowElement(i, rows[static_cast<size_t>(i)], fr, e.GetPreferences()));
    fr.AddFoot(kids, page, Pages());
    GameObject* made = e.InstantiateJson(root, &gameObject(), "settings");
    // Stored even when nothing was made: ShowPage then finds no content and tries the layout again
    // instead of a refresh.
    content = made;
    if (!made) return;
    // The rows must be wired before refresh, which reaches the elements through rowObjects.
    wireRows(*made, first, end);
    canvas->Layout();
    refresh();
}

void SettingsPanel::wireRows(GameObject& made, int first, int end) {
    // A row's own name differs by kind, so its element is recognised by the label child, which
    // carries the row index for each kind.
    for (int i = first; i < end; ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        for (GameObject* c : made.Children())
            if (c->FindChild("SettingsLabel" + std::to_string(i))) rowObjects[static_cast<size_t>(i)] = c;
        if (r.kind != Kind::Volume) continue;
        if (GameObject* row = rowObjects[static_cast<size_t>(i)].Get())
            if (GameObject* so = row->FindChild("SettingsSlider" + std::to_string(i)))
                if (auto* slider = so->GetComponent<Slider>()) {
                    // The callback keeps its own copy of the key, since makeRows replaces the rows
                    // and a reference to one would dangle.
                    const std::string key = r.key;
                    slider->onChange = [this, key](float v) { volumeChanged(key, v); };
                }
    }
}

void SettingsPanel::refresh() {
    Engine& e = engine();
    for (size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = rowObjects[i].Get();
        // Rows on other pages have no element; they get their state when their page is laid out.
        if (!row) continue;
        if (auto* img = row->GetComponent<Image>()) img->colour = {1, 1, 1, static_cast<int>(i) == focus ? 0.14f : 0.f};
        const Row& r = rows[i];
        if (GameObject* so = row->FindChild("SettingsSlider" + std::to_string(i)))
            if (auto* slider = so->GetComponent<Slider>()) slider->focused = static_cast<int>(i) == focus;
        GameObject* pill = row->FindChild("SettingsPill" + std::to_string(i));
        GameObject* value = pill ? pill->FindChild("SettingsValue" + std::to_string(i)) : nullptr;
        auto* text = value ? value->GetComponent<Text>() : nullptr;
        // Volume rows have no pill and end here. Their slider got its value when it was made.
        if (!text) continue;
        if (r.kind == Kind::Switch) {
            const bool on = SwitchOn(e.GetPreferences(), PlayerSwitches()[static_cast<size_t>(r.switchIndex)]);
            text->text = on ? Tr("On") : Tr("Off");
            // The pill turns grey when the switch is off, so the state shows in its colour as well
            // as in its word.
            if (auto* img = pill->GetComponent<Image>()) img->colour = on ? Color{1, 1, 1, 1} : Color{0.55f, 0.55f, 0.55f, 1};
        } else {
            text->text = Tr(LanguageChoices()[static_cast<size_t>(languageIndex())].name);
        }
    }
}

}  // namespace ts

#include "screens/StatsScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Sketch.h"
#include "platform/TextMetrics.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/EventManager.h"
#include "play/FinishRecords.h"
#include "play/FormNames.h"
#include "play/PrefKeys.h"
#include "screens/Theme.h"

namespace ts {

namespace {

using json = nlohmann::ordered_json;

// Widths of text in ems, on the safe side for the game's fonts: letters of the bold face, and
// digits (every digit is as wide as the others).
constexpr float kEmBold = 0.66f;
constexpr float kEm = 0.6f;

const Color kCream{1, 0.97f, 0.9f, 1};
const Color kSoft{0.82f, 0.88f, 0.85f, 1};
const Color kGold{0.98f, 0.78f, 0.3f, 1};
const Color kTeal{0.36f, 0.74f, 0.68f, 1};
const Color kPanel{0.03f, 0.1f, 0.1f, 0.55f};


// The width of a text at `size`: the font's own measure where it can be read (Cyrillic runs wider
// than the estimate), never less than the estimate.
float TextWidth(Engine& e, const std::string& text, float size, bool bold) {
    float n = 0;
    for (unsigned char c : text) n += (c & 0xC0) == 0x80 ? 0.f : 1.f;  // letters, not bytes
    const float guess = n * size * (bold ? kEmBold : kEm);
    const auto measured = ts::TextWidth(e, bold ? "fonts/DejaVuSans-Bold" : "fonts/DejaVuSans", text, size);
    return std::max(guess, measured.value_or(0.f) * 1.04f);
}

// "Small3" -> {"Small", 3}; nothing for a name of another shape.
std::optional<std::pair<std::string, int>> SplitForm(const std::string& name) {
    size_t i = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
    if (i == 0 || i == name.size() || name.size() - i > 6) return std::nullopt;
    for (size_t k = i; k < name.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(name[k]))) return std::nullopt;
    return std::pair{name.substr(0, i), std::stoi(name.substr(i))};
}

int SizeRank(const std::string& size) {
    for (size_t i = 0; i < kBoardSizes.size(); ++i)
        if (size == kBoardSizes[i].name) return static_cast<int>(i);
    return static_cast<int>(kBoardSizes.size());
}

std::string Count(int n) { return std::to_string(n); }
std::string Percent(const PlayStats& s) {
    return s.started > 0 ? std::to_string(static_cast<int>(std::lround(100.0 * s.WinRate()))) + "%" : "\u2013";
}
std::string Time(float t) { return t > 0 ? FormatTime(t) : "\u2013"; }

const char* const kMonths[] = {TrLater("January"), TrLater("February"), TrLater("March"),     TrLater("April"),
                               TrLater("May"),     TrLater("June"),     TrLater("July"),      TrLater("August"),
                               TrLater("September"), TrLater("October"), TrLater("November"), TrLater("December")};

// "Small 3", "December 2026": a name and its number, in the player's language.
std::string NameAndNumber(const std::string& name, int number) {
    // TRANSLATORS: a name and its number: a board size and a layout ("Small 3"), a month and a year ("December 2026").
    return Fill(Tr("%1$s %2$d"), {Tr(name), std::to_string(number)});
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days since 0001-01-01 (a Monday) of a date.
int64_t DaysOf(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;
}

}  // namespace

void StatsScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    if (GameObject* mark = e.Find(kReturnMark)) {
        if (!mark->tag.empty()) returnScene = mark->tag;
        e.Destroy(mark);
    }
    stats = ReadStats(e);
    for (const auto& [name, s] : stats.forms)
        if (SplitForm(name)) forms.push_back(name);
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
        const auto fa = *SplitForm(a), fb = *SplitForm(b);
        return std::tuple(SizeRank(fa.first), fa.first, fa.second) < std::tuple(SizeRank(fb.first), fb.first, fb.second);
    });
    if (form.empty() || std::find(forms.begin(), forms.end(), form) == forms.end()) {
        const Preferences& prefs = e.GetPreferences();
        const std::string last = prefs.GetString(prefkeys::kSize, prefkeys::kSizeDefault) +
                                 std::to_string(prefs.GetInt(prefkeys::kForm, prefkeys::kFormDefault));
        form = std::find(forms.begin(), forms.end(), last) != forms.end() ? last : forms.empty() ? std::string() : forms[0];
    }
    build();
}

void StatsScene::Update() {
    Engine& e = engine();
    if (e.GetInput().backDown) {
        ButtonsCallback("Back");
        return;
    }
    if (e.Screen().width != builtFor.width || e.Screen().height != builtFor.height) build();
}

void StatsScene::ButtonsCallback(const std::string& name) {
    EventManager::Sound("touch", 1);
    if (name == "Back") {
        engine().LoadScene(returnScene);
        return;
    }
    if ((name == "FormPrev" || name == "FormNext") && forms.size() > 1) {
        auto it = std::find(forms.begin(), forms.end(), form);
        size_t i = it == forms.end() ? 0 : static_cast<size_t>(it - forms.begin());
        i = name == "FormNext" ? (i + 1) % forms.size() : (i + forms.size() - 1) % forms.size();
        form = forms[i];
        build();
    }
}

GameObject* StatsScene::element(const std::string& name, GameObject* parent, float x0, float y0, float x1, float y1) {
    const json desc = {{"name", name},
                       {"components",
                        {{"RectTransform",
                          {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"offsetMin", {x0, y0}}, {"offsetMax", {x1, y1}}}}}}};
    return engine().InstantiateJson(desc, parent, "StatsScene");
}

GameObject* StatsScene::label(const std::string& name, GameObject* parent, float x0, float y0, float x1, float y1,
                              const std::string& text, float size, const char* align, bool bold) {
    GameObject* o = element(name, parent, x0, y0, x1, y1);
    if (!o) return nullptr;
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->followsTextScale = false;  // the layout sizes its text with the player's text size already
    t->align = align;
    t->colour = kCream;
    if (!bold) t->font = "fonts/DejaVuSans";
    return o;
}

void StatsScene::build() {
    Engine& e = engine();
    builtFor = e.Screen();
    if (GameObject* old = content.Get()) {
        old->name = "StatsContentGone";  // it goes at the frame's end; the new one takes the names
        for (GameObject* c : old->Children()) c->SetActive(false);
        e.Destroy(old);
    }
    GameObject* canvas = e.Find("Canvas");
    auto* cv = canvas ? canvas->GetComponent<Canvas>() : nullptr;
    if (!cv) {
        e.LogLine("StatsScene: the screen has no element \"Canvas\"");
        return;
    }
    const Rect area = cv->LocalRect();
    const float W = area.Width(), H = area.Height();
    unitPx = std::max(1e-3f, cv->ScaleFactor());
    // The game's floor for text: 14 pixels per 400 pixels of the window's shorter side.
    smallest = 14.f * static_cast<float>(std::min(builtFor.width, builtFor.height)) / 400.f / unitPx + 0.5f;
    // The player's larger text makes the body and the title a step larger; the layout then fits
    // the sizes as they are drawn.
    const float textScale = e.TextScale();
    body = smallest * 1.08f * textScale;

    GameObject* root = element("StatsContent", canvas, 0, 0, W, H);
    if (!root) return;
    content = root;
    const float titleSize = std::max(smallest * 1.6f, std::min(54.f, W / 9.f)) * textScale;
    // The title as the other screens draw theirs: a soft shadow and a dark outline under the cream
    // letters, which would be lost on the light themes alone.
    const float ty0 = H - 1.5f * titleSize - 12, ty1 = H - 12, o = std::max(1.5f, titleSize * 0.045f);
    const Color kOutline{0.09f, 0.27f, 0.26f, 1};
    if (GameObject* shadow = label("StatsTitleShadow", root, o, ty0 - 2 * o, W + o, ty1 - 2 * o, Tr("Statistics"),
                                   titleSize, "center", true))
        shadow->GetComponent<Text>()->colour = {0, 0, 0, 0.3f};
    for (int k = 0; k < 8; ++k) {
        const float dx = static_cast<float>(std::lround(std::cos(k * 0.785398f))) * o;
        const float dy = static_cast<float>(std::lround(std::sin(k * 0.785398f))) * o;
        if (GameObject* edge = label("StatsTitleOutline", root, dx, ty0 + dy, W + dx, ty1 + dy, Tr("Statistics"), titleSize,
                                     "center", true))
            edge->GetComponent<Text>()->colour = kOutline;
    }
    label("StatsTitle", root, 0, ty0, W, ty1, Tr("Statistics"), titleSize, "center", true);

    // The way back, as on the form lists.
    const float back = std::max(64.f, smallest * 2.6f);
    if (GameObject* b = element("ButtonBack", root, W / 2 - back / 2, 12, W / 2 + back / 2, 12 + back)) {
        b->AddComponent<Image>()->sprite = "Images/UI/back";
        if (GameObject* press = element("Back", b, 0, 0, back, back)) press->AddComponent<Button>();
    }
    const float top = H - 1.5f * titleSize - 24, bottom = 24 + back, margin = std::max(16.f, W * 0.025f);
    const bool wide = W >= H * 1.1f;
    if (wide) {
        const float mid = margin + (W - 2 * margin) * 0.5f;
        buildTable(root, margin, bottom, mid - margin / 2, top);
        const float split = bottom + (top - bottom) * 0.56f;
        buildCalendar(root, mid + margin / 2, bottom, W - margin, split - margin / 2);
        buildChart(root, mid + margin / 2, split + margin / 2, W - margin, top);
    } else {
        // One above the other: the table as tall as its rows need, the calendar as its weeks need
        // (square days where there is room), the chart the rest.
        const float gap = margin / 2, room = top - bottom;
        const float tableH = std::min(room * 0.46f, 12.f * body * 1.5f);
        const float cell = std::clamp((W - 2 * margin) / 7.f, smallest * 1.6f, (room - tableH) * 0.55f / 8.f);
        const float calendarH = 1.8f * smallest + 7 * cell + 2 * gap;
        buildTable(root, margin, top - tableH, W - margin, top);
        buildChart(root, margin, bottom + calendarH + gap, W - margin, top - tableH - gap);
        buildCalendar(root, margin, bottom, W - margin, bottom + calendarH);
    }
}

// One line of figures: a label, all layouts' figure, this layout's.
struct StatsScene::StatRow {
    const char* label;
    std::string all, one;
};

// The table's text size and rows, and its two columns of figures, right-aligned so that they line up.
struct StatsScene::TableGrid {
    float w = 0, pad = 0, rowH = 0, size = 0;
    float colW = 0, colAll = 0, colOne = 0;  // the columns' width, and where each starts
    std::string column;                      // the layout's header
};

std::vector<StatsScene::StatRow> StatsScene::statRows() const {
    const PlayStats none{};
    const auto found = stats.forms.find(form);
    const PlayStats& mine = found != stats.forms.end() ? found->second : none;
    return {
        {TrLater("Games started"), Count(stats.overall.started), Count(mine.started)},
        {TrLater("Games won"), Count(stats.overall.won), Count(mine.won)},
        {TrLater("Win rate"), Percent(stats.overall), Percent(mine)},
        {TrLater("Current streak"), Count(stats.overall.currentStreak), Count(mine.currentStreak)},
        {TrLater("Best streak"), Count(stats.overall.bestStreak), Count(mine.bestStreak)},
        {TrLater("Best time"), "\u2013", Time(mine.best)},
        {TrLater("Average time"), "\u2013", Time(mine.average)},
        {TrLater("Hints used"), Count(stats.overall.hints), Count(mine.hints)},
        {TrLater("Undos used"), Count(stats.overall.undos), Count(mine.undos)},
    };
}

// The chooser takes two rows' height, so that its arrows are large enough to touch; a header row
// and the figures follow. The text is as large as the labels and two columns of times allow.
StatsScene::TableGrid StatsScene::measureTable(float w, float h, const std::vector<StatRow>& rows) const {
    TableGrid g;
    g.w = w;
    const float lines = static_cast<float>(rows.size()) + 3;
    g.pad = std::max(10.f, w * 0.03f);
    g.size = std::min(body * 1.3f, h / (lines * 1.45f));
    float labelW = 0;
    for (const StatRow& r : rows) labelW = std::max(labelW, TextWidth(engine(), Tr(r.label), 1, false));
    const float numberW = TextWidth(engine(), "00:00", 1, false);
    g.size = std::min(g.size, (w - 2 * g.pad) / (labelW + 2 * numberW + 2.f));
    g.size = std::max(g.size, smallest);
    const float size = g.size;
    g.rowH = (h - 2 * g.pad) / lines;
    g.column = Tr("Form");
    if (auto parts = SplitForm(form)) g.column = NameAndNumber(parts->first, parts->second);
    const float room = (w - 2 * g.pad - labelW * size) / 2;
    // A header as wide as its column, and a space between the two headers.
    if (TextWidth(engine(), g.column, size, true) + size > room) g.column = Tr("Form");
    // Still too wide (a long word for "Form"): the layout's number alone, under "All forms".
    if (auto parts = SplitForm(form); parts && TextWidth(engine(), g.column, size, true) + size > room)
        g.column = std::to_string(parts->second);
    g.colW = std::min(room, std::max(numberW * size + size, TextWidth(engine(), g.column, size, true) + size));
    g.colAll = w - g.pad - 2 * g.colW;
    g.colOne = w - g.pad - g.colW;
    return g;
}

// The form's name between the arrows, with its title where that fits.
void StatsScene::buildChooser(GameObject* panel, const TableGrid& g, float y) {
    const float w = g.w, pad = g.pad, rowH = g.rowH, size = g.size;
    const float arrow = std::min(rowH * 1.9f, std::max(size * 2.f, 44.f / unitPx));
    std::string title = Tr("No games yet");
    if (!form.empty()) {
        title = form;
        if (auto parts = SplitForm(form)) {
            title = NameAndNumber(parts->first, parts->second);
            const std::string name = FormTitle(engine(), parts->first, parts->second);
            if (!name.empty() && TextWidth(engine(), title + " \u00b7 " + name, size, true) <= w - 2 * pad - 2 * arrow - size)
                title += " \u00b7 " + name;
        }
    }
    label("StatsForm", panel, pad + arrow, y - 2 * rowH, w - pad - arrow, y, title, size, "center", true);
    for (const bool next : {false, true}) {
        const float ax = next ? w - pad - arrow : pad;
        GameObject* a = element(next ? "FormNext" : "FormPrev", panel, ax, y - rowH - arrow / 2, ax + arrow,
                                y - rowH + arrow / 2);
        if (!a) continue;
        a->AddComponent<Image>()->sprite = next ? "Images/UI/page_next" : "Images/UI/page_prev";
        a->AddComponent<Button>();
        a->SetActive(forms.size() > 1);
    }
}

void StatsScene::buildTable(GameObject* root, float x0, float y0, float x1, float y1) {
    GameObject* panel = element("StatsTable", root, x0, y0, x1, y1);
    if (!panel) return;
    panel->AddComponent<Image>()->sprite = "Images/UI/plain";
    panel->GetComponent<Image>()->colour = kPanel;
    const std::vector<StatRow> rows = statRows();
    const TableGrid g = measureTable(x1 - x0, y1 - y0, rows);
    const float w = g.w, pad = g.pad, rowH = g.rowH, size = g.size, colW = g.colW, colAll = g.colAll, colOne = g.colOne;
    float y = y1 - y0 - pad;
    buildChooser(panel, g, y);
    y -= 2 * rowH;
    // "All forms" may reach left over the labels' column: the header row has no label.
    label("StatsHeadAll", panel, pad + (colAll - pad) * 0.3f, y - rowH, colAll + colW, y, Tr("All forms"), size, "right", true);
    label("StatsHeadForm", panel, colOne, y - rowH, colOne + colW, y, g.column, size, "right", true);
    y -= rowH;
    int i = 0;
    for (const StatRow& r : rows) {
        const std::string n = std::to_string(++i);
        if (i % 2 == 1)
            if (GameObject* band = element("StatsBand" + n, panel, pad / 2, y - rowH, w - pad / 2, y)) {
                auto* img = band->AddComponent<Image>();
                img->sprite = "Images/UI/plain";
                img->colour = {1, 1, 1, 0.05f};
            }
        GameObject* l = label("StatsLabel" + n, panel, pad, y - rowH, colAll, y, Tr(r.label), size, "left");
        if (l) l->GetComponent<Text>()->colour = kSoft;
        label("StatsAll" + n, panel, colAll, y - rowH, colAll + colW, y, r.all, size, "right");
        label("StatsForm" + n, panel, colOne, y - rowH, colOne + colW, y, r.one, size, "right");
        y -= rowH;
    }
}

void StatsScene::buildChart(GameObject* root, float x0, float y0, float x1, float y1) {
    GameObject* panel = element("StatsChart", root, x0, y0, x1, y1);
    if (!panel) return;
    auto* bg = panel->AddComponent<Image>();
    bg->sprite = "Images/UI/plain";
    bg->colour = kPanel;
    const float w = x1 - x0, h = y1 - y0;
    const float pad = std::max(8.f, std::min(w, h) * 0.05f);
    const float size = smallest;
    Engine& e = engine();
    const Preferences& prefs = e.GetPreferences();
    std::vector<float> times;
    const std::string key = prefkeys::kLastTimesPrefix + form;
    if (!form.empty() && prefs.HasKey(key)) {
        if (auto parsed = ParseLastTimes(prefs.GetString(key, "\x01"))) times = std::move(*parsed);
        else e.LogLine("Statistics: the last times of " + form + " (\"" + key + "\") are damaged; the chart is left empty");
    }
    if (times.size() > kLastTimesKept) times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(kLastTimesKept));
    std::string deal = form.empty() ? std::string() : prefs.GetString(prefkeys::kLastDealPrefix + form);
    // The deal's code, when the daily deal left one, beside the heading; a shorter heading, or no
    // code, where the two would meet.
    std::string heading = Tr("Last finishing times");
    const std::string dealText = Fill(Tr("Deal %s"), {deal});
    const float dealW = deal.empty() ? 0.f : TextWidth(engine(), dealText, size, false) + size;
    if (TextWidth(engine(), heading, size, true) + dealW > w - 2 * pad) heading = Tr("Last times");
    if (TextWidth(engine(), heading, size, true) + dealW > w - 2 * pad) deal.clear();
    label("ChartTitle", panel, pad, h - pad - size * 1.4f, w - pad, h - pad, heading, size, "left", true);
    if (!deal.empty())
        if (GameObject* d = label("ChartDeal", panel, pad, h - pad - size * 1.4f, w - pad, h - pad, dealText, size, "right"))
            d->GetComponent<Text>()->colour = kSoft;
    const float plotTop = h - pad - size * 1.8f, plotBottom = pad + size * 0.2f;
    if (times.empty()) {
        label("ChartEmpty", panel, pad, plotBottom, w - pad, plotTop, Tr("No finished game of this form yet"), size, "center");
        return;
    }
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const float best = *lo, worst = *hi;
    // The axis labels on the left: the worst time at the top of the bars, the best at its bar's top.
    const float labelW = TextWidth(engine(), "00:00", size, false) + size * 0.4f;
    const float plotLeft = pad + labelW, plotRight = w - pad;
    const float plotH = std::max(1.f, plotTop - plotBottom - size * 0.6f);
    const float bestY = plotBottom + plotH * best / worst;
    GameObject* worstLabel = label("ChartWorst", panel, pad, plotBottom + plotH - size * 0.7f, plotLeft - size * 0.3f,
                                   plotBottom + plotH + size * 0.7f, FormatTime(worst), size, "right");
    if (worstLabel) worstLabel->GetComponent<Text>()->colour = kSoft;
    if (best < worst && bestY < plotBottom + plotH - size * 1.4f) {
        if (GameObject* l = label("ChartBest", panel, pad, bestY - size * 0.7f, plotLeft - size * 0.3f, bestY + size * 0.7f,
                                  FormatTime(best), size, "right"))
            l->GetComponent<Text>()->colour = kGold;
    }
    GameObject* plot = element("ChartBars", panel, plotLeft, plotBottom, plotRight, plotBottom + plotH);
    if (!plot) return;
    auto* sketch = plot->AddComponent<Sketch>();
    const float pw = plotRight - plotLeft;
    // The drawing's own units are the plot's canvas units, so it fills the plot exactly.
    sketch->pieces.push_back({{0, 0, pw, plotH}, {0, 0, 0, 0}});
    const float slot = pw / static_cast<float>(kLastTimesKept);
    const float bar = slot * 0.7f;
    bool bestMarked = false;
    for (size_t i = 0; i < times.size(); ++i) {
        const float x = slot * static_cast<float>(i) + (slot - bar) / 2;
        const float top = std::max(2.f, plotH * times[i] / worst);
        const bool isBest = !bestMarked && times[i] == best;
        bestMarked = bestMarked || isBest;
        sketch->pieces.push_back({{x, 0, x + bar, top}, isBest ? kGold : kTeal});
    }
    // The axes: a base line under the bars and a line up the left side, a tick at the best.
    const float line = std::max(2.f / unitPx, plotH * 0.012f);
    sketch->pieces.push_back({{0, 0, pw, line}, kSoft});
    sketch->pieces.push_back({{0, 0, line, plotH}, kSoft});
    sketch->pieces.push_back({{0, plotH * best / worst - line / 2, pw, plotH * best / worst + line / 2}, {kGold.r, kGold.g, kGold.b, 0.45f}});
}

void StatsScene::buildCalendar(GameObject* root, float x0, float y0, float x1, float y1) {
    GameObject* panel = element("DailyPanel", root, x0, y0, x1, y1);
    if (!panel) return;
    auto* bg = panel->AddComponent<Image>();
    bg->sprite = "Images/UI/plain";
    bg->colour = kPanel;
    Engine& e = engine();
    const float w = x1 - x0, h = y1 - y0;
    const float pad = std::max(8.f, std::min(w, h) * 0.04f);
    const float size = smallest;
    const CivilDate today = DateOfSeconds(ClockSeconds(e));
    const std::map<int, float> cleared = DailyDaysCleared(e, today.year, today.month);
    const std::string month = NameAndNumber(kMonths[today.month - 1], today.year);
    label("DailyTitle", panel, pad, h - pad - size * 1.4f, w - pad, h - pad, Tr("Daily deals"), size, "left", true);
    if (GameObject* m = label("DailyMonth", panel, pad, h - pad - size * 1.4f, w - pad, h - pad, month, size, "right"))
        m->GetComponent<Text>()->colour = kSoft;

    // Seven columns, Monday first; a row of weekday letters and up to six weeks.
    const int first = static_cast<int>(DaysOf(today.year, today.month, 1) % 7);
    const int days = DaysInMonth(today.year, today.month);
    const int weeks = (first + days + 6) / 7;
    const float gridTop = h - pad - size * 1.6f, gridBottom = pad;
    // Days as wide as the panel allows, up to twice their height: a short panel keeps two-digit
    // days apart by width.
    const float rowH = (gridTop - gridBottom) / static_cast<float>(weeks + 1);
    const float cell = std::min((w - 2 * pad) / 7.f, 2.f * rowH);
    const float gx = (w - cell * 7) / 2;
    const std::vector<std::string> weekdays = WeekdayLetters();
    const float daySize = std::max(size, std::min(rowH * 0.5f, size * 1.2f));
    for (int c = 0; c < 7; ++c)
        if (GameObject* l = label("DailyWeekday" + std::to_string(c + 1), panel, gx + cell * static_cast<float>(c),
                                  gridTop - rowH, gx + cell * static_cast<float>(c + 1), gridTop, weekdays[c], daySize,
                                  "center"))
            l->GetComponent<Text>()->colour = kSoft;
    GameObject* grid = element("DailyGrid", panel, gx, gridTop - rowH * static_cast<float>(weeks + 1), gx + cell * 7,
                               gridTop - rowH);
    auto* sketch = grid ? grid->AddComponent<Sketch>() : nullptr;
    if (sketch) sketch->pieces.push_back({{0, 0, cell * 7, rowH * static_cast<float>(weeks)}, {0, 0, 0, 0}});
    for (int d = 1; d <= days; ++d) {
        const int slot = first + d - 1, col = slot % 7, row = slot / 7;
        const float cx = cell * static_cast<float>(col), cy = rowH * static_cast<float>(weeks - 1 - row);
        const bool done = cleared.contains(d);
        const float inset = std::min(cell, rowH) * 0.08f;
        if (sketch) {
            Color c = done ? kGold : Color{1, 1, 1, 0.08f};
            if (!done && d == today.day) c = {1, 1, 1, 0.22f};
            sketch->pieces.push_back({{cx + inset, cy + inset, cx + cell - inset, cy + rowH - inset}, c});
        }
        if (GameObject* l = label("DailyDay" + std::to_string(d), panel, gx + cx, gridTop - rowH * static_cast<float>(row + 2),
                                  gx + cx + cell, gridTop - rowH * static_cast<float>(row + 1), std::to_string(d), daySize,
                                  "center", done))
            l->GetComponent<Text>()->colour = done ? Color{0.2f, 0.13f, 0.05f, 1} : kCream;
    }
}

}  // namespace ts

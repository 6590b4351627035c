#include "screens/FormScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/JsonRead.h"
#include "platform/Preferences.h"
#include "platform/Sketch.h"
#include "platform/TextMetrics.h"
#include "platform/Ui.h"
#include "play/BoardGeometry.h"
#include "play/BoardModel.h"
#include "play/DealCode.h"
#include "play/DealRequest.h"
#include "play/EventManager.h"
#include "play/FormNames.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"
#include "screens/ScreenElements.h"
#include "screens/Theme.h"

namespace ts {

namespace {
// Letters of a UTF-8 text (a Cyrillic name is as long as a Latin one of the same letters).
size_t Letters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace


using screens::Element;

namespace {

// Decimal integer, the whole text; nothing for anything else.
std::optional<int> ParseNumber(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The tiles of a form template as its picture needs them: centre and layer, at the form's scale.
struct LayoutTile {
    float x, y;
    int layer, order;
};
void CollectTiles(const nlohmann::ordered_json& o, Vec3 at, Vec3 scale, std::vector<LayoutTile>& out, int depth) {
    if (!o.is_object() || depth > 8) return;
    Vec3 p{0, 0, 0}, s{1, 1, 1};
    if (auto it = o.find("position"); it != o.end() && it->is_array() && it->size() >= 2 && (*it)[0].is_number() &&
                                      (*it)[1].is_number())
        p = {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() > 2 && (*it)[2].is_number() ? (*it)[2].get<float>() : 0};
    if (auto it = o.find("scale"); it != o.end() && it->is_array() && it->size() >= 2 && (*it)[0].is_number() &&
                                   (*it)[1].is_number())
        s = {(*it)[0].get<float>(), (*it)[1].get<float>(), 1};
    const Vec3 here{at.x + p.x * scale.x, at.y + p.y * scale.y, at.z + p.z};
    const Vec3 sc{scale.x * s.x, scale.y * s.y, 1};
    const auto comps = o.find("components");
    const bool tile = (o.value("prefab", std::string()) == "Prefabs/Bone") ||
                      (comps != o.end() && comps->is_object() && comps->contains("Bone"));
    if (tile) {
        int layer = static_cast<int>(std::lround(-here.z)), order = 0;
        if (comps != o.end() && comps->is_object()) {
            // A number the loader would refuse (not an int) is left out here too.
            if (auto b = comps->find("Bone"); b != comps->end() && b->is_object() && b->contains("layer"))
                jsonread::Int((*b)["layer"], layer);
            if (auto r = comps->find("SpriteRenderer"); r != comps->end() && r->is_object() && r->contains("order"))
                jsonread::Int((*r)["order"], order);
        }
        out.push_back({here.x, here.y, std::clamp(layer, 0, 8), order});
        return;
    }
    if (auto c = o.find("children"); c != o.end() && c->is_array())
        for (const auto& child : *c) CollectTiles(child, here, sc, out, depth + 1);
}

// How far the title waits above its resting place (0.92 h, so at 1.5 h) and the back button
// below its own (0.07 h, so at -0.5 h), in screen heights.
constexpr float kTitleOut = 0.58f, kBackOut = 0.57f;

// Where the layout puts an element.
Vec3 Home(const ObjectRef& ref) {
    GameObject* o = ref.Get();
    if (!o) return {};
    if (auto* rt = o->GetComponent<RectTransform>()) return rt->LaidOutPosition();
    return o->Position();
}

// Button layout inside a panel, in canvas units.
constexpr float kButtonWidth = 160, kButtonHeight = 200, kGap = 28, kSideMargin = 40;
// The widest line under a button's picture, in ems of its font: a record ("best 59:59"), or a
// layout's name at about 0.64 em a letter when the size has a longer one.
constexpr float kLineEms = 5.6f, kNameEmsPerLetter = 0.64f;

}  // namespace

std::string FormScene::SizeOfScene(const std::string& sceneName) {
    for (const BoardSize& s : kBoardSizes)
        if (sceneName == std::string(s.name) + "Scene") return s.name;
    return {};
}

std::vector<int> FormScene::FormNumbers(Engine& engine, const std::string& size) {
    std::vector<int> numbers;
    if (size.empty()) return numbers;
    const std::string prefix = "Prefabs/Forms/" + size + "/" + size;
    for (const std::string& path : engine.GetAssets().List("Prefabs/Forms/" + size, ".json")) {
        if (path.rfind(prefix, 0) != 0) continue;
        if (auto n = ParseNumber(path.substr(prefix.size())); n && *n > 0) numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void FormScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float w = screens::Width(e), h = screens::Height(e);
    panel1 = Element(e, "FormScene", "Panel1");
    panel2 = Element(e, "FormScene", "Panel2");
    title = Element(e, "FormScene", "Title");
    backButton = Element(e, "FormScene", "ButtonBack");
    buildButtons();
    // Each panel waits one screen width beside its resting place (the upper and lower half of
    // the room between the title and the back button), the title above the screen and the back
    // button below it.
    if (GameObject* p = panel1.Get()) p->SetPosition({Home(panel1).x - w, Home(panel1).y, 0});
    if (GameObject* p = panel2.Get()) p->SetPosition({Home(panel2).x + w, Home(panel2).y, 0});
    screens::PlaceFromHome(title, kTitleOut * h);
    screens::PlaceFromHome(backButton, -kBackOut * h);
}

void FormScene::buildButtons() {
    Engine& e = engine();
    GameObject* panels[2] = {panel1.Get(), panel2.Get()};
    if (!panels[0] || !panels[1]) return;
    if (!panels[0]->Children().empty() || !panels[1]->Children().empty()) return;  // laid out in the scene
    const std::string size = SizeOfScene(e.SceneName());
    std::vector<int> numbers = FormNumbers(e, size);
    if (numbers.empty()) {
        e.LogLine("FormScene: no forms found for the scene \"" + e.SceneName() + "\"");
        return;
    }
    if (panels[0]->GetComponent<GridLayout>() && panels[1]->GetComponent<GridLayout>()) {
        // The panels arrange the buttons of a page themselves, in a row or, on a narrow screen, a
        // grid, and again whenever the window changes shape.
        for (int number : numbers) {
            const std::string name = std::to_string(number);
            GameObject* b = e.InstantiateJson({{"prefab", "Prefabs/UI/FormButton"}, {"name", name}}, panels[0], "FormScene");
            if (!b) continue;
            if (GameObject* label = b->FindChild("Label"))
                if (auto* t = label->GetComponent<Text>()) t->text = name;
            if (showLayouts) dressButton(b, size, number);
            formButtons.emplace_back(b);
        }
        // The last card takes a typed deal code: any form's deal, from here.
        if (GameObject* b = e.InstantiateJson({{"prefab", "Prefabs/UI/FormButton"}, {"name", "PlayDeal"}}, panels[0], "FormScene")) {
            if (GameObject* o = b->FindChild("Label"))
                if (auto* t = o->GetComponent<Text>()) t->text = "#";
            for (const char* part : {"Done", "Waiting", "Shape", "Name", "Best"})
                if (GameObject* o = b->FindChild(part)) o->SetActive(false);
            // Where the layout's picture goes on the others, in two lines: the name line is too narrow.
            const nlohmann::ordered_json label = {
                {"name", "PlayDealLabel"},
                {"components",
                 {{"RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {16, 40}}, {"offsetMax", {-16, -60}}}},
                  {"Text", {{"text", TrLater("Play a\ndeal…")}, {"fontSize", 26}, {"colour", {0.13, 0.36, 0.34, 1}}, {"minSize", 14}}}}}};
            e.InstantiateJson(label, b, "FormScene");
            formButtons.emplace_back(b);
        }
        makePageArrows();
        showPage();
        return;
    }
    // The first half on the upper panel, the rest on the lower one.
    const size_t upper = (numbers.size() + 1) / 2;
    for (int p = 0; p < 2; ++p) {
        size_t from = p == 0 ? 0 : upper, to = p == 0 ? upper : numbers.size();
        if (from >= to) continue;
        const float n = static_cast<float>(to - from);
        float panelWidth = 1280;
        if (auto* rt = panels[p]->GetComponent<RectTransform>()) panelWidth = rt->Size().x;
        // Shrink the buttons when a row would not fit the panel.
        const float rowWidth = n * kButtonWidth + (n - 1) * kGap;
        const float s = std::min(1.f, (panelWidth - 2 * kSideMargin) / rowWidth);
        for (size_t i = from; i < to; ++i) {
            const float cx = (static_cast<float>(i - from) - (n - 1) * 0.5f) * (kButtonWidth + kGap) * s;
            const std::string name = std::to_string(numbers[i]);
            nlohmann::ordered_json desc = {
                {"prefab", "Prefabs/UI/FormButton"},
                {"name", name},
                {"components",
                 {{"RectTransform",
                   {{"anchorMin", {0.5, 0.5}},
                    {"anchorMax", {0.5, 0.5}},
                    {"offsetMin", {cx - kButtonWidth * 0.5f * s, -kButtonHeight * 0.5f * s}},
                    {"offsetMax", {cx + kButtonWidth * 0.5f * s, kButtonHeight * 0.5f * s}}}}}}};
            GameObject* b = e.InstantiateJson(desc, panels[p], "FormScene");
            if (!b) continue;
            for (const char* child : {"Label", "Best"})
                if (GameObject* label = b->FindChild(child))
                    if (auto* t = label->GetComponent<Text>()) t->fontSize *= s;
            if (GameObject* label = b->FindChild("Label"))
                if (auto* t = label->GetComponent<Text>()) t->text = name;
            if (showLayouts) dressButton(b, size, numbers[i]);
        }
    }
}

void FormScene::makePageArrows() {
    GameObject* back = backButton.Get();
    if (!back) return;
    // Beside the back button, so they come and go with it.
    for (const bool next : {false, true}) {
        const float x0 = next ? 70.f : -150.f;
        const nlohmann::ordered_json desc = {
            {"name", next ? "PageNext" : "PagePrev"},
            {"components",
             {{"RectTransform",
               {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"offsetMin", {x0, -40}}, {"offsetMax", {x0 + 80, 40}}}},
              {"Image", {{"sprite", next ? "Images/UI/page_next" : "Images/UI/page_prev"}}},
              {"Button", nlohmann::ordered_json::object()}}}};
        GameObject* arrow = engine().InstantiateJson(desc, back, "FormScene");
        if (!arrow) continue;
        arrow->SetActive(false);
        (next ? pageNext : pagePrev) = arrow;
    }
}

int FormScene::Pages() const {
    const int total = static_cast<int>(formButtons.size());
    return total > 0 && perPage > 0 ? (total + perPage - 1) / perPage : 1;
}

int FormScene::fittingPageSize() const {
    const int total = static_cast<int>(formButtons.size());
    GameObject* p = panel1.Get();
    auto* grid = p ? p->GetComponent<GridLayout>() : nullptr;
    GameObject* sample = formButtons.empty() ? nullptr : formButtons.front().Get();
    if (!grid || !sample || total <= 2) return std::max(1, total);
    // The smallest scale at which the number is no smaller than the menus' text floor (14 px per
    // 400 px of the window's shorter side) and the lines under the picture, drawn at that floor,
    // fit their boxes.
    const ScreenSize screen = engine().Screen();
    const float floorPx = 14.f * static_cast<float>(std::min(screen.width, screen.height)) / 400.f;
    const float unit = std::max(1e-3f, p->WorldScale().y);  // pixels per canvas unit
    float need = 0;
    if (GameObject* o = sample->FindChild("Label"))
        if (auto* t = o->GetComponent<Text>(); t && t->fontSize > 0) need = floorPx / (t->fontSize * unit);
    // Each line as wide as its longest text in the player's language (ems measured in its font,
    // a little to spare), and never narrower than a record in English.
    size_t longestName = 0;
    float nameEms = 0;
    for (const ObjectRef& b : formButtons)
        if (GameObject* o = b.Get() && b.Get()->name != "PlayDeal" ? b.Get()->FindChild("Name") : nullptr)
            if (auto* t = o->GetComponent<Text>()) {
                longestName = std::max(longestName, Letters(t->text));
                nameEms = std::max(nameEms, TextWidth(engine(), t->font, t->text, 1.f).value_or(0.f) * 1.03f);
            }
    float bestEms = 0;
    if (GameObject* o = sample->FindChild("Best"))
        if (auto* t = o->GetComponent<Text>())
            bestEms = TextWidth(engine(), t->font, Fill(Tr("best %s"), {"59:59"}), 1.f).value_or(0.f) * 1.03f;
    for (const char* line : {"Best", "Name"})
        if (GameObject* o = sample->FindChild(line))
            if (auto* rt = o->GetComponent<RectTransform>(); rt && rt->Size().x > 0) {
                // Without a font to measure with, names are reckoned by their letters.
                const float names = nameEms > 0 ? nameEms : kNameEmsPerLetter * static_cast<float>(longestName);
                const float ems = std::string(line) == "Name" ? std::max(kLineEms, names) : std::max(kLineEms, bestEms);
                need = std::max(need, ems * floorPx / (rt->Size().x * unit));
            }
    for (int n = total; n > 2; --n)
        if (grid->ScaleFor((n + 1) / 2) >= need) return n;
    return 2;
}

void FormScene::showPage() {
    GameObject* panels[2] = {panel1.Get(), panel2.Get()};
    if (!panels[0] || !panels[1] || formButtons.empty()) return;
    auto* upperGrid = panels[0]->GetComponent<GridLayout>();
    auto* lowerGrid = panels[1]->GetComponent<GridLayout>();
    if (!upperGrid || !lowerGrid) return;
    pagedFor = engine().LayoutGeneration();
    const int total = static_cast<int>(formButtons.size());
    perPage = fittingPageSize();
    page = std::clamp(page, 0, Pages() - 1);
    const int from = page * perPage, to = std::min(total, from + perPage);
    // Both panels, on every page, are laid out for half a full page: one button size throughout.
    const int half = (std::min(perPage, total) + 1) / 2;
    const int upperEnd = from + std::min(half, to - from);
    // Taken off and put back in order, so that each panel holds its buttons in the forms' order;
    // the buttons of other pages wait hidden on the upper panel.
    for (const ObjectRef& r : formButtons)
        if (GameObject* b = r.Get()) b->SetParent(nullptr, false);
    for (int i = 0; i < total; ++i) {
        GameObject* b = formButtons[static_cast<size_t>(i)].Get();
        if (!b) continue;
        const bool shown = i >= from && i < to;
        b->SetParent(shown && i >= upperEnd ? panels[1] : panels[0], false);
        b->SetActive(shown);
    }
    upperGrid->slots = lowerGrid->slots = half;
    for (GameObject* p : panels) {
        p->GetComponent<GridLayout>()->Arrange();
        for (GameObject* b : p->Children())
            if (auto* rt = b->GetComponent<RectTransform>(); rt && b->ActiveSelf()) rt->Layout();
    }
    if (GameObject* a = pagePrev.Get()) a->SetActive(page > 0);
    if (GameObject* a = pageNext.Get()) a->SetActive(page < Pages() - 1);
}

void FormScene::turnPage(int by) {
    if (moveOut || !resumeFor.empty()) return;
    const int to = std::clamp(page + by, 0, Pages() - 1);
    if (to == page) return;
    page = to;
    EventManager::Sound("shuh", 1);
    showPage();
    // The new page's panels slide in as the first one's did.
    const float w = screens::Width(engine());
    if (GameObject* p = panel1.Get()) p->SetPosition({Home(panel1).x - w, Home(panel1).y, 0});
    if (GameObject* p = panel2.Get()) p->SetPosition({Home(panel2).x + w, Home(panel2).y, 0});
    moveIn = true;
}

std::string FormScene::CleanBestLine(float cleanBest) {
    return cleanBest > 0 ? "\u2605 " + FormatTime(cleanBest) : std::string();
}

void FormScene::showCleanBest(GameObject* button, float clean) {
    // A line of its own under the best time, as wide as the card allows: the picture of the
    // layout gives up a line's height for it.
    GameObject* best = button->FindChild("Best");
    auto* bestRt = best ? best->GetComponent<RectTransform>() : nullptr;
    if (!bestRt) return;
    const float line = bestRt->offsetMax.y - bestRt->offsetMin.y;
    GameObject* cleanLine = engine().InstantiateJson({{"name", "CleanBest"}}, button, "FormScene");
    if (!cleanLine) return;
    auto* rt = cleanLine->AddComponent<RectTransform>();
    rt->anchorMin = bestRt->anchorMin;
    rt->anchorMax = bestRt->anchorMax;
    rt->offsetMin = bestRt->offsetMin;
    rt->offsetMax = bestRt->offsetMax;
    if (const Text* from = best->GetComponent<Text>()) {
        auto* t = cleanLine->AddComponent<Text>();
        t->font = from->font;
        t->fontSize = from->fontSize;
        t->minSize = from->minSize;
        t->align = from->align;
        t->text = CleanBestLine(clean);
        t->colour = {0.55f, 0.36f, 0.08f, 1};  // the clean-win mark's gold
    }
    for (const char* name : {"Shape", "Name", "Best"})
        if (GameObject* o = button->FindChild(name))
            if (auto* r = o->GetComponent<RectTransform>()) {
                if (std::string(name) != "Shape") r->offsetMax.y += line;
                r->offsetMin.y += line;
                r->Layout();
            }
    rt->Layout();
}

void FormScene::dressButton(GameObject* button, const std::string& size, int number) {
    Engine& e = engine();
    const nlohmann::ordered_json* form = e.GetAssets().Json(FormPath(size, number));
    if (!form) return;
    // The record: its best time below the picture, and a mark once the form has been cleared.
    const std::string name = form->value("name", size + std::to_string(number));
    const float best = e.GetPreferences().GetFloat(prefkeys::kBestTimePrefix + name, 0.f);
    const float clean = e.GetPreferences().GetFloat(prefkeys::kCleanBestTimePrefix + name, 0.f);
    if (GameObject* o = button->FindChild("Best"))
        if (auto* t = o->GetComponent<Text>()) t->text = best > 0 ? Fill(Tr("best %s"), {FormatTime(best)}) : std::string();
    if (clean > 0) showCleanBest(button, clean);
    if (GameObject* o = button->FindChild("Done")) o->SetActive(best > 0);
    if (GameObject* o = button->FindChild("Name"))
        if (auto* t = o->GetComponent<Text>()) t->text = Tr(FormTitle(*form));
    if (GameObject* o = button->FindChild("Waiting")) o->SetActive(HasSavedGame(e, size + std::to_string(number)));

    // The layout's shape, fitted into the picture's box: each tile a cream card with a darker rim,
    // the upper layers lighter, drawn lower layers first.
    GameObject* shape = button->FindChild("Shape");
    auto* sketch = shape ? shape->GetComponent<Sketch>() : nullptr;
    if (!sketch) return;
    std::vector<LayoutTile> tiles;
    CollectTiles(*form, {0, 0, 0}, {1, 1, 1}, tiles, 0);
    if (tiles.empty()) return;
    std::stable_sort(tiles.begin(), tiles.end(), [](const LayoutTile& a, const LayoutTile& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    constexpr float kW = kTileWidth, kH = kTileHeight;
    int top = 0;
    for (const LayoutTile& t : tiles) top = std::max(top, t.layer);
    sketch->pieces.clear();
    for (const LayoutTile& t : tiles) {
        const float light = 0.8f + 0.2f * static_cast<float>(t.layer + 1) / static_cast<float>(top + 1);
        sketch->pieces.push_back({{t.x - kW * 0.46f, t.y - kH * 0.46f, t.x + kW * 0.46f, t.y + kH * 0.46f},
                                  {0.42f * light, 0.28f * light, 0.14f * light, 1}});
        sketch->pieces.push_back({{t.x - kW * 0.36f, t.y - kH * 0.38f, t.x + kW * 0.36f, t.y + kH * 0.4f},
                                  {0.97f * light, 0.9f * light, 0.74f * light, 1}});
    }
}

void FormScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    if (name == "PlayDeal" || name == "DealPlay" || name == "DealCancel") {
        EventManager::Sound("touch", 1);
        if (name == "PlayDeal" && !typedDeal && !moveOut) openDealEntry();
        else if (name == "DealPlay" && typedDeal) playDeal(*typedDeal);
        else if (name == "DealCancel") closeDealEntry();
        return;
    }
    if (typedDeal) return;  // the entry lies over the list
    if (name == "PagePrev" || name == "PageNext") {
        EventManager::Sound("touch", 1);
        turnPage(name == "PageNext" ? 1 : -1);
        return;
    }
    if (name == "Continue" || name == "NewGame") {
        EventManager::Sound("touch", 1);
        const std::string chosen = resumeFor;
        closeChoice();
        if (chosen.empty()) return;
        if (name == "NewGame") RemoveSavedGame(e, SizeOfScene(e.SceneName()) + chosen);
        leaveFor(chosen);
        return;
    }
    // A form with an unfinished game asks first whether to go on with it.
    const std::string key = SizeOfScene(e.SceneName()) + name;
    if (resumeChoice && name != "Back" && resumeFor.empty() && HasSavedGame(e, key)) {
        if (std::optional<SavedGame> g = ReadSavedGame(e, key)) {
            EventManager::Sound("touch", 1);
            openChoice(name, *g);
            return;
        }
    }
    leaveFor(name);
}

void FormScene::openChoice(const std::string& form, const SavedGame& g) {
    Engine& e = engine();
    GameObject* choice = e.Instantiate("Prefabs/UI/ResumeChoice", {0, 0, 0});
    if (!choice) {
        leaveFor(form);
        return;
    }
    resumeFor = form;
    const size_t left = g.board.size();
    if (GameObject* t = e.Find("ResumeText"))
        if (auto* text = t->GetComponent<Text>())
            text->text = Fill(TrN("%1$s %2$s: %3$d tile left\nafter %4$s", "%1$s %2$s: %3$d tiles left\nafter %4$s", left),
                              {Tr(SizeOfScene(e.SceneName())), form, std::to_string(left), FormatTime(g.time)});
}

void FormScene::openDealEntry() {
    Engine& e = engine();
    // Where the system asks for text itself (the browser), its answer is dealt at once.
    if (std::optional<std::string> answer = e.GetBackend().AskText(Tr("Type a deal code, such as Medium2-48213"))) {
        if (!answer->empty()) {
            typedDeal = *answer;
            if (!e.Instantiate("Prefabs/UI/DealEntry", {0, 0, 0})) typedDeal.reset();
            playDeal(*answer);
        }
        return;
    }
    if (!e.Instantiate("Prefabs/UI/DealEntry", {0, 0, 0})) return;
    typedDeal = std::string();
    typeDeal({});
}

void FormScene::closeDealEntry() {
    typedDeal.reset();
    if (GameObject* c = engine().Find("DealEntry")) engine().Destroy(c);
}

void FormScene::typeDeal(const std::vector<std::string>& keys) {
    if (!typedDeal) return;
    std::string& s = *typedDeal;
    for (const std::string& k : keys) {
        if (k.size() == 1 && s.size() < 24) s += k;
        else if (k == "minus" && s.size() < 24) s += '-';
        else if (k == "backspace" && !s.empty()) s.pop_back();
        else if (k == "ctrl+v")
            if (auto pasted = engine().GetBackend().ClipboardText()) s = pasted->substr(0, 24);
    }
    if (GameObject* f = engine().Find("DealField"))
        if (auto* t = f->GetComponent<Text>()) t->text = s + "_";
}

void FormScene::playDeal(const std::string& text) {
    Engine& e = engine();
    std::string why;
    std::optional<DealCode> code = ParseDealCode(text, why);
    if (code && !e.GetAssets().Json(FormPath(code->size, code->form))) {
        why = Fill(Tr("There is no layout %s."), {code->FormName()});
        code.reset();
    }
    if (!code) {
        if (GameObject* o = e.Find("DealError"))
            if (auto* t = o->GetComponent<Text>()) t->text = why;
        return;
    }
    closeDealEntry();
    RequestDeal(e, code->Text());
    e.LoadScene("GameScene");
}

void FormScene::closeChoice() {
    resumeFor.clear();
    if (GameObject* c = engine().Find("ResumeChoice")) engine().Destroy(c);
}

void FormScene::leaveFor(const std::string& name) {
    EventManager::Sound("shuh", 1);
    EventManager::Sound("touch", 1);
    command = name;
    // Leaving ends the slide-in, so panels caught half-way leave from where they are; the title
    // and back button likewise turn round at once instead of holding each other still.
    moveIn = false;
    moveOut = true;
    moveTitleDown = false;
    moveTitleUp = true;
}

void FormScene::slideIn(float d) {
    GameObject* p1 = panel1.Get();
    GameObject* p2 = panel2.Get();
    if (!p1 || !p2) {
        moveIn = false;
        return;
    }
    const float mid1 = Home(panel1).x, mid2 = Home(panel2).x;
    Vec3 a = p1->Position(), b = p2->Position();
    a.x = a.x + d < mid1 ? a.x + d : mid1;
    b.x = b.x - d > mid2 ? b.x - d : mid2;
    a.z = b.z = 0;
    p1->SetPosition(a);
    p2->SetPosition(b);
    if (a.x == mid1 && b.x == mid2) moveIn = false;
}

bool FormScene::slideOut(float d) {
    const float w = screens::Width(engine());
    GameObject* p1 = panel1.Get();
    GameObject* p2 = panel2.Get();
    if (!p1 || !p2) return true;
    const float left = Home(panel1).x - w, right = Home(panel2).x + w;
    Vec3 a = p1->Position(), b = p2->Position();
    a.x = a.x - d > left ? a.x - d : left;
    b.x = b.x + d < right ? b.x + d : right;
    a.z = b.z = 0;
    p1->SetPosition(a);
    p2->SetPosition(b);
    return a.x <= left && b.x >= right;
}

void FormScene::Update() {
    Engine& e = engine();
    const float dt = e.DeltaTime();
    const float h = screens::Height(e);
    const bool entry = typedDeal.has_value();
    if (entry) {
        // The keys go to the code; Escape takes the entry back, Enter deals.
        if (e.GetInput().backDown) closeDealEntry();
        else if (e.GetInput().KeyDown("enter")) playDeal(*typedDeal);
        else typeDeal(e.GetInput().keys);
    } else if (e.GetInput().backDown && !resumeFor.empty()) {
        closeChoice();  // Escape takes the question back, nothing more
    } else if (e.GetInput().backDown) {
        // No sound, and the title and back button stay where they are.
        command = "Back";
        moveIn = false;
        moveOut = true;
    }
    // A window of another shape fits another number of forms on a page: the page shown then is
    // the one with the first form of the page shown before.
    if (e.LayoutGeneration() != pagedFor && !formButtons.empty()) {
        const int first = page * perPage;
        showPage();
        page = std::clamp(first / std::max(1, perPage), 0, Pages() - 1);
        showPage();
    }
    const Input& in = e.GetInput();
    if (!entry && (in.KeyDown("right") || in.wheel < 0)) turnPage(1);
    if (!entry && (in.KeyDown("left") || in.wheel > 0)) turnPage(-1);
    if (moveIn) slideIn(speed * dt);
    if (moveOut && slideOut(speed * dt)) {
        moveOut = false;
        if (command == "Back") {
            e.LoadScene("ModeScene");
            return;
        }
        openChosenScreen();
    }
    GameObject* t = title.Get();
    GameObject* b = backButton.Get();
    const float titleHome = screens::HomeY(title), backHome = screens::HomeY(backButton);
    if (moveTitleDown) {
        if (t && t->Position().y > titleHome) {
            const float step = kTitleSpeed * dt;
            Vec3 tp = t->Position();
            t->SetPosition({tp.x, tp.y - step, 0});
            if (b && b->Position().y < backHome) {
                Vec3 bp = b->Position();
                b->SetPosition({bp.x, bp.y + step, 0});
            }
        } else {
            moveTitleDown = false;
            screens::PlaceY(title, titleHome);
            screens::PlaceY(backButton, backHome);
        }
    }
    if (moveTitleUp) {
        if (t && t->Position().y < titleHome + kTitleOut * h) {
            const float step = kTitleSpeed * dt;
            Vec3 tp = t->Position();
            t->SetPosition({tp.x, tp.y + step, 0});
            if (b && b->Position().y > backHome - kBackOut * h) {
                Vec3 bp = b->Position();
                b->SetPosition({bp.x, bp.y - step, 0});
            }
        } else {
            moveTitleUp = false;
        }
    }
}

void FormScene::openChosenScreen() {
    Engine& e = engine();
    const std::string size = SizeOfScene(e.SceneName());
    if (!size.empty()) e.GetPreferences().SetString(prefkeys::kSize, size);
    auto form = ParseNumber(command);
    if (!form) {
        e.LogLine("FormScene: \"" + command + "\" is not a form number");
        return;
    }
    e.GetPreferences().SetInt(prefkeys::kForm, *form);
    e.LoadScene("GameScene");
}

}  // namespace ts

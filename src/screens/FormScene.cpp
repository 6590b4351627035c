#include "screens/FormScene.h"

#include <algorithm>
#include <charconv>

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/EventManager.h"
#include "play/SavedGame.h"
#include "screens/PrefKeys.h"
#include "screens/ScreenElements.h"

namespace ts {

using screens::Element;

namespace {

// Decimal integer, the whole text; nothing for anything else.
std::optional<int> ParseNumber(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Button layout inside a panel, in canvas units.
constexpr float kButtonWidth = 160, kButtonHeight = 176, kGap = 28, kSideMargin = 40;

}  // namespace

std::string FormScene::SizeOfScene(const std::string& sceneName) {
    for (const char* s : {"Small", "Medium", "Large"})
        if (sceneName == std::string(s) + "Scene") return s;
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
    EventManager::Sound("shuh", 1);
    const float w = screens::Width(e), h = screens::Height(e);
    panel1 = Element(e, "FormScene", "Panel1");
    panel2 = Element(e, "FormScene", "Panel2");
    buildButtons();
    if (GameObject* p = panel1.Get()) p->SetPosition({-0.5f * w, 0.63f * h, 0});
    if (GameObject* p = panel2.Get()) p->SetPosition({1.5f * w, 0.37f * h, 0});
    title = Element(e, "FormScene", "Title");
    backButton = Element(e, "FormScene", "ButtonBack");
    screens::PlaceY(title, 1.5f * h);
    screens::PlaceY(backButton, -0.5f * h);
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
            if (GameObject* label = b->FindChild("Label"))
                if (auto* t = label->GetComponent<Text>()) {
                    t->text = name;
                    t->fontSize *= s;
                }
        }
    }
}

void FormScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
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
            text->text = SizeOfScene(e.SceneName()) + " " + form + ": " + std::to_string(left) +
                         (left == 1 ? " tile" : " tiles") + " left\nafter " + FormatTime(g.time);
}

void FormScene::closeChoice() {
    resumeFor.clear();
    if (GameObject* c = engine().Find("ResumeChoice")) engine().Destroy(c);
}

void FormScene::leaveFor(const std::string& name) {
    EventManager::Sound("shuh", 1);
    EventManager::Sound("touch", 1);
    command = name;
    // Leaving ends the slide-in, so panels caught half-way leave from where they are.
    moveIn = false;
    moveOut = true;
    moveTitleUp = true;
}

void FormScene::slideIn(float d) {
    const float mid = 0.5f * screens::Width(engine());
    GameObject* p1 = panel1.Get();
    GameObject* p2 = panel2.Get();
    if (!p1 || !p2) {
        moveIn = false;
        return;
    }
    Vec3 a = p1->Position(), b = p2->Position();
    a.x = a.x + d < mid ? a.x + d : mid;
    b.x = b.x - d > mid ? b.x - d : mid;
    a.z = b.z = 0;
    p1->SetPosition(a);
    p2->SetPosition(b);
    if (a.x == mid && b.x == mid) moveIn = false;
}

bool FormScene::slideOut(float d) {
    const float w = screens::Width(engine());
    const float left = -0.5f * w, right = 1.5f * w;
    GameObject* p1 = panel1.Get();
    GameObject* p2 = panel2.Get();
    if (!p1 || !p2) return true;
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
    if (e.GetInput().backDown && !resumeFor.empty()) {
        closeChoice();  // Escape takes the question back, nothing more
    } else if (e.GetInput().backDown) {
        // No sound, and the title and back button stay where they are.
        command = "Back";
        moveIn = false;
        moveOut = true;
    }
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
    if (moveTitleDown) {
        if (t && t->Position().y > 0.92f * h) {
            const float step = kTitleSpeed * dt;
            Vec3 tp = t->Position();
            t->SetPosition({tp.x, tp.y - step, 0});
            if (b && b->Position().y < 0.07f * h) {
                Vec3 bp = b->Position();
                b->SetPosition({bp.x, bp.y + step, 0});
            }
        } else {
            moveTitleDown = false;
            screens::PlaceY(title, 0.92f * h);
            screens::PlaceY(backButton, 0.07f * h);
        }
    }
    if (moveTitleUp) {
        if (t && t->Position().y < 1.5f * h) {
            const float step = kTitleSpeed * dt;
            Vec3 tp = t->Position();
            t->SetPosition({tp.x, tp.y + step, 0});
            if (b && b->Position().y > -0.5f * h) {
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
    if (!size.empty()) e.Prefs().SetString(prefkeys::kSize, size);
    auto form = ParseNumber(command);
    if (!form) {
        e.LogLine("FormScene: \"" + command + "\" is not a form number");
        return;
    }
    e.Prefs().SetInt(prefkeys::kForm, *form);
    e.LoadScene("GameScene");
}

}  // namespace ts

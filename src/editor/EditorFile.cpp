#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "editor/Editor.h"
#include "editor/EditorCheck.h"
#include "editor/EditorParts.h"
#include "platform/Assets.h"
#include "platform/ComponentRegistry.h"
#include "platform/UserData.h"
#include "play/BoardModel.h"
#include "play/FormNames.h"
#include "play/TestPlay.h"
#include "screens/FormScene.h"

// The design in and out: opening a form, Save and its check, the "Save changes?" question, and
// Test play with the way back.
namespace ts {

using namespace editor;

namespace {

constexpr Color kGoodColour{0.78f, 0.95f, 0.78f, 1}, kBadColour{1, 0.7f, 0.45f, 1};

std::string JoinIds(const std::vector<int>& ids) {
    std::string s;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) s += i + 1 == ids.size() ? " and " : ", ";
        s += std::to_string(ids[i]);
        if (ids[i] == 0) s += " (unpainted)";
    }
    return s;
}

// Why a design could never be cleared, or nothing: a face used an odd number of times, or a tile
// without a face (the template's own id), which the game leaves out of play, so the board would
// wait for it for ever.
std::string WhyNeverCleared(const std::vector<DesignTile>& tiles) {
    if (const std::vector<int> odd = OddFaceIds(tiles); !odd.empty()) {
        const bool one = odd.size() == 1;
        return std::string("face id") + (one ? " " : "s ") + JoinIds(odd) + (one ? " is" : " are") +
               " used an odd number of times, so the form could never be cleared. Every face needs a partner.";
    }
    const auto blank = std::count_if(tiles.begin(), tiles.end(),
                                     [](const DesignTile& t) { return t.type < 1 || t.type > kFaceCount; });
    if (blank > 0)
        return std::to_string(blank) + (blank == 1 ? " tile has" : " tiles have") +
               " no face yet, so the form could never be cleared. Pick a face in the palette and paint every tile.";
    return {};
}

// "Small3" -> ("Small", 3); nothing for anything else.
std::optional<std::pair<std::string, int>> ParseFormName(const std::string& name) {
    for (const BoardSize& size : kBoardSizes) {
        const std::string s = size.name;
        if (name.rfind(s, 0) != 0 || name.size() == s.size()) continue;
        int n = 0;
        const char* first = name.data() + s.size();
        const char* last = name.data() + name.size();
        auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc() && end == last && n > 0 && *first != '0') return std::make_pair(s, n);
    }
    return std::nullopt;
}

// The asset root that holds the shipped tile template, for reading a form back outside the scene.
std::string TemplateRoot(Engine& e) {
    const std::string file = e.GetAssets().Resolve(kBoneTemplate, ".json");
    const std::string tail = std::string("/") + kBoneTemplate + ".json";
    if (file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0)
        return file.substr(0, file.size() - tail.size());
    return {};
}

// A path under the home folder as "~/...".
std::string ShortPath(const std::string& file) {
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    if (h.size() > 1 && file.rfind(h + "/", 0) == 0) return "~" + file.substr(h.size());
    return file;
}

}  // namespace

namespace {

// Rides on the object of a test play whose design has unsaved changes: closing the window during
// the test play goes back to the editor, with the design, which then asks "Save changes?".
class UnsavedTestPlay final : public Component {
    TS_COMPONENT(UnsavedTestPlay)
public:
    bool AllowQuit() override {
        auto* test = gameObject().GetComponent<ts::TestPlay>();
        if (!test || gameObject().PendingRemoval() || engine().SceneName() == test->returnScene) return true;
        test->design["askToSave"] = true;
        engine().LogLine("Editor: the window closes during a test play of unsaved changes; back to the editor first");
        engine().LoadScene(test->returnScene);
        return false;
    }
};

}  // namespace

void Editor::buildDesign(const std::vector<DesignTile>& tiles, int layers) {
    // Positions within a hair of a point of their layer land exactly on it.
    ts::Design d;
    d.layers = std::clamp(layers, 1, kLastLayer + 1);
    const Grid g = grid();
    for (DesignTile t : tiles) {
        t.layer = std::clamp(t.layer, 0, d.layers - 1);
        t.position.z = static_cast<float>(-t.layer);
        if (const std::optional<Cell> c = g.CellAt(t.layer, {t.position.x, t.position.y})) t.position = g.Point(t.layer, *c);
        if (t.sprite.empty()) {
            static const FaceTable faces = MakeFaceTable();
            const std::string face = FaceImage(faces, t.type);
            t.sprite = face.empty() ? kBlankSprite : kFaceSprites + face;
        }
        t.id = d.nextId++;
        d.tiles.push_back(t);
    }
    std::stable_sort(d.tiles.begin(), d.tiles.end(), [](const DesignTile& a, const DesignTile& b) { return a.layer < b.layer; });
    design = d;
    setLayer(d.layers - 1);
}

bool Editor::openNamedForm(const std::string& name) {
    Engine& e = engine();
    const auto parsed = ParseFormName(name);
    const std::string path = parsed ? FormPath(parsed->first, parsed->second) : std::string();
    const std::string file = parsed ? e.GetAssets().Resolve(path, ".json") : std::string();
    if (file.empty()) {
        e.LogLine("Editor: there is no form named \"" + name + "\"; starting with the starting layout");
        showMessage(Fill(Tr("There is no form named \"%s\" (names look like Small3 or Large12)."), {name}), false);
        return false;
    }
    formcheck::Form loaded;
    try {
        loaded = ReadBack(file, TemplateRoot(e), e.GetRegistry());
    } catch (const std::exception& ex) {
        e.LogLine("Editor: the form " + file + " cannot be read: " + ex.what());
        showMessage(Fill(Tr("The form %1$s cannot be read: %2$s"), {name, ex.what()}), false);
        return false;
    }
    std::vector<DesignTile> tiles;
    int layers = 1, counter = 1;
    for (const formcheck::FormTile& ft : loaded.tiles) {
        const int k = std::clamp(static_cast<int>(std::lround(-ft.tile.z)), 0, kLastLayer);
        tiles.push_back({k, {ft.tile.x, ft.tile.y, static_cast<float>(-k)}, ft.tile.type, ft.order, {}});
        layers = std::max(layers, k + 1);
        counter = std::max(counter, ft.order - k * kLayerOrderStep);
    }
    buildDesign(tiles, layers);
    design.counter = counter;
    const bool own = IsInUserDataDir(file);
    savedAs = own ? path : std::string();
    formSize = parsed->first;
    showMessage(own ? Fill(Tr("Opened %s from your forms folder; Save updates it."), {name})
                    : Fill(Tr("Opened %s; Save keeps it as a new form in your forms folder."), {name}),
                true);
    return true;
}

nlohmann::ordered_json Editor::designJson() const {
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    const int selected = design.IndexOf(selectedId);
    for (const DesignTile& d : Design())
        tiles.push_back({{"layer", d.layer},
                         {"position", {d.position.x, d.position.y, d.position.z}},
                         {"type", d.type},
                         {"order", d.order},
                         {"sprite", d.sprite}});
    Bone* thumb = BoneOf(SelectedThumb());
    return {{"layers", design.layers},   {"currentTile", design.counter}, {"selectedBone", selected},
            {"selectedThumb", thumb ? thumb->type : 0}, {"savedAs", savedAs}, {"formSize", formSize}, {"tiles", tiles},
            {"savedForm", savedForm}, {"layer", currentLayer}};
}

nlohmann::ordered_json Editor::designForm() const { return FormJson("Form", Design(), design.layers, kBlankSprite); }

bool Editor::HasUnsavedChanges() const { return designForm() != savedForm; }

void Editor::restore(const nlohmann::ordered_json& design) {
    if (!design.is_object()) return;
    std::vector<DesignTile> tiles;
    if (auto it = design.find("tiles"); it != design.end() && it->is_array())
        for (const auto& t : *it) {
            DesignTile d;
            d.layer = t.value("layer", 0);
            if (auto p = t.find("position"); p != t.end() && p->is_array() && p->size() == 3)
                d.position = {(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>()};
            d.type = t.value("type", 0);
            d.order = t.value("order", 0);
            d.sprite = t.value("sprite", std::string());
            tiles.push_back(d);
        }
    buildDesign(tiles, design.value("layers", 1));
    this->design.counter = std::max(1, design.value("currentTile", 1));
    setLayer(std::clamp(design.value("layer", this->design.layers - 1), 0, this->design.layers - 1));
    savedAs = design.value("savedAs", std::string());
    formSize = design.value("formSize", std::string());
    if (auto it = design.find("savedForm"); it != design.end() && it->is_object()) savedForm = *it;
    const int selected = design.value("selectedBone", -1);
    if (selected >= 0 && static_cast<size_t>(selected) < this->design.tiles.size())
        selectedId = this->design.tiles[static_cast<size_t>(selected)].id;
    show();
}

bool Editor::Save() {
    Engine& e = engine();
    const std::vector<DesignTile> tiles = Design();
    if (tiles.empty()) {
        showMessage(Tr("Nothing to save: the form has no tiles."), false);
        return false;
    }
    // Blank tiles can be given faces that make the form winnable, as long as there are enough of
    // them to partner the painted faces used an odd number of times.
    const auto blank = std::count_if(tiles.begin(), tiles.end(), [](const DesignTile& t) { return IsBlank(t); });
    size_t paintedOdd = 0;
    for (int id : OddFaceIds(tiles)) paintedOdd += id >= 1 && id <= kFaceCount;
    const bool canFill = blank > 0 && static_cast<size_t>(blank) >= paintedOdd && tiles.size() % 2 == 0;
    if (canFill && fillOffered) {
        // Asked again right after the offer: the blanks get their faces, then the form is saved.
        if (!FillFaces()) return false;
        return Save();
    }
    if (const std::string why = WhyNeverCleared(tiles); !why.empty()) {
        if (canFill) {
            fillOffered = true;
            showMessage(Fill(Tr("Not saved: %s\nPress Save again to fill the blank tiles with faces that make the form winnable, and save."), {why}),
                        false);
        } else {
            showMessage(Fill(Tr("Not saved: %s"), {why}), false);
        }
        return false;
    }
    const std::string dir = UserDataDir();
    if (dir.empty()) {
        showMessage(Tr("Not saved: there is no data folder (neither XDG_DATA_HOME nor HOME is set)."), false);
        return false;
    }

    // A form keeps its size while its tiles fit it (a shipped Medium form may hold as few tiles as a
    // Small one); a new design, or one grown past its size, takes the size of its tile count. A
    // design keeps its file while its size holds; otherwise it becomes the next form of its size.
    std::string size = SizeForTileCount(tiles.size());
    for (const BoardSize& s : kBoardSizes)
        if (formSize == s.name && tiles.size() <= s.maxTiles) size = s.name;
    std::string path = savedAs;
    if (!IsPlayersForm(path, size)) {
        const std::vector<int> taken = FormScene::FormNumbers(e, size);
        path = FormPath(size, NextUserFormNumber(taken));
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string file = (std::filesystem::path(dir) / (path + ".json")).string();
    const std::string text = FormText(FormJson(name, tiles, design.layers, kBlankSprite));
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        e.LogLine("Editor: saving the form failed: " + error);
        showMessage(Fill(Tr("Not saved: %s. The design is still here."), {error}), false);
        return false;
    }
    savedAs = path;
    formSize = size;
    savedForm = designForm();
    e.GetAssets().Forget(path);
    e.LogLine("Editor: saved the form " + name + " to " + file);
    // The sizes' own names ("Medium boards") are the menu's texts.
    const std::string sizeName = size + " boards";
    startCheck(file, Fill(Tr("Saved as %1$s (%2$s) in %3$s."), {name, Tr(sizeName), ShortPath(file)}) + "\n");
    return true;
}

bool Editor::AskingToSave() const {
    GameObject* q = engine().Find("SaveChanges");
    return q && q->ActiveSelf();
}

bool Editor::AllowQuit() {
    if (AskingToSave()) return false;  // a second close request waits for the answer
    if (!HasUnsavedChanges()) return true;
    askToSave();
    return false;
}

void Editor::askToSave() {
    Engine& e = engine();
    GameObject* q = e.Find("SaveChanges");
    if (!q) {
        // A scene without the question (a damaged asset): the design is saved if it can be, and
        // the window closes either way, so that it can always be closed.
        const bool saved = Save();
        e.LogLine(std::string("Editor: the scene has no \"SaveChanges\" question; closing ") +
                  (saved ? "after saving the design" : "without the changes, which cannot be saved: " + Message()));
        e.Quit();
        return;
    }
    e.LogLine("Editor: the design has unsaved changes; asking before closing");
    q->SetActive(true);
    if (GameObject* t = tooltip.Get()) t->SetActive(false);
    tooltipSettled = true;
}

void Editor::closeSaveQuestion() {
    if (GameObject* q = engine().Find("SaveChanges")) q->SetActive(false);
}

void Editor::startCheck(const std::string& file, const std::string& saved) {
    Engine& e = engine();
    stopCheck();
    // Read back through the game's own loader, here; the solver then runs beside the frame loop.
    formcheck::Form form;
    try {
        form = ReadBack(file, TemplateRoot(e), e.GetRegistry());
    } catch (const std::exception& ex) {
        showMessage(saved + Fill(Tr("The check could not read it back: %s"), {ex.what()}), false);
        return;
    }
    check = EditorCheck::Start(std::move(form));
    check->saved = saved;
    showMessage(saved + Tr("Checking whether it can be cleared..."), true);
}

void Editor::stopCheck() {
    if (check) check->Stop();
    check.reset();
}

void Editor::OnDestroy() {
    stopCheck();
    if (live) live->Stop();
    live.reset();
}

void Editor::StartTestPlay() {
    Engine& e = engine();
    const std::vector<DesignTile> tiles = Design();
    if (tiles.empty()) {
        showMessage(Tr("Nothing to play: the form has no tiles."), false);
        return;
    }
    // What Save refuses could never be finished: its clock would run for ever.
    if (const std::string why = WhyNeverCleared(tiles); !why.empty()) {
        showMessage(Fill(Tr("Not played: %s"), {why}), false);
        return;
    }
    GameObject* o = e.CreateObject("TestPlay");
    auto* test = o->AddComponent<ts::TestPlay>();
    test->form = FormJson("Form", tiles, design.layers, kBlankSprite);
    test->returnScene = e.SceneName();
    test->design = designJson();
    if (HasUnsavedChanges()) o->AddComponent<UnsavedTestPlay>();
    e.KeepOnLoad(o);
    e.LoadScene("GameScene");
}

// ---------------------------------------------------------------- on screen

std::string Editor::Message() const {
    Text* t = TextOf(engine(), "Message");
    return t ? t->text : std::string();
}

void Editor::showMessage(const std::string& text, bool good) {
    if (Text* t = TextOf(engine(), "Message")) {
        t->text = text;
        t->colour = good ? kGoodColour : kBadColour;
    }
}

}  // namespace ts

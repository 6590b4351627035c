#include "editor/Editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "editor/Tile.h"
#include "formcheck/FormFile.h"
#include "play/BoardModel.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tooltips.h"
#include "platform/Ui.h"
#include "platform/UserData.h"
#include "play/Bone.h"
#include "play/FormNames.h"
#include "play/TestPlay.h"
#include "screens/FormScene.h"

namespace ts {

namespace {

constexpr const char* kPointTemplate = "Prefabs/Point";
constexpr const char* kBoneTemplate = "Prefabs/Bone";
constexpr const char* kThumbTemplate = "Prefabs/TileThumb";
constexpr const char* kCleanSprite = "Images/Bones/bone_clean";
constexpr const char* kFaceFolder = "Images/Bones/1/";
constexpr int kColumns = 24, kRows = 14;
constexpr int kLastLayer = 4;
constexpr int kLayerOrderStep = 90;
constexpr float kLayerShiftX = -0.05f, kLayerShiftY = 0.055f;
constexpr float kPointZ = -6;
constexpr Color kGuideColour{0, 1, 0, 1};
constexpr Vec3 kGuideScale{0.5f, 0.5f, 1};
constexpr float kSnap = 1e-3f;  // a loaded tile this close to a point stands on it
constexpr float kTooltipDelay = 0.35f;
constexpr Color kGoodColour{0.78f, 0.95f, 0.78f, 1}, kBadColour{1, 0.7f, 0.45f, 1};

Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }
SpriteRenderer* SpriteOf(GameObject* o) { return o ? o->GetComponent<SpriteRenderer>() : nullptr; }

Text* TextOf(Engine& e, const char* name) {
    GameObject* o = e.Find(name);
    return o ? o->GetComponent<Text>() : nullptr;
}

std::string JoinIds(const std::vector<int>& ids) {
    std::string s;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string id = ids[i] == 0 ? Tr("0 (unpainted)") : std::to_string(ids[i]);
        s = i == 0 ? id : Fill(i + 1 == ids.size() ? Tr("%1$s and %2$s") : Tr("%1$s, %2$s"), {s, id});
    }
    return s;
}

// Why a design could never be cleared, or nothing: a face used an odd number of times, or a tile
// without a face (the template's own id), which the game leaves out of play, so the board would
// wait for it for ever.
std::string WhyNeverCleared(const std::vector<DesignTile>& tiles) {
    if (const std::vector<int> odd = OddFaceIds(tiles); !odd.empty()) {
        return Fill(TrN("face id %s is used an odd number of times, so the form could never be cleared. Every face "
                        "needs a partner.",
                        "face ids %s are used an odd number of times, so the form could never be cleared. Every face "
                        "needs a partner.",
                        odd.size()),
                    {JoinIds(odd)});
    }
    const auto blank = std::count_if(tiles.begin(), tiles.end(),
                                     [](const DesignTile& t) { return t.type < 1 || t.type > kFaceCount; });
    if (blank > 0)
        return Fill(TrN("%d tile has no face yet, so the form could never be cleared. Pick a face in the palette and "
                        "paint every tile.",
                        "%d tiles have no face yet, so the form could never be cleared. Pick a face in the palette and "
                        "paint every tile.",
                        static_cast<unsigned long>(blank)),
                    {std::to_string(blank)});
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

// The checker's verdict on a saved form, in a few lines for the screen.
std::string Verdict(const formcheck::Report& r) {
    std::ostringstream s;
    const std::string layers = Fill(TrN("%d layer", "%d layers", r.tilesPerLayer.size()), {std::to_string(r.tilesPerLayer.size())});
    // The checker does not try to clear a form with faults: nothing can be said of it then.
    if (r.solveSkipped) {
        s << Fill(TrN("%1$d tile on %2$s. Not checked whether it can be cleared: mend the faults first (saved anyway).",
                      "%1$d tiles on %2$s. Not checked whether it can be cleared: mend the faults first (saved anyway).",
                      static_cast<unsigned long>(r.tiles)),
                  {std::to_string(r.tiles), layers});
    } else {
        s << Fill(TrN("%1$d tile on %2$s, %3$d free at the start.", "%1$d tiles on %2$s, %3$d free at the start.",
                      static_cast<unsigned long>(r.tiles)),
                  {std::to_string(r.tiles), layers, std::to_string(r.freeAtStart)})
          << " ";
        if (r.solution.solvable) s << Tr("Solvable.");
        else if (r.solution.gaveUp) s << Tr("The checker gave up before finding a way to clear it (saved anyway).");
        else s << Tr("NOT solvable: no order of moves clears it (saved anyway).");
    }
    // The same fault on many tiles ("tile #7: bad face id 0") is said once, with its count.
    std::vector<std::string> faults, units;
    std::vector<int> counts;
    for (const std::string& f : r.faults) {
        if (f.find("solvable") != std::string::npos || f.find("solver gave up") != std::string::npos) continue;
        std::string what = f, unit = "tiles";
        if (f.rfind("tiles #", 0) == 0) {
            // "tiles #3 and #4 overlap on one layer"
            if (size_t end = f.find(' ', f.find('#', 7)); end != std::string::npos) what = "two tiles" + f.substr(end);
            unit = "pairs";
        } else if (f.rfind("tile #", 0) == 0) {
            // "tile #7: bad face id 0", "tile #7 on layer 1 does not rest on the layer below"
            if (size_t colon = f.find(": "); colon != std::string::npos) what = f.substr(colon + 2);
            else if (size_t end = f.find(' ', 6); end != std::string::npos) what = "a tile" + f.substr(end);
        }
        auto it = std::find(faults.begin(), faults.end(), what);
        if (it == faults.end()) {
            faults.push_back(what);
            units.push_back(unit);
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(it - faults.begin())];
        }
    }
    for (size_t i = 0; i < faults.size(); ++i)
        if (counts[i] > 1) faults[i] += " (" + std::to_string(counts[i]) + " " + units[i] + ")";
    if (!faults.empty()) {
        // The checker's own words for a fault stay as it writes them.
        std::string list = faults.front();
        for (size_t i = 1; i < std::min<size_t>(faults.size(), 3); ++i) list += "; " + faults[i];
        if (faults.size() > 3)
            list = Fill(TrN("%1$s; and %2$d more", "%1$s; and %2$d more", faults.size() - 3),
                        {list, std::to_string(faults.size() - 3)});
        s << "\n" << Fill(Tr("Faults: %s."), {list});
    }
    return s.str();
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

// The check of a saved form, on a thread of its own: the solver works on plain records only.
// The editor polls `done`; an editor that goes away (or saves again) sets `stop` and leaves.
struct Editor::SaveCheck {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    formcheck::Report report;
    std::string saved;  // the message's first part: what was saved where
};

void RegisterEditorComponents(ComponentRegistry& registry) {
    registry.Register<Editor>();
    registry.Register<Tile>();
}

GameObject* Editor::Live(const ObjectRef& r) {
    GameObject* o = r.Get();
    return o && !o->PendingRemoval() ? o : nullptr;
}

void Editor::Fields(FieldVisitor& v) {
    v.Field("openForm", openForm);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("selectedThumb", selectedThumb);
    v.Field("selectedBone", selectedBone);
    v.Field("currentTile", currentTile);
    v.Field("currentLayer", currentLayer);
    v.Field("Form", Form);
    v.Field("Layer0", Layer0);
    v.Field("savedAs", savedAs);
    v.Field("formSize", formSize);
}

// ---------------------------------------------------------------- start

void Editor::Start() {
    Engine& e = engine();
    GameObject* form = e.CreateObject("Form");
    Form = form;
    Layer0 = e.CreateObject("Layer0", form);
    makeGrid();

    // Back from a test play: the design as it was; otherwise a form to open, or the starting layout.
    ts::TestPlay* back = ActiveTestPlay(e);
    int pickedFace = 0;
    bool askToSaveNow = false;  // the window was closed during the test play
    if (back) {
        askToSaveNow = back->design.is_object() && back->design.value("askToSave", false);
        restore(back->design);
        pickedFace = back->design.is_object() ? back->design.value("selectedThumb", 0) : 0;
        e.Destroy(&back->gameObject());
        showMessage(Tr("Back from the test play; the design is as you left it."), true);
    } else if (openForm.empty() || !openNamedForm(openForm)) {
        makeStartingLayout();
    }
    initBonesImages();
    if (pickedFace != 0)
        for (GameObject* t : e.FindAllWithTag("TileThumb"))
            if (Bone* b = BoneOf(t); b && b->type == pickedFace) {
                selectedThumb = t;
                if (SpriteRenderer* s = SpriteOf(t)) s->colour = {0.1f, 1, 0.1f, s->colour.a};
            }

    // What there is to lose: nothing yet, unless a test play left changes unsaved.
    if (savedForm.is_null()) savedForm = designForm();

    tooltip = e.Find("Tooltip");
    if (GameObject* t = tooltip.Get()) t->SetActive(false);
    homeCamera = e.GetCamera().position;
    homeSize = e.GetCamera().orthographicSize;
    if (askToSaveNow && HasUnsavedChanges()) askToSave();
}

void Editor::fitView() {
    // The scene's view suits wide windows; in a narrower one (4:3, a half screen) the palette and
    // the grid's last columns would fall off the left edge or under the controls, so the view
    // then widens and centres them in the room left of the controls.
    Engine& e = engine();
    fittedWidth = e.Screen().width;
    fittedHeight = e.Screen().height;
    fittedLayer = currentLayer;
    Camera& cam = e.GetCamera();
    cam.position = homeCamera;
    cam.orthographicSize = homeSize;
    std::optional<Rect> box;
    auto add = [&](GameObject* o) {
        SpriteRenderer* s = o ? SpriteOf(o) : nullptr;
        if (!s) return;
        Vec2 c[4];
        s->WorldQuad(c);
        const Rect r = Rect::Around(c);
        if (!box) box = r;
        box->minX = std::min(box->minX, r.minX);
        box->minY = std::min(box->minY, r.minY);
        box->maxX = std::max(box->maxX, r.maxX);
        box->maxY = std::max(box->maxY, r.maxY);
    };
    for (const ObjectRef& p : points) add(Live(p));
    for (GameObject* t : e.FindAllWithTag("TileThumb")) add(t);
    for (GameObject* t : e.FindAllWithTag(kTileTag)) add(t);  // a tile reaches half a tile past its point
    const float W = static_cast<float>(fittedWidth), H = static_cast<float>(fittedHeight);
    float right = W;
    if (GameObject* c = e.Find("Controls"))
        if (auto* rt = c->GetComponent<RectTransform>(); rt && c->ActiveInHierarchy())
            right = std::min(right, rt->ScreenRect().minX);
    if (!box || right <= 0 || H <= 0) return;
    const Vec2 lo = e.WorldToScreen({box->minX, box->minY}), hi = e.WorldToScreen({box->maxX, box->maxY});
    if (lo.x >= 0 && hi.x <= right && lo.y >= 0 && hi.y <= H) return;
    constexpr float kMargin = 0.15f;  // world units around the palette and the grid
    const float size = std::max({homeSize, (box->Width() + 2 * kMargin) * H / (2 * right),
                                 (box->Height() + 2 * kMargin) / 2});
    const float perPixel = 2 * size / H;
    cam.orthographicSize = size;
    cam.position.x = box->Center().x - (right / 2 - W / 2) * perPixel;
    cam.position.y = box->Center().y;
}

void Editor::makeGrid() {
    Engine& e = engine();
    const float xs = (width * -12) * 0.5f;
    const float ys = (height * 7) * 0.5f;
    for (int r = 0; r < kRows; ++r)
        for (int i = 0; i < kColumns; ++i) {
            const Vec3 at{xs + (width * static_cast<float>(i)) * 0.5f, ys - (height * static_cast<float>(r)) * 0.5f,
                          kPointZ};
            GameObject* p = e.Instantiate(kPointTemplate, at);
            if (!p) return;  // logged by the loader; the editor cannot work without its points
            p->SetRotation(0);
            // The points one tile apart (odd row and column) guide the starting layout.
            if (r % 2 == 1 && i % 2 == 1) {
                if (SpriteRenderer* s = SpriteOf(p)) s->colour = kGuideColour;
                p->SetLocalScale(kGuideScale);
            }
            points.emplace_back(p);
        }
}

void Editor::makeStartingLayout() {
    int n = 0;
    for (int r = 1; r < kRows; r += 2)
        for (int i = 1; i < kColumns; i += 2) {
            const size_t index = static_cast<size_t>(r * kColumns + i);
            GameObject* p = index < points.size() ? points[index].Get() : nullptr;
            if (!p) continue;
            const Vec3 at = p->Position();
            makeTile({at.x, at.y, static_cast<float>(-currentLayer)}, currentLayer * kLayerOrderStep + n, currentLayer);
            ++n;
        }
}

void Editor::initBonesImages() {
    Engine& e = engine();
    bonesImages = MakeFaceTable();
    for (int a = 1; a <= 3; ++a)
        for (int j = 1; j <= 14; ++j) {
            GameObject* t = e.Instantiate(
                kThumbTemplate, {static_cast<float>(a) * 0.4f - 6.3f, static_cast<float>(j) * -0.5f + 4.0f, 0});
            if (!t) return;
            t->SetRotation(0);
            t->SetLocalScale({0.5f, 0.5f, 1});
            const int face = (a - 1) * 14 + j;
            if (SpriteRenderer* s = SpriteOf(t)) {
                s->order = 1000;
                s->sprite = kFaceFolder + bonesImages[std::to_string(face)];
            }
            if (Bone* b = BoneOf(t)) b->type = face;
        }
}

GameObject* Editor::makeTile(Vec3 at, int order, int layer) {
    GameObject* t = engine().Instantiate(kBoneTemplate, at);
    if (!t) return nullptr;
    t->SetRotation(0);
    if (SpriteRenderer* s = SpriteOf(t)) {
        s->sprite = kCleanSprite;
        s->order = order;
    }
    if (Bone* b = BoneOf(t)) b->layer = layer;
    if (GameObject* parent = layerObject(layer)) t->SetParent(parent, true);
    return t;
}

GameObject* Editor::layerObject(int layer) const {
    GameObject* form = Form.Get();
    return form ? form->FindChild("Layer" + std::to_string(layer)) : nullptr;
}

int Editor::layerCount() const {
    GameObject* form = Form.Get();
    return form ? static_cast<int>(form->Children().size()) : 0;
}

// ---------------------------------------------------------------- designs in and out

std::vector<DesignTile> Editor::Design() const {
    std::vector<DesignTile> out;
    GameObject* form = Form.Get();
    if (!form) return out;
    for (GameObject* layer : form->Children())
        for (GameObject* t : layer->Children()) {
            Bone* b = BoneOf(t);
            if (!b || t->PendingRemoval() || t->tag != kTileTag) continue;
            SpriteRenderer* s = SpriteOf(t);
            out.push_back({b->layer, t->Position(), b->type, s ? s->order : 0, s ? s->sprite : std::string()});
        }
    return out;
}

void Editor::buildDesign(const std::vector<DesignTile>& tiles, int layers) {
    layers = std::clamp(layers, 1, kLastLayer + 1);
    const FaceTable faces = MakeFaceTable();
    for (int k = 0; k < layers; ++k) {
        if (k > 0) CreateLayer();
        for (const DesignTile& d : tiles) {
            if (d.layer != k) continue;
            Vec3 at{d.position.x, d.position.y, static_cast<float>(-k)};
            for (const ObjectRef& ref : points)
                if (GameObject* p = ref.Get()) {
                    const Vec3 q = p->Position();
                    if (std::abs(q.x - at.x) < kSnap && std::abs(q.y - at.y) < kSnap) {
                        at.x = q.x;
                        at.y = q.y;
                        break;
                    }
                }
            GameObject* t = makeTile(at, d.order, k);
            if (!t) continue;
            if (Bone* b = BoneOf(t)) b->type = d.type;
            const std::string face = FaceImage(faces, d.type);
            if (SpriteRenderer* s = SpriteOf(t))
                s->sprite = !d.sprite.empty() ? d.sprite : face.empty() ? kCleanSprite : kFaceFolder + face;
        }
    }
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
        loaded = formcheck::LoadForm(file, TemplateRoot(e), e.GetRegistry());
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
    currentTile = counter;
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
    const std::vector<DesignTile> design = Design();
    int selected = -1;
    GameObject* sel = SelectedBone();
    GameObject* form = Form.Get();
    int index = 0;
    if (form)
        for (GameObject* layer : form->Children())
            for (GameObject* t : layer->Children()) {
                if (!BoneOf(t) || t->PendingRemoval() || t->tag != kTileTag) continue;
                if (t == sel) selected = index;
                ++index;
            }
    for (const DesignTile& d : design)
        tiles.push_back({{"layer", d.layer},
                         {"position", {d.position.x, d.position.y, d.position.z}},
                         {"type", d.type},
                         {"order", d.order},
                         {"sprite", d.sprite}});
    Bone* thumb = BoneOf(SelectedThumb());
    return {{"layers", layerCount()},   {"currentTile", currentTile}, {"selectedBone", selected},
            {"selectedThumb", thumb ? thumb->type : 0}, {"savedAs", savedAs}, {"formSize", formSize}, {"tiles", tiles},
            {"savedForm", savedForm}};
}

nlohmann::ordered_json Editor::designForm() const { return FormJson("Form", Design(), layerCount(), kCleanSprite); }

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
    currentTile = std::max(1, design.value("currentTile", 1));
    savedAs = design.value("savedAs", std::string());
    formSize = design.value("formSize", std::string());
    if (auto it = design.find("savedForm"); it != design.end() && it->is_object()) savedForm = *it;
    const int selected = design.value("selectedBone", -1);
    int index = 0;
    if (GameObject* form = Form.Get())
        for (GameObject* layer : form->Children())
            for (GameObject* t : layer->Children())
                if (BoneOf(t) && index++ == selected) selectedBone = t;
}

// ---------------------------------------------------------------- the frame

GameObject* Editor::hitTest(Vec2 pixel) const {
    // Where a point and a tile overlap under the pointer, a tile of the current layer wins (so it
    // can be painted and deleted anywhere on its face), then a point (so a tile can be placed over
    // the layer below), then whatever lies nearest the viewer.
    Engine& e = engine();
    const Vec2 world = e.ScreenToWorld(pixel);
    GameObject* best = nullptr;
    int bestRank = 0, bestOrder = 0;
    float bestZ = 0;
    for (const auto& o : e.Objects()) {
        auto* c = o->GetComponent<BoxCollider>();
        if (!c || !c->IsActiveAndEnabled() || o->PendingRemoval() || !c->WorldBounds().Contains(world)) continue;
        Bone* b = o->tag == kTileTag ? BoneOf(o.get()) : nullptr;
        const int rank = b && b->layer == currentLayer ? 0 : o->tag == "Point" ? 1 : 2;
        const float z = o->Position().z;
        SpriteRenderer* s = SpriteOf(o.get());
        const int order = s ? s->order : 0;
        if (!best || rank < bestRank || (rank == bestRank && (z < bestZ || (z == bestZ && order >= bestOrder)))) {
            best = o.get();
            bestRank = rank;
            bestZ = z;
            bestOrder = order;
        }
    }
    return best;
}

void Editor::paint(GameObject* tile, GameObject* thumb) {
    SpriteRenderer* from = SpriteOf(thumb);
    SpriteRenderer* to = SpriteOf(tile);
    if (from && to) to->sprite = from->sprite;
    if (Bone* a = BoneOf(thumb); a)
        if (Bone* b = BoneOf(tile)) b->type = a->type;
}

void Editor::Update() {
    Engine& e = engine();
    if (e.Screen().width != fittedWidth || e.Screen().height != fittedHeight || currentLayer != fittedLayer) fitView();
    const Input& in = e.GetInput();
    if (check && check->done.load(std::memory_order_acquire)) {
        const formcheck::Report& r = check->report;
        const std::string verdict = Verdict(r);
        e.LogLine("Editor: check of " + r.name + ": " + verdict);
        showMessage(check->saved + verdict, r.faults.empty());
        check.reset();
    }
    if (AskingToSave()) {
        // The design is not edited under the question: Enter saves, Escape goes back to it.
        if (in.KeyDown("enter")) ButtonsCallback("SaveChangesSave");
        else if (in.backDown) closeSaveQuestion();
        return;
    }
    updateTooltip();

    if (in.pointerDown)
        if (GameObject* hit = hitTest(in.pointerPosition)) {
            if (hit->tag == "Point") {
                const Vec3 p = hit->Position();
                for (GameObject* o : e.FindAllWithTag(kTileTag)) {
                    const Vec3 q = o->Position();
                    if (!o->PendingRemoval() && q.x == p.x && q.y == p.y) return;  // occupied: this frame's input ends
                }
                GameObject* t = makeTile({p.x, p.y, static_cast<float>(-currentLayer)}, 0, currentLayer);
                selectedBone = t;
                currentTile += 1;
                if (currentTile >= kLayerOrderStep) renumberLayer(currentLayer, t);
                if (SpriteRenderer* s = SpriteOf(t)) s->order = currentTile + currentLayer * kLayerOrderStep;
            }
            if (hit->tag == kTileTag) {
                selectedBone = hit;
                GameObject* thumb = SelectedThumb();
                if (Bone* b = BoneOf(hit); thumb && b && b->layer == currentLayer) paint(hit, thumb);
            }
            if (hit->tag == "TileThumb") {
                selectedThumb = hit;
                for (GameObject* t : e.FindAllWithTag("TileThumb"))
                    if (SpriteRenderer* s = SpriteOf(t)) s->colour = {1, 1, 1, s->colour.a};
                if (SpriteRenderer* s = SpriteOf(hit)) s->colour = {0.1f, 1, 0.1f, s->colour.a};
            }
        }

    if (in.rightDown)
        if (GameObject* hit = hitTest(in.pointerPosition); hit && hit->tag == kTileTag)
            if (Bone* b = BoneOf(hit); b && b->layer == currentLayer) e.Destroy(hit);

    if (in.wheel != 0) {
        if (GameObject* hit = hitTest(in.pointerPosition); hit && hit->tag == kTileTag) selectedBone = hit;
        if (in.wheel > 0) ZUp();
        else ZDown();
    }
}

double Editor::NextUpdate() const {
    constexpr double kCheckPoll = 0.1;  // seconds between looks at a running check
    double due = check ? engine().Clock() + kCheckPoll : kOnInput;
    if (!tooltipSettled) due = std::min(due, restSince + static_cast<double>(kTooltipDelay));
    return due;
}

void Editor::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    if (name == "SaveChangesSave") {
        // A design Save refuses stays open, with the reason beside it.
        closeSaveQuestion();
        if (Save()) e.Quit();
        return;
    }
    if (name == "SaveChangesDiscard") {
        closeSaveQuestion();
        e.LogLine("Editor: closed without saving the changes");
        e.Quit();
        return;
    }
    if (name == "SaveChangesCancel") {
        closeSaveQuestion();
        return;
    }
    if (AskingToSave()) return;  // the controls wait under the question
    if (name == "CreateLayer") CreateLayer();
    else if (name == "ZUp") ZUp();
    else if (name == "ZDown") ZDown();
    else if (name == "Save") Save();
    else if (name == "TestPlay") StartTestPlay();
}

// ---------------------------------------------------------------- operations

// A layer's draw orders stay in its own range, [90 k, 90 k + 89]: an order past it would draw the
// tile over (or under) the tiles of the next layer in the game, and the form checker refuses it.
void Editor::ZUp() {
    GameObject* t = SelectedBone();
    SpriteRenderer* s = SpriteOf(t);
    Bone* b = BoneOf(t);
    if (s && b && s->order < b->layer * kLayerOrderStep + kLayerOrderStep - 1) s->order += 1;
}

void Editor::ZDown() {
    GameObject* t = SelectedBone();
    SpriteRenderer* s = SpriteOf(t);
    Bone* b = BoneOf(t);
    if (s && b && s->order > b->layer * kLayerOrderStep) s->order -= 1;
}

void Editor::renumberLayer(int layer, GameObject* placed) {
    // The placement counter has reached the top of the layer's range: the layer's other tiles are
    // numbered again from the bottom of the range, in the order they draw now (ties in placement
    // order), and the counter goes on above them. A layer of more than 90 tiles shares the top
    // number among its last ones, which then draw in placement order.
    std::vector<std::pair<int, SpriteRenderer*>> tiles;
    for (GameObject* o : engine().FindAllWithTag(kTileTag)) {
        Bone* b = BoneOf(o);
        SpriteRenderer* s = SpriteOf(o);
        if (o != placed && !o->PendingRemoval() && b && s && b->layer == layer) tiles.emplace_back(s->order, s);
    }
    std::stable_sort(tiles.begin(), tiles.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const int top = kLayerOrderStep - 1;
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].second->order = layer * kLayerOrderStep + std::min(static_cast<int>(i), top);
    currentTile = std::min(static_cast<int>(tiles.size()), top);
}

void Editor::CreateLayer() {
    Engine& e = engine();
    if (currentLayer == kLastLayer) return;
    currentLayer += 1;
    if (Text* t = TextOf(e, "Layer")) t->text = Fill(Tr("Layer: %d"), {std::to_string(currentLayer)});
    const float c = static_cast<float>(currentLayer) * 0.1f + 0.4f;
    for (GameObject* o : e.FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o); b && b->layer == currentLayer - 1)
            if (SpriteRenderer* s = SpriteOf(o)) s->colour = {c, c, c, 1};
    e.CreateObject("Layer" + std::to_string(currentLayer), Form.Get());
    for (const ObjectRef& ref : points)
        if (GameObject* p = ref.Get()) {
            const Vec3 q = p->LocalPosition();
            p->SetLocalPosition({q.x + kLayerShiftX, q.y + kLayerShiftY, q.z});
        }
}

bool Editor::Save() {
    Engine& e = engine();
    const std::vector<DesignTile> tiles = Design();
    if (tiles.empty()) {
        showMessage(Tr("Nothing to save: the form has no tiles."), false);
        return false;
    }
    if (const std::string why = WhyNeverCleared(tiles); !why.empty()) {
        showMessage(Fill(Tr("Not saved: %s"), {why}), false);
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
    const std::string text = FormText(FormJson(name, tiles, layerCount(), kCleanSprite));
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
    // Each size in a sentence of its own: a size name is not glued into the sentence.
    static const std::pair<const char*, const char*> kSavedAs[] = {
        {"Small", TrLater("Saved as %1$s (Small boards) in %2$s.")},
        {"Medium", TrLater("Saved as %1$s (Medium boards) in %2$s.")},
        {"Large", TrLater("Saved as %1$s (Large boards) in %2$s.")},
    };
    const char* savedAsText = kSavedAs[0].second;
    for (const auto& [boards, text] : kSavedAs)
        if (size == boards) savedAsText = text;
    startCheck(file, Fill(Tr(savedAsText), {name, ShortPath(file)}) + "\n");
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
        form = formcheck::LoadForm(file, TemplateRoot(e), e.GetRegistry());
    } catch (const std::exception& ex) {
        showMessage(saved + Fill(Tr("The check could not read it back: %s"), {ex.what()}), false);
        return;
    }
    auto c = std::make_shared<SaveCheck>();
    c->saved = saved;
    check = c;
    showMessage(saved + Tr("Checking whether it can be cleared..."), true);
    std::thread([c, form = std::move(form)] {
        c->report = formcheck::CheckForm(form, &c->stop);
        c->done.store(true, std::memory_order_release);
    }).detach();
}

void Editor::stopCheck() {
    if (check) check->stop = true;
    check.reset();
}

void Editor::OnDestroy() { stopCheck(); }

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
    test->form = FormJson("Form", tiles, layerCount(), kCleanSprite);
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

std::string Editor::tooltipFor(Vec2 pixel) const {
    Engine& e = engine();
    static const std::pair<const char*, const char*> kControls[] = {
        {"CreateLayer", TrLater("Start the next layer (at most layer 4); the layer below dims")},
        {"ZUp", TrLater("Draw the selected tile one step higher (wheel up over a tile does the same)")},
        {"ZDown", TrLater("Draw the selected tile one step lower (wheel down over a tile does the same)")},
        {"Save", TrLater("Save into your forms folder and check that the form can be cleared")},
        {"TestPlay", TrLater("Play the form now; Escape comes back to the editor")},
    };
    for (const auto& [name, tip] : kControls)
        if (GameObject* b = e.Find(name))
            if (auto* rt = b->GetComponent<RectTransform>(); rt && b->ActiveInHierarchy() && rt->ScreenRect().Contains(pixel))
                return Tr(tip);
    if (GameObject* panel = e.Find("Controls"))
        if (auto* rt = panel->GetComponent<RectTransform>(); rt && rt->ScreenRect().Contains(pixel)) return {};
    GameObject* hit = hitTest(pixel);
    if (!hit) return {};
    if (hit->tag == "Point") return Fill(Tr("Click: place a tile on layer %d"), {std::to_string(currentLayer)});
    if (hit->tag == "TileThumb") {
        Bone* b = BoneOf(hit);
        const int face = b ? b->type : 0;
        return Fill(Tr("Click: pick face %1$d (%2$s) to paint with"), {std::to_string(face), FaceImage(bonesImages, face)});
    }
    if (Bone* b = BoneOf(hit); b && hit->tag == kTileTag) {
        if (b->layer == currentLayer)
            return SelectedThumb() ? Tr("Click: select and paint   Right click: delete   Wheel: draw order")
                                   : Tr("Click: select   Right click: delete   Wheel: draw order");
        return Fill(Tr("Layer %d tile. Click: select   Wheel: draw order"), {std::to_string(b->layer)});
    }
    return {};
}

void Editor::updateTooltip() {
    Engine& e = engine();
    GameObject* t = tooltip.Get();
    if (!t) return;
    const Input& in = e.GetInput();
    const Vec2 pointer = in.pointerPosition;
    // A click changes what lies under the pointer: the tooltip goes and comes back for the new one.
    if (!(pointer == lastPointer) || in.pointerDown || in.pointerHeld || in.rightDown) {
        lastPointer = pointer;
        restSince = e.Clock();
        tooltipSettled = false;
        t->SetActive(false);
        return;
    }
    // The small tolerance absorbs the rounding of the clock's sum of frame times.
    if (tooltipSettled || e.Clock() - restSince < static_cast<double>(kTooltipDelay) - 1e-6) return;
    tooltipSettled = true;
    const std::string tip = tooltipFor(pointer);
    if (tip.empty()) return;
    if (GameObject* label = t->FindChild("TooltipText"))
        if (auto* text = label->GetComponent<Text>()) text->text = tip;
    t->SetActive(true);
    // Beside the pointer, kept on the screen.
    if (auto* rt = t->GetComponent<RectTransform>()) {
        float scale = 1;
        for (GameObject* p = t->Parent(); p; p = p->Parent())
            if (auto* c = p->GetComponent<Canvas>()) scale = c->ScaleFactor();
        rt->SetAnchoredPosition(PlaceBesidePointer(pointer, rt->Size(), scale, static_cast<float>(e.Screen().width),
                                                   static_cast<float>(e.Screen().height), 16));
    }
}

}  // namespace ts

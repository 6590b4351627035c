#include "platform/Engine.h"

#include <algorithm>

#include "platform/JsonFields.h"
#include "platform/JsonRead.h"
#include "platform/Render.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"

namespace ts {

using json = nlohmann::ordered_json;

namespace {
constexpr int kMaxTemplateDepth = 16;
// Far deeper than any real layout; a file nested deeper is refused before the stack is at risk.
constexpr int kMaxNesting = 200;
// Far more than any scene or form needs (a large form is a few hundred objects); it stops a
// template that includes copies of itself from growing without end.
constexpr size_t kMaxObjectsPerLoad = 50000;

bool ReadVec3(const json& j, Vec3& out) { return jsonread::Vector3(j, out, true); }
}  // namespace

Engine::Engine(EngineServices services, std::vector<std::string> assetRoots)
    : svc(services),
      noHttp("no network in this program"),
      http(services.http ? services.http : &noHttp),
      ads(services.ads ? services.ads : &noAds),
      assets(std::move(assetRoots), services.log),
      atlases(assets, services.log),
      routines(services.log) {
    screen = svc.backend.Screen();
}

std::optional<Vec2> Engine::ImageSize(const std::string& path) const {
    if (const AtlasRegion* r = atlases.Find(path)) return Vec2{r->rect.Width(), r->rect.Height()};
    return svc.backend.TextureSize(path);
}

Engine::~Engine() {
    // Every object goes, with its hooks, before the services do.
    for (auto& o : objects) o->pendingRemoval = true;
    ProcessRemovals();
    routines.StopAll();
    if (svc.prefs.Dirty()) svc.prefs.Save();
}

// ---------------------------------------------------------------- camera and ray test

Vec2 Engine::ScreenToWorld(Vec2 p) const {
    float h = static_cast<float>(std::max(1, screen.height));
    float unitsPerPixel = 2.f * camera.orthographicSize / h;
    return {camera.position.x + (p.x - static_cast<float>(screen.width) * 0.5f) * unitsPerPixel,
            camera.position.y + (p.y - h * 0.5f) * unitsPerPixel};
}

Vec2 Engine::WorldToScreen(Vec2 w) const {
    float h = static_cast<float>(std::max(1, screen.height));
    float pixelsPerUnit = h / (2.f * camera.orthographicSize);
    return {(w.x - camera.position.x) * pixelsPerUnit + static_cast<float>(screen.width) * 0.5f,
            (w.y - camera.position.y) * pixelsPerUnit + h * 0.5f};
}

BoxCollider* Engine::Raycast(Vec2 point) const { return Raycast(point, [](const GameObject&) { return true; }); }

BoxCollider* Engine::Raycast(Vec2 point, const std::function<bool(const GameObject&)>& accept) const {
    BoxCollider* best = nullptr;
    float bestZ = 0;
    int bestOrder = 0;
    for (auto& o : objects) {
        auto* c = o->GetComponent<BoxCollider>();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!c->WorldBounds().Contains(point) || !accept(*o)) continue;
        float z = o->Position().z;
        auto* sr = o->GetComponent<SpriteRenderer>();
        int order = sr ? sr->order : 0;
        if (!best || z < bestZ || (z == bestZ && order >= bestOrder)) {
            best = c;
            bestZ = z;
            bestOrder = order;
        }
    }
    return best;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, name);
    GameObject* raw = o.get();
    raw->order = nextOrder++;
    objects.push_back(std::move(o));
    if (parent) raw->SetParent(parent, false);
    raw->awakeDone = true;
    return raw;
}

void Engine::ApplyOverrides(GameObject* o, const json& d, const std::string& context) {
    auto bad = [&](const char* field, const char* want) {
        LogLine(context + ": object \"" + o->name + "\": \"" + field + "\" is not " + want + "; ignored");
    };
    if (auto it = d.find("name"); it != d.end() && !jsonread::Text(*it, o->name)) bad("name", "a text");
    if (auto it = d.find("tag"); it != d.end() && !jsonread::Text(*it, o->tag)) bad("tag", "a text");
    if (auto it = d.find("active"); it != d.end() && !jsonread::Bool(*it, o->activeSelf)) bad("active", "true or false");
    Vec3 v;
    if (auto it = d.find("position"); it != d.end()) {
        if (ReadVec3(*it, v)) o->SetLocalPosition(v);
        else bad("position", "[x, y, z]");
    }
    if (auto it = d.find("scale"); it != d.end()) {
        if (ReadVec3(*it, v)) o->SetLocalScale(v);
        else bad("scale", "[x, y, z]");
    }
    float rotation = 0;
    if (auto it = d.find("rotation"); it != d.end()) {
        if (jsonread::Float(*it, rotation)) o->SetLocalRotation(rotation);
        else bad("rotation", "a number");
    }
    if (auto it = d.find("components"); it != d.end()) {
        if (!it->is_object()) {
            bad("components", "an object");
        } else {
            for (auto c = it->begin(); c != it->end(); ++c) {
                Component* comp = o->GetComponent(c.key());
                if (!comp) {
                    auto made = svc.registry.Create(c.key());
                    if (!made) {
                        LogLine(context + ": object \"" + o->name + "\": unknown component \"" + c.key() + "\"");
                        continue;
                    }
                    comp = o->Attach(std::move(made));
                }
                if (!c.value().is_object()) {
                    LogLine(context + ": object \"" + o->name + "\": " + c.key() + ": its fields are not an object");
                    continue;
                }
                std::string err;
                JsonFieldReader reader(c.value(), err);
                comp->Fields(reader);
                if (!err.empty()) LogLine(context + ": object \"" + o->name + "\": " + c.key() + ": " + err);
                // A component can start switched off ("enabled": false), as state dumps show it.
                bool enabled = true;
                if (auto en = c.value().find("enabled"); en != c.value().end() && jsonread::Bool(*en, enabled))
                    comp->SetEnabled(enabled);
            }
        }
    }
}

GameObject* Engine::Build(const json& d, GameObject* parent, const std::string& context, int depth) {
    // One load, whatever its size, never takes the program down: a budget of objects (see
    // BeginLoad), a nesting limit, and no exception of the JSON library leaves it.
    try {
        return BuildObject(d, parent, context, depth, 0);
    } catch (const std::exception& e) {
        LogLine(context + ": the description cannot be read (" + e.what() + "); what was made so far stays");
        return nullptr;
    }
}

void Engine::BeginLoad() {
    loadBudget = kMaxObjectsPerLoad;
    loadBudgetLogged = false;
}

GameObject* Engine::BuildObject(const json& d, GameObject* parent, const std::string& context, int templateDepth,
                                int nesting) {
    if (!d.is_object()) {
        LogLine(context + ": an object entry is not a JSON object");
        return nullptr;
    }
    if (templateDepth > kMaxTemplateDepth) {
        LogLine(context + ": templates nest too deeply (a template that includes itself?)");
        return nullptr;
    }
    if (nesting > kMaxNesting) {
        LogLine(context + ": objects nest more than " + std::to_string(kMaxNesting) + " levels deep; the deeper ones are left out");
        return nullptr;
    }
    if (loadBudget == 0) {
        if (!loadBudgetLogged)
            LogLine(context + ": one load may make at most " + std::to_string(kMaxObjectsPerLoad) +
                    " objects; the rest are left out");
        loadBudgetLogged = true;
        return nullptr;
    }
    GameObject* o = nullptr;
    if (auto it = d.find("prefab"); it != d.end()) {
        std::string path;
        jsonread::Text(*it, path);
        const json* base = assets.Json(path);
        if (!base) {
            LogLine(context + ": template \"" + path + "\" could not be used");
            return nullptr;
        }
        o = BuildObject(*base, parent, path, templateDepth + 1, nesting);
        if (!o) return nullptr;
    } else {
        --loadBudget;
        auto obj = std::make_unique<GameObject>(*this, "Object");
        o = obj.get();
        o->order = nextOrder++;
        objects.push_back(std::move(obj));
        if (parent) o->SetParent(parent, false);
    }
    ApplyOverrides(o, d, context);
    if (auto it = d.find("children"); it != d.end()) {
        if (!it->is_array()) {
            LogLine(context + ": object \"" + o->name + "\": \"children\" is not a list");
        } else {
            for (auto& c : *it) BuildObject(c, o, context, templateDepth, nesting + 1);
        }
    }
    return o;
}

void Engine::Awaken(GameObject* root) {
    // Parents before children, so a widget's parent is laid out before the widget.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->awakeDone) continue;
        o->awakeDone = true;
        bool active = o->ActiveInHierarchy();
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            c->Awake();
            if (active && c->enabled && !c->enabledNotified && !o->pendingRemoval) {
                c->enabledNotified = true;
                c->OnEnable();
            }
        }
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(*it);
    }
}

GameObject* Engine::InstantiateJson(const json& desc, GameObject* parent, const std::string& context) {
    BeginLoad();
    GameObject* root = Build(desc, parent, context, 0);
    if (root) Awaken(root);
    return root;
}

GameObject* Engine::Instantiate(const std::string& templatePath, Vec3 position) {
    const json* t = assets.Json(templatePath);
    if (!t) return nullptr;
    BeginLoad();
    GameObject* root = Build(*t, nullptr, templatePath, 0);
    if (!root) return nullptr;
    root->SetPosition(position);
    Awaken(root);
    return root;
}

void Engine::Destroy(GameObject* o) {
    if (!o || o->pendingRemoval) return;
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->pendingRemoval = true;
        for (GameObject* c : g->children) stack.push_back(c);
    }
    removalsPending = true;
}

void Engine::KeepOnLoad(GameObject* o) {
    if (!o) return;
    while (o->parent) o = o->parent;  // only whole trees survive
    o->keepOnLoad = true;
}

GameObject* Engine::Find(const std::string& name) const {
    for (auto& o : objects)
        if (o->name == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    for (auto& o : objects)
        if (o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects)
        if (o->tag == tag) out.push_back(o.get());
    return out;
}

std::string Engine::AddImage(const DecodedImage& image) {
    // No asset path has a colon, so these never hide an asset.
    std::string path = "runtime:" + std::to_string(++nextImage);
    svc.backend.AddImage(path, image);
    return path;
}

void Engine::RemoveImage(const std::string& path) {
    svc.backend.RemoveImage(path);
    hasPresented = false;  // the same list now shows less: present it again
}

void Engine::OnObjectDeactivated(GameObject& o) { routines.StopHost(o.Slot()); }

void Engine::RemoveNow(GameObject* o) {
    if (o->ActiveInHierarchy() && o->awakeDone) {
        for (auto& c : o->components)
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
    }
    for (auto& c : o->components) c->OnDestroy();
    routines.StopHost(o->Slot());
}

void Engine::ProcessRemovals() {
    // OnDestroy may remove further objects; go round until nothing is left to remove.
    while (removalsPending || std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->pendingRemoval; })) {
        removalsPending = false;
        std::vector<GameObject*> going;
        for (auto& o : objects)
            if (o->pendingRemoval) going.push_back(o.get());
        if (going.empty()) break;
        for (GameObject* g : going) RemoveNow(g);
        for (GameObject* g : going) {
            if (g->parent && !g->parent->pendingRemoval) {
                auto& sib = g->parent->children;
                sib.erase(std::remove(sib.begin(), sib.end(), g), sib.end());
            }
        }
        std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return o->pendingRemoval; });
    }
}

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(const std::string& name) { pendingScene = name; }

bool Engine::LoadSceneNow(const std::string& name) {
    if (inFrame) {
        // Replacing the objects under a running Update would pull them from under the caller.
        LoadScene(name);
        return true;
    }
    const json* scene = IsSafeAssetPath(name) ? assets.Json("scenes/" + name) : nullptr;
    if (!scene) {
        LogLine("Scene \"" + name + "\" cannot be loaded; staying on \"" + sceneName + "\"");
        return false;
    }
    DoLoadScene(name, *scene);
    return true;
}

void Engine::DoLoadScene(const std::string& name, const json& scene) {
    for (auto& o : objects) {
        GameObject* root = o.get();
        while (root->parent) root = root->parent;
        if (!root->keepOnLoad) o->pendingRemoval = true;
    }
    ProcessRemovals();
    sceneName = name;
    camera = Camera{};
    if (auto it = scene.find("camera"); it != scene.end() && it->is_object()) {
        Vec3 p;
        if (auto pi = it->find("position"); pi != it->end() && ReadVec3(*pi, p)) camera.position = p;
        else if (pi != it->end())
            LogLine("scenes/" + name + ": camera \"position\" is not [x, y, z]; ignored");
        float size = 0;
        if (auto si = it->find("orthographicSize"); si != it->end()) {
            if (jsonread::Float(*si, size) && size > 0) camera.orthographicSize = std::max(0.01f, size);
            else LogLine("scenes/" + name + ": camera \"orthographicSize\" is not a positive number; ignored");
        }
        if (auto bi = it->find("background"); bi != it->end() && !jsonread::Colour(*bi, camera.background))
            LogLine("scenes/" + name + ": camera \"background\" is not [r, g, b, a]; ignored");
    }
    std::vector<GameObject*> roots;
    BeginLoad();
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array()) {
        for (auto& d : *it)
            if (GameObject* r = Build(d, nullptr, "scenes/" + name, 0)) roots.push_back(r);
    }
    for (GameObject* r : roots) Awaken(r);
}

// ---------------------------------------------------------------- the frame

void Engine::ReadInput() {
    input.backDown = false;
    input.pointerDown = false;
    input.pointerUp = false;
    input.rightDown = false;
    input.wheel = 0;
    input.keys.clear();
    events.clear();
    svc.backend.PollEvents(events);
    for (const auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::PointerDown: {
                input.pointerHeld = true;
                input.pointerPosition = e.position;
                std::string pressed;
                if (HitUi(e.position, pressed)) {
                    if (!pressed.empty()) pressQueue.push_back(pressed);
                } else {
                    input.pointerDown = true;
                }
                break;
            }
            case InputEvent::Type::PointerUp:
                input.pointerUp = input.pointerHeld;
                input.pointerHeld = false;
                input.pointerPosition = e.position;
                break;
            case InputEvent::Type::PointerMove: input.pointerPosition = e.position; break;
            case InputEvent::Type::RightDown: input.rightDown = true; input.pointerPosition = e.position; break;
            case InputEvent::Type::Wheel: input.wheel += e.delta; break;
            case InputEvent::Type::BackKey: input.backDown = true; break;
            case InputEvent::Type::PressButton: pressQueue.push_back(e.name); break;
            case InputEvent::Type::Quit: quitRequested = true; break;
            case InputEvent::Type::Key: input.keys.push_back(e.name); break;
            case InputEvent::Type::Hidden: input.hidden = true; break;
            case InputEvent::Type::Shown: input.hidden = false; break;
        }
    }
    ScreenSize s = svc.backend.Screen();
    if (s.width != screen.width || s.height != screen.height) {
        screen = s;
        LayoutUi();
    }
}

void Engine::ConsumeInput() {
    bool held = input.pointerHeld;
    Vec2 at = input.pointerPosition;
    input = Input{};
    input.pointerHeld = held;
    input.pointerPosition = at;
    pressQueue.clear();
}

bool Engine::HitUi(Vec2 pixel, std::string& pressed) const {
    // The topmost widget under the pointer: later canvases and later elements lie on top.
    struct Hit {
        int canvasOrder;
        uint64_t seq;
        GameObject* o;
        bool button;
    };
    std::vector<Hit> hits;
    uint64_t seq = 0;
    for (auto& o : objects) {
        ++seq;
        if (!o->ActiveInHierarchy()) continue;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        auto* b = o->GetComponent<Button>();
        auto* img = o->GetComponent<Image>();
        bool isButton = b && b->Enabled() && b->interactable;
        bool blocks = img && img->Enabled() && img->raycastTarget;
        if (!isButton && !blocks) continue;
        if (!rt->ScreenRect().Contains(pixel)) continue;
        const GameObject* root = o.get();
        while (root->Parent()) root = root->Parent();
        auto* canvas = root->GetComponent<Canvas>();
        int corder = canvas ? canvas->order : 0;
        if (corder < 0) continue;  // behind the world
        hits.push_back({corder, seq, o.get(), isButton});
    }
    if (hits.empty()) return false;
    auto top = std::max_element(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.canvasOrder != b.canvasOrder ? a.canvasOrder < b.canvasOrder : a.seq < b.seq;
    });
    if (top->button) pressed = top->o->name;
    return true;
}

bool Engine::PressButton(const std::string& name) {
    for (auto& o : objects) {
        if (o->name != name || !o->ActiveInHierarchy()) continue;
        if (auto* b = o->GetComponent<Button>(); b && b->Enabled() && b->interactable) {
            b->Press();
            return true;
        }
    }
    LogLine("No active button named \"" + name + "\" to press");
    return false;
}

void Engine::DeliverPresses() {
    std::vector<std::string> q;
    q.swap(pressQueue);
    for (const auto& name : q) PressButton(name);
}

void Engine::RunStarts() {
    const size_t n = objects.size();
    for (size_t i = 0; i < n && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (o->pendingRemoval || !o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) {
            Component* c = o->components[k].get();
            if (c->started || !c->enabled) continue;
            c->started = true;
            c->Start();
            if (!o->ActiveInHierarchy()) break;
        }
    }
}

void Engine::RunUpdates() {
    const size_t n = objects.size();
    for (size_t i = 0; i < n && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (!o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) {
            Component* c = o->components[k].get();
            if (!c->started || !c->enabled) continue;
            c->Update();
            if (!o->ActiveInHierarchy()) break;
        }
    }
}

void Engine::Draw() {
    if (!svc.backend.WantsDrawing()) return;
    RenderQueue q(*this);
    for (auto& o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->components)
            if (c->enabled) c->Render(q);
    }
    DrawList list;
    list.clear = camera.background;
    list.width = screen.width;
    list.height = screen.height;
    q.Build(list);
    // An unchanged picture is not drawn again: at rest a frame costs nothing to show.
    if (hasPresented && list == presented) return;
    svc.backend.Present(list);
    presented = std::move(list);
    hasPresented = true;
    ++presentedFrames;
}

void Engine::LayoutUi() {
    ++layoutGeneration;
    for (auto& o : objects)
        if (!o->Parent())
            if (auto* c = o->GetComponent<Canvas>()) c->Layout();
}

void Engine::MaybeAutosave() {
    // Records and choices reach the disk within a second of being written, not only at exit.
    if (svc.prefs.Dirty() && clock - lastSave >= 1.0) {
        svc.prefs.Save();
        lastSave = clock;
    }
}

void Engine::Step() {
    svc.backend.Pace();
    inFrame = true;
    ReadInput();
    double dt = svc.backend.FrameTime();
    deltaTime = static_cast<float>(dt);
    ++frame;
    http->Update();
    ads->Update(*this);
    if (ads->CoversGame()) {
        // Paused under a full-screen ad: the game's clock, routines and updates stand still.
        ConsumeInput();
        svc.audio.Update();
        Draw();
        ProcessRemovals();
        inFrame = false;
        MaybeAutosave();
        svc.backend.RestFor(0);  // the ad runs on its own clock: every frame
        return;
    }
    clock += dt;
    routines.BeginFrame(frame, clock);
    // A screen's Start sets up what its button handlers act on: presses come after it.
    RunStarts();
    DeliverPresses();
    RunUpdates();
    routines.ResumeFrame();
    svc.audio.Update();
    Draw();
    routines.ResumeEndOfFrame();
    ProcessRemovals();
    inFrame = false;
    if (pendingScene) {
        std::string name = std::move(*pendingScene);
        pendingScene.reset();
        LoadSceneNow(name);
    }
    MaybeAutosave();
    svc.backend.RestFor(IdleFor());
}

double Engine::IdleFor() const {
    if (quitRequested || pendingScene || !pressQueue.empty() || removalsPending) return 0;
    double due = routines.NextDue();
    if (svc.prefs.Dirty()) due = std::min(due, lastSave + 1.0);
    for (const auto& o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->components) {
            if (!c->enabled) continue;
            if (!c->started) return 0;
            if (c->hasUpdate) due = std::min(due, c->NextUpdate());
        }
        if (due <= clock) return 0;
    }
    return due <= clock ? 0 : due - clock;
}

// ---------------------------------------------------------------- state dump

// Log lines may hold any bytes (a script line, a file's own text): the dump is always UTF-8.
std::string Engine::DumpStateText() const {
    return DumpState().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

json Engine::DumpState() const {
    json j;
    j["scene"] = sceneName;
    j["frame"] = frame;
    j["time"] = clock;
    j["screen"] = {screen.width, screen.height};
    j["camera"] = {{"position", {camera.position.x, camera.position.y, camera.position.z}},
                   {"orthographicSize", camera.orthographicSize}};
    json objs = json::array();
    for (auto& o : objects) {
        json e;
        e["name"] = o->name;
        e["tag"] = o->tag;
        e["active"] = o->ActiveInHierarchy();
        e["parent"] = o->Parent() ? json(o->Parent()->name) : json(nullptr);
        Vec3 p = o->Position(), s = o->WorldScale();
        e["position"] = {p.x, p.y, p.z};
        e["scale"] = {s.x, s.y, s.z};
        e["rotation"] = o->Rotation();
        // Where it shows: [x, y, width, height] in screen pixels, origin bottom-left.
        auto rectJson = [](const Rect& r) { return json{r.minX, r.minY, r.Width(), r.Height()}; };
        if (auto* rt = o->GetComponent<RectTransform>()) {
            e["rect"] = rectJson(rt->ScreenRect());
        } else if (auto* sr = o->GetComponent<SpriteRenderer>()) {
            Vec2 c[4];
            sr->WorldQuad(c);
            for (Vec2& p : c) p = WorldToScreen(p);
            e["rect"] = rectJson(Rect::Around(c));
        }
        if (auto* sr = o->GetComponent<SpriteRenderer>()) {
            e["sprite"] = sr->sprite;
            e["colour"] = {sr->colour.r, sr->colour.g, sr->colour.b, sr->colour.a};
            e["order"] = sr->order;
        } else if (auto* img = o->GetComponent<Image>()) {
            e["sprite"] = img->sprite;
            e["colour"] = {img->colour.r, img->colour.g, img->colour.b, img->colour.a};
        }
        if (auto* t = o->GetComponent<Text>()) e["text"] = t->text;
        // Where it is on screen, so that automation can tap it: [minX, minY, maxX, maxY] in pixels.
        std::optional<Rect> onScreen;
        if (auto* rt = o->GetComponent<RectTransform>()) {
            onScreen = rt->ScreenRect();
        } else if (auto* box = o->GetComponent<BoxCollider>()) {
            const Rect w = box->WorldBounds();
            const Vec2 a = WorldToScreen({w.minX, w.minY}), b = WorldToScreen({w.maxX, w.maxY});
            onScreen = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        }
        if (onScreen) e["screenRect"] = {onScreen->minX, onScreen->minY, onScreen->maxX, onScreen->maxY};
        json comps = json::object();
        for (auto& c : o->components) {
            json f = json::object();
            JsonFieldWriter w(f);
            c->Fields(w);
            if (!c->enabled) f["enabled"] = false;
            comps[c->TypeName()] = f;
        }
        e["components"] = comps;
        objs.push_back(std::move(e));
    }
    j["objects"] = std::move(objs);
    json prefs = json::object();
    for (const auto& [k, v] : svc.prefs.All()) {
        if (auto* i = std::get_if<int32_t>(&v)) prefs[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) prefs[k] = *f;
        else prefs[k] = std::get<std::string>(v);
    }
    j["preferences"] = prefs;
    j["log"] = svc.log.Lines();
    return j;
}

}  // namespace ts

/*
 * Owns the scene's objects and carries them through one frame per call of Step. Components may
 * create and destroy objects at almost every stage, so Destroy only marks a tree, and the marked
 * objects stay in the list until ProcessRemovals erases them after drawing. Input is gathered once
 * per frame into input, events and pressQueue, which the later stages read. The clock, lastSave,
 * pressQueue and removalsPending outlive the stage that sets them, and IdleFor reads them to work
 * out how long the loop may rest.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/AdsNetwork.h"
#include "platform/Assets.h"
#include "platform/Atlas.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/ObjectClaims.h"
#include "platform/Preferences.h"
#include "platform/Render.h"
#include "platform/RoutineScheduler.h"
#include "platform/UrlOpener.h"

// The engine itself: object lifetime and the frame loop. Loading, the UI side, the camera and
// the state dump have files of their own (EngineLoading, EngineUi, EngineCamera, EngineDump).
namespace ts {

// Members are initialised in declaration order, which the header keeps so that noHttp and noAds
// exist before http and ads may point at them, and assets before the atlas index that reads from
// it. After this http and ads are never null, so Step calls them unchecked.
Engine::Engine(EngineServices services, std::vector<std::string> assetRoots)
    : svc(services),
      noHttp(services.http ? nullptr : std::make_unique<NoHttp>("no network in this program")),
      noAds(services.ads ? nullptr : std::make_unique<NoAdsNetwork>()),
      http(services.http ? services.http : noHttp.get()),
      ads(services.ads ? services.ads : noAds.get()),
      assets(std::make_unique<Assets>(std::move(assetRoots), services.log)),
      atlases(std::make_unique<AtlasIndex>(*assets, services.log)),
      claims(std::make_unique<ObjectClaims>()),
      routines(std::make_unique<RoutineScheduler>(services.log)),
      presented(std::make_unique<DrawList>()) {
    screen = svc.backend.Screen();
}

void Engine::LogLine(const std::string& line) const { svc.log.Write(line); }

bool Engine::OpenUrl(const std::string& url) const { return svc.opener.Open(url); }

std::optional<Vec2> Engine::ImageSize(const std::string& path) const {
    if (const AtlasRegion* r = atlases->Find(path)) return Vec2{r->rect.Width(), r->rect.Height()};
    return svc.backend.TextureSize(path);
}

Engine::~Engine() {
    // Every object goes, with its hooks, before the services do.
    for (auto& o : objects) o->pendingRemoval = true;
    // All objects were marked first, so they go as one batch and each hook still finds the others
    // alive.
    ProcessRemovals();
    routines->StopAll();
    // Saved last, so that preferences changed by an OnDisable or OnDestroy hook are written too.
    if (svc.prefs.Dirty()) svc.prefs.Save();
}

// ---------------------------------------------------------------- objects: made, found, removed

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(Home(), name);
    GameObject* raw = o.get();
    raw->order = nextOrder++;
    // This may reallocate the list, which is why loops that run component code go by index.
    objects.push_back(std::move(o));
    if (parent) raw->SetParent(parent, false);
    // RemoveNow sends OnDisable only to objects with this flag, so it is set before the object is
    // handed out.
    raw->awakeDone = true;
    return raw;
}

// Marks the whole tree with a stack instead of recursion. The children need marks of their own
// because ProcessRemovals looks at each object's flag, not at its parents. Null or an already
// marked object is ignored.
void Engine::Destroy(GameObject* o) {
    if (!o || o->pendingRemoval) return;
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->pendingRemoval = true;
        for (GameObject* c : g->children) stack.push_back(c);
    }
    // Outside a frame this also makes IdleFor return 0, so the next frame comes without a rest and
    // removes the tree.
    removalsPending = true;
}

void Engine::KeepOnLoad(GameObject* o) {
    if (!o) return;
    while (o->parent) o = o->parent;  // only whole trees survive
    o->keepOnLoad = true;
}

GameObject* Engine::Find(std::string_view name) const {
    for (auto& o : objects)
        if (o->name == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects)
        if (o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects)
        if (o->tag == tag) out.push_back(o.get());
    return out;
}

// The counter is raised before use and never goes back: the first picture is "runtime:1", the next
// "runtime:2", and a removed picture's path is not handed out again.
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

void Engine::RemoveNow(GameObject* o) {
    if (o->ActiveInHierarchy() && o->awakeDone) {
        for (auto& c : o->components)
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
    }
    // Unlike OnDisable, this reaches every component, also disabled ones and those of inactive
    // objects.
    for (auto& c : o->components) c->OnDestroy();
    // Comes after the hooks, so a routine that a hook starts on this slot is stopped as well.
    routines->StopHost(o->Slot());
}

// The loop looks at the marks as well as the flag, because the destructor marks objects without
// raising removalsPending.
void Engine::ProcessRemovals() {
    // OnDestroy may remove further objects; go round until nothing is left to remove.
    while (removalsPending || std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->pendingRemoval; })) {
        removalsPending = false;
        std::vector<GameObject*> going;
        for (auto& o : objects)
            if (o->pendingRemoval) going.push_back(o.get());
        if (going.empty()) break;
        // All hooks of the batch run before any object is unlinked, so they still see the
        // hierarchy whole.
        for (GameObject* g : going) RemoveNow(g);
        for (GameObject* g : going) {
            // Only a surviving parent needs its child list tidied; a marked parent is erased along
            // with the child.
            if (g->parent && !g->parent->pendingRemoval) {
                auto& sib = g->parent->children;
                sib.erase(std::remove(sib.begin(), sib.end(), g), sib.end());
            }
        }
        std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return o->pendingRemoval; });
    }
}

// ---------------------------------------------------------------- the frame

void Engine::ReadInput() {
    // The flags for a single frame are cleared here. The held states and the pointer position
    // stay, since they last until an event changes them.
    input.backDown = false;
    input.pointerDown = false;
    input.pointerUp = false;
    input.rightDown = false;
    input.rightUp = false;
    input.wheel = 0;
    input.keys.clear();
    events.clear();
    svc.backend.PollEvents(events);
    for (const auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::PointerDown: {
                input.pointerTouch = e.touch;
                // Set before the UI test, so a press on a widget counts as held too and its
                // release reports pointerUp.
                input.pointerHeld = true;
                input.pointerPosition = e.position;
                std::string pressed;
                if (HitUi(e.position, pressed)) {
                    // A hit with an empty name is a widget that takes the press without being a
                    // button: nothing is queued, and the world does not see the press.
                    if (!pressed.empty()) pressQueue.push_back(pressed);
                } else {
                    input.pointerDown = true;
                }
                break;
            }
            case InputEvent::Type::PointerUp:
                input.pointerTouch = e.touch;
                // Read before pointerHeld is cleared: a release without a known press gives no
                // pointerUp.
                input.pointerUp = input.pointerHeld;
                input.pointerHeld = false;
                input.pointerPosition = e.position;
                break;
            case InputEvent::Type::PointerMove:
                input.pointerTouch = e.touch;
                input.pointerPosition = e.position;
                break;
            case InputEvent::Type::RightDown:
                input.rightDown = input.rightHeld = true;
                input.pointerPosition = e.position;
                break;
            case InputEvent::Type::RightUp:
                input.rightUp = input.rightHeld;
                input.rightHeld = false;
                input.pointerPosition = e.position;
                break;
            // Several wheel events in one frame add up: 1, 1 and -1 give 1.
            case InputEvent::Type::Wheel: input.wheel += e.delta; break;
            case InputEvent::Type::BackKey: input.backDown = true; break;
            case InputEvent::Type::PressButton: pressQueue.push_back(e.name); break;
            case InputEvent::Type::Quit: quitAsked = true; break;
            case InputEvent::Type::Key: input.keys.push_back(e.name); break;
            case InputEvent::Type::Hidden: input.hidden = true; break;
            case InputEvent::Type::Shown: input.hidden = false; break;
        }
    }
    ScreenSize s = svc.backend.Screen();
    if (s.width != screen.width || s.height != screen.height) {
        // Stored before the layout, so that code asking for Screen() during it gets the new size.
        screen = s;
        LayoutUi();
    }
}

void Engine::RequestQuit() {
    // A component that holds the program open may make objects (its question): the list is taken
    // first. Components made this frame have not started and are not asked.
    std::vector<Component*> asked;
    for (auto& o : objects) {
        if (o->pendingRemoval || !o->ActiveInHierarchy()) continue;
        for (auto& c : o->components)
            if (c->enabled && c->started) asked.push_back(c.get());
    }
    // The first refusal ends the asking: later components are not consulted and quitRequested
    // keeps its value.
    for (Component* c : asked)
        if (!c->AllowQuit()) return;
    quitRequested = true;
}

void Engine::ConsumeInput() {
    bool held = input.pointerHeld, touch = input.pointerTouch;
    Vec2 at = input.pointerPosition;
    input = Input{};
    // The pointer may still be down. Without its held state, the release in a later frame would
    // not count as pointerUp.
    input.pointerHeld = held;
    input.pointerPosition = at;
    input.pointerTouch = touch;
    pressQueue.clear();
}

void Engine::RunStarts() {
    // The count is taken first, so objects made by a Start wait for the next frame. The component
    // count below is read afresh, so a component added to the same object starts in this pass.
    const size_t n = objects.size();
    for (size_t i = 0; i < n && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (o->pendingRemoval || !o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) {
            Component* c = o->components[k].get();
            if (c->started || !c->enabled) continue;
            // Set before the call, so Start runs once and the component already counts as started
            // while it runs.
            c->started = true;
            c->Start();
            // Start may switch its own object off; the remaining components start once it is
            // active again.
            if (!o->ActiveInHierarchy()) break;
        }
    }
}

void Engine::RunUpdates() {
    // Objects made during RunStarts or by a button press fall within this count, but their
    // components are skipped until they have started.
    const size_t n = objects.size();
    for (size_t i = 0; i < n && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (!o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) {
            Component* c = o->components[k].get();
            // A component without an Update of its own says so on its first (the base's).
            if (!c->started || !c->enabled || !c->hasUpdate) continue;
            c->Update();
            if (!o->ActiveInHierarchy()) break;
        }
    }
}

void Engine::Draw() {
    if (!svc.backend.WantsDrawing()) return;
    RenderQueue q(*this);
    // The last presented list serves as the size estimate for this one.
    q.Reserve(presented->items.size());
    for (auto& o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->components)
            if (c->enabled && c->hasRender) c->Render(q);
    }
    DrawList list;
    // Background and size are part of the list, so a change in either makes it differ from the one
    // presented.
    list.clear = camera.background;
    list.width = screen.width;
    list.height = screen.height;
    q.Build(list);
    // An unchanged picture is not drawn again: at rest a frame costs nothing to show.
    if (hasPresented && list == *presented) return;
    svc.backend.Present(list);
    *presented = std::move(list);
    hasPresented = true;
    ++presentedFrames;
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
    if (quitAsked) {
        quitAsked = false;
        RequestQuit();
    }
    double dt = svc.backend.FrameTime();
    deltaTime = static_cast<float>(dt);
    ++frame;
    http->Update();
    // Updated before CoversGame is asked, so a change in the answer counts from this frame on.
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
    // Needs the advanced clock, so that routines waiting for seconds are measured against this
    // frame's time.
    routines->BeginFrame(frame, clock);
    // A screen's Start sets up what its button handlers act on: presses come after it.
    RunStarts();
    DeliverPresses();
    RunUpdates();
    routines->ResumeFrame();
    svc.audio.Update();
    Draw();
    routines->ResumeEndOfFrame();
    ProcessRemovals();
    // Cleared before the scene load below, because LoadSceneNow puts itself off while a frame is
    // running.
    inFrame = false;
    if (pendingScene) {
        std::string name = std::move(*pendingScene);
        // Emptied before loading, so a scene requested during the load is kept for the next frame.
        pendingScene.reset();
        LoadSceneNow(name);
    }
    MaybeAutosave();
    if (svc.backend.Sleeps()) svc.backend.RestFor(IdleFor());
}

double Engine::IdleFor() const {
    if (quitRequested || pendingScene || !pressQueue.empty() || removalsPending) return 0;
    // From here due is a moment on the game clock, and each source can only bring it nearer. With
    // the clock at 20 and a routine due at 20.5, the result is 0.5.
    double due = routines->NextDue();
    // Wakes the loop for MaybeAutosave: last save at 12.0, clock at 12.4, so the rest is 0.6 at
    // most.
    if (svc.prefs.Dirty()) due = std::min(due, lastSave + 1.0);
    due = std::min(due, clock + ads->NextDue());  // an ad that finishes loading, an event to raise
    for (const auto& o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->components) {
            if (!c->enabled) continue;
            // Start runs only inside a frame, so a waiting component allows no rest.
            if (!c->started) return 0;
            if (c->hasUpdate) due = std::min(due, c->NextUpdate());
        }
        if (due <= clock) return 0;
    }
    return due <= clock ? 0 : due - clock;
}

}  // namespace ts

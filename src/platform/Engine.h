#pragma once
// The engine the game stands on: the current scene and its objects, the frame loop, time, input,
// camera, the 2D ray test, timed routines and the services (preferences, audio, device, log).
//
// One frame (Step), every step it takes, in order:
//   1. pacing: the backend waits until the frame is due (the rest the last frame asked for, the
//      display's rate or the frame cap) and measures the frame time
//   2. input events are read; a pointer press on a UI button queues a press of that button and is
//      not seen by the world; a changed screen size lays the UI out again; a close request asks
//      the components whether the program may end (RequestQuit)
//   3. the frame count advances; HTTP answers and the ads network are polled
//      Under a full-screen ad the game stands still instead: this frame's input is dropped, then
//      audio update, drawing, removals and autosave run as below, and no rest is asked for.
//   4. the game clock advances by the frame time (constant for the rest of the frame)
//   5. Start runs for components that have not started yet
//   6. button presses are delivered (so a screen has always started before its buttons act)
//   7. Update runs for every active component, in scene object order
//   8. routines waiting for the next frame or for seconds resume
//   9. audio update: voices that have finished are freed
//  10. drawing, when the backend wants it: the draw list is built, and presented only when it
//      differs from the last one presented
//  11. routines waiting for the end of the frame resume
//  12. removed objects go (OnDisable, OnDestroy, their routines stop)
//  13. a requested scene load takes effect
//  14. autosave: changed preferences are written once a second has passed since the last save
//  15. the idle rest: the backend is told how long nothing needs a frame, and may sleep that long
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace ts {

// The services and parts are reached through references: a file that uses one includes its header.
class AdsNetwork;
class Assets;
class AtlasIndex;
class Audio;
class Backend;
class BoxCollider;
class ComponentRegistry;
class Device;
class Http;
class Log;
class ObjectClaims;
class Preferences;
class RoutineScheduler;
class UrlOpener;
struct DecodedImage;
struct DrawList;

struct Camera {
    Vec3 position{0, 0, -10};
    float orthographicSize = 5;
    Color background{0.08f, 0.1f, 0.12f, 1};
};

struct EngineServices {
    Backend& backend;
    Preferences& prefs;
    Device& device;
    Log& log;
    Audio& audio;
    UrlOpener& opener;
    const ComponentRegistry& registry;
    Http* http = nullptr;        // none: every request fails ("no network in this program")
    AdsNetwork* ads = nullptr;   // none: a network without ads
};

class Engine {
public:
    Engine(EngineServices services, std::vector<std::string> assetRoots);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Accessors: a part or service of the engine is Get + its type's name (GetPreferences,
    // GetAudio, GetRoutines); a value of the running frame is its plain name (DeltaTime, Screen,
    // SceneName).

    // -- services
    [[nodiscard]] Preferences& GetPreferences() const { return svc.prefs; }
    [[nodiscard]] Device& GetDevice() const { return svc.device; }
    [[nodiscard]] Log& GetLog() const { return svc.log; }
    [[nodiscard]] Audio& GetAudio() const { return svc.audio; }
    [[nodiscard]] Backend& GetBackend() const { return svc.backend; }
    [[nodiscard]] Assets& GetAssets() { return *assets; }
    [[nodiscard]] const AtlasIndex& GetAtlasIndex() const { return *atlases; }
    // Pixel size of a picture: its atlas region, or what the backend loads.
    [[nodiscard]] std::optional<Vec2> ImageSize(const std::string& path) const;
    [[nodiscard]] const ComponentRegistry& GetRegistry() const { return svc.registry; }
    void LogLine(const std::string& line) const;
    bool OpenUrl(const std::string& url) const;
    // The player's data folder for what the game keeps of its own (the unfinished games); empty
    // when nothing may be kept there (tests, headless runs without one).
    [[nodiscard]] const std::string& DataFolder() const { return dataFolder; }
    void SetDataFolder(std::string folder) { dataFolder = std::move(folder); }
    // Counts the changes made to the data folder's files (written, removed, set aside), so that a
    // backend whose folder lives in memory knows when to write it back to lasting storage.
    void NoteDataChanged() const { ++dataChanges; }
    [[nodiscard]] uint64_t DataChanges() const { return dataChanges; }
    [[nodiscard]] Http& GetHttp() const { return *http; }
    [[nodiscard]] AdsNetwork& GetAdsNetwork() const { return *ads; }
    // Pixels made at run time, drawn as the sprite path returned, until RemoveImage.
    [[nodiscard]] std::string AddImage(const DecodedImage& image);
    void RemoveImage(const std::string& path);

    // -- time (seconds)
    [[nodiscard]] float DeltaTime() const { return deltaTime; }
    [[nodiscard]] float Time() const { return static_cast<float>(clock); }
    [[nodiscard]] double Clock() const { return clock; }
    [[nodiscard]] uint64_t FrameCount() const { return frame; }

    // -- input, screen, camera
    [[nodiscard]] const Input& GetInput() const { return input; }
    // This frame's raw input events, before UI presses were taken out of them.
    [[nodiscard]] const std::vector<InputEvent>& FrameEvents() const { return events; }
    // Nothing of this frame's input reaches the game (an overlay above it took it).
    void ConsumeInput();
    // The topmost active widget that takes a press at `pixel` (an interactable button, or an image
    // that blocks presses), on a canvas in front of the world; nullptr over the world itself.
    [[nodiscard]] GameObject* UiAt(Vec2 pixel) const;
    // The topmost active widget that takes presses over the whole screen (a modal panel's shade, a
    // dialog's dim, a pause cover), on a canvas in front of the world; nullptr when none does.
    [[nodiscard]] GameObject* ScreenCover() const;
    [[nodiscard]] ScreenSize Screen() const { return screen; }
    [[nodiscard]] Camera& GetCamera() { return camera; }
    [[nodiscard]] const Camera& GetCamera() const { return camera; }
    // World point under a screen pixel, on the camera's view plane.
    [[nodiscard]] Vec2 ScreenToWorld(Vec2 pixel) const;
    [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
    // The enabled collider of an active object containing `worldPoint` that lies nearest the
    // viewer (smallest z); ties go to the higher sorting order, then the later object.
    // Valid until its object is removed at a frame's end; keep an ObjectRef to hold on longer.
    [[nodiscard]] BoxCollider* Raycast(Vec2 worldPoint) const;
    // The same, among the colliders whose object `accept` takes (the others are seen through).
    [[nodiscard]] BoxCollider* Raycast(Vec2 worldPoint, const std::function<bool(const GameObject&)>& accept) const;

    // -- scenes
    // Loads `assets/scenes/NAME.json` at the end of this frame. A scene that cannot be read is
    // logged and the current one goes on.
    void LoadScene(const std::string& name);
    // Loads at once (program start, tests); called during a frame it waits for the frame's end.
    // False when the scene cannot be read.
    bool LoadSceneNow(const std::string& name);
    [[nodiscard]] const std::string& SceneName() const { return sceneName; }
    // Ends the program after this frame.
    void Quit() { quitRequested = true; }
    // The player's request to close (the window's close button): ends the program after this frame
    // unless an active component holds it open (Component::AllowQuit) to ask first.
    void RequestQuit();
    [[nodiscard]] bool QuitRequested() const { return quitRequested; }

    // -- objects
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Creates an object tree from the template at `path` with its root at `position`; nullptr
    // (logged) when the template is missing or malformed.
    GameObject* Instantiate(const std::string& templatePath, Vec3 position);
    // Creates an object tree from a description (scene entry or template), under `parent`.
    GameObject* InstantiateJson(const nlohmann::ordered_json& desc, GameObject* parent, const std::string& context);
    // Removes the object and its children at the end of the frame; until then it is still found.
    void Destroy(GameObject* o);
    // Keeps a root object (and its children) across scene loads.
    void KeepOnLoad(GameObject* o);
    // The first object by that name or tag, in scene order. Valid until the object is removed at a
    // frame's end (or the scene changes); keep an ObjectRef to hold on longer.
    [[nodiscard]] GameObject* Find(std::string_view name) const;
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
    // Every object with that tag, objects marked for removal included; the pointers stay valid
    // for the rest of this frame only, so the list is fetched afresh, never stored.
    [[nodiscard]] std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // Calls `f(GameObject*)` for each of them, in the same order, with no list made: for what asks
    // every frame.
    template <class F>
    void ForEachWithTag(std::string_view tag, F&& f) const {
        for (const auto& o : objects)
            if (o->tag == tag) f(o.get());
    }
    // The first component of type T in scene order; valid until its object is removed.
    template <class T>
    [[nodiscard]] T* FindComponent() const {
        for (auto& o : objects)
            if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    // Every object in scene order: creation order, kept objects first after a scene load.
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

    // -- routines
    [[nodiscard]] RoutineScheduler& GetRoutines() { return *routines; }
    // Which routine acts on an object last (the latest move of a menu element wins).
    [[nodiscard]] ObjectClaims& GetObjectClaims() { return *claims; }

    // -- the frame
    void Step();
    // Seconds of game time until the next frame has work: 0 when something moves or waits for a
    // frame, infinity when only input can change anything. Step hands it to the backend.
    [[nodiscard]] double IdleFor() const;
    // How many frames were presented (a frame that would show what is already shown is not).
    [[nodiscard]] uint64_t PresentedFrames() const { return presentedFrames; }
    // The next frame is handed to the backend even when it draws the same list (a picture the
    // backend was still waiting for has arrived).
    void Repaint() { hasPresented = false; }
    // Presses the UI button named `name` now, as a tap on it would.
    bool PressButton(const std::string& name);
    // Lays out every canvas again (the screen size changed).
    void LayoutUi();
    // Counts the layout passes of LayoutUi: a changed value means the UI was laid out anew.
    [[nodiscard]] uint64_t LayoutGeneration() const { return layoutGeneration; }
    // A factor on the size of every UI text (1: as the screens lay it out; the player's larger text
    // is a little more). A change lays the UI out again.
    void SetTextScale(float k);
    [[nodiscard]] float TextScale() const { return textScale; }
    // The scene's state for automation and bug reports.
    [[nodiscard]] nlohmann::ordered_json DumpState() const;
    // The same, as JSON text indented by two spaces (for callers that only write it out).
    [[nodiscard]] std::string DumpStateText() const;

private:
    void ReadInput();
    void DeliverPresses();
    void RunStarts();
    void RunUpdates();
    void Draw();
    void ProcessRemovals();
    void RemoveNow(GameObject* o);
    void DoLoadScene(const std::string& name, const nlohmann::ordered_json& scene);
    void Awaken(GameObject* root);
    GameObject* Build(const nlohmann::ordered_json& desc, GameObject* parent, const std::string& context, int depth);
    void BeginLoad();
    GameObject* BuildObject(const nlohmann::ordered_json& desc, GameObject* parent, const std::string& context,
                            int templateDepth, int nesting);
    void ApplyOverrides(GameObject* o, const nlohmann::ordered_json& desc, const std::string& context);
    bool HitUi(Vec2 pixel, std::string& pressed) const;
    void MaybeAutosave();

    // What a new object stands on.
    [[nodiscard]] ObjectHome Home() { return {table, *routines, *this}; }

    EngineServices svc;
    std::unique_ptr<Http> noHttp;        // made only when the program gives no network
    std::unique_ptr<AdsNetwork> noAds;   // made only when the program gives no ads network
    Http* http;
    AdsNetwork* ads;
    uint64_t nextImage = 0;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<AtlasIndex> atlases;
    ObjectTable table;
    std::unique_ptr<ObjectClaims> claims;  // before the routines: their frames give claims back as they go
    std::unique_ptr<RoutineScheduler> routines;
    std::vector<std::unique_ptr<GameObject>> objects;
    uint64_t nextOrder = 1;
    bool removalsPending = false;
    std::optional<std::string> pendingScene;
    std::string sceneName;
    bool quitRequested = false;
    bool inFrame = false;  // between the start of Step and its removals

    Input input;
    std::vector<InputEvent> events;
    std::vector<std::string> pressQueue;
    bool quitAsked = false;  // a close request came in with this frame's input
    ScreenSize screen;
    Camera camera;
    double clock = 0;
    float deltaTime = 0;
    uint64_t frame = 0;
    uint64_t layoutGeneration = 0;
    float textScale = 1;
    double lastSave = 0;
    size_t loadBudget = 0;  // objects the running load may still make
    bool loadBudgetLogged = false;
    std::unique_ptr<DrawList> presented;  // what the backend shows now
    bool hasPresented = false;
    uint64_t presentedFrames = 0;
    std::string dataFolder;
    mutable uint64_t dataChanges = 0;
};

}  // namespace ts

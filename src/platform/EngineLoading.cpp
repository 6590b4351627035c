// The engine's loaders: object trees from scene and template files, and scene loads.
#include "platform/Engine.h"

#include <algorithm>

#include "platform/Assets.h"
#include "platform/ComponentRegistry.h"
#include "platform/JsonFields.h"
#include "platform/JsonRead.h"

namespace ts {

using json = nlohmann::ordered_json;

namespace {
// BuildObject adds one to the depth at each "prefab", starting from 0, so a chain of sixteen
// templates inside one another is built and the seventeenth is refused.
constexpr int kMaxTemplateDepth = 16;
// Far deeper than any real layout; a file nested deeper is refused before the stack is at risk.
constexpr int kMaxNesting = 200;
// Far more than any scene or form needs (a large form is a few hundred objects); it stops a
// template that includes copies of itself from growing without end.
constexpr size_t kMaxObjectsPerLoad = 50000;

bool ReadVec3(const json& j, Vec3& out) { return jsonread::Vector3(j, out, true); }
}  // namespace

// Writes only the fields that `d` names, so a template's values stay wherever the entry that
// includes it is silent. BuildObject calls it on the template's own description first and on the
// including entry after that, so the outermost value wins. A field of the wrong type is logged and
// the others still apply.
void Engine::ApplyOverrides(GameObject* o, const json& d, const std::string& context) {
    auto bad = [&](const char* field, const char* want) {
        LogLine(context + ": object \"" + o->name + "\": \"" + field + "\" is not " + want + "; ignored");
    };
    if (auto it = d.find("name"); it != d.end() && !jsonread::Text(*it, o->name)) bad("name", "a text");
    if (auto it = d.find("tag"); it != d.end() && !jsonread::Text(*it, o->tag)) bad("tag", "a text");
    // The flag is written directly rather than through SetActive, so no OnEnable or OnDisable goes
    // out here. The refresh must follow, as it brings the cached flag up to date for this object
    // and for children a template has already given it.
    if (auto it = d.find("active"); it != d.end()) {
        if (!jsonread::Bool(*it, o->activeSelf)) bad("active", "true or false");
        o->RefreshActiveInHierarchy();
    }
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
                // A component that the template already gave the object is updated in place; only
                // a missing one is made.
                Component* comp = o->GetComponent(c.key());
                if (!comp) {
                    auto made = svc.registry.Create(c.key());
                    if (!made) {
                        LogLine(context + ": object \"" + o->name + "\": unknown component \"" + c.key() + "\"");
                        continue;
                    }
                    // During a load the object's awakeDone is still false, so Attach only stores
                    // the component. That lets the fields below be filled in before Awake reads
                    // them.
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
                // Before the object is awakened this only stores the flag: Awaken still gives the
                // component its Awake, but no OnEnable.
                if (auto en = c.value().find("enabled"); en != c.value().end() && jsonread::Bool(*en, enabled))
                    comp->SetEnabled(enabled);
            }
        }
    }
}

// BeginLoad must run before the first call, since Build spends the budget and does not refill it.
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

// Runs once per load, not once per Build, so all the roots of a scene share one budget and the
// message about it is logged once at most.
void Engine::BeginLoad() {
    loadBudget = kMaxObjectsPerLoad;
    loadBudgetLogged = false;
}

// Makes one object and then its children; a "prefab" entry builds its template first and lays its
// own values over the result. Nothing is awakened here, as callers run Awaken when the tree
// stands. Null means this entry was left out; the loop over "children" ignores it and goes on with
// the next one.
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
    // Tested before the decrement below, so the count cannot pass below zero.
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
        const json* base = assets->Json(path);
        if (!base) {
            LogLine(context + ": template \"" + path + "\" could not be used");
            return nullptr;
        }
        // The template's root is this very object, not a child of it, so the nesting stays the
        // same while the template depth grows. The budget is charged inside the call. The
        // template's path becomes the context, so faults in its file are logged under its own
        // name.
        o = BuildObject(*base, parent, path, templateDepth + 1, nesting);
        if (!o) return nullptr;
    } else {
        --loadBudget;
        auto obj = std::make_unique<GameObject>(Home(), "Object");
        o = obj.get();
        o->order = nextOrder++;
        // The list owns the object. Growing it moves the unique_ptr, not the object, so the raw
        // pointers held by parents and children stay good.
        objects.push_back(std::move(obj));
        // Positions in the data are local to the parent, so the world transform is not kept.
        // Keeping it under a parent of scale 2 would leave a child that names no "scale" with a
        // local scale of 0.5.
        if (parent) o->SetParent(parent, false);
    }
    ApplyOverrides(o, d, context);
    // Children listed beside a "prefab" are added after the template's own; they neither replace
    // nor change those.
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
        // An object that its own load has already awakened, such as one instantiated under this
        // tree during an Awake, is passed over.
        if (o->awakeDone) continue;
        o->awakeDone = true;
        bool active = o->ActiveInHierarchy();
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            c->Awake();
            // Asked after Awake, which may have called SetEnabled; that sends OnEnable itself and
            // sets the flag, so it is not sent twice.
            if (active && c->enabled && !c->enabledNotified && !o->pendingRemoval) {
                c->enabledNotified = true;
                c->OnEnable();
            }
        }
        // Pushed last to first, so the first child is popped next and its whole subtree is done
        // before the second child.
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
    const json* t = assets->Json(templatePath);
    if (!t) return nullptr;
    BeginLoad();
    GameObject* root = Build(*t, nullptr, templatePath, 0);
    if (!root) return nullptr;
    // Set before Awaken, so Awake and OnEnable already see the final place. It replaces a position
    // the template gives its root.
    root->SetPosition(position);
    Awaken(root);
    return root;
}

// Only keeps the name; a later call overwrites an earlier one.
void Engine::LoadScene(const std::string& name) { pendingScene = name; }

// Inside a frame, true means only that the name was queued; it has not been checked yet.
bool Engine::LoadSceneNow(const std::string& name) {
    if (inFrame) {
        // Replacing the objects under a running Update would pull them from under the caller.
        LoadScene(name);
        return true;
    }
    const json* scene = IsSafeAssetPath(name) ? assets->Json("scenes/" + name) : nullptr;
    if (!scene) {
        LogLine("Scene \"" + name + "\" cannot be loaded; staying on \"" + sceneName + "\"");
        return false;
    }
    DoLoadScene(name, *scene);
    return true;
}

void Engine::DoLoadScene(const std::string& name, const json& scene) {
    // Only the root's keepOnLoad counts: a child of a kept root stays, and a flagged child under
    // an unflagged root goes.
    for (auto& o : objects) {
        GameObject* root = o.get();
        while (root->parent) root = root->parent;
        if (!root->keepOnLoad) o->pendingRemoval = true;
    }
    ProcessRemovals();
    sceneName = name;
    // Back to the defaults, so a field this scene omits does not carry over from the last one.
    camera = Camera{};
    if (auto it = scene.find("camera"); it != scene.end() && it->is_object()) {
        Vec3 p;
        if (auto pi = it->find("position"); pi != it->end() && ReadVec3(*pi, p)) camera.position = p;
        else if (pi != it->end())
            LogLine("scenes/" + name + ": camera \"position\" is not [x, y, z]; ignored");
        float size = 0;
        if (auto si = it->find("orthographicSize"); si != it->end()) {
            // Zero and negative sizes are refused, while a tiny positive one is raised: 0.001
            // becomes 0.01.
            if (jsonread::Float(*si, size) && size > 0) camera.orthographicSize = std::max(0.01f, size);
            else LogLine("scenes/" + name + ": camera \"orthographicSize\" is not a positive number; ignored");
        }
        if (auto bi = it->find("background"); bi != it->end() && !jsonread::Colour(*bi, camera.background))
            LogLine("scenes/" + name + ": camera \"background\" is not [r, g, b, a]; ignored");
    }
    // Every root is built before the first is awakened, so an Awake can find objects from later
    // entries.
    std::vector<GameObject*> roots;
    BeginLoad();
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array()) {
        for (auto& d : *it)
            if (GameObject* r = Build(d, nullptr, "scenes/" + name, 0)) roots.push_back(r);
    }
    for (GameObject* r : roots) Awaken(r);
}

}  // namespace ts

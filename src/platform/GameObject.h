#pragma once
// A scene object: name, tag, active flag, parent and children, a transform and components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"

namespace ts {

class Engine;
class RoutineScheduler;

// What an object stands on, given by the engine that makes it: the table its handles point into,
// the routines it hosts, and the engine its components reach (handed to them, never called here).
struct ObjectHome {
    ObjectTable& table;
    RoutineScheduler& routines;
    Engine& engine;
};

class GameObject {
public:
    GameObject(ObjectHome home, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;

    // -- activity
    [[nodiscard]] bool ActiveSelf() const { return activeSelf; }
    // Active itself and under active parents; kept as a flag, since every pass of a frame asks it
    // of every object.
    [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Switches the object; components get OnEnable/OnDisable and an inactive object's routines stop.
    void SetActive(bool on);
    // Removal was requested; the object is still found until the end of the frame.
    [[nodiscard]] bool PendingRemoval() const { return pendingRemoval; }

    // -- hierarchy
    [[nodiscard]] GameObject* Parent() const { return parent; }
    [[nodiscard]] const std::vector<GameObject*>& Children() const { return children; }
    // Makes this object a child of `p` (or a root for nullptr); keeps the world transform when asked.
    void SetParent(GameObject* p, bool keepWorld = true);
    [[nodiscard]] GameObject* FindChild(const std::string& childName) const;

    // -- transform (positions in world units, or screen pixels for UI; rotation in degrees about z)
    [[nodiscard]] Vec3 LocalPosition() const { return localPosition; }
    [[nodiscard]] Vec3 LocalScale() const { return localScale; }
    [[nodiscard]] float LocalRotation() const { return localRotation; }
    void SetLocalPosition(Vec3 p);
    void SetLocalScale(Vec3 s);
    void SetLocalRotation(float degrees);
    [[nodiscard]] Vec3 Position() const { Refresh(); return worldPosition; }
    [[nodiscard]] Vec3 WorldScale() const { Refresh(); return worldScale; }
    [[nodiscard]] float Rotation() const { Refresh(); return worldRotation; }
    void SetPosition(Vec3 world);
    void SetRotation(float worldDegrees);
    // World point of a point given in this object's local space.
    [[nodiscard]] Vec3 TransformPoint(Vec3 local) const;
    // Local point of a world point: the inverse of TransformPoint (a zero scale axis gives 0).
    [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const;
    // World x and y of the corners of a local rectangle: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(const Rect& local, Vec2 (&out)[4]) const;

    // -- components
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (auto& c : components)
            if (c->typeName == T::kTypeName) return static_cast<T*>(c.get());
        // A final type can only be found by its own name; others may be a subclass.
        if constexpr (!std::is_final_v<T>)
            for (auto& c : components)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    [[nodiscard]] Component* GetComponent(const std::string& typeName) const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component made elsewhere (the registry); runs Awake and OnEnable.
    Component* Attach(std::unique_ptr<Component> c);
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    [[nodiscard]] Engine& engine() const { return home.engine; }
    [[nodiscard]] ObjectRef Ref() { return ObjectRef(this); }
    [[nodiscard]] uint32_t Slot() const { return slot; }
    [[nodiscard]] uint64_t Order() const { return order; }
    [[nodiscard]] bool KeepOnLoad() const { return keepOnLoad; }

private:
    friend class Engine;
    friend class Component;
    friend class ObjectRef;
    void MarkDirty();
    void Refresh() const;
    void NotifyActive(bool nowActive);  // OnEnable/OnDisable down the tree
    void RefreshActiveInHierarchy();    // the flag of this object and those below it, after a change

    ObjectHome home;
    uint32_t slot = 0;
    uint64_t order = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool pendingRemoval = false;
    bool keepOnLoad = false;
    bool awakeDone = false;  // components attached before this get Awake when the object is finished
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::unique_ptr<Component>> components;

    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;
    mutable bool dirty = true;
    mutable Vec3 worldPosition{};
    mutable Vec3 worldScale{1, 1, 1};
    mutable float worldRotation = 0;
};

}  // namespace ts

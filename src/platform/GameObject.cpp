/*
 * Keeps a tree of scene objects whose world transforms and active state follow from their parents.
 * Only local values are set: a change marks the object and those below it dirty, and the next read
 * of a world value recomputes it through Refresh. Activity goes the other way, pushed down into a
 * cached flag at each change. Two flags govern the component callbacks: awakeDone holds them back
 * until the object is finished, and enabledNotified makes OnEnable and OnDisable alternate.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/RoutineScheduler.h"

namespace ts {

namespace {
// Turns x and y about the origin and leaves z alone: (1, 0) by 90 degrees becomes (0, 1).
Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0.f) return v;
    float r = degrees * std::numbers::pi_v<float> / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A parent scaled to 0 on an axis thus gives a local value of 0 there, not infinity or NaN.
float SafeDiv(float a, float b) { return b == 0.f ? 0.f : a / b; }
}  // namespace

GameObject::GameObject(ObjectHome h, std::string n) : name(std::move(n)), home(h) { slot = home.table.Add(this); }

GameObject::~GameObject() { home.table.Remove(slot); }

void GameObject::RefreshActiveInHierarchy() {
    const bool now = activeSelf && (!parent || parent->activeInHierarchy);
    if (now == activeInHierarchy) return;  // nor has any object below changed
    activeInHierarchy = now;
    for (GameObject* ch : children) ch->RefreshActiveInHierarchy();
}

// Callbacks follow the hierarchy flag, not activeSelf: switching on an object under an inactive
// parent sends none. The flags of the whole subtree are refreshed first, so a callback sees the
// new state everywhere below.
void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    bool before = ActiveInHierarchy();
    activeSelf = on;
    RefreshActiveInHierarchy();
    bool after = ActiveInHierarchy();
    if (before != after && awakeDone) NotifyActive(after);
}

void GameObject::NotifyActive(bool nowActive) {
    for (auto& c : components) {
        if (!c->enabled) continue;
        if (nowActive && !c->enabledNotified) {
            c->enabledNotified = true;
            c->OnEnable();
        } else if (!nowActive && c->enabledNotified) {
            c->enabledNotified = false;
            c->OnDisable();
        }
    }
    if (!nowActive) home.routines.StopHost(slot);  // an inactive object's routines stop
    // A child that is itself switched off was inactive before and still is, so its subtree hears
    // nothing.
    for (GameObject* ch : children)
        if (ch->activeSelf) ch->NotifyActive(nowActive);
}

void GameObject::SetParent(GameObject* p, bool keepWorld) {
    if (p == parent || p == this) return;
    for (GameObject* a = p; a; a = a->parent)
        if (a == this) return;  // would make a cycle
    // Read before the link changes, since Refresh works these out from the current parent.
    Vec3 wp = Position();
    Vec3 ws = WorldScale();
    float wr = Rotation();
    if (parent) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent = p;
    if (p) p->children.push_back(this);
    RefreshActiveInHierarchy();
    if (keepWorld) {
        Vec3 ps = p ? p->WorldScale() : Vec3{1, 1, 1};
        // Divides the new parent's scale out: a world scale of 2 under a parent of 4 becomes a
        // local 0.5.
        localScale = {SafeDiv(ws.x, ps.x), SafeDiv(ws.y, ps.y), SafeDiv(ws.z, ps.z)};
        localRotation = wr - (p ? p->Rotation() : 0.f);
        MarkDirty();
        SetPosition(wp);
    } else {
        MarkDirty();
    }
}

// Looks at direct children only; of several with the same name, the one attached first is
// returned.
GameObject* GameObject::FindChild(const std::string& childName) const {
    for (GameObject* c : children)
        if (c->name == childName) return c;
    return nullptr;
}

void GameObject::MarkDirty() {
    if (dirty) {
        // Children may still hold clean caches computed from an older parent state.
        for (GameObject* c : children)
            if (!c->dirty) c->MarkDirty();
        return;
    }
    dirty = true;
    for (GameObject* c : children) c->MarkDirty();
}

// Refreshes the parent first, so the recursion climbs until it meets a clean ancestor or the root.
void GameObject::Refresh() const {
    if (!dirty) return;
    if (parent) {
        parent->Refresh();
        worldScale = {parent->worldScale.x * localScale.x, parent->worldScale.y * localScale.y,
                      parent->worldScale.z * localScale.z};
        worldRotation = parent->worldRotation + localRotation;
        // Scaled, then turned, then moved: under a parent at (10, 0) with rotation 90 and scale 2,
        // a local (1, 0) becomes (2, 0), then (0, 2), then world (10, 2).
        Vec3 scaled{localPosition.x * parent->worldScale.x, localPosition.y * parent->worldScale.y,
                    localPosition.z * parent->worldScale.z};
        worldPosition = parent->worldPosition + RotateZ(scaled, parent->worldRotation);
    } else {
        worldScale = localScale;
        worldRotation = localRotation;
        worldPosition = localPosition;
    }
    dirty = false;
}

void GameObject::SetLocalPosition(Vec3 p) {
    localPosition = p;
    MarkDirty();
}

void GameObject::SetLocalScale(Vec3 s) {
    localScale = s;
    MarkDirty();
}

void GameObject::SetLocalRotation(float degrees) {
    localRotation = degrees;
    MarkDirty();
}

void GameObject::SetPosition(Vec3 world) {
    if (!parent) {
        SetLocalPosition(world);
        return;
    }
    // Undoes the steps of Refresh in reverse: with that same parent, world (10, 2) gives (0, 2),
    // turned back (2, 0), and divided by the scale (1, 0).
    Vec3 d = RotateZ(world - parent->Position(), -parent->Rotation());
    Vec3 ps = parent->WorldScale();
    SetLocalPosition({SafeDiv(d.x, ps.x), SafeDiv(d.y, ps.y), SafeDiv(d.z, ps.z)});
}

void GameObject::SetRotation(float worldDegrees) {
    SetLocalRotation(parent ? worldDegrees - parent->Rotation() : worldDegrees);
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
    Refresh();
    Vec3 scaled{local.x * worldScale.x, local.y * worldScale.y, local.z * worldScale.z};
    return worldPosition + RotateZ(scaled, worldRotation);
}

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    Refresh();
    const Vec3 r = RotateZ(world - worldPosition, -worldRotation);
    auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {div(r.x, worldScale.x), div(r.y, worldScale.y), div(r.z, worldScale.z)};
}

void GameObject::WorldCorners(const Rect& local, Vec2 (&out)[4]) const {
    const Vec3 c[4] = {{local.minX, local.minY, 0}, {local.maxX, local.minY, 0}, {local.maxX, local.maxY, 0},
                       {local.minX, local.maxY, 0}};
    for (int i = 0; i < 4; ++i) {
        Vec3 w = TransformPoint(c[i]);
        out[i] = {w.x, w.y};
    }
}

// Matches the exact type name only, while the template version can also find a subclass.
Component* GameObject::GetComponent(const std::string& typeName) const {
    for (auto& c : components)
        if (typeName == c->TypeName()) return c.get();
    return nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    // Owner and type name must be set before Awake, which may reach the engine through the owner
    // or look this component up.
    c->owner = this;
    c->typeName = c->TypeName();
    Component* raw = c.get();
    components.push_back(std::move(c));
    if (awakeDone) {
        raw->Awake();
        // Awake may have called SetEnabled, which can send OnEnable itself; the flag keeps it from
        // being sent again.
        if (raw->enabled && ActiveInHierarchy() && !raw->enabledNotified) {
            raw->enabledNotified = true;
            raw->OnEnable();
        }
    }
    return raw;
}

// -- Component members that need the object

Engine& Component::engine() const { return owner->engine(); }

bool Component::IsActiveAndEnabled() const { return enabled && owner->ActiveInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    // The new value is already stored, so on an unfinished or inactive object Awaken or
    // NotifyActive acts on it later.
    if (!owner->awakeDone || !owner->ActiveInHierarchy()) return;
    if (on && !enabledNotified) {
        enabledNotified = true;
        OnEnable();
    } else if (!on && enabledNotified) {
        enabledNotified = false;
        OnDisable();
    }
}

// The object is the host, not the component, so SetEnabled(false) by itself does not stop the
// routine.
RoutineId Component::StartRoutine(Routine r) { return owner->home.routines.Start(owner, std::move(r)); }

}  // namespace ts

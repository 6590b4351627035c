#pragma once
// Base of every behaviour on a scene object.
//
// Hook order: Awake and then OnEnable run when the object is made (OnEnable only if the object is
// active and the component enabled); Start runs once, at the start of the first frame in which the
// component is active after it was made, before its first Update; Update runs once a frame while
// active; OnDisable runs whenever it stops being active (including just before removal); OnDestroy
// runs once when the object is removed.
#include <limits>
#include <string>

#include "platform/Routine.h"

namespace ts {

class Engine;
class FieldVisitor;
class GameObject;
class RenderQueue;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] virtual const char* TypeName() const = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base does nothing and says so: a component without an Update of its own never keeps
    // the frame loop awake.
    virtual void Update() { hasUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A UI button of the screen was pressed; `name` is the button object's name.
    virtual void ButtonsCallback(const std::string& name) { (void)name; }
    // A named command sent by a button ("Next", "Restart"); true when this component knows it.
    virtual bool Command(const std::string& command) { (void)command; return false; }
    // Adds what this component draws this frame. The base draws nothing and says so, as Update does.
    virtual void Render(RenderQueue& q) {
        (void)q;
        hasRender = false;
    }
    // The player asked to close the program (the window's close button). False keeps it open: the
    // component asks first (unsaved work, say) and calls Engine::Quit once the program may go.
    [[nodiscard]] virtual bool AllowQuit() { return true; }
    // Whether this component receives the presses of buttons that name no target.
    [[nodiscard]] virtual bool IsScreenController() const { return false; }
    // When this component's Update next has work, on the game clock (seconds): a time not after the
    // current clock means every frame (the default), kOnInput means only after input or a wake for
    // another reason. With nothing due, a window sleeps until the earliest due time or input.
    static constexpr double kOnInput = std::numeric_limits<double>::infinity();
    [[nodiscard]] virtual double NextUpdate() const { return 0; }
    // Lists the public fields, for data files and state dumps.
    virtual void Fields(FieldVisitor& v) { (void)v; }

    [[nodiscard]] GameObject& gameObject() const { return *owner; }
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    // Active in the hierarchy and enabled.
    [[nodiscard]] bool IsActiveAndEnabled() const;
    // Starts a timed routine hosted by this component's object (its first step runs now).
    RoutineId StartRoutine(Routine r);

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner = nullptr;
    const char* typeName = nullptr;  // TypeName(), noted on attaching: looking a component up asks it of many
    bool enabled = true;
    bool started = false;
    bool enabledNotified = false;  // OnEnable ran without a matching OnDisable
    bool hasUpdate = true;         // cleared by the base Update
    bool hasRender = true;         // cleared by the base Render
};

}  // namespace ts

// Declares the type name used by data files and GetComponent.
#define TS_COMPONENT(T)                                          \
public:                                                          \
    static constexpr char kTypeName[] = #T;  /* one object: its address identifies the type */ \
    const char* TypeName() const override { return kTypeName; }

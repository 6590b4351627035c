#pragma once
// Runs the started routines of all hosts. Per frame: ResumeFrame after the components' Update
// (next-frame and seconds waits), ResumeEndOfFrame after drawing.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ObjectRef.h"
#include "platform/Routine.h"

namespace ts {

class Log;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Log& log) : log(log) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `r` on `host` and runs its first step now. An invalid routine gives an empty id.
    RoutineId Start(GameObject* host, Routine r);
    // Destroys every routine of this host (by slot), where it stands.
    void StopHost(uint32_t hostSlot);
    void Stop(RoutineId id);
    void StopAll();
    [[nodiscard]] bool IsRunning(RoutineId id) const;
    [[nodiscard]] size_t Count() const;

    void BeginFrame(uint64_t frame, double clock) {
        this->frame = frame;
        this->clock = clock;
    }
    void ResumeFrame();
    void ResumeEndOfFrame();
    // The game-clock time at which the next routine wants to resume: the current clock when one
    // waits for a frame, infinity when none waits for time (routines waiting on others follow them).
    [[nodiscard]] double NextDue() const;

    // Used by the awaiters.
    [[nodiscard]] uint64_t Frame() const { return frame; }
    [[nodiscard]] double Clock() const { return clock; }
    [[nodiscard]] bool InEndOfFramePhase() const { return endPhase; }
    // Starts a child routine on the host of routine `parentId`; returns its id (empty if it ended at once).
    RoutineId StartChild(uint64_t parentId, Routine child);
    void AddWaiter(RoutineId awaited, uint64_t waiter) { waiters[awaited.value].push_back(waiter); }

private:
    struct Entry {
        uint64_t id;
        uint32_t hostSlot;
        ObjectRef host;
        Routine::Handle h;
        bool running = false;   // inside resume right now
        bool stopped = false;   // to be destroyed as soon as it is not running
    };
    void Resume(Entry& e);
    void Finish(Entry& e);  // ended normally: wake its waiters
    void Sweep();
    Entry* Find(uint64_t id);

    Log& log;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<uint64_t, Entry*> byId;
    std::unordered_map<uint64_t, std::vector<uint64_t>> waiters;  // awaited id -> waiting ids
    uint64_t nextId = 1;
    uint64_t frame = 0;
    double clock = 0;
    bool endPhase = false;
    int depth = 0;  // nesting of resumes; sweep only at the outermost level
};

}  // namespace ts

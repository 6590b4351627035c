/*
 * Each co_await in a routine lands in an await_transform overload, which notes in the promise what
 * the routine waits for before control returns to Resume. ResumeFrame and ResumeEndOfFrame compare
 * those notes with the frame and clock given to BeginFrame and resume what is due, while Finish
 * wakes the routines waiting on one that has ended. Stopping only marks an entry; Sweep destroys
 * marked coroutines once depth is back at zero, so nothing vanishes under a loop or resume still
 * on the stack.
 */
#include "platform/RoutineScheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace ts {

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    waitFrame = scheduler->Frame();
    return {*this, false};
}

Awaiter Routine::promise_type::await_transform(EndOfFrame) {
    wait = WaitKind::EndOfFrame;
    // A wait begun while the end-of-frame routines run belongs to the next frame's end.
    waitFrame = scheduler->Frame() + (scheduler->InEndOfFramePhase() ? 1 : 0);
    return {*this, false};
}

Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::Seconds;
    waitSeconds = w.seconds;
    waitStart = scheduler->Clock();
    // The frame counts as well as the clock: WaitSeconds{0} begun in frame 7 is not due before
    // frame 8.
    waitFrame = scheduler->Frame();
    return {*this, false};
}

Awaiter Routine::promise_type::await_transform(RoutineId r) {
    // An ended, stopped or empty id lets the caller run on without suspending; Finish has no
    // second call that could wake a waiter added too late.
    if (!scheduler->IsRunning(r)) return {*this, true};
    wait = WaitKind::Routine;
    waitFor = r;
    scheduler->AddWaiter(r, id);
    return {*this, false};
}

Awaiter Routine::promise_type::await_transform(Routine&& child) {
    // The child's first step runs inside StartChild. If it also ends there, the id no longer
    // counts as running and the parent goes straight on.
    RoutineId childId = scheduler->StartChild(id, std::move(child));
    return await_transform(childId);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries)
        if (e->h) e->h.destroy();
}

RoutineId RoutineScheduler::Start(GameObject* host, Routine r) {
    Routine::Handle h = r.Release();
    if (!h || !host) {
        if (h) h.destroy();
        return {};
    }
    // Entries live on the heap because byId and active resumes hold pointers to them while nested
    // starts grow the vector.
    auto entry = std::make_unique<Entry>(Entry{nextId++, host->Slot(), ObjectRef(host), h});
    Entry* e = entry.get();
    h.promise().scheduler = this;
    h.promise().id = e->id;
    entries.push_back(std::move(entry));
    byId[e->id] = e;
    // Copied before Resume, which may sweep the entry away if the routine ends in its first step.
    RoutineId id{e->id};
    Resume(*e);
    return id;
}

RoutineId RoutineScheduler::StartChild(uint64_t parentId, Routine child) {
    Entry* parent = Find(parentId);
    GameObject* host = parent ? parent->host.Get() : nullptr;
    return Start(host, std::move(child));
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    auto it = byId.find(id.value);
    return it != byId.end() && !it->second->stopped;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](auto& e) { return !e->stopped; }));
}

void RoutineScheduler::Resume(Entry& e) {
    // A coroutine may only be resumed while suspended, so one that is already on the stack is left
    // alone.
    if (e.stopped || e.running) return;
    if (!e.host.IsValid()) {
        e.stopped = true;
        return;
    }
    auto& p = e.h.promise();
    p.wait = Routine::WaitKind::None;
    e.running = true;
    ++depth;
    e.h.resume();
    --depth;
    e.running = false;
    if (e.h.done()) {
        // An error is only logged; Finish then wakes the waiters as after a normal end.
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& ex) {
                log.Write(std::string("Routine ended by an error: ") + ex.what());
            } catch (...) {
                log.Write("Routine ended by an unknown error");
            }
        }
        Finish(e);
    }
    if (depth == 0) Sweep();
}

void RoutineScheduler::Finish(Entry& e) {
    e.stopped = true;
    auto it = waiters.find(e.id);
    if (it == waiters.end()) return;
    // The list is taken out of the map first, since a resumed waiter may add to the map and
    // invalidate the iterator.
    std::vector<uint64_t> waiting = std::move(it->second);
    waiters.erase(it);
    // Holding depth up keeps nested resumes from sweeping this entry or the remaining waiters.
    ++depth;
    for (uint64_t w : waiting) {
        Entry* we = Find(w);
        if (!we || we->stopped) continue;
        auto& p = we->h.promise();
        if (p.wait == Routine::WaitKind::Routine && p.waitFor.value == e.id) Resume(*we);
    }
    --depth;
}

void RoutineScheduler::Stop(RoutineId id) {
    // A routine that stops itself still runs to its next suspension; the sweep at the end of the
    // outermost Resume then destroys it.
    if (Entry* e = Find(id.value)) e->stopped = true;
    if (depth == 0) Sweep();
}

void RoutineScheduler::StopHost(uint32_t hostSlot) {
    for (auto& e : entries)
        if (e->hostSlot == hostSlot) e->stopped = true;
    if (depth == 0) Sweep();
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries) e->stopped = true;
    if (depth == 0) Sweep();
}

void RoutineScheduler::ResumeFrame() {
    ++depth;
    // Routines started during the loop are appended beyond n and left for a later pass. Indexing
    // stays valid if the vector reallocates.
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries[i].get();
        if (e->stopped) continue;
        auto& p = e->h.promise();
        bool due = false;
        if (p.wait == Routine::WaitKind::NextFrame) {
            due = frame > p.waitFrame;
        } else if (p.wait == Routine::WaitKind::Seconds) {
            // A small tolerance absorbs the rounding of a clock summed from frame times.
            due = frame > p.waitFrame && clock - p.waitStart >= static_cast<double>(p.waitSeconds) - 1e-6;
        }
        if (due) Resume(*e);
    }
    --depth;
    Sweep();
}

// Uses the same tolerance as ResumeFrame: 0.5 s begun at clock 2.0 is due from 2.499999.
double RoutineScheduler::NextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& e : entries) {
        if (e->stopped) continue;
        const auto& p = e->h.promise();
        if (p.wait == Routine::WaitKind::NextFrame || p.wait == Routine::WaitKind::EndOfFrame) return clock;
        if (p.wait == Routine::WaitKind::Seconds)
            due = std::min(due, p.waitStart + static_cast<double>(p.waitSeconds) - 1e-6);
    }
    return due;
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Without this flag, a routine woken early by Finish that awaits EndOfFrame again could be
    // resumed a second time when the loop reaches it.
    endPhase = true;
    ++depth;
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries[i].get();
        if (e->stopped) continue;
        auto& p = e->h.promise();
        if (p.wait == Routine::WaitKind::EndOfFrame && p.waitFrame <= frame) Resume(*e);
    }
    --depth;
    endPhase = false;
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (depth != 0) return;
    std::vector<Routine::Handle> dead;
    // A stable partition keeps the survivors in start order, which is the order they are resumed
    // in.
    auto keep = std::stable_partition(entries.begin(), entries.end(),
                                      [](const std::unique_ptr<Entry>& e) { return !(e->stopped && !e->running); });
    for (auto it = keep; it != entries.end(); ++it) {
        dead.push_back((*it)->h);
        byId.erase((*it)->id);
        waiters.erase((*it)->id);
    }
    entries.erase(keep, entries.end());
    // Destroying a frame runs its locals' destructors; do it after the table is consistent.
    for (auto h : dead) h.destroy();
}

}  // namespace ts

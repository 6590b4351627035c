#pragma once
// A shared pointer that threads may load and replace at once: std::atomic<std::shared_ptr> where
// the standard library has it, a small lock around a shared pointer where it does not (the
// WebAssembly toolchain's library).
#include <atomic>
#include <memory>
#include <mutex>

namespace ts {

#if defined(__cpp_lib_atomic_shared_ptr)
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <class T>
class AtomicSharedPtr {
public:
    [[nodiscard]] std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex);
        return value;
    }
    void store(std::shared_ptr<T> v) {
        std::lock_guard lock(mutex);
        value = std::move(v);
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        std::lock_guard lock(mutex);
        if (value == expected) {
            value = std::move(desired);
            return true;
        }
        expected = value;
        return false;
    }

private:
    mutable std::mutex mutex;
    std::shared_ptr<T> value;
};
#endif

}  // namespace ts

#pragma once
// The coroutine library header. Some toolchains (the WebAssembly one among them) ship only the
// pre-standard <experimental/coroutine>; their compiler still accepts C++20 coroutines through it.
// The names the engine uses are brought into std so the rest of the code reads the same either way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

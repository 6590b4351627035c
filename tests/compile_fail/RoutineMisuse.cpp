// Compiled by the tests, never built into a program: each case must be refused by the compiler
// with its own message (tests/CMakeLists.txt checks the message).
#include "platform/Routine.h"

ts::Routine Child() { co_return; }

#if defined(IGNORED_ROUTINE)
void Forget() { Child(); }
#elif defined(AWAITED_LVALUE)
ts::Routine Parent() {
    ts::Routine r = Child();
    co_await r;
}
#else
// The forms that are meant to compile.
ts::Routine Parent() {
    co_await Child();
    ts::Routine r = Child();
    co_await std::move(r);
}
#endif

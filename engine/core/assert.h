#pragma once
// SPROUT_ASSERT(condition, "format", args...): an invariant the code relies on (a piece on
// the slot that names it, a counter equal to what the board holds, touches locked while a
// swap runs, engine calls on the main thread only).
//
// It is on in every build made with SPROUT_ASSERTS (the CMake option, on by default, so the
// tests, the sanitizer build, the fuzzers and the desktop game check it; a phone's release
// build turns it off) and does not depend on NDEBUG. A broken invariant logs one error line
// with the file, the line, the condition and the message, and aborts: a test, the fuzzer or
// a player's session stops where the fault is instead of carrying on with a broken board.
// Turned off, the condition is still compiled but never evaluated.
#include <thread>

namespace engine {

[[noreturn]] void assertionFailed(const char* file, int line, const char* condition,
                                  const char* fmt, ...) __attribute__((format(printf, 4, 5)));

// The thread the engine runs on: the one that made the Director (markMainThread). Until then
// every thread counts as the main one.
void markMainThread();
bool isMainThread();

}  // namespace engine

#if defined(SPROUT_ASSERTS) && SPROUT_ASSERTS
#define SPROUT_ASSERT(condition, ...)                                                 \
  do {                                                                                \
    if (!(condition))                                                                 \
      ::engine::assertionFailed(__FILE__, __LINE__, #condition, __VA_ARGS__);         \
  } while (0)
#else
#define SPROUT_ASSERT(condition, ...) \
  do {                                \
    (void)sizeof(!(condition));       \
  } while (0)
#endif

// The engine's main-thread rule, for the entry points that touch the scene, the timers, the
// actions or the autorelease pool.
#define SPROUT_ASSERT_MAIN_THREAD(what) \
  SPROUT_ASSERT(::engine::isMainThread(), "%s from a thread other than the main one", what)

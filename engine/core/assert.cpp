/*
 * Reports a broken invariant and ends the process, and remembers which thread counts as the main
 * one. The message is formatted in full before logging, so its length has no fixed limit.
 */
#include "engine/core/assert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
std::atomic<bool> g_marked{false};
std::thread::id g_main;
}  // namespace

void assertionFailed(const char* file, int line, const char* condition, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // Measuring the length uses up a va_list, so it runs on a copy and args stays fresh for the real
  // formatting.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string message;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    message.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  SPROUT_LOGE("assert", "%s:%d: %s (%s)", file, line, message.c_str(), condition);
  std::fflush(stderr);
  std::abort();
}

void markMainThread() {
  g_main = std::this_thread::get_id();
  // The release store comes after g_main is written; a thread that reads true with acquire
  // therefore also sees the id.
  g_marked.store(true, std::memory_order_release);
}

bool isMainThread() {
  return !g_marked.load(std::memory_order_acquire) || std::this_thread::get_id() == g_main;
}

}  // namespace engine

#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

LogSink& sink() {
  static LogSink s;
  return s;
}

LogLevel& threshold() {
  static LogLevel level = [] {
    const char* env = std::getenv("SPROUT_LOG");
    if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    if (env && std::strcmp(env, "quiet") == 0) return LogLevel::Error;
    return LogLevel::Info;
  }();
  return level;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

void logv(LogLevel level, const char* tag, const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string message;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    message.assign(buf.data(), static_cast<size_t>(n));
  }
  if (sink()) sink()(level, tag ? tag : "", message);
  if (level < threshold()) return;
  std::fprintf(stderr, "[sprout] %s %s: %s\n", levelName(level), tag ? tag : "", message.c_str());
}

void log(LogLevel level, const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logv(level, tag, fmt, args);
  va_end(args);
}

LogSink setLogSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

void setLogLevel(LogLevel level) { threshold() = level; }

}  // namespace engine

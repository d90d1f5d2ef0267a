#pragma once
// One-line diagnostics. Every line goes to stderr as "[sprout] LEVEL tag: message" and to an
// optional sink that tests install to assert that a bad file was reported.
#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

// Formats printf-style and emits one line (a trailing newline is added). What the message
// carries from outside (a name or a value out of a damaged file) reaches the terminal as text:
// bytes that are not printable and not well-formed UTF-8 are written as \xNN, line breaks and
// tabs as \n, \r and \t, and a backslash as \\, so a line stays one line and the terminal
// sees no control codes.
void log(LogLevel level, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void logv(LogLevel level, const char* tag, const char* fmt, va_list args);

// The escaping above, for text printed elsewhere.
std::string escapeForLog(const std::string& text);

// Replaces the sink (nullptr restores stderr only). Returns the previous sink.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;
LogSink setLogSink(LogSink sink);

// Lines below this level are dropped (default Info; SPROUT_LOG=debug lowers it).
void setLogLevel(LogLevel level);

}  // namespace engine

#define SPROUT_LOGD(tag, ...) ::engine::log(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define SPROUT_LOGI(tag, ...) ::engine::log(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define SPROUT_LOGW(tag, ...) ::engine::log(::engine::LogLevel::Warn, tag, __VA_ARGS__)
#define SPROUT_LOGE(tag, ...) ::engine::log(::engine::LogLevel::Error, tag, __VA_ARGS__)

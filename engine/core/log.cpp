/*
 * Formats a message, escapes it to a single line, offers it to the sink and then prints it to
 * stderr if its level is high enough. The sink and the threshold are function-local statics,
 * created on first use, so logging works even during static initialisation.
 */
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
  // The environment is read once, on first use; setLogLevel overwrites the result.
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

// The length of the well-formed UTF-8 sequence at s[i] (1..4), or 0 when it is not one.
size_t utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  unsigned min = 0;
  // Lead bytes C0, C1 and F5 to FF are left out, since no well-formed sequence starts with them.
  // min is the smallest code point that needs n bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // The shift keeps only the payload bits of the lead byte: 0x1F for n = 2, 0x0F for 3 and 0x07
  // for 4.
  unsigned code = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    code = (code << 6) | (d & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range. For example E0 80 AF
  // decodes to 0x2F, which is below 0x800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string escapeForLog(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      // A malformed byte falls through to the switch and is escaped alone; scanning resumes at the
      // very next byte.
      if (size_t n = utf8Length(text, i)) {
        out.append(text, i, n);
        i += n;
        continue;
      }
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        // Two hex digits, high half first: byte 0x1B becomes \x1b.
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    ++i;
  }
  return out;
}

void logv(LogLevel level, const char* tag, const char* fmt, va_list args) {
  // The first vsnprintf only measures and consumes its list, hence the copy.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string message;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    message = escapeForLog(std::string(buf.data(), static_cast<size_t>(n)));
  }
  // Called ahead of the threshold test, so a sink also receives lines that stderr drops.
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
  // A moved-from std::function has no specified content, so sink() must be assigned right after.
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

void setLogLevel(LogLevel level) { threshold() = level; }

}  // namespace engine

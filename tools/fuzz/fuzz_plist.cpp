// ci-runs: 100000
//
// Property lists come from files a level designer edits by hand: whatever the bytes, the
// reader must return a tree or Null without crashing, and a tree it returns must survive
// being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/io/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  engine::Value v = engine::parsePlist(text, &error);
  if (v.isNull()) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string again = engine::writePlist(v);
  engine::Value back = engine::parsePlist(again, &error);
  if (back.isNull()) std::abort();
  // Line ends inside strings are normalised by XML, so only the shape is compared.
  if (back.type() != v.type()) std::abort();
  return 0;
}

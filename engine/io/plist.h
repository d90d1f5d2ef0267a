#pragma once
// XML property lists (the level catalogue, map button positions, atlas frame lists).
//
// Element → Value: dict → Map, array → Vector, string → String, integer → Int,
// real → Float, true/false → Bool, date → String (the ISO 8601 text as written),
// data → String holding the base64 text with whitespace removed (the game stores no
// binary blobs; decodeBase64 turns it into bytes when someone needs them).
//
// Malformed input (not XML, truncated, root other than <plist> with one dict or array
// inside, unknown element, bad number, key without a value, nesting deeper than
// kPlistMaxDepth) gives a Null Value, one log line and, when asked, the reason in *error.
// A key that appears twice in one dict keeps its later value and logs a warning. Never throws.
#include <string>

#include "engine/core/value.h"
#include "engine/io/base64.h"  // decodeBase64 / encodeBase64 for <data>

namespace engine {

Value parsePlist(const std::string& xml, std::string* error = nullptr);
// Reads through FileUtils (name is looked up in the search paths). Null when missing.
Value parsePlistFile(const std::string& name, std::string* error = nullptr);

constexpr int kPlistMaxDepth = 200;

// Writes a Value tree as an XML property list (<?xml ...?> then <plist version="1.0">).
// Null values inside containers are written as empty strings; a Null root as an empty dict.
std::string writePlist(const Value& root);
bool writePlistFile(const Value& root, const std::string& fullPath);

}  // namespace engine

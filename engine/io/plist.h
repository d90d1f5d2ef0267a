#pragma once
// XML property lists (the level catalogue, map button positions, atlas frame lists).
//
// Element → Value: dict → Map, array → Vector, string → String, integer → Int,
// real → Float, true/false → Bool, date → String (the ISO 8601 text as written),
// data → String holding the base64 text with whitespace removed (the game stores no
// binary blobs; decodeBase64 turns it into bytes when someone needs them).
//
// Malformed input (not XML, truncated, root other than <plist> with one dict or array
// inside, unknown element, bad number, key without a value, duplicate key) gives a Null
// Value, one log line and, when asked, the reason in *error. Never throws.
#include <string>

#include "engine/core/value.h"

namespace engine {

Value parsePlist(const std::string& xml, std::string* error = nullptr);
// Reads through FileUtils (name is looked up in the search paths). Null when missing.
Value parsePlistFile(const std::string& name, std::string* error = nullptr);

// Writes a Value tree as an XML property list (with the usual DOCTYPE header).
// Null values inside containers are written as empty strings; a Null root as an empty dict.
std::string writePlist(const Value& root);
bool writePlistFile(const Value& root, const std::string& fullPath);

// Base64 helpers shared with the TMX reader. decodeBase64 skips whitespace and returns
// false on any other character outside the alphabet or on bad padding.
bool decodeBase64(const std::string& text, std::string& out);
std::string encodeBase64(const std::string& bytes);

}  // namespace engine

#pragma once
// Base64 (standard alphabet, '=' padding) as used by property-list <data> and TMX layers.
#include <string>

namespace engine {

// Skips ASCII whitespace; false on any other character outside the alphabet, on data
// after the padding, or on a length that is not a whole number of groups.
bool decodeBase64(const std::string& text, std::string& out);
std::string encodeBase64(const std::string& bytes);

}  // namespace engine

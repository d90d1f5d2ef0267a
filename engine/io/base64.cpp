/*
 * Converts between raw bytes and Base64 text, four characters for every three bytes. Decoding
 * gathers sextets in an accumulator and writes three bytes whenever a group fills, with padding
 * closing a shorter last group. Encoding runs the same packing backwards and pads the tail.
 */
#include "engine/io/base64.h"

#include <cstdint>

namespace engine {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

bool decodeBase64(const std::string& text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int have = 0;     // sextets in the current group
  int padding = 0;  // '=' seen
  for (unsigned char c : text) {
    if (isSpace(c)) continue;
    if (c == '=') {
      // Padding only completes a group of two or three sextets.
      if (have + padding < 2) return false;
      ++padding;
      if (have + padding > 4) return false;
      if (have + padding == 4) {
        // Two sextets carry 12 bits, of which the low 4 are filler: "QQ==" gives 16 * 64 + 16 =
        // 1040, and 1040 >> 4 is 65, 'A'. Three carry 18 bits, two bytes and 2 bits of filler.
        if (have == 2) out.push_back(static_cast<char>(acc >> 4));
        if (have == 3) {
          out.push_back(static_cast<char>(acc >> 10));
          out.push_back(static_cast<char>((acc >> 2) & 0xff));
        }
        have = 4;  // group closed; anything but whitespace after it is an error
      }
      continue;
    }
    if (padding) return false;
    int v = decodeChar(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>((acc >> 16) & 0xff));
      out.push_back(static_cast<char>((acc >> 8) & 0xff));
      out.push_back(static_cast<char>(acc & 0xff));
      acc = 0;
      have = 0;
    }
  }
  // With padding the group must have been closed, so "QQ=" fails here with have still at 2. On
  // false, out may already hold the bytes of earlier groups.
  if (padding) return have == 4;
  return have == 0;
}

std::string encodeBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t stop a negative char from spreading its sign bits over the other bytes.
    uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) |
                 (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // One left-over byte yields two characters and "==", two bytes yield three characters and "=".
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace engine

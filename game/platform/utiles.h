#pragma once
// Utiles: small text helpers shared by the screens.
//
// gbk_2_utf8 turns a text written in the phone's legacy Chinese encoding (GBK) into the UTF-8
// the labels draw. ASCII is the same in both, so English captions come back unchanged. Bytes
// that are not valid GBK are replaced by '?' (one log line), never passed on half-decoded.
#include <string>

class Utiles {
 public:
  static std::string gbk_2_utf8(const std::string& text);

  Utiles() = delete;
};

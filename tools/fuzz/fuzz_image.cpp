// ci-runs: 100000
//
// The picture header reader: a run without a window keeps only the size of each picture, read
// from its PNG or JPEG header. Whatever the bytes, it gives a size within 1..65536 on each
// side or refuses, and never reads past what the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/image_loader.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::scratch() + "/picture";
  fuzz::writeFile(path, data, size);
  int w = -1, h = -1;
  if (engine::readImageSize(path, &w, &h)) {
    if (w < 1 || h < 1 || w > 65536 || h > 65536) std::abort();
  } else if (w != -1 || h != -1) {
    std::abort();  // a refusal leaves the caller's values alone
  }
  return 0;
}

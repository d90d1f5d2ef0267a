// ci-runs: 600
//
// The settings store file, the player's progress: whatever a file holds, looking at it
// (SettingsStore::readFile) changes nothing and says what it found, and the game's own open
// either uses it or moves it aside and starts again with the keys it could still read
// (salvageRows). Either way the store then works: a value set reads back, and after a reopen
// it is still there.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/settings_store.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setup = [] {
    fuzz::quiet();
    return true;
  }();
  (void)setup;
  // SQLite salts its journal from a random generator; the same seed each input keeps a run
  // repeatable.
  sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 1, nullptr);
  const std::string dir = fuzz::scratch() + "/store";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/settings.db";
  fuzz::writeFile(path, data, size);
  const std::string original(reinterpret_cast<const char*>(data), size);

  using State = engine::SettingsStore::FileState;
  engine::ValueMap looked;
  std::string why;
  const State state = engine::SettingsStore::readFile(path, looked, &why);
  if (state == State::Missing || state == State::CannotOpen) std::abort();  // it is a file
  if (state != State::Read && (why.empty() || !looked.empty())) std::abort();
  if (slurp(path) != original) std::abort();  // looking never changes the file
  if (std::distance(std::filesystem::directory_iterator(dir), {}) != 1) std::abort();

  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  if (!store.open(path)) std::abort();  // a damaged file is replaced, never left unusable
  const engine::ValueMap opened = store.allKeys();
  if (state == State::Read) {
    // What the look read is what the game reads.
    if (opened != looked) std::abort();
  }
  store.setIntegerForKey("fuzz_check", 41);
  if (store.getIntegerForKey("fuzz_check", 0) != 41) std::abort();
  store.close();
  if (!store.open(path) || store.getIntegerForKey("fuzz_check", 0) != 41) std::abort();
  store.close();
  return 0;
}

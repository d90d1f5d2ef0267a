#pragma once
// The game's persistent key-value store (levels reached, stars, lives, settings).
//
// One SQLite table, one row per key: (key TEXT PRIMARY KEY, type INTEGER, value). Every
// set is a committed transaction in a WAL database with synchronous=FULL, so a value is on
// disk when the set returns and a killed process never loses or tears a committed write.
// flush() is there for callers that ask for it (it checkpoints the WAL).
//
// Location: setPath()/open(path) win; else env SPROUT_STORE; else
// FileUtils::writableDir()/settings.db. The store opens itself on first use.
//
// A file that is not a readable database is detected at open, reported in one log line,
// moved aside as settings.db.corrupt-<n>, and an empty store is created in its place (with
// the keys that could still be read). A path that cannot be opened at all (a folder, a file
// without permission) is not a damaged store: it is left alone and the run keeps its settings
// in memory.
//
// Tools that only look (readFile) never open the file for writing: they read a private copy,
// so nothing is created, moved or changed whatever the file holds.
// A readable store with some unreadable rows keeps every good key; a bad row reads as
// absent (the caller's default).
//
// Reading a key stored as another type converts: bool ↔ int (0 is false, anything else
// true; true reads as 1), int/bool → float, float → int truncates, numbers ↔ strings via
// their decimal text ("12" reads as 12, "true"/"false" as bools); a string that is not a
// number reads as the default.
#include <string>
#include <vector>

#include "engine/core/value.h"

struct sqlite3;

namespace engine {

class SettingsStore {
 public:
  static SettingsStore& getInstance();

  int getIntegerForKey(const std::string& key, int defaultValue);
  void setIntegerForKey(const std::string& key, int value);
  bool getBoolForKey(const std::string& key, bool defaultValue);
  void setBoolForKey(const std::string& key, bool value);
  std::string getStringForKey(const std::string& key, const std::string& defaultValue);
  void setStringForKey(const std::string& key, const std::string& value);
  float getFloatForKey(const std::string& key, float defaultValue);
  void setFloatForKey(const std::string& key, float value);

  bool hasKey(const std::string& key);
  void deleteKey(const std::string& key);
  void flush();

  // Every key with its value as stored: Int, Bool, Float or String.
  ValueMap allKeys();

  // What readFile found at a path.
  enum class FileState { Read, Missing, CannotOpen, Damaged };
  // Every key of the store file at path, read without touching the file or its folder (from
  // a private copy): Read with the keys (rows that cannot be decoded are left out, as the
  // store reads them as absent), or what is wrong, with the reason in *why.
  static FileState readFile(const std::string& path, ValueMap& keys, std::string* why);

  // Closes any open store and keeps the given keys in memory for this run, with no file
  // behind them: reads and writes work as usual and nothing reaches the disk.
  void openInMemory(const ValueMap& keys);

  // Opens (or creates) the store at path, closing any open one. False when even a fresh
  // store cannot be created there; the store then keeps values in memory for this run.
  bool open(const std::string& path);
  // The same for a store that lives only as long as one run of a tool (a temporary folder
  // removed at its end): writes are not synced to the disk, since nothing outlives the run.
  bool openScratch(const std::string& path);
  // Sets the location used by the next open (closes the current one).
  void setPath(const std::string& path);
  std::string path() const;
  bool isOpen() const { return db_ != nullptr; }
  void close();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

 private:
  SettingsStore() = default;
  enum class Kind { Int = 1, Bool = 2, Float = 3, String = 4 };
  bool ensureOpen();
  bool openAt(const std::string& path);
  bool readRow(const std::string& key, Kind& kind, Value& value);
  void writeRow(const std::string& key, Kind kind, const Value& value);
  std::string defaultPath() const;

  sqlite3* db_ = nullptr;
  std::string path_;
  bool pathSet_ = false;
  bool triedOpen_ = false;
  ValueMap memory_;  // fallback when no file can be opened at all
};

}  // namespace engine

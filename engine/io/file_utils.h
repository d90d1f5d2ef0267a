#pragma once
// Resource lookup. A name such as "maps/level3.tmx" or "Swap.mp3" is resolved against an
// ordered list of search paths ("maps", "sound", ...) inside an ordered list of resource
// roots (the generated asset folder first, then the authored assets/): for each search
// path in order, and finally the empty path, each root in order is tried as
// root/searchpath/name. The first file that exists wins.
//
// Asset names come from data files, so a relative name with a ".." component (or anything
// that would leave a root) is refused with one log line. Absolute names are returned as
// they are when the file exists; they come from the command line or the program itself.
//
// Lookups may run on a loader thread; changing roots or search paths is main-thread only
// and must not overlap with loads in flight.
//
// Lookups are remembered, found or not (the game looks up the same pictures and effects many
// times a second): changing the roots or the search paths forgets them, and so does
// purgeCachedEntries(), for a caller that adds, moves or deletes files under the roots after
// looking them up.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/value.h"

namespace engine {

class FileUtils {
 public:
  static FileUtils& getInstance();

  // Resource roots, tried in order. They start as resourceRootsFor(this program, the
  // SPROUT_ASSETS variable, the build's own asset folders).
  void setResourceRoots(const std::vector<std::string>& roots);
  const std::vector<std::string>& resourceRoots() const { return roots_; }
  // Puts a root in front of the others (the level tool's --data DIR).
  void addResourceRootFront(const std::string& dir);

  // The roots a program finds its assets in, in order, each folder once and only folders that
  // exist: first the folders listed in `assetsVariable` (SPROUT_ASSETS: separated by ':'; one
  // that does not exist is logged), then every folder named "assets" that holds the asset
  // list "MANIFEST.txt" or the level catalogue "target.plist", in the executable's folder and
  // up to three folders above it (nearest first: a build's generated assets before the
  // source tree's authored ones), and last the build folders compiled in (`builtIn`), so a
  // moved or installed program finds its own assets first.
  static std::vector<std::string> resourceRootsFor(const std::string& executable,
                                                   const char* assetsVariable,
                                                   const std::vector<std::string>& builtIn);

  // Search paths inside each root, tried in order, then the root itself.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The full path of the first match, or "" when the name is not found or refused.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  // Forgets the remembered lookups.
  void purgeCachedEntries();

  // Whole-file reads through fullPathForFilename. A missing file logs one line and gives
  // an empty result; `ok` (when given) tells an empty file from a missing one.
  std::vector<uint8_t> getDataFromFile(const std::string& name, bool* ok = nullptr) const;
  std::string getStringFromFile(const std::string& name, bool* ok = nullptr) const;
  // Property lists: the root dict / array, or an empty container (with a log line).
  ValueMap getValueMapFromFile(const std::string& name) const;
  ValueVector getValueVectorFromFile(const std::string& name) const;

  // The user's data folder: SPROUT_DATA_DIR, else $XDG_DATA_HOME/sprout, else
  // ~/.local/share/sprout. setWritableDir overrides all of them (tests). The folder is
  // created on first request. Ends without a slash.
  std::string writableDir() const;
  void setWritableDir(const std::string& dir);

  // Helpers for paths (no resource lookup).
  static bool isAbsolutePath(const std::string& path);
  static bool pathExists(const std::string& path);          // a regular file on disk
  static std::string directoryOf(const std::string& path);  // "a/b/c.tmx" -> "a/b"
  // Joins and normalises "a/./b//c"; returns "" when ".." would climb above the start.
  static std::string joinRelative(const std::string& base, const std::string& rel);
  // True for a relative name without "..", empty components are fine ("a//b").
  static bool isSafeRelativeName(const std::string& name);
  // Makes every missing folder of `dir` (like mkdir -p); what cannot be made is left.
  static void makeDirs(const std::string& dir);
  // Reads a file from disk by its full path (no lookup); false when unreadable.
  static bool readFile(const std::string& fullPath, std::string& out);
  // Writes atomically (temp file + rename); false on failure.
  static bool writeFileAtomic(const std::string& fullPath, const std::string& data);

 private:
  FileUtils();
  std::vector<std::string> roots_;
  std::vector<std::string> searchPaths_;
  std::string writableDirOverride_;
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<std::string, std::string> found_;
  std::string lookUp(const std::string& name) const;
};

}  // namespace engine

/*
 * Turns asset names into paths on disk, reads and writes whole files, and picks the user's data
 * folder. The constructor works out the roots; from then on a relative name passes through
 * fullPathForFilename, which answers from the remembered lookups or asks lookUp to probe the disk.
 * Code that changes the roots or search paths drops those remembered answers first, because they
 * hold finished paths and misses alike. The mutex guards just that cache: lookUp reads both lists
 * without a lock, so they must stay unchanged while a lookup runs.
 */
#include "engine/io/file_utils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/plist.h"

#ifndef SPROUT_GENERATED_ASSETS
// Fallback for builds that define no folder: relative to the working directory. With both macros
// left at this value, resourceRootsFor lists the folder once.
#define SPROUT_GENERATED_ASSETS "assets"
#endif
#ifndef SPROUT_AUTHORED_ASSETS
#define SPROUT_AUTHORED_ASSETS "assets"
#endif

namespace engine {

namespace {

const char* kTag = "files";

// Keeps a lone "/" so that the file system root does not turn into an empty string: "a//" gives
// "a", "/" stays "/".
std::string stripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// Creates each prefix in turn, parents first: "/a/b" tries "/a", then "/a/b". The empty prefix
// before the leading slash is skipped.
void FileUtils::makeDirs(const std::string& dir) {
  std::string partial;
  size_t pos = 0;
  while (pos <= dir.size()) {
    size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    partial = dir.substr(0, next);
    // The result is ignored on purpose of the loop: a prefix that already exists also makes mkdir
    // fail. A real failure shows up when the caller opens a file in the folder.
    if (!partial.empty()) ::mkdir(partial.c_str(), 0755);
    pos = next + 1;
  }
}

FileUtils& FileUtils::getInstance() {
  static FileUtils instance;
  return instance;
}

namespace {
bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The running program's own file, "" where the system does not say.
std::string executablePath() {
  char buf[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length; an error
  // returns -1 and gives "".
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
}  // namespace

std::vector<std::string> FileUtils::resourceRootsFor(const std::string& executable,
                                                     const char* assetsVariable,
                                                     const std::vector<std::string>& builtIn) {
  std::vector<std::string> roots;
  // The first occurrence of a folder keeps its place, so the order of the calls below decides the
  // priority of the roots.
  auto add = [&roots](const std::string& dir) {
    const std::string d = stripTrailingSlashes(dir);
    for (const auto& r : roots)
      if (r == d) return;
    roots.push_back(d);
  };
  if (assetsVariable) {
    const std::string list = assetsVariable;
    size_t pos = 0;
    // With "<=" the piece after the last ':' is handled too. "/a::/b" gives "/a", "" and "/b"; the
    // empty piece is passed over without a log line.
    while (pos <= list.size()) {
      size_t end = list.find(':', pos);
      if (end == std::string::npos) end = list.size();
      const std::string dir = list.substr(pos, end - pos);
      if (isDirectory(dir)) {
        add(dir);
      } else if (!dir.empty()) {
        SPROUT_LOGW(kTag, "SPROUT_ASSETS names '%s', which is not a folder; skipped", dir.c_str());
      }
      pos = end + 1;
    }
  }
  std::string dir = directoryOf(executable);
  // For "/p/build/bin/game" this tries "/p/build/bin", "/p/build", "/p" and "/". An empty or
  // relative executable path gives a folder that is not absolute, so the loop does not run at all.
  for (int up = 0; up <= 3 && isAbsolutePath(dir); ++up) {
    const std::string assets = (dir == "/" ? "" : dir) + "/assets";
    // One of the two marker files must be there, so an unrelated folder that happens to be called
    // "assets" is not taken as a root.
    if (pathExists(assets + "/MANIFEST.txt") || pathExists(assets + "/target.plist")) add(assets);
    if (dir == "/") break;
    dir = directoryOf(dir);
    if (dir.empty()) dir = "/";
  }
  for (const auto& b : builtIn)
    if (isDirectory(b)) add(b);
  return roots;
}

// The environment is read once, at the first getInstance call; setting SPROUT_ASSETS later has no
// effect on the roots.
FileUtils::FileUtils() {
  roots_ = resourceRootsFor(executablePath(), std::getenv("SPROUT_ASSETS"),
                            {SPROUT_GENERATED_ASSETS, SPROUT_AUTHORED_ASSETS});
  if (roots_.empty()) SPROUT_LOGW(kTag, "no asset folder found (set SPROUT_ASSETS)");
}

void FileUtils::purgeCachedEntries() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  found_.clear();
}

// Empty strings are dropped because lookUp would join an empty root to the bare name and so search
// the working directory. Folders are not checked for existence; one that is missing simply yields
// no hits.
void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
  std::vector<std::string> next;
  for (const auto& r : roots)
    if (!r.empty()) next.push_back(stripTrailingSlashes(r));
  if (next == roots_) return;  // the same folders: what was found stays found
  purgeCachedEntries();
  roots_ = std::move(next);
}

void FileUtils::addResourceRootFront(const std::string& dir) {
  if (dir.empty()) return;
  purgeCachedEntries();
  roots_.insert(roots_.begin(), stripTrailingSlashes(dir));
}

namespace {
// The search path as kept, or "" when it is refused (with a log line) or is the bare root.
std::string acceptedSearchPath(const std::string& path) {
  // Unlike stripTrailingSlashes, this also empties "/", so the file system root cannot become a
  // search path.
  std::string p = path;
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (p.empty()) return "";  // the bare root is always tried last anyway
  // An absolute search path is kept as it is; lookUp then tries it alone, without combining it
  // with the roots.
  if (!FileUtils::isAbsolutePath(p) && !FileUtils::isSafeRelativeName(p)) {
    SPROUT_LOGW(kTag, "ignoring search path '%s': it leaves the resource folders", path.c_str());
    return "";
  }
  return p;
}
}  // namespace

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> next;
  for (const auto& path : paths) {
    std::string p = acceptedSearchPath(path);
    if (!p.empty()) next.push_back(p);
  }
  if (next == searchPaths_) return;  // the same paths: what was found stays found
  purgeCachedEntries();
  searchPaths_ = std::move(next);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  const std::string p = acceptedSearchPath(path);
  if (p.empty()) return;
  purgeCachedEntries();
  if (front)
    searchPaths_.insert(searchPaths_.begin(), p);
  else
    searchPaths_.push_back(p);
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FileUtils::pathExists(const std::string& path) {
  // c_str() ends at the first NUL, so without this check a name with an embedded NUL would be
  // tested as its shorter front part.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A bare name gives "", and a file directly under the root, such as "/x", gives "/" rather than an
// empty string.
std::string FileUtils::directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
  if (name.empty() || isAbsolutePath(name) || name.find('\0') != std::string::npos) return false;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t next = name.find('/', pos);
    if (next == std::string::npos) next = name.size();
    // Only a whole component equal to ".." counts: "a/..b" passes, while "a/../b" is refused even
    // though it would end up inside the root.
    if (name.compare(pos, next - pos, "..") == 0 && next - pos == 2) return false;
    pos = next + 1;
  }
  return true;
}

// Both strings feed one stack of components, so ".." in `rel` can remove folders of `base`:
// "maps/world" with "../tiles/a.png" gives "maps/tiles/a.png", and "maps" with "../../x" gives "".
// A leading '/' in `rel` is just an empty component, so the result stays below `base`.
std::string FileUtils::joinRelative(const std::string& base, const std::string& rel) {
  if (rel.find('\0') != std::string::npos || base.find('\0') != std::string::npos) return "";
  bool absolute = isAbsolutePath(base);
  std::vector<std::string> parts;
  auto push = [&parts](const std::string& text) {
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t next = text.find('/', pos);
      if (next == std::string::npos) next = text.size();
      std::string part = text.substr(pos, next - pos);
      pos = next + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
        continue;
      }
      parts.push_back(std::move(part));
    }
    return true;
  };
  if (!push(base) || !push(rel)) return "";
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (isAbsolutePath(name)) return pathExists(name) ? name : "";
  if (!isSafeRelativeName(name)) {
    SPROUT_LOGW(kTag, "refusing asset name '%s': it leaves the resource folders", name.c_str());
    return "";
  }
  {
    // The lock is released before lookUp touches the disk, so other threads can read remembered
    // answers meanwhile. Two threads may then probe the same name; emplace keeps whichever result
    // arrives first.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = found_.find(name);
    // An empty string here is a remembered miss and is returned without probing the disk again.
    if (it != found_.end()) return it->second;
  }
  std::string full = lookUp(name);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  found_.emplace(name, full);
  return full;
}

// Search paths form the outer loop. With path "maps" and roots "/g" and "/s", "a.tmx" is tried as
// /g/maps/a.tmx, /s/maps/a.tmx, /g/a.tmx, /s/a.tmx, so an earlier search path in a later root
// beats a later search path in the first root.
std::string FileUtils::lookUp(const std::string& name) const {
  auto tryIn = [&](const std::string& dir) -> std::string {
    std::string candidate = dir.empty() ? name : dir + "/" + name;
    return pathExists(candidate) ? candidate : std::string();
  };
  for (const auto& sp : searchPaths_) {
    if (isAbsolutePath(sp)) {
      std::string hit = tryIn(sp);
      if (!hit.empty()) return hit;
      continue;
    }
    for (const auto& root : roots_) {
      std::string hit = tryIn(root + "/" + sp);
      if (!hit.empty()) return hit;
    }
  }
  for (const auto& root : roots_) {
    std::string hit = tryIn(root);
    if (!hit.empty()) return hit;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
  return !fullPathForFilename(name).empty();
}

bool FileUtils::readFile(const std::string& fullPath, std::string& out) {
  out.clear();
  if (fullPath.empty() || fullPath.find('\0') != std::string::npos) return false;
  int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Checking the open descriptor rather than the path makes sure the file tested is the one being
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The size is only a hint for the allocation; the loop reads until end of file, so a file that
  // grows or reports size 0 is still read whole.
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      // Drops what was read so far, so a failure never leaves partial content in `out`.
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool FileUtils::writeFileAtomic(const std::string& fullPath, const std::string& data) {
  if (fullPath.empty()) return false;
  std::string dir = directoryOf(fullPath);
  if (!dir.empty()) makeDirs(dir);
  // The temporary file sits in the target's own folder because rename cannot move a file between
  // file systems; the process id keeps two programs from sharing one.
  std::string tmp = fullPath + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    // write may accept fewer bytes than asked, so the loop continues from `done`.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The data has been synced by now, and rename replaces an existing target in one step: a reader
  // sees the old file or the new one, not a half-written mix.
  if (std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string FileUtils::getStringFromFile(const std::string& name, bool* ok) const {
  std::string out;
  std::string full = fullPathForFilename(name);
  bool read = !full.empty() && readFile(full, out);
  if (!read) SPROUT_LOGW(kTag, "file '%s' not found or unreadable", name.c_str());
  if (ok) *ok = read;
  return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name, bool* ok) const {
  std::string s = getStringFromFile(name, ok);
  return std::vector<uint8_t>(s.begin(), s.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
  Value v = parsePlistFile(name);
  if (v.isMap()) return v.asMap();
  // A null value means parsePlistFile failed and has already logged why; only a list of the wrong
  // kind needs a line here.
  if (!v.isNull())
    SPROUT_LOGW(kTag, "'%s': expected a dictionary at the top of the property list", name.c_str());
  return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
  Value v = parsePlistFile(name);
  if (v.isVector()) return v.asVector();
  if (!v.isNull())
    SPROUT_LOGW(kTag, "'%s': expected an array at the top of the property list", name.c_str());
  return ValueVector();
}

void FileUtils::setWritableDir(const std::string& dir) {
  // An empty `dir` removes the override, and writableDir goes back to the environment.
  writableDirOverride_ = stripTrailingSlashes(dir);
}

std::string FileUtils::writableDir() const {
  std::string dir;
  const char* env = nullptr;
  if (!writableDirOverride_.empty()) {
    dir = writableDirOverride_;
  } else if ((env = std::getenv("SPROUT_DATA_DIR")) && *env) {
    // An empty SPROUT_DATA_DIR counts as unset, and a relative XDG_DATA_HOME is passed over in
    // favour of the home folder.
    dir = stripTrailingSlashes(env);
  } else if ((env = std::getenv("XDG_DATA_HOME")) && isAbsolutePath(env)) {
    dir = stripTrailingSlashes(env) + "/sprout";
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // Without a usable HOME the home folder comes from the password database; if that gives none
      // either, /tmp/sprout is used.
      struct passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    dir = (home && *home) ? stripTrailingSlashes(home) + "/.local/share/sprout" : "/tmp/sprout";
  }
  makeDirs(dir);
  return dir;
}

}  // namespace engine

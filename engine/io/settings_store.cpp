/*
 * Keeps typed settings in one SQLite table behind a process-wide singleton, with an in-memory map
 * as the fallback when the file cannot be used. Getters and hasKey go through readRow, which looks
 * in memory_ first and then runs the prepared select; setters go through writeRow, which upserts
 * and parks the value in memory_ if that fails. The first access opens the file through ensureOpen
 * and openAt, and openAt also salvages rows from a damaged file, moves that file aside and starts
 * a new one. The connection and the statements in g_stmts form a pair: statements are finalized
 * before their connection closes and prepared again after each successful open. The static
 * readFile shares none of this state and works on a temporary copy.
 */
#include "engine/io/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

const char* kTag = "store";

// The value column has no declared type on purpose: SQLite then stores what is bound without
// converting it, so the string "12" stays TEXT and the number 12 stays INTEGER. decodeRow depends
// on that when it compares the storage class with the type column.
const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// The low byte of an SQLite result code is its primary code, so extended variants of these two
// codes match as well.
bool isDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Makes every missing folder of a file's parent path.
void makeParentDirs(const std::string& filePath) {
  const std::string dir = FileUtils::directoryOf(filePath);
  if (!dir.empty()) FileUtils::makeDirs(dir);
}

// True for a folder or any other kind of entry too, which suits moveAside: a name that is taken in
// any way must not be reused. A stat that fails for whatever reason counts as absent.
bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// stat follows symbolic links, so a link to a regular file passes.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Text → number conversions used when a key was stored as a string.
bool parseWholeInt(const std::string& s, long long& out) {
  // Succeeds only when the whole text is a number; blanks before it (skipped by strtoll) and
  // spaces or tabs after it are tolerated. "12 " gives 12, while "12.7" and "12x" fail at the
  // first character left over. out is written only on success.
  if (s.empty()) return false;
  // strtoll reports overflow only through errno, and it does not clear an old error, so errno has
  // to be zeroed first.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str()) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  out = v;
  return true;
}

// Same contract as parseWholeInt, for decimals and exponents. strtod also accepts "inf" and "nan";
// the isfinite test turns those away so that callers can convert the result without checking for
// them.
bool parseWholeDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end == s.c_str() || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  out = v;
  return true;
}

// Words are matched without regard to case; other text has to be a number, where zero is false and
// the rest is true: "0" gives false, "2.5" gives true. Empty or other text returns false and
// leaves out untouched.
bool parseBoolText(const std::string& s, bool& out) {
  const char* c = s.c_str();
  if (!strcasecmp(c, "true") || !strcasecmp(c, "yes")) {
    out = true;
    return true;
  }
  if (!strcasecmp(c, "false") || !strcasecmp(c, "no")) {
    out = false;
    return true;
  }
  double d;
  if (parseWholeDouble(s, d)) {
    out = d != 0.0;
    return true;
  }
  return false;
}

// Tries growing precision until the text parses back to exactly the same double, so simple values
// stay short: 0.5 gives "0.5" at once. A setting stored from the float 0.1f was widened to double
// first and needs all 17 digits, "0.10000000149011612". Seventeen significant digits are enough
// for any finite double, so the loop ends with an exact text.
std::string formatFloat(double v) {
  char buf[40];
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

// Prepared statements kept for the life of a connection.
struct StoreStatements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
};

namespace {
// One set of statements per open connection (there is one store per process).
StoreStatements g_stmts;
// Keys already warned about since the last close, so a bad row that is read again and again logs a
// single line.
std::set<std::string> g_reportedBadKeys;

// Finalizing a null statement does nothing, and the pointers are nulled afterwards, so this can be
// called repeatedly and before anything has been prepared. Call it before closing the connection:
// sqlite3_close_v2 keeps a connection alive as long as statements on it remain.
void finalizeStatements() {
  sqlite3_finalize(g_stmts.select);
  sqlite3_finalize(g_stmts.upsert);
  sqlite3_finalize(g_stmts.remove);
  g_stmts = StoreStatements{};
}

// Returns SQLITE_OK or the first failing code; *what receives the step that failed.
int prepareStatements(sqlite3* db, std::string* what) {
  // Each statement is prepared only if the one before it succeeded. After a failure some of
  // g_stmts may still be set, so the caller has to run finalizeStatements before it closes db.
  int rc = sqlite3_prepare_v2(db, "SELECT type, value FROM settings WHERE key = ?1", -1,
                              &g_stmts.select, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db,
                            "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)",
                            -1, &g_stmts.upsert, nullptr);
  if (rc == SQLITE_OK)
    rc =
        sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1", -1, &g_stmts.remove, nullptr);
  if (rc != SQLITE_OK && what) *what = std::string("prepare: ") + sqlite3_errmsg(db);
  return rc;
}

// Reads one row's type and value column into a typed Value; false for a row whose stored
// value does not fit its type (such a row reads as absent).
bool decodeRow(int type, sqlite3_stmt* st, int col, Value& out) {
  int storage = sqlite3_column_type(st, col);
  // The case numbers are the values of SettingsStore::Kind that writeRow stores in the type
  // column; changing one side alone would make existing files unreadable.
  switch (type) {
    case 1:
    case 2: {
      // Int and Bool share the integer storage class. Without this test SQLite would convert a
      // text value silently, and "abc" would read as 0 instead of being reported as a bad row.
      if (storage != SQLITE_INTEGER) return false;
      long long v = sqlite3_column_int64(st, col);
      if (type == 1) {
        // The column holds 64 bits and the game's value 32, so 3000000000 makes the row bad rather
        // than being cut down to a different number.
        if (v < INT_MIN || v > INT_MAX) return false;
        out = Value(static_cast<int>(v));
      } else {
        out = Value(v != 0);
      }
      return true;
    }
    case 3: {
      // An integer is accepted here as well, so a whole number stored under the float type still
      // reads.
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return false;
      double d = sqlite3_column_double(st, col);
      if (!std::isfinite(d)) return false;
      out = Value(d);
      return true;
    }
    case 4: {
      if (storage != SQLITE_TEXT) return false;
      const unsigned char* text = sqlite3_column_text(st, col);
      // The byte count is asked for after the text, since fetching the text may convert it.
      // Building the string from the count keeps any zero bytes inside the value.
      int n = sqlite3_column_bytes(st, col);
      out = Value(
          std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(n)));
      return true;
    }
    default:
      return false;
  }
}

void reportBadKey(const std::string& key) {
  // insert reports whether the key was new, which makes the test and the bookkeeping one step.
  if (g_reportedBadKeys.insert(key).second)
    SPROUT_LOGW(kTag, "settings key '%s' holds an unreadable value; using the default",
                key.c_str());
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore instance;
  return instance;
}

SettingsStore::~SettingsStore() { close(); }

// An empty SPROUT_STORE counts as unset.
std::string SettingsStore::defaultPath() const {
  const char* env = std::getenv("SPROUT_STORE");
  if (env && *env) return env;
  return FileUtils::getInstance().writableDir() + "/settings.db";
}

std::string SettingsStore::path() const { return pathSet_ ? path_ : defaultPath(); }

// An empty path goes back to the default location. Nothing is opened here; clearing triedOpen_
// lets the next read or write open the new place.
void SettingsStore::setPath(const std::string& path) {
  close();
  path_ = path;
  pathSet_ = !path.empty();
  triedOpen_ = false;
}

bool SettingsStore::openScratch(const std::string& path) {
  if (!open(path)) return false;
  if (db_) sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  return true;
}

bool SettingsStore::open(const std::string& path) {
  setPath(path);
  // Set after setPath, which clears it. If openAt now fails, ensureOpen returns false instead of
  // trying the file again on each access.
  triedOpen_ = true;
  // path() rather than the argument, so that an empty argument resolves to the default location.
  return openAt(this->path());
}

// Drops the values held only in memory together with the connection. path_ and pathSet_ stay, so a
// later access reopens the same location.
void SettingsStore::close() {
  finalizeStatements();
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  memory_.clear();
  triedOpen_ = false;
  g_reportedBadKeys.clear();
}

// Three cases: already open; tried before and failed, so the run stays in memory; or first use,
// which opens now. The flag is set before openAt so that a failure is remembered.
bool SettingsStore::ensureOpen() {
  if (db_) return true;
  if (triedOpen_) return false;  // fell back to memory for this run
  triedOpen_ = true;
  return openAt(path());
}

namespace {

// Opens and configures a connection; on failure returns the code and why.
int openConnection(const std::string& path, sqlite3** out, std::string* why) {
  // On success *out receives a connection the caller must close. On failure the handle has already
  // been closed here, *out is untouched and *why holds the message, copied before the close
  // because SQLite owns that text.
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *why = db ? sqlite3_errmsg(db) : "cannot open";
    // SQLite can hand back a connection even when opening fails, and it has to be released too.
    // Closing a null handle does nothing.
    sqlite3_close_v2(db);
    return rc;
  }
  sqlite3_extended_result_codes(db, 0);
  // Waits up to three seconds for a lock held by another connection before giving up with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db, 3000);
  // WAL with full syncs: a committed set survives a killed process (and a power cut).
  const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kCreateTable};
  // Opening alone does not read the file, so garbage content usually shows up first in these
  // statements, and their error code is what openAt judges the file by.
  for (const char* sql : setup) {
    char* err = nullptr;
    rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      *why = err ? err : sqlite3_errstr(rc);
      sqlite3_free(err);
      sqlite3_close_v2(db);
      return rc;
    }
  }
  // A quick structural check catches a torn or overwritten file before the game reads it.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    // Only the first row matters: it is either the single word "ok" or the first problem found.
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const unsigned char* res = sqlite3_column_text(check, 0);
      std::string result = res ? reinterpret_cast<const char*>(res) : "";
      if (result != "ok") {
        *why = "integrity check: " + result;
        // The check itself ran without error, so the code is set by hand to send openAt down its
        // damaged-file route.
        rc = SQLITE_CORRUPT;
      } else {
        rc = SQLITE_OK;
      }
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    } else {
      *why = sqlite3_errmsg(db);
    }
  } else {
    *why = sqlite3_errmsg(db);
  }
  // Has to come before the close below, and after sqlite3_errmsg has been read.
  sqlite3_finalize(check);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return rc;
  }
  *out = db;
  return SQLITE_OK;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::string data;
  return FileUtils::readFile(from, data) && FileUtils::writeFileAtomic(to, data);
}

// Reads every row that can still be read from a damaged store (best effort), from a
// scratch copy so the damaged file itself stays as it was for whoever looks at it later.
//
// A file cut short keeps a header that promises more pages than there are, and SQLite then
// refuses the whole file; the copy's page count is set to what is really there. Rows are
// read in rowid order; where a damaged page stops the scan, the reader jumps ahead in
// growing steps until it reaches rows it can read again and carries on from there.
std::vector<std::pair<std::string, Value>> salvageRows(const std::string& path) {
  std::vector<std::pair<std::string, Value>> rows;
  const std::string copy = path + ".salvage";
  ::unlink(copy.c_str());
  ::unlink((copy + "-wal").c_str());
  ::unlink((copy + "-shm").c_str());
  std::string data;
  // 100 bytes is the size of the SQLite file header, so the fixed offsets read below are inside
  // the data. The second string argument is 16 long because the signature includes its closing
  // zero byte.
  if (!FileUtils::readFile(path, data) || data.size() < 100 ||
      data.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
    return rows;  // not a database at all: nothing to keep
  unsigned pageSize =
      (static_cast<unsigned char>(data[16]) << 8) | static_cast<unsigned char>(data[17]);
  // The size field has two bytes and cannot hold 65536, so the format writes 1 for it. The bytes
  // 0x10 0x00 give 4096.
  if (pageSize == 1) pageSize = 65536;
  // Valid page sizes are powers of two from 512 up; with another value the page count below would
  // mean nothing, so the header is left as it is.
  if (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0) {
    uint32_t pages = static_cast<uint32_t>(data.size() / pageSize);
    uint32_t header = (static_cast<uint32_t>(static_cast<unsigned char>(data[28])) << 24) |
                      (static_cast<unsigned char>(data[29]) << 16) |
                      (static_cast<unsigned char>(data[30]) << 8) |
                      static_cast<unsigned char>(data[31]);
    // A file of 10240 bytes with 4096-byte pages holds two whole pages; if its header says five,
    // the four big-endian bytes are rewritten to two. A header that promises no more than is there
    // stays as it is.
    if (header > pages) {
      data[28] = static_cast<char>(pages >> 24);
      data[29] = static_cast<char>(pages >> 16);
      data[30] = static_cast<char>(pages >> 8);
      data[31] = static_cast<char>(pages);
    }
  }
  if (!FileUtils::writeFileAtomic(copy, data)) return rows;
  // Recent committed writes may exist only in the journal, and SQLite looks for it under the
  // database's name plus "-wal".
  if (fileExists(path + "-wal")) copyFile(path + "-wal", copy + "-wal");

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT rowid, key, type, value FROM settings WHERE rowid >= ?1 ORDER BY rowid", -1,
            &st, nullptr) == SQLITE_OK) {
      // Each pass queries from rowid from onwards. Suppose rows 1 to 3 read and the scan then
      // fails: it resumes at 4, and if no row comes back it tries 5, 7, 11 and so on, as step
      // doubles. The first row that reads sets step back to 1, so later gaps are again probed
      // finely.
      long long from = LLONG_MIN;
      long long step = 1;
      // Bounds the work on a file where query after query fails.
      int budget = 20000;  // queries; a store holds a few hundred keys
      while (budget-- > 0) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, from);
        int rc;
        bool any = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
          any = true;
          // Recorded before the row is judged, so an undecodable row still moves the scan forward
          // and is not visited again.
          from = sqlite3_column_int64(st, 0);
          step = 1;
          if (sqlite3_column_type(st, 1) != SQLITE_TEXT) continue;
          const unsigned char* k = sqlite3_column_text(st, 1);
          Value v;
          if (k && decodeRow(sqlite3_column_int(st, 2), st, 3, v))
            rows.emplace_back(reinterpret_cast<const char*>(k), std::move(v));
        }
        // SQLITE_DONE means the scan reached the end of the table; at the largest rowid there is
        // nothing left to resume from.
        if (rc == SQLITE_DONE || from == LLONG_MAX) break;
        if (any && from < LLONG_MAX) {  // stopped after a good row: resume just past it
          from += 1;
          continue;
        }
        // Stopped before any row: skip ahead, further each time.
        if (from == LLONG_MIN) from = 0;
        // Tested by subtraction because from + step could overflow, which is undefined for signed
        // integers.
        if (from > LLONG_MAX - step) break;
        from += step;
        // Doubling stops at LLONG_MAX for the same reason; the next pass then ends at the test
        // above.
        step = step > (LLONG_MAX >> 1) ? LLONG_MAX : step * 2;
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  ::unlink(copy.c_str());
  ::unlink((copy + "-wal").c_str());
  ::unlink((copy + "-shm").c_str());
  // A key can only appear once; keep its first reading.
  std::set<std::string> seen;
  std::vector<std::pair<std::string, Value>> unique;
  for (auto& r : rows)
    if (seen.insert(r.first).second) unique.push_back(std::move(r));
  return unique;
}

// Moves the damaged file (and its journal) to <path>.corrupt-<n>; returns the new name or "".
std::string moveAside(const std::string& path) {
  // Takes the first free number, so earlier damaged files are kept: with .corrupt-1 present the
  // file becomes .corrupt-2.
  for (int n = 1; n < 10000; ++n) {
    std::string target = path + ".corrupt-" + std::to_string(n);
    if (fileExists(target)) continue;
    if (std::rename(path.c_str(), target.c_str()) != 0) return "";
    std::string wal = path + "-wal";
    // The journal must leave the old name along with its file, or SQLite could take it for the
    // journal of the new store created there.
    if (fileExists(wal)) std::rename(wal.c_str(), (target + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    ::unlink((path + "-journal").c_str());
    return target;
  }
  return "";
}

}  // namespace

bool SettingsStore::openAt(const std::string& path) {
  // Also reached in the middle of a run, when readRow or writeRow meets damage, so the old
  // statements and connection go first. Any statement pointer a caller still holds is dead after
  // this call.
  finalizeStatements();
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  memory_.clear();
  makeParentDirs(path);

  std::string why;
  sqlite3* db = nullptr;
  int rc = openConnection(path, &db, &why);
  if (rc == SQLITE_OK) {
    db_ = db;
    rc = prepareStatements(db_, &why);
    if (rc == SQLITE_OK) return true;
    // The file is a database but its settings table has another shape: treat as damaged.
    finalizeStatements();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // openConnection succeeded, so rc was an ordinary prepare error; replacing it leads into the
    // salvage below.
    rc = SQLITE_CORRUPT;
  }

  int primary = rc & 0xff;
  // A file that cannot be opened (a folder, no permission) is not a damaged file: moving it
  // aside would rename what is not ours to touch, so only what opened and then read as
  // garbage counts.
  bool damaged = isDamageCode(rc) || primary == SQLITE_ERROR || primary == SQLITE_IOERR ||
                 primary == SQLITE_FORMAT;
  // A locked file is in use by someone else, and a folder or a missing path gives nothing to
  // salvage.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || !isRegularFile(path)) damaged = false;

  if (damaged) {
    // Salvage comes before the move because it reads the file and its journal under their original
    // names.
    auto rows = salvageRows(path);
    std::string aside = moveAside(path);
    if (!aside.empty()) {
      rc = openConnection(path, &db, &why);
      if (rc == SQLITE_OK && prepareStatements(db, &why) == SQLITE_OK) {
        // db_ is set before the loop because writeRow uses it; while it was null, writeRow would
        // go to ensureOpen, and with triedOpen_ set the rows would land in memory_.
        db_ = db;
        // One transaction for all salvaged rows; otherwise each row would be its own commit with
        // its own sync to disk.
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& row : rows) {
          Kind kind = row.second.type() == Value::Type::Int     ? Kind::Int
                      : row.second.type() == Value::Type::Bool  ? Kind::Bool
                      : row.second.type() == Value::Type::Float ? Kind::Float
                                                                : Kind::String;
          writeRow(row.first, kind, row.second);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        SPROUT_LOGE(kTag, "settings store %s was damaged (%s); moved it to %s and started %s",
                    path.c_str(), why.empty() ? "unreadable" : why.c_str(), aside.c_str(),
                    rows.empty() ? "an empty store"
                                 : (std::string("a new store with the ") +
                                    std::to_string(rows.size()) + " keys that could be read")
                                       .c_str());
        return true;
      }
      finalizeStatements();
      // rc is still SQLITE_OK only when the new connection opened and preparing failed. If
      // openConnection failed, it has closed its handle already.
      if (rc == SQLITE_OK) sqlite3_close_v2(db);
      db_ = nullptr;
    }
  }
  SPROUT_LOGE(kTag,
              "settings store %s cannot be opened (%s); keeping settings in memory for this run",
              path.c_str(), why.empty() ? sqlite3_errstr(rc) : why.c_str());
  return false;
}

bool SettingsStore::readRow(const std::string& key, Kind& kind, Value& value) {
  // memory_ comes first because an entry there is newer than the row on disk: writeRow puts a
  // value there when the store did not take it.
  auto mem = memory_.find(key);
  if (mem != memory_.end()) {
    value = mem->second;
  } else {
    if (!ensureOpen()) return false;
    sqlite3_stmt* st = g_stmts.select;
    sqlite3_reset(st);
    // The length is passed explicitly and SQLITE_TRANSIENT makes SQLite take its own copy, so the
    // binding does not depend on how long key lives.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      // Resetting right after use ends the read; a select left half stepped would hold its
      // snapshot open and keep a checkpoint from finishing.
      sqlite3_reset(st);
      return false;
    }
    if (rc != SQLITE_ROW) {
      SPROUT_LOGE(kTag, "reading settings key '%s' failed: %s", key.c_str(), sqlite3_errmsg(db_));
      sqlite3_reset(st);
      // This read still reports the key as absent even if salvage recovered it; the next read sees
      // the recovered row. The code returns at once because openAt has finalized st.
      if (isDamageCode(rc)) openAt(path());  // salvage what can be read and carry on
      return false;
    }
    // Decoded before the reset, since column data is valid only until the statement is reset;
    // decodeRow copies the text into a string of its own.
    bool ok = decodeRow(sqlite3_column_int(st, 0), st, 1, value);
    sqlite3_reset(st);
    if (!ok) {
      reportBadKey(key);
      return false;
    }
  }
  // The kind follows from the value itself, so rows from the file and entries from memory_ are
  // treated alike.
  switch (value.type()) {
    case Value::Type::Int:
      kind = Kind::Int;
      break;
    case Value::Type::Bool:
      kind = Kind::Bool;
      break;
    case Value::Type::Float:
      kind = Kind::Float;
      break;
    default:
      kind = Kind::String;
      break;
  }
  return true;
}

void SettingsStore::writeRow(const std::string& key, Kind kind, const Value& value) {
  if (!db_ && !ensureOpen()) {
    memory_[key] = value;
    return;
  }
  // A second attempt happens only when the first hit damage and openAt produced a working store.
  // Other failures, such as a full disk, go straight to the memory fallback.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Fetched inside the loop because openAt replaces the statements between the attempts.
    sqlite3_stmt* st = g_stmts.upsert;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(kind));
    switch (kind) {
      case Kind::Int:
        sqlite3_bind_int64(st, 3, value.asInt());
        break;
      case Kind::Bool:
        sqlite3_bind_int64(st, 3, value.asBool() ? 1 : 0);
        break;
      case Kind::Float:
        sqlite3_bind_double(st, 3, value.asDouble());
        break;
      case Kind::String: {
        const std::string s = value.asString();
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) {
      // An older fallback value would otherwise hide the row just written, as readRow looks in
      // memory_ first.
      memory_.erase(key);
      return;
    }
    SPROUT_LOGE(kTag, "writing settings key '%s' failed: %s", key.c_str(), sqlite3_errmsg(db_));
    if (attempt == 0 && isDamageCode(rc) && openAt(path())) continue;
    break;
  }
  // Keep the value for this run so the game stays consistent with what it just set.
  memory_[key] = value;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
  Kind kind;
  Value v;
  if (!readRow(key, kind, v)) return defaultValue;
  switch (kind) {
    case Kind::Int:
    case Kind::Bool:
      return v.asInt();
    case Kind::Float: {
      double d = v.asDouble();
      // Converting a double outside the int range is undefined, so the limits are tested first.
      // 2147483647.9 truncates to 2147483647, while 2147483648.0 gives the default.
      if (d >= 2147483648.0 || d < -2147483648.0) return defaultValue;
      return static_cast<int>(d);
    }
    case Kind::String: {
      long long n;
      double d;
      bool b;
      const std::string& s = v.asString();
      // The order matters: whole numbers first, then decimals, then words. "12.7" fails here and
      // becomes 12 below, "yes" gets through to the last test and gives 1, and "3000000000" parses
      // here but does not fit an int, so it gives the default.
      if (parseWholeInt(s, n))
        return (n < INT_MIN || n > INT_MAX) ? defaultValue : static_cast<int>(n);
      if (parseWholeDouble(s, d))
        return (d >= 2147483648.0 || d < -2147483648.0) ? defaultValue : static_cast<int>(d);
      if (parseBoolText(s, b)) return b ? 1 : 0;
      return defaultValue;
    }
  }
  return defaultValue;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
  Kind kind;
  Value v;
  if (!readRow(key, kind, v)) return defaultValue;
  if (kind == Kind::String) {
    bool b;
    return parseBoolText(v.asString(), b) ? b : defaultValue;
  }
  return v.asBool();
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
  Kind kind;
  Value v;
  if (!readRow(key, kind, v)) return defaultValue;
  if (kind == Kind::String) {
    double d;
    bool b;
    // Numbers are tried before words so that "2.5" reads as 2.5; parseBoolText would accept it too
    // and make it 1.
    if (parseWholeDouble(v.asString(), d)) return static_cast<float>(d);
    if (parseBoolText(v.asString(), b)) return b ? 1.f : 0.f;
    return defaultValue;
  }
  return static_cast<float>(v.asDouble());
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
  Kind kind;
  Value v;
  if (!readRow(key, kind, v)) return defaultValue;
  switch (kind) {
    case Kind::String:
      return v.asString();
    case Kind::Bool:
      return v.asBool() ? "true" : "false";
    case Kind::Int:
      return std::to_string(v.asInt());
    case Kind::Float:
      return formatFloat(v.asDouble());
  }
  return defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  writeRow(key, Kind::Int, Value(value));
}
void SettingsStore::setBoolForKey(const std::string& key, bool value) {
  writeRow(key, Kind::Bool, Value(value));
}
void SettingsStore::setFloatForKey(const std::string& key, float value) {
  // decodeRow treats a non-finite number as a bad row, so storing one would lose the setting.
  // Returning early keeps the previous value.
  if (!std::isfinite(value)) {
    SPROUT_LOGW(kTag, "settings key '%s': refusing to store a non-finite number", key.c_str());
    return;
  }
  writeRow(key, Kind::Float, Value(static_cast<double>(value)));
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
  writeRow(key, Kind::String, Value(value));
}

// A row that cannot be decoded counts as absent here too, in line with the getters returning their
// default.
bool SettingsStore::hasKey(const std::string& key) {
  Kind kind;
  Value v;
  return readRow(key, kind, v);
}

void SettingsStore::deleteKey(const std::string& key) {
  // Both places have to be cleared: a value left in memory_ would still be found by readRow after
  // its row is gone.
  memory_.erase(key);
  if (!ensureOpen()) return;
  sqlite3_stmt* st = g_stmts.remove;
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  // Deleting a key that does not exist also ends in SQLITE_DONE and logs nothing.
  if (rc != SQLITE_DONE)
    SPROUT_LOGE(kTag, "deleting settings key '%s' failed: %s", key.c_str(), sqlite3_errmsg(db_));
}

void SettingsStore::flush() {
  if (!ensureOpen()) return;
  // Every set is already committed and synced; folding the log into the main file keeps
  // the database self-contained for tools that copy it.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // A passive checkpoint does not wait for other connections, so being busy is an ordinary outcome
  // and the log stays in place for a later one.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    SPROUT_LOGW(kTag, "flushing the settings store failed: %s", sqlite3_errmsg(db_));
}

SettingsStore::FileState SettingsStore::readFile(const std::string& path, ValueMap& keys,
                                                 std::string* why) {
  // Cleared first, so a caller that reuses its map does not see old keys after a failure.
  keys.clear();
  auto fail = [why](FileState state, const std::string& reason) {
    if (why) *why = reason;
    return state;
  };
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR means that a part of the path that should be a folder is a file, so nothing can
    // exist under it.
    if (errno == ENOENT || errno == ENOTDIR) return fail(FileState::Missing, "no such file");
    return fail(FileState::CannotOpen, std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) return fail(FileState::CannotOpen, "a folder, not a store file");
  if (!S_ISREG(info.st_mode)) return fail(FileState::CannotOpen, "not a regular file");
  std::string data;
  if (!FileUtils::readFile(path, data)) return fail(FileState::CannotOpen, "cannot be read");
  if (data.empty()) return FileState::Read;  // what a fresh store starts as

  // The copy lives in a folder of its own, with the journal the file has beside it, so a
  // store left by a killed game reads with its last committed writes.
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/sprout-store-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a zero
  // byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return fail(FileState::CannotOpen, "no room for a private copy");
  const std::string dir = buf.data();
  const std::string copy = dir + "/settings.db";
  // Removes the folder on each way out of the function from here on. The connection is closed
  // earlier in the body, so no file in it is still in use by then.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code e;
      std::filesystem::remove_all(dir, e);
    }
  } cleanup{dir};
  if (!FileUtils::writeFileAtomic(copy, data))
    return fail(FileState::CannotOpen, "no room for a private copy");
  if (isRegularFile(path + "-wal") && !copyFile(path + "-wal", copy + "-wal"))
    return fail(FileState::CannotOpen, "its journal cannot be read");

  sqlite3* db = nullptr;
  // Opened for writing although only reads follow, because SQLite may need to create its
  // shared-memory file and recover the journal; all of that happens in the private folder.
  int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string reason;
  FileState state = FileState::Read;
  // Runs one statement and calls row for each result. SQLITE_DONE is mapped to SQLITE_OK so the
  // steps below can be chained on rc, and only the first error message is kept.
  auto query = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (r == SQLITE_OK)
      while ((r = sqlite3_step(st)) == SQLITE_ROW) row(st);
    if (r != SQLITE_DONE && reason.empty()) reason = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return r == SQLITE_DONE ? SQLITE_OK : r;
  };
  if (rc == SQLITE_OK) {
    std::string check;
    bool hasTable = false;
    rc = query("PRAGMA quick_check", [&](sqlite3_stmt* st) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      // Keeps the first line of the report only, as openConnection does.
      if (check.empty() && t) check = reinterpret_cast<const char*>(t);
    });
    if (rc == SQLITE_OK && check != "ok") {
      rc = SQLITE_CORRUPT;
      reason = "integrity check: " + check;
    }
    if (rc == SQLITE_OK)
      rc = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                 [&](sqlite3_stmt*) { hasTable = true; });
    // A database without the table yet is an empty store; one whose table has another shape
    // is damaged, as the game's own open sees it.
    if (rc == SQLITE_OK && hasTable)
      rc = query("SELECT key, type, value FROM settings ORDER BY key", [&](sqlite3_stmt* st) {
        // NOT NULL and the TEXT type do not stop a blob from being stored as a key, so the storage
        // class is tested.
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return;
        const unsigned char* k = sqlite3_column_text(st, 0);
        Value v;
        if (decodeRow(sqlite3_column_int(st, 1), st, 2, v))
          keys[std::string(reinterpret_cast<const char*>(k),
                           static_cast<size_t>(sqlite3_column_bytes(st, 0)))] = std::move(v);
      });
  } else if (db) {
    reason = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xff;
    // The same codes openAt counts as damage, so a tool and the game judge a file alike.
    state = (isDamageCode(rc) || primary == SQLITE_ERROR || primary == SQLITE_FORMAT ||
             primary == SQLITE_IOERR)
                ? FileState::Damaged
                : FileState::CannotOpen;
    keys.clear();
    return fail(state, reason.empty() ? sqlite3_errstr(rc) : reason);
  }
  return FileState::Read;
}

void SettingsStore::openInMemory(const ValueMap& keys) {
  // close comes first because it clears memory_ and triedOpen_, both of which are set below.
  close();
  memory_ = keys;
  triedOpen_ = true;  // no file: ensureOpen stays false and every write stays in memory
  pathSet_ = true;
  path_.clear();
}

ValueMap SettingsStore::allKeys() {
  ValueMap all;
  if (ensureOpen()) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings ORDER BY key", -1, &st,
                           nullptr) == SQLITE_OK) {
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Uses a statement of its own, so the prepared select in g_stmts is not disturbed.
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key(reinterpret_cast<const char*>(k),
                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        Value v;
        if (decodeRow(sqlite3_column_int(st, 1), st, 2, v))
          all[key] = std::move(v);
        else
          reportBadKey(key);
      }
      if (rc != SQLITE_DONE)
        SPROUT_LOGE(kTag, "listing the settings store failed: %s", sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
  }
  // Applied last so that values the file did not take replace the stored ones, the same precedence
  // as in readRow.
  for (const auto& kv : memory_) all[kv.first] = kv.second;
  return all;
}

}  // namespace engine

// The player's progress lives in the settings store: it must read back what was written,
// survive a killed process, and turn a damaged file into defaults without crashing.
#include "engine/io/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/io/file_utils.h"
#include "tests/engine_io/io_test_support.h"

using engine::SettingsStore;
using engine::Value;
using engine::ValueMap;
using iotest::LogCatcher;
using iotest::TempDir;

namespace {

// Tests the settings store against real files in a scratch folder, from plain reads and writes to
// damaged files and a killed writer. The store is one shared instance, so each test first points
// it at its own location, and whatever an earlier test left open is replaced. To tell what is
// truly on disk, tests close and reopen the store, or go round it with SQLite directly through the
// two helpers here. The crash test at the end forks a child that writes without pause, kills it,
// and works out from the child's reports what every key may hold.
std::string pragmaText(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // No check expects this text, so a file that will not open fails the comparison with a readable
  // message.
  std::string result = "(cannot open)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      result = sqlite3_errmsg(db);
    // The statement must go before the connection, as SQLite refuses to close a connection with
    // live statements. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
  }
  // Also needed after a failed open, since SQLite usually hands back a handle even then.
  sqlite3_close(db);
  return result;
}

// Changes the file behind the store's back, to leave rows or tables its setters would not write. A
// failed ASSERT returns from this helper only; the calling test goes on.
void execSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // SQLite allocates the message, so its own free must release it; null is accepted.
  sqlite3_free(err);
  sqlite3_close(db);
}

}  // namespace

TEST(SettingsStore, ReadsDefaultsThenWhatWasWrittenAcrossReopen) {
  TempDir dir;
  SettingsStore& store = SettingsStore::getInstance();
  ASSERT_TRUE(store.open(dir.file("settings.db")));

  EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 1);
  EXPECT_EQ(store.getIntegerForKey("maxlife", 8), 8);  // the default is the caller's
  EXPECT_TRUE(store.getBoolForKey("music", true));
  // Reading with a default does not store that default, so the key is still absent.
  EXPECT_FALSE(store.hasKey("maxlevel"));

  store.setIntegerForKey("maxlevel", 17);
  store.setIntegerForKey("Reward_day", -100);
  store.setIntegerForKey("big", 2147483647);
  store.setBoolForKey("music", false);
  store.setFloatForKey("volume", 0.25f);
  store.setStringForKey("name", "carrot \"patch\" 'α'");
  store.setIntegerForKey("maxlevel", 18);  // overwrite keeps one row
  store.flush();
  store.close();

  // Everything read from here on has to come from the file, as the close ended the first session.
  ASSERT_TRUE(store.open(dir.file("settings.db")));
  EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 18);
  EXPECT_EQ(store.getIntegerForKey("Reward_day", 0), -100);
  EXPECT_EQ(store.getIntegerForKey("big", 0), 2147483647);
  EXPECT_FALSE(store.getBoolForKey("music", true));
  EXPECT_FLOAT_EQ(store.getFloatForKey("volume", 1.f), 0.25f);
  EXPECT_EQ(store.getStringForKey("name", ""), "carrot \"patch\" 'α'");

  engine::ValueMap all = store.allKeys();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all["maxlevel"], Value(18));
  EXPECT_EQ(all["music"], Value(false));
  // The type is stored along with the value: false comes back as a Bool, not as the integer 0.
  EXPECT_EQ(all["music"].type(), Value::Type::Bool);
  EXPECT_EQ(all["volume"].type(), Value::Type::Float);

  store.deleteKey("maxlevel");
  EXPECT_FALSE(store.hasKey("maxlevel"));
  EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 1);
}

TEST(SettingsStore, ReadingAnotherTypeConverts) {
  TempDir dir;
  SettingsStore& store = SettingsStore::getInstance();
  ASSERT_TRUE(store.open(dir.file("settings.db")));
  store.setBoolForKey("flagTrue", true);
  store.setBoolForKey("flagFalse", false);
  store.setIntegerForKey("zero", 0);
  store.setIntegerForKey("seven", 7);
  store.setFloatForKey("twoAndHalf", 2.5f);
  store.setStringForKey("textNumber", "12");
  store.setStringForKey("textTrue", "true");
  store.setStringForKey("textJunk", "carrot");

  struct Case {
    const char* key;
    int asInt;
    bool asBool;
  };
  // The defaults asked for below are -5 and true, so a stored 0 or false cannot be mistaken for a
  // fallback. 2.5 loses its fraction and reads as 2, while the word true counts as 1.
  const Case cases[] = {
      {"flagTrue", 1, true}, {"flagFalse", 0, false}, {"zero", 0, false},
      {"seven", 7, true},    {"twoAndHalf", 2, true}, {"textNumber", 12, true},
      {"textTrue", 1, true}, {"textJunk", -5, true},  // not a number: the caller's default
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.getIntegerForKey(c.key, -5), c.asInt) << c.key;
    EXPECT_EQ(store.getBoolForKey(c.key, true), c.asBool) << c.key;
  }
  EXPECT_EQ(store.getStringForKey("seven", ""), "7");
  EXPECT_EQ(store.getStringForKey("flagTrue", ""), "true");
  EXPECT_FLOAT_EQ(store.getFloatForKey("seven", 0.f), 7.f);
}

TEST(SettingsStore, LocationComesFromTheEnvironmentWhenNotSet) {
  TempDir dir;
  std::string path = dir.file("nested/folder/store.db");
  ::setenv("SPROUT_STORE", path.c_str(), 1);
  SettingsStore& store = SettingsStore::getInstance();
  // An empty path drops the one set by earlier tests; otherwise it would win over the variable.
  store.setPath("");
  EXPECT_EQ(store.path(), path);
  store.setIntegerForKey("star", 9);  // opens on first use, creating the folders
  EXPECT_TRUE(store.isOpen());
  EXPECT_TRUE(std::filesystem::exists(path));
  ::unsetenv("SPROUT_STORE");

  // With the variable gone, the location falls back to settings.db in the writable folder.
  engine::FileUtils::getInstance().setWritableDir(dir.file("data"));
  EXPECT_EQ(store.path(), dir.file("data") + "/settings.db");
}

TEST(SettingsStore, GarbageFileIsMovedAsideAndTheGameStartsWithDefaults) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  SettingsStore& store = SettingsStore::getInstance();
  // The second round damages the store again while the first backup still exists. It must be saved
  // under the next number, .corrupt-2, rather than overwrite .corrupt-1.
  for (int round = 1; round <= 2; ++round) {
    iotest::writeText(path, std::string(4096, '\x5a') + "not a database at all");
    LogCatcher log;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(log.lines.size(), 1u) << "one line per damaged store";
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-" + std::to_string(round)));
    EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 1);
    EXPECT_TRUE(store.allKeys().empty());
    store.setIntegerForKey("maxlevel", 3);
    store.close();
    // Reopening shows that the replacement is a real file that keeps its values, not just a
    // stand-by for this run.
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 3);
    store.close();
  }
}

TEST(SettingsStore, TruncatedFileKeepsWhatCanStillBeReadAndNeverCrashes) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  SettingsStore& store = SettingsStore::getInstance();
  ASSERT_TRUE(store.open(path));
  for (int i = 0; i < 400; ++i)
    store.setStringForKey("level" + std::to_string(i) + "score", std::string(40, 'x'));
  store.close();  // checkpoints the log into the main file
  auto size = std::filesystem::file_size(path);
  // Makes sure the data spans several pages, so that half a file still has something to recover.
  ASSERT_GT(size, 8192u);
  std::filesystem::resize_file(path, size / 2);

  LogCatcher log;
  ASSERT_TRUE(store.open(path));
  engine::ValueMap all = store.allKeys();
  // Fewer than 400 proves the cut did lose keys, so the recovery path really ran; the lower bound
  // below stops the store from simply starting empty.
  EXPECT_LT(all.size(), 400u);
  EXPECT_GT(all.size(), 100u) << "keys on the pages that survived are kept";
  // A key is either missing or whole: a shortened value would mean that recovery kept broken rows.
  for (const auto& kv : all) EXPECT_EQ(kv.second, Value(std::string(40, 'x'))) << kv.first;
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1"));
  EXPECT_TRUE(log.contains("damaged"));
  store.setIntegerForKey("after", 1);
  EXPECT_EQ(store.getIntegerForKey("after", 0), 1);
  store.close();
  // Run after the close and outside the store, so it is SQLite itself that finds the rebuilt file
  // sound.
  EXPECT_EQ(pragmaText(path, "PRAGMA integrity_check"), "ok");
}

TEST(SettingsStore, BadRowsReadAsDefaultsAndGoodKeysSurvive) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  SettingsStore& store = SettingsStore::getInstance();
  ASSERT_TRUE(store.open(path));
  store.setIntegerForKey("maxlevel", 12);
  store.setBoolForKey("sound", false);
  store.close();
  // Rows a tool or an older build could have left: wrong storage, unknown type, NULL, huge.
  execSql(path,
          "INSERT INTO settings VALUES('life', 1, 'five');"
          "INSERT INTO settings VALUES('music', 9, 1);"
          "INSERT INTO settings VALUES('star', 1, NULL);"
          "INSERT INTO settings VALUES('gold', 1, 99999999999);");

  LogCatcher log;
  ASSERT_TRUE(store.open(path));
  EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 12);
  EXPECT_FALSE(store.getBoolForKey("sound", true));
  EXPECT_EQ(store.getIntegerForKey("life", 5), 5);
  EXPECT_TRUE(store.getBoolForKey("music", true));
  EXPECT_EQ(store.getIntegerForKey("star", 0), 0);
  // 99999999999 does not fit an int, whose largest value is 2147483647, so the caller's 100 is
  // returned instead of a cut-off number.
  EXPECT_EQ(store.getIntegerForKey("gold", 100), 100);
  // A row that cannot be read counts as absent everywhere: hasKey denies it, and allKeys lists
  // only the two good keys.
  EXPECT_FALSE(store.hasKey("life"));
  EXPECT_EQ(store.allKeys().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"))
      << "a readable store is not moved aside";
  // A bad row is replaced by the next write.
  store.setIntegerForKey("life", 4);
  EXPECT_EQ(store.getIntegerForKey("life", 5), 4);
}

TEST(SettingsStore, UnopenableLocationKeepsValuesForTheRun) {
  TempDir dir;
  iotest::writeText(dir.file("file"), "x");
  SettingsStore& store = SettingsStore::getInstance();
  LogCatcher log;
  // False says that nothing will be saved, yet the store stays usable: sets and reads below work
  // from memory.
  EXPECT_FALSE(store.open(dir.file("file/settings.db")));  // a folder that is a file
  EXPECT_TRUE(log.contains("in memory"));
  store.setIntegerForKey("gold", 77);
  EXPECT_EQ(store.getIntegerForKey("gold", 100), 77);
  // Only the key just set: nothing from a store opened by an earlier test may show through.
  EXPECT_EQ(store.allKeys().size(), 1u);
}

TEST(SettingsStore, AFolderWhereTheStoreShouldBeIsLeftAloneNotTakenForDamage) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  std::filesystem::create_directory(path);
  // A file inside lets the test see that the folder's contents stay put as well as the folder
  // itself.
  iotest::writeText(path + "/keep.txt", "mine");
  SettingsStore& store = SettingsStore::getInstance();
  LogCatcher log;
  EXPECT_FALSE(store.open(path));
  EXPECT_TRUE(log.contains("in memory")) << log.lines.front();
  EXPECT_FALSE(log.contains("damaged"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(iotest::readText(path + "/keep.txt"), "mine");
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
  store.setIntegerForKey("gold", 5);
  EXPECT_EQ(store.getIntegerForKey("gold", 0), 5);
  store.close();
}

// Looking at a store file never changes it or its folder, whatever it holds.
TEST(SettingsStore, ReadingAFileLeavesItAndItsFolderAsTheyWere) {
  using State = SettingsStore::FileState;
  TempDir dir;
  // Lists each entry with its full contents, so changed bytes show up as well as new or missing
  // files such as a journal. Sorting is needed because a directory is read in no fixed order.
  // Subfolders appear by name only.
  auto folder = [&dir]() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string() + ":" +
                      (e.is_regular_file() ? iotest::readText(e.path().string()) : "<dir>"));
    std::sort(names.begin(), names.end());
    return names;
  };
  SettingsStore& store = SettingsStore::getInstance();
  const std::string good = dir.file("good.db");
  ASSERT_TRUE(store.open(good));
  store.setIntegerForKey("maxlevel", 12);
  store.setStringForKey("name", "x");
  store.close();
  iotest::writeText(dir.file("garbage.db"), std::string(4096, '\x5a') + "not a database");
  // SQLite takes a file of zero length for an empty database, so this one reads successfully with
  // no keys.
  iotest::writeText(dir.file("empty.db"), "");
  std::filesystem::create_directory(dir.file("folder.db"));
  // A valid database whose settings table has the wrong columns, so it is reported as damaged
  // although SQLite itself can open it.
  execSql(dir.file("other.db"), "CREATE TABLE settings(a, b);");

  struct Case {
    std::string name;
    State state;
    size_t keys;
  } cases[] = {
      {"good.db", State::Read, 2},         {"empty.db", State::Read, 0},
      {"garbage.db", State::Damaged, 0},   {"other.db", State::Damaged, 0},
      {"folder.db", State::CannotOpen, 0}, {"missing.db", State::Missing, 0},
  };
  // Taken after the store is closed, so its own files no longer change between the two listings.
  const auto before = folder();
  for (const Case& c : cases) {
    ValueMap keys;
    std::string why;
    EXPECT_EQ(SettingsStore::readFile(dir.file(c.name), keys, &why), c.state) << c.name << ": " << why;
    EXPECT_EQ(keys.size(), c.keys) << c.name;
    if (c.state != State::Read) {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  EXPECT_EQ(folder(), before);
  ValueMap keys;
  // The reason is optional: null is accepted by callers that do not want it.
  SettingsStore::readFile(good, keys, nullptr);
  EXPECT_EQ(keys["maxlevel"], Value(12));
}

// What a killed game leaves (its last writes still in the journal beside the file) reads with
// those writes, and the journal stays where it is.
TEST(SettingsStore, ReadingAFileLeftByAKilledGameSeesItsLastWrites) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  const std::string copy = dir.file("copy");
  std::filesystem::create_directory(copy);
  SettingsStore& store = SettingsStore::getInstance();
  ASSERT_TRUE(store.open(path));
  store.setIntegerForKey("maxlevel", 7);
  // The files as they are while the game runs, as a kill would leave them.
  for (const char* suffix : {"", "-wal"})
    if (std::filesystem::exists(path + suffix))
      std::filesystem::copy_file(path + suffix, copy + "/settings.db" + suffix);
  // Must come after the copying: closing moves the journal's writes into the main file, and the
  // copy would then hold nothing special.
  store.close();
  // Without a journal in the copy the number might come from the main file alone, and the test
  // would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(copy + "/settings.db-wal"));
  const std::string wal = iotest::readText(copy + "/settings.db-wal");
  ValueMap keys;
  EXPECT_EQ(SettingsStore::readFile(copy + "/settings.db", keys, nullptr),
            SettingsStore::FileState::Read);
  EXPECT_EQ(keys["maxlevel"], Value(7));
  EXPECT_EQ(iotest::readText(copy + "/settings.db-wal"), wal);
  // SQLite normally puts this shared memory file beside a database in journal mode when it opens
  // one; a mere look must not leave it there.
  EXPECT_FALSE(std::filesystem::exists(copy + "/settings.db-shm"));
}

TEST(SettingsStore, InMemoryKeepsTheKeysGivenAndWritesNothing) {
  TempDir dir;
  SettingsStore& store = SettingsStore::getInstance();
  store.openInMemory({{"maxlevel", Value(9)}});
  EXPECT_EQ(store.getIntegerForKey("maxlevel", 1), 9);
  store.setIntegerForKey("gold", 50);
  EXPECT_EQ(store.getIntegerForKey("gold", 0), 50);
  // The key given at the start and the one set later live side by side.
  EXPECT_EQ(store.allKeys().size(), 2u);
  store.flush();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  store.close();
}

// ---- crash safety ------------------------------------------------------------------------

namespace {
// Each round writes keys 0 to 7 in this order, and the parent's reckoning of what was written
// depends on it.
constexpr int kCrashKeys = 8;

// Runs in the forked child: round after round, writes every key with the round number and
// reports each completed write on the pipe. Never returns; the parent kills it.
[[noreturn]] void writerChild(const std::string& path, int startRound, int reportFd) {
  SettingsStore& store = SettingsStore::getInstance();
  // _exit skips the exit handlers and buffered output inherited from the test program. The codes 3
  // and 4 tell a failed open from a failed report in the parent's status message.
  if (!store.open(path)) _exit(3);
  for (int round = startRound;; ++round) {
    for (int k = 0; k < kCrashKeys; ++k) {
      store.setIntegerForKey("key" + std::to_string(k), round);
      store.setStringForKey("text" + std::to_string(k), "round " + std::to_string(round));
      // Sent only after both writes have returned, so a report promises that the number and the
      // text are stored.
      int done[2] = {k, round};
      // A record this small goes into a pipe in one piece, so the parent never meets half of one,
      // even if the child dies here.
      if (write(reportFd, done, sizeof done) != sizeof done) _exit(4);
    }
  }
}
}  // namespace

TEST(SettingsStore, SurvivesBeingKilledInTheMiddleOfWrites) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  // The kill times come from a seed of its own each run; SPROUT_KILL_SEED=N replays one.
  const char* given = std::getenv("SPROUT_KILL_SEED");
  // An empty variable counts as not set. The seed repeats the waiting times, but not the exact
  // instruction at which the child dies.
  const unsigned seed =
      given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::printf("kill times from seed %u (replay with SPROUT_KILL_SEED=%u)\n", seed, seed);
  RecordProperty("kill_seed", std::to_string(seed));
  SCOPED_TRACE("kill times from seed " + std::to_string(seed) + "; replay with SPROUT_KILL_SEED=" +
               std::to_string(seed));
  std::mt19937 rng(seed);
  SettingsStore& store = SettingsStore::getInstance();
  int startRound = 1;
  // What each key held after the last attempt (nothing before the first).
  std::vector<int> previousInt(kCrashKeys, -1);
  // These match the defaults passed to the getters below, so a key that was never written compares
  // equal.
  std::vector<std::string> previousText(kCrashKeys, "none");

  for (int attempt = 0; attempt < 6; ++attempt) {
    store.close();  // the parent holds no connection while the child writes
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writerChild(path, startRound, fds[1]);
    }
    // The parent must drop its copy of the writing end, or the read that drains the pipe would
    // wait forever after the child is dead.
    close(fds[1]);

    // Let it write for a random while, then kill it without warning.
    int lastKey = -1, lastRound = 0, reports = 0;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 250)(rng));
    // The deadline alone may pass before a slow child has finished its first write, so the loop
    // goes on until there is one report. A read that returns no full record means the child has
    // ended by itself.
    while (std::chrono::steady_clock::now() < deadline || reports == 0) {
      int done[2];
      ssize_t n = read(fds[0], done, sizeof done);
      if (n != sizeof done) break;
      lastKey = done[0];
      lastRound = done[1];
      ++reports;
    }
    // SIGKILL cannot be caught, so the child gets no chance to flush or close anything.
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped no more reports can arrive, so the drain below sees the final one.
    waitpid(pid, &status, 0);
    // Writes reported after our last read also completed; drain them.
    for (int done[2]; read(fds[0], done, sizeof done) == sizeof done;) {
      lastKey = done[0];
      lastRound = done[1];
    }
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    ASSERT_GT(reports, 0);

    // Checked before the store opens the file, because its own recovery could hide the damage.
    ASSERT_EQ(pragmaText(path, "PRAGMA integrity_check"), "ok");
    LogCatcher log;
    ASSERT_TRUE(store.open(path));
    // A quiet open shows that the store saw nothing to repair. The message after the check is
    // built only on failure, when there is a first line to show.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // Every reported write is on disk. The one write in flight when the child died (the
    // key after the last reported one) may hold its old or its new value; all other keys
    // hold exactly what the order of writes says. A text is written after its number, so
    // it is never newer than the number.
    const int inFlightKey = (lastKey + 1) % kCrashKeys;
    // With key 2 of round 5 reported last, key 3 of round 5 is in flight; after key 7 of round 5
    // it is key 0 of round 6.
    const int inFlightRound = lastKey + 1 == kCrashKeys ? lastRound + 1 : lastRound;
    auto textOf = [](int round) { return "round " + std::to_string(round); };
    for (int k = 0; k < kCrashKeys; ++k) {
      // Keys after the last reported one still hold the round before. If a child that began at
      // round 3 last reported key 2 of round 5, keys 0 to 2 hold 5 and keys 3 to 7 hold 4, though
      // key 3 may already hold 5.
      int expected = lastRound - 1;
      std::string expectedText = textOf(lastRound - 1);
      if (k <= lastKey) {
        expected = lastRound;
        expectedText = textOf(lastRound);
      } else if (lastRound == startRound) {  // not yet written by this child
        // In the child's first round there is no earlier round of its own, so the key keeps what
        // the previous attempt left.
        expected = previousInt[k];
        expectedText = previousText[k];
      }
      int got = store.getIntegerForKey("key" + std::to_string(k), -1);
      std::string text = store.getStringForKey("text" + std::to_string(k), "none");
      if (k == inFlightKey) {
        EXPECT_TRUE(got == expected || got == inFlightRound) << "key" << k << " = " << got;
        // The new text is accepted only beside the new number. Number 5 with the text of round 4
        // is a write cut in half, but number 4 with the text of round 5 would mean the order was
        // lost.
        EXPECT_TRUE(text == expectedText || (got == inFlightRound && text == textOf(inFlightRound)))
            << text;
      } else {
        EXPECT_EQ(got, expected) << "key" << k;
        EXPECT_EQ(text, expectedText) << "text" << k;
      }
      // Keeps what was read, not what was expected, because the key in flight may have gone either
      // way.
      previousInt[k] = got;
      previousText[k] = text;
    }
    // The write in flight can carry at most lastRound + 1. After a last report of round 5 it may
    // have left a 6, so the next child starts at 7.
    startRound = lastRound + 2;  // the next child's rounds stay distinguishable
  }
}

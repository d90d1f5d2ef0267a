// Runs the built sprout-cli on temporary stores and checks what it prints and returns.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <jansson.h>

#include "tests/emulator.h"

extern char** environ;

namespace {

struct Result {
  int code = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sprout-cli-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    store_ = dir_ + "/store.db";
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs sprout-cli with the arguments, in a copy of this process's environment changed by
  // `env`: "NAME=value" sets a variable, a bare "NAME" removes it.
  Result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argStore = test_emulator::argv(SPROUT_CLI);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      bool replaced = false;
      for (const auto& change : env) replaced |= nameOf(change) == nameOf(*e);
      if (!replaced) envStore.emplace_back(*e);
    }
    for (const auto& change : env)
      if (change.find('=') != std::string::npos) envStore.push_back(change);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const std::string outPath = dir_ + "/stdout", errPath = dir_ + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Result r;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << SPROUT_CLI;
      return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
  }

  Result store(std::vector<std::string> args) {
    args.insert(args.begin(), {"store", "--store", store_});
    return run(args);
  }

  bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
  }

  std::string dir_, store_;
};

// The printed JSON, parsed; fails the test when it is not JSON.
struct Json {
  explicit Json(const std::string& text) {
    json_error_t error;
    root = json_loads(text.c_str(), JSON_DECODE_ANY, &error);
    if (!root) ADD_FAILURE() << "not JSON: " << text << " (" << error.text << ")";
  }
  ~Json() { json_decref(root); }
  json_t* operator[](const char* key) const { return root ? json_object_get(root, key) : nullptr; }
  json_t* root = nullptr;
};

long long intOf(json_t* v) {
  EXPECT_TRUE(v && json_is_integer(v));
  return v ? json_integer_value(v) : -999;
}

bool boolOf(json_t* v) {
  EXPECT_TRUE(v && json_is_boolean(v));
  return v && json_is_true(v);
}

TEST_F(CliTest, StoreSetGetListRoundTrip) {
  ASSERT_EQ(store({"set", "maxlevel", "17"}).code, 0);
  ASSERT_EQ(store({"set", "music", "false"}).code, 0);
  ASSERT_EQ(store({"set", "User_goldNumber", "-40"}).code, 0);
  ASSERT_EQ(store({"set", "isonequxiao", "true"}).code, 0);

  Result got = store({"get", "maxlevel"});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.out, "17\n");
  EXPECT_EQ(store({"get", "music"}).out, "false\n");

  Result list = store({"list"});
  ASSERT_EQ(list.code, 0) << list.err;
  Json json(list.out);
  ASSERT_TRUE(json_is_object(json.root));
  EXPECT_EQ(json_object_size(json.root), 4u);
  EXPECT_EQ(intOf(json["maxlevel"]), 17);
  EXPECT_EQ(intOf(json["User_goldNumber"]), -40);
  EXPECT_FALSE(boolOf(json["music"]));
  EXPECT_TRUE(boolOf(json["isonequxiao"]));

  // The option may also follow the action; a later set replaces the value and its type.
  ASSERT_EQ(run({"store", "set", "music", "7", "--store", store_}).code, 0);
  EXPECT_EQ(run({"store", "get", "--store=" + store_, "music"}).out, "7\n");
}

TEST_F(CliTest, StoreErrorsGoToStderrWithCode2) {
  ASSERT_EQ(store({"set", "life", "3"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;  // part of what stderr must say
  };
  const Case cases[] = {
      {{"store", "--store", store_, "get", "nope"}, "no key"},
      {{"store", "--store", store_, "set", "life", "1.5"}, "integer"},
      {{"store", "--store", store_, "set", "life", "99999999999"}, "integer"},
      {{"store", "--store", store_, "set", "life", "TRUE"}, "integer"},
      {{"store", "--store", store_, "set", "life"}, "usage"},
      {{"store", "--store", store_, "get"}, "usage"},
      {{"store", "--store", store_, "list", "extra"}, "no arguments"},
      {{"store", "--store", store_, "drop", "life"}, "unknown store action"},
      {{"store", "--store"}, "--store needs a FILE"},
      {{"store", "--store", dir_ + "/missing.db", "list"}, "no store at"},
      {{"store", "--store", dir_, "list"}, "not a store file"},
      {{"store"}, "usage"},
      {{"frobnicate"}, "unknown command"},
      {{}, "usage"},
  };
  for (const Case& c : cases) {
    Result r = run(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, 2) << shown;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "-> " << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_FALSE(exists(dir_ + "/missing.db")) << "reading never creates a store";
  EXPECT_EQ(store({"get", "life"}).out, "3\n") << "failed sets changed nothing";
}

// A tester who only looks at a damaged store must be told so and find his file as it was:
// the commands that only read never move it aside or put a fresh store in its place.
TEST_F(CliTest, CommandsThatOnlyLookReportADamagedStoreAndChangeNothing) {
  const std::string garbage = std::string(4096, 'Z') + "not a database";
  {
    std::ofstream(store_, std::ios::binary) << garbage;
  }
  auto folder = [this]() {
    std::string names;
    for (const char* n : {"store.db", "store.db-wal", "store.db-shm", "store.db.corrupt-1"})
      if (exists(dir_ + "/" + n)) names += std::string(n) + " ";
    return names;
  };
  const std::vector<std::vector<std::string>> looks = {
      {"store", "--store", store_, "list"},
      {"store", "--store", store_, "get", "maxlevel"},
      {"bot", "--level", "3", "--games", "1", "--store", store_},
      {"show", "--level", "3", "--store", store_},
  };
  for (const auto& args : looks) {
    Result r = run(args);
    EXPECT_EQ(r.code, 2) << args[0] << " " << r.out;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(store_), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(folder(), "store.db ") << args[0];
    EXPECT_EQ(slurp(store_), garbage) << args[0];
  }
  // A folder in the store's place is not a store, and stays a folder.
  const std::string folderStore = dir_ + "/folder.db";
  ASSERT_EQ(::mkdir(folderStore.c_str(), 0755), 0);
  Result r = run({"store", "--store", folderStore, "list"});
  EXPECT_EQ(r.code, 2);
  struct stat info {};
  EXPECT_TRUE(::stat(folderStore.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
  // Writing is what repairs: set moves the damaged file aside and starts a store.
  ASSERT_EQ(store({"set", "maxlevel", "4"}).code, 0);
  EXPECT_TRUE(exists(store_ + ".corrupt-1"));
  EXPECT_EQ(store({"get", "maxlevel"}).out, "4\n");
}

// bot and play keep the games' settings stores in a folder of their own under TMPDIR; a
// Ctrl-C or a kill used to leave it behind. Now the signal removes it and the program dies
// of that signal as before.
TEST_F(CliTest, StoppedByASignalBotAndPlayLeaveNoTemporaryFolder) {
  const std::string tmp = dir_ + "/tmp";
  ASSERT_EQ(::mkdir(tmp.c_str(), 0755), 0);
  std::string manyMoves;
  for (int i = 0; i < 300; ++i) manyMoves += "0,0,d;";
  const std::vector<std::vector<std::string>> commands = {
      {"bot", "--level", "30", "--games", "5000", "--jobs", "2", "--seed", "1"},
      {"play", "--level", "3", "--every-frame", "--moves", manyMoves},
  };
  auto entries = [&tmp]() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(tmp.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          names.push_back(e->d_name);
      ::closedir(d);
    }
    return names;
  };
  // Stopped at once when its folder shows (the folder is made and noted down with the stop
  // signals held back, so there is no moment in which a stop leaves it), and while playing.
  const std::vector<std::pair<int, int>> stops = {{SIGINT, 0}, {SIGTERM, 20000}};
  for (const auto& args : commands) {
    for (const auto& [sig, after] : stops) {
      std::vector<std::string> argStore = {SPROUT_CLI};
      argStore.insert(argStore.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : argStore) argv.push_back(a.data());
      argv.push_back(nullptr);
      std::vector<std::string> envStore = {"TMPDIR=" + tmp, "SPROUT_LOG=quiet"};
      for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) envStore.emplace_back(*e);
      std::vector<char*> envp;
      for (auto& e : envStore) envp.push_back(e.data());
      envp.push_back(nullptr);
      // As from a terminal: the signals at their defaults, whatever this process inherited.
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      sigset_t defaults;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGINT);
      sigaddset(&defaults, SIGTERM);
      posix_spawnattr_setsigdefault(&attr, &defaults);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data()), 0);
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attr);
      for (int i = 0; i < 5000 && entries().empty(); ++i) ::usleep(1000);
      EXPECT_EQ(entries().size(), 1u) << args[0];
      if (after > 0) ::usleep(after);
      ::kill(pid, sig);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
          << args[0] << " signal " << sig << " status " << status;
      std::string left;
      for (const std::string& name : entries()) left += name + " ";
      EXPECT_EQ(left, "") << args[0] << " signal " << sig;
    }
  }
}

TEST_F(CliTest, WithoutStoreOptionItUsesTheGamesOwnStore) {
  // The desktop game keeps its store in the user's data folder.
  const std::string data = dir_ + "/data";
  const std::vector<std::string> env = {"SPROUT_DATA_DIR=" + data, "SPROUT_STORE", "XDG_DATA_HOME"};
  Result set = run({"store", "set", "carlevel", "9"}, env);
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(exists(data + "/settings.db"));
  EXPECT_EQ(run({"store", "get", "carlevel"}, env).out, "9\n");
  Result lives = run({"lives", "--now", "2024-01-01 12:00:00"}, env);
  ASSERT_EQ(lives.code, 0) << lives.err;
  EXPECT_EQ(run({"store", "get", "maxlife"}, env).out, "5\n");
}

TEST_F(CliTest, LivesFirstLaunchThenARestartTenMinutesLater) {
  Result first = run({"lives", "--store", store_, "--now", "2024-03-31 23:55:00"});
  ASSERT_EQ(first.code, 0) << first.err;
  {
    Json json(first.out);
    EXPECT_EQ(intOf(json["life"]), 5);
    EXPECT_EQ(intOf(json["maxlife"]), 5);
    EXPECT_EQ(intOf(json["maxLife"]), 8);
    EXPECT_EQ(intOf(json["timenow"]), 0);
    EXPECT_TRUE(boolOf(json["istimeone"]));
  }
  // Two levels started, then the app is closed; it opens again past midnight into April.
  ASSERT_EQ(store({"set", "life", "1"}).code, 0);
  Result second = run({"lives", "--store", store_, "--now", "2024-04-01 00:05:30"});
  ASSERT_EQ(second.code, 0) << second.err;
  Json json(second.out);
  EXPECT_EQ(intOf(json["life"]), 3) << "630 s away: two lives";
  EXPECT_EQ(intOf(json["maxlife"]), 8) << "the second launch reads the stored 5 as 8";
  EXPECT_EQ(intOf(json["maxLife"]), 8);
  EXPECT_EQ(intOf(json["timenow"]), 30);
  EXPECT_TRUE(boolOf(json["istimeone"]));
  EXPECT_EQ(store({"get", "day"}).out, "1\n");
  EXPECT_EQ(store({"get", "timenow"}).out, "30\n");
}

TEST_F(CliTest, LivesWithAClockSetBackFillsLivesAndEndsTheUnlimitedMode) {
  ASSERT_EQ(run({"lives", "--store", store_, "--now", "2024-06-05 10:00:00"}).code, 0);
  ASSERT_EQ(store({"set", "life", "0"}).code, 0);
  ASSERT_EQ(store({"set", "istimeone", "false"}).code, 0);
  ASSERT_EQ(store({"set", "timenow", "600"}).code, 0);
  Result r = run({"lives", "--store", store_, "--now", "2019-06-05 10:00:00"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json json(r.out);
  EXPECT_EQ(intOf(json["life"]), 8);
  EXPECT_EQ(intOf(json["timenow"]), 0);
  EXPECT_TRUE(boolOf(json["istimeone"]));
}

TEST_F(CliTest, LivesRefusesTimesThatAreNotRealLocalTimes) {
  for (const char* bad : {"2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-04-31 00:00:00",
                          "2024-01-01 24:00:00", "2024-01-01 10:60:00", "2024-1-01 10:00:00",
                          "2024-01-01T10:00:00", "2024-01-01 10:00:00 ", "yesterday", ""}) {
    Result r = run({"lives", "--store", store_, "--now", bad});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--now"), std::string::npos) << bad << ": " << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
  EXPECT_FALSE(exists(store_)) << "a refused run leaves no store behind";
  Result r = run({"lives", "--store", store_, "--now"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(run({"lives", "--store", store_, "extra"}).code, 2);
}

}  // namespace

TEST_F(CliTest, BotGamesStartFromTheSameProgressAndLeaveTheStoreAlone) {
  // Progress a player has: level 30 reached and some gold.
  ASSERT_EQ(store({"set", "maxlevel", "30"}).code, 0);
  ASSERT_EQ(store({"set", "User_goldNumber", "250"}).code, 0);
  const std::string before = store({"list"}).out;

  // Several games at once or one after another: the same games, the same figures.
  Result one = run({"bot", "--level", "12", "--games", "6", "--seed", "4", "--store", store_});
  Result four = run(
      {"bot", "--level", "12", "--games", "6", "--seed", "4", "--store", store_, "--jobs", "4"});
  ASSERT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(four.code, 0) << four.err;
  EXPECT_EQ(four.out, one.out);
  Json json(one.out);
  EXPECT_EQ(intOf(json["games"]), 6);
  EXPECT_EQ(intOf(json["crashed"]), 0);
  json_t* starWins = json["star_wins"];
  ASSERT_TRUE(starWins && json_is_array(starWins) && json_array_size(starWins) == 3);
  long long wins = 0;
  for (size_t i = 0; i < 3; ++i) wins += intOf(json_array_get(starWins, i));
  // A win below the first threshold earns no star (the thresholds leave about one win in
  // twenty there): the wins with stars are some of the wins, never more.
  EXPECT_LE(wins, intOf(json["wins"]));
  EXPECT_GT(wins, 0);

  // The games played on copies: the player's progress is as it was, and a store that is not
  // there is an error rather than a new store.
  EXPECT_EQ(store({"list"}).out, before);
  Result missing = run({"bot", "--level", "12", "--games", "1", "--store", dir_ + "/none.db"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no store at"), std::string::npos) << missing.err;
  EXPECT_FALSE(exists(dir_ + "/none.db"));
  for (const char* jobs : {"0", "x", "999"}) {
    Result bad = run({"bot", "--level", "12", "--jobs", jobs});
    EXPECT_EQ(bad.code, 2) << jobs;
    EXPECT_NE(bad.err.find("--jobs"), std::string::npos) << bad.err;
  }
}

// A 9 × 9 board of three kinds refills into new lines faster than its merges take them away:
// the board never rests after a swap. The bot counts such games as endless (not stuck), the
// report shows them, and the command fails so that a designer's script stops there; a level of
// five kinds on the same board plays to its end and leaves the exit status alone.
TEST_F(CliTest, BotEndlessCascadesAreCountedReportedAndFailTheRun) {
  const std::string data = dir_ + "/levels";
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((data + "/maps").c_str(), 0755), 0);
  std::string cells;
  for (int i = 0; i < 81; ++i) cells += i ? ",0" : "0";
  const std::string tmx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\""
      " renderorder=\"right-down\" width=\"9\" height=\"9\" tilewidth=\"78\" tileheight=\"78\">\n"
      " <tileset firstgid=\"1\" name=\"cells\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"1\""
      " columns=\"1\"><image source=\"cell.png\" width=\"78\" height=\"78\"/></tileset>\n"
      " <layer id=\"1\" name=\"board\" width=\"9\" height=\"9\"><data encoding=\"csv\">" +
      cells + "</data></layer>\n <objectgroup id=\"2\" name=\"obj\"/>\n</map>\n";
  std::ofstream(data + "/maps/level40.tmx") << tmx;
  std::ofstream(data + "/maps/level41.tmx") << tmx;
  auto entry = [](int level, const char* kinds) {
    return "<key>" + std::to_string(level) +
           "</key><dict><key>type</key><string>1</string><key>witch</key><string>0</string>"
           "<key>conditionnumber</key><string>1</string><key>condition</key>"
           "<string>0:100000</string><key>move</key><string>10</string><key>show</key><string>" +
           kinds + "</string><key>star</key><string>1000:2000:3000</string></dict>";
  };
  std::ofstream(data + "/target.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      << entry(40, "34:33:33:0:0:0") << entry(41, "20:20:20:20:20:0") << "</dict></plist>\n";

  Result endless = run({"bot", "--level", "40", "--games", "2", "--data", data});
  EXPECT_EQ(endless.code, 1) << endless.err;
  {
    Json json(endless.out);
    EXPECT_EQ(intOf(json["games"]), 2);
    EXPECT_EQ(intOf(json["endless"]), 2);
    EXPECT_EQ(intOf(json["stuck"]), 0);
  }
  EXPECT_NE(endless.err.find("no rest 300 s after a swap"), std::string::npos) << endless.err;
  EXPECT_NE(endless.err.find("level 40: 2 endless games"), std::string::npos) << endless.err;

  Result calm = run({"bot", "--level", "41", "--games", "2", "--data", data});
  EXPECT_EQ(calm.code, 0) << calm.err;
  {
    Json json(calm.out);
    EXPECT_EQ(intOf(json["endless"]), 0);
    EXPECT_EQ(intOf(json["stuck"]), 0);
  }

  // The whole report is still written, with the count in its own column, before the run fails.
  const std::string csv = dir_ + "/report.csv", md = dir_ + "/report.md";
  Result all = run({"bot", "--all", "--games", "1", "--data", data, "--csv", csv, "--md", md});
  EXPECT_EQ(all.code, 1) << all.err;
  EXPECT_NE(all.err.find("endless games on level 40\n"), std::string::npos) << all.err;
  const std::string table = slurp(csv);
  EXPECT_EQ(table.rfind("level,games,wins,win_rate,stuck,endless,crashed,", 0), 0u) << table;
  EXPECT_NE(table.find("\n40,1,0,0.000,0,1,0,0,"), std::string::npos) << table;
  EXPECT_NE(table.find("\n41,1,0,0.000,0,0,0,0,"), std::string::npos) << table;
  EXPECT_NE(slurp(md).find("Levels with endless games (the refill makes lines without end): 1."),
            std::string::npos);
}

namespace {

// The rows of a CSV file, each split at its commas.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// A catalogue of three levels, as the shipped one has them; the others cannot be started.
const char* kThreeLevels = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>1</key><dict><key>type</key><string>1</string><key>witch</key><string>0</string>
<key>conditionnumber</key><string>3</string><key>condition</key><string>0:8,1:8,2:8</string>
<key>move</key><string>20</string><key>show</key><string>25:25:25:25:0:0</string>
<key>star</key><string>38000:49000:77000</string></dict>
<key>2</key><dict><key>type</key><string>1</string><key>witch</key><string>0</string>
<key>conditionnumber</key><string>2</string><key>condition</key><string>2:14,3:10</string>
<key>move</key><string>28</string><key>show</key><string>25:25:25:25:0:0</string>
<key>star</key><string>57000:105000:115000</string></dict>
<key>3</key><dict><key>type</key><string>1</string><key>witch</key><string>0</string>
<key>conditionnumber</key><string>2</string><key>condition</key><string>3:16,2:12</string>
<key>move</key><string>21</string><key>show</key><string>25:25:25:25:0:0</string>
<key>star</key><string>47000:95000:110000</string></dict>
</dict></plist>
)";

}  // namespace

// The report of both policies: each plays the same games, greedy's figures are exactly those a
// greedy run gives, and the target policy's stand beside them, as a target run gives them.
TEST_F(CliTest, BotReportPutsBothPoliciesSideBySide) {
  const std::string data = dir_ + "/levels";
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  std::ofstream(data + "/target.plist") << kThreeLevels;
  auto report = [&](const std::string& name, const std::vector<std::string>& policy) {
    std::vector<std::string> args = {"bot",     "--all",
                                     "--games", "3",
                                     "--seed",  "5",
                                     "--jobs",  "2",
                                     "--data",  data,
                                     "--csv",   dir_ + "/" + name + ".csv",
                                     "--md",    dir_ + "/" + name + ".md"};
    args.insert(args.end(), policy.begin(), policy.end());
    Result r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return std::make_pair(csvRows(slurp(dir_ + "/" + name + ".csv")),
                          slurp(dir_ + "/" + name + ".md"));
  };
  const auto [both, bothMd] = report("both", {});
  const auto [greedy, greedyMd] = report("greedy", {"--policy", "greedy"});
  const auto [target, targetMd] = report("target", {"--policy", "target"});
  ASSERT_EQ(both.size(), 121u);
  ASSERT_EQ(greedy.size(), 121u);
  ASSERT_EQ(target.size(), 121u);
  const std::vector<std::string> side = {"target_wins",
                                         "target_win_rate",
                                         "target_stuck",
                                         "target_endless",
                                         "target_crashed",
                                         "target_stars_mean",
                                         "target_moves_left_mean",
                                         "target_moves_played_mean"};
  const std::vector<std::string> from = {
      "wins",    "win_rate",   "stuck",           "endless",
      "crashed", "stars_mean", "moves_left_mean", "moves_played_mean"};
  const size_t n = greedy[0].size();
  ASSERT_EQ(both[0].size(), n + side.size());
  auto column = [](const std::vector<std::string>& header, const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  for (size_t i = 0; i < side.size(); ++i) EXPECT_EQ(both[0][n + i], side[i]);
  for (size_t row = 0; row < both.size(); ++row) {
    SCOPED_TRACE("CSV row " + std::to_string(row));
    ASSERT_EQ(both[row].size(), n + side.size());
    EXPECT_EQ(std::vector<std::string>(both[row].begin(), both[row].begin() + n), greedy[row]);
    if (row == 0) continue;
    for (size_t i = 0; i < side.size(); ++i)
      EXPECT_EQ(both[row][n + i], target[row][column(target[0], from[i])]) << side[i];
  }
  // The three levels were played by both, to their ends.
  for (size_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(greedy[row][column(greedy[0], "games")], "3");
    EXPECT_EQ(target[row][column(target[0], "games")], "3");
    EXPECT_EQ(target[row][column(target[0], "crashed")], "0");
    EXPECT_EQ(target[row][column(target[0], "stuck")], "0");
  }
  EXPECT_NE(bothMd.find("| level | win rate | target | stuck |"), std::string::npos) << bothMd;
  EXPECT_NE(bothMd.find("mean win rate | target | difference |"), std::string::npos);
  EXPECT_EQ(greedyMd.find("| target |"), std::string::npos);
  EXPECT_NE(targetMd.find("--policy target"), std::string::npos);

  Result one = run({"bot", "--level", "2", "--games", "2", "--policy", "target", "--data", data});
  ASSERT_EQ(one.code, 0) << one.err;
  Json json(one.out);
  ASSERT_TRUE(json["policy"] && json_is_string(json["policy"]));
  EXPECT_STREQ(json_string_value(json["policy"]), "target");
  for (const char* bad : {"careful", "Target"}) {
    Result r = run({"bot", "--level", "2", "--policy", bad});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--policy"), std::string::npos) << r.err;
  }
}

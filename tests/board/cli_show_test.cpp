// sprout-cli show: the same seed gives the same board, and a designer's map given with
// --data shows exactly its pieces plus the random fill.
#include <gtest/gtest.h>
#include <jansson.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/plist.h"
#include "tests/board/board_fixture.h"
#include "tests/emulator.h"
#include "tests/temp_dir.h"

namespace {

// The program this build made (CMake builds it before this test).
std::string cliPath() { return SPROUT_CLI; }

// The code stays -1 when the command could not be started or did not end by a normal exit, so such
// a run matches neither the 0 nor the 2 that the tests expect.
struct CliRun {
  int code = -1;
  std::string out;
};

// Runs the program through the shell and collects its standard output; standard error is dropped,
// so log lines cannot mix with the JSON. The arguments and the folder go into the command
// unquoted, so neither may hold spaces inside one value. Runs given the same folder share one
// cli.db.
CliRun run(const std::string& args, const std::string& storeDir) {
  CliRun r;
  const std::string cmd = test_emulator::command(cliPath()) + " " + args + " --store " + storeDir +
                          "/cli.db 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // The output has been read to its end before pclose waits for the child; waiting first could
  // block on a child whose output overfills the pipe. The wait status is packed, so the exit code
  // must be taken out of it with the macros.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using test_support::TempDir;

}  // namespace

// Runs a and b differ in nothing but time: b starts on the store file a has already used, so equal
// output also shows that nothing a left there changes the board. Run c changes the seed alone.
TEST(CliShow, SameSeedPrintsTheSameBoard) {
  ASSERT_TRUE(std::filesystem::exists(cliPath())) << "sprout-cli is not built: " << cliPath();
  TempDir tmp("sprout-show");
  // The shipped level 1 when it is there; a level of our own otherwise.
  std::string data;
  if (!std::filesystem::exists(std::string(SPROUT_AUTHORED_ASSETS) + "/maps/level1.tmx")) {
    std::filesystem::create_directories(tmp.path() + "/maps");
    // The stream is a temporary, so it is flushed and closed at the semicolon, before the program
    // is started to read the file. The other files written this way rely on the same thing.
    std::ofstream(tmp.path() + "/maps/level1.tmx") << board_test::tmxText(8, 7, {});
    engine::ValueMap catalogue;
    catalogue["1"] = board_test::LevelEntry{}.toDict();
    std::ofstream(tmp.path() + "/target.plist") << engine::writePlist(engine::Value(catalogue));
    data = " --data " + tmp.path();
  }
  const CliRun a = run("show --level 1 --seed 7" + data, tmp.path());
  const CliRun b = run("show --level 1 --seed 7" + data, tmp.path());
  const CliRun c = run("show --level 1 --seed 8" + data, tmp.path());
  // Without this check two failed runs that both printed nothing would count as the same board.
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out) << "another seed, another board";
  json_error_t err;
  json_t* root = json_loads(a.out.c_str(), 0, &err);
  ASSERT_NE(root, nullptr) << err.text;
  EXPECT_EQ(json_integer_value(json_object_get(root, "level")), 1);
  const int rows = static_cast<int>(json_integer_value(json_object_get(root, "rows")));
  const int cols = static_cast<int>(json_integer_value(json_object_get(root, "cols")));
  EXPECT_EQ(json_array_size(json_object_get(root, "cells")), static_cast<size_t>(rows * cols));
  // Only presence is checked. A missing key gives a null pointer, while a key whose value is JSON
  // null gives a real json_t, so a null value passes.
  for (const char* key : {"moves", "score", "stars", "thief", "star_thresholds", "weights",
                          "target_type", "collect", "shapes", "shapes_done"})
    EXPECT_NE(json_object_get(root, key), nullptr) << key;
  // Only root is owned here. The values taken from it with json_object_get are borrowed and must
  // not be used after this line.
  json_decref(root);
}

// Of the 12 cells the map fixes four: vegetable 23 at (0, 0), hole 0 at (1, 1), stone 68 at (3, 2)
// and ice 71 at (2, 0). The hole and the stone hold no piece, the ice has one filled in under it,
// so nine cells get a random vegetable.
TEST(CliShow, DesignersMapShowsItsPiecesAndTheFill) {
  ASSERT_TRUE(std::filesystem::exists(cliPath())) << "sprout-cli is not built: " << cliPath();
  TempDir tmp("sprout-show");
  std::filesystem::create_directories(tmp.path() + "/maps");
  const int rows = 4;
  using board_test::cellObject;
  std::ofstream(tmp.path() + "/maps/level5.tmx")
      << board_test::tmxText(rows, 3,
                             {cellObject(rows, 0, 0, 23), cellObject(rows, 1, 1, 0),
                              cellObject(rows, 3, 2, 68), cellObject(rows, 2, 0, 71)});
  engine::ValueMap catalogue;
  board_test::LevelEntry entry;
  entry.move = "17";
  catalogue["5"] = entry.toDict();
  std::ofstream(tmp.path() + "/target.plist") << engine::writePlist(engine::Value(catalogue));

  const CliRun r = run("show --level 5 --seed 3 --data " + tmp.path(), tmp.path());
  ASSERT_EQ(r.code, 0);
  json_error_t err;
  json_t* root = json_loads(r.out.c_str(), 0, &err);
  ASSERT_NE(root, nullptr) << err.text;
  EXPECT_EQ(json_integer_value(json_object_get(root, "rows")), rows);
  EXPECT_EQ(json_integer_value(json_object_get(root, "cols")), 3);
  EXPECT_EQ(json_integer_value(json_object_get(root, "moves")), 17);
  json_t* cells = json_object_get(root, "cells");
  ASSERT_EQ(json_array_size(cells), 12u);
  int mapped = 0;
  for (size_t i = 0; i < 12; ++i) {
    json_t* cell = json_array_get(cells, i);
    const int row = static_cast<int>(json_integer_value(json_object_get(cell, "row")));
    const int col = static_cast<int>(json_integer_value(json_object_get(cell, "col")));
    EXPECT_EQ(static_cast<int>(i), row * 3 + col) << "row 0 first, then by column";
    json_t* piece = json_object_get(cell, "piece");
    json_t* obstacle = json_object_get(cell, "obstacle");
    // The vegetable is found by its code, not its cell. The fill makes only codes ending in 1, so
    // 23 must come from the map; a null piece reads as 0 and goes on to the other branches.
    if (json_integer_value(piece) == 23) {
      // The map's vegetable: at (0, 0), unless a dead start board was reshuffled.
      ++mapped;
      EXPECT_EQ(json_integer_value(json_object_get(cell, "grade")), 3);
      EXPECT_TRUE(json_is_null(obstacle));
    } else if (row == 1 && col == 1) {
      EXPECT_TRUE(json_is_null(piece));
      EXPECT_EQ(json_integer_value(obstacle), 0);
    } else if (row == 3 && col == 2) {
      EXPECT_TRUE(json_is_null(piece));
      EXPECT_EQ(json_integer_value(obstacle), 68);
    } else {
      // The type is checked first because json_integer_value gives 0 for anything that is not an
      // integer. The last digit of a code is its grade: 23 is grade 3, and a filled piece such as
      // 41 leaves 1.
      ASSERT_TRUE(json_is_integer(piece)) << row << "," << col;
      EXPECT_EQ(json_integer_value(piece) % 10, 1) << "the random fill makes grade-1 vegetables";
      if (row == 2 && col == 0)
        EXPECT_EQ(json_integer_value(obstacle), 71);
      else
        EXPECT_TRUE(json_is_null(obstacle));
    }
  }
  // The loop alone would accept a random vegetable in place of a lost 23, and would accept 23
  // twice; the count rules out both.
  EXPECT_EQ(mapped, 1);
  json_decref(root);
}

// Level 9 has a catalogue entry, so its failure comes from the cut-off map; level 8 has neither.
// The other runs give a level above 120, no level at all, and a data folder that does not exist. A
// run that crashed or never started would give another code than 2.
TEST(CliShow, ErrorsExitWithTwo) {
  ASSERT_TRUE(std::filesystem::exists(cliPath())) << "sprout-cli is not built: " << cliPath();
  TempDir tmp("sprout-show");
  std::filesystem::create_directories(tmp.path() + "/maps");
  std::ofstream(tmp.path() + "/maps/level9.tmx") << "<map";
  engine::ValueMap catalogue;
  catalogue["9"] = board_test::LevelEntry{}.toDict();
  std::ofstream(tmp.path() + "/target.plist") << engine::writePlist(engine::Value(catalogue));
  EXPECT_EQ(run("show --level 9 --data " + tmp.path(), tmp.path()).code, 2) << "broken map";
  EXPECT_EQ(run("show --level 8 --data " + tmp.path(), tmp.path()).code, 2) << "no entry";
  EXPECT_EQ(run("show --level 121", tmp.path()).code, 2);
  EXPECT_EQ(run("show", tmp.path()).code, 2);
  EXPECT_EQ(run("show --level 1 --data " + tmp.path() + "/nowhere", tmp.path()).code, 2);
}

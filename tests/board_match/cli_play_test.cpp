// sprout-cli play: swaps played through the real touch handlers on a designer's level, one
// JSON line per move with the board, the move's index, whether it went ahead and its sounds.
#include <gtest/gtest.h>
#include <jansson.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/plist.h"
#include "tests/board/board_fixture.h"
#include "tests/emulator.h"
#include "tests/temp_dir.h"

namespace {

// The program this build made (CMake builds it before this test).
std::string cliPath() { return SPROUT_CLI; }

// The code stays -1 when the command could not be started or did not exit normally, so it matches
// neither the 0 nor the 2 that the tests expect.
struct PlayRun {
  int code = -1;
  std::vector<std::string> lines;
};

// Runs the program through a shell, so args must carry their own quotes around blanks and
// semicolons. Error output is discarded, which leaves only the JSON lines to collect.
PlayRun play(const std::string& args) {
  PlayRun r;
  FILE* p =
      popen((test_emulator::command(cliPath()) + " play " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // The output has been read to its end by now, so the child cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  // getline drops the line breaks, and a final one adds no empty entry, so no output at all gives
  // zero lines.
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

// A temporary data folder with the two files a level needs: its map and its entry in target.plist.
// Each writeLevel call replaces the plist with a catalogue of that one level.
class DataDir {
 public:
  DataDir() { std::filesystem::create_directories(path + "/maps"); }
  // A level whose every cell is placed (top row first, codes separated by blanks).
  void writeLevel(int level, const std::vector<std::vector<int>>& rowsTopFirst) {
    const int rows = static_cast<int>(rowsTopFirst.size());
    // The first row sets the width, so there must be at least one row and the others must be no
    // shorter.
    const int cols = static_cast<int>(rowsTopFirst[0].size());
    std::vector<board_test::MapObject> objects;
    for (int line = 0; line < rows; ++line)
      for (int col = 0; col < cols; ++col)
        objects.push_back(
            board_test::cellObject(rows, rows - 1 - line, col, rowsTopFirst[line][col]));
    // The unnamed stream closes at the end of the statement, so the map is completely written
    // before the program is run.
    std::ofstream(path + "/maps/level" + std::to_string(level) + ".tmx")
        << board_test::tmxText(rows, cols, objects);
    engine::ValueMap catalogue;
    catalogue[std::to_string(level)] = board_test::LevelEntry{}.toDict();
    std::ofstream(path + "/target.plist") << engine::writePlist(engine::Value(catalogue));
  }
  test_support::TempDir folder{"sprout-play-test"};
  // Must stay declared after folder, since members are initialised in declaration order and this
  // one reads from it.
  const std::string path = folder.path();
};

// Owns the parsed JSON of one output line and releases it in the destructor, so pass it by
// reference: a copy would release the same object twice. The pointer is null when the text does
// not parse.
struct Line {
  json_t* json = nullptr;
  explicit Line(const std::string& text) {
    json_error_t err;
    json = json_loads(text.c_str(), 0, &err);
  }
  ~Line() { json_decref(json); }
  // A missing key or a value that is not an integer reads as 0.
  long long integer(const char* key) const {
    return json_integer_value(json_object_get(json, key));
  }
  bool boolean(const char* key) const { return json_is_true(json_object_get(json, key)); }
  std::string text(const char* key) const {
    const char* v = json_string_value(json_object_get(json, key));
    return v ? v : "";
  }
  // A missing list gives an empty result, but every entry present must be a string.
  std::vector<std::string> sounds() const {
    std::vector<std::string> out;
    json_t* list = json_object_get(json, "sounds");
    for (size_t i = 0; i < json_array_size(list); ++i)
      out.push_back(json_string_value(json_array_get(list, i)));
    return out;
  }
  // The piece code on a cell, -1 for none.
  long long piece(int row, int col) const {
    json_t* cells = json_object_get(json, "cells");
    for (size_t i = 0; i < json_array_size(cells); ++i) {
      json_t* c = json_array_get(cells, i);
      if (json_integer_value(json_object_get(c, "row")) == row &&
          json_integer_value(json_object_get(c, "col")) == col) {
        // An empty cell gives -1, while a cell absent from the list gives -2 below, so the two
        // cases can be told apart in a failure.
        json_t* p = json_object_get(c, "piece");
        return json_is_integer(p) ? json_integer_value(p) : -1;
      }
    }
    return -2;
  }
};

}  // namespace

TEST(CliPlay, EachMoveReportsTheBoardWhetherItWentAheadAndItsSounds) {
  ASSERT_TRUE(std::filesystem::exists(cliPath())) << "sprout-cli is not built: " << cliPath();
  DataDir data;
  // The last move swaps the 11 at (1, 0) with the 1 at (0, 0) beneath it, and row 1 becomes 1 1 1
  // 31.
  data.writeLevel(30, {{21, 31, 41, 51},  //
                       {11, 1, 1, 31},
                       {1, 21, 41, 51}});
  // Swings back (no line either way); no partner past the left edge; lines up 1 1 1 on row 1
  // around the partner that came up.
  const PlayRun r =
      play("--level 30 --seed 5 --data " + data.path + " --moves \"2,0,d; 0,0,a; 1,0,s;\"");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  const Line swing(r.lines[0]), edge(r.lines[1]), good(r.lines[2]);
  ASSERT_NE(swing.json, nullptr) << r.lines[0];
  ASSERT_NE(good.json, nullptr) << r.lines[2];

  // Moves are numbered from 1, and refused ones count too, so the accepted swap is number 3.
  EXPECT_EQ(swing.integer("move"), 1);
  EXPECT_FALSE(swing.boolean("accepted"));
  // A refused swap costs nothing: the count stays at 20 through both refusals and drops to 19 with
  // the accepted move.
  EXPECT_EQ(swing.integer("moves"), 20);
  EXPECT_EQ(swing.integer("level"), 30);
  EXPECT_EQ(swing.piece(2, 0), 21);
  EXPECT_EQ(swing.piece(2, 1), 31);
  // Swap.mp3 sounds once on the way out and once on the way back. The move past the edge has only
  // the click, as no swap begins.
  EXPECT_EQ(swing.sounds(), (std::vector<std::string>{"Btn_click.mp3", "Swap.mp3", "Swap.mp3"}));
  EXPECT_EQ(swing.text("state"), "playing");
  EXPECT_FALSE(swing.boolean("reshuffled"));
  EXPECT_EQ(swing.integer("cascades"), 0);

  EXPECT_EQ(edge.integer("move"), 2);
  EXPECT_FALSE(edge.boolean("accepted"));
  EXPECT_EQ(edge.integer("moves"), 20);
  EXPECT_EQ(edge.sounds(), (std::vector<std::string>{"Btn_click.mp3"}));

  EXPECT_EQ(good.integer("move"), 3);
  EXPECT_TRUE(good.boolean("accepted"));
  EXPECT_EQ(good.integer("moves"), 19);
  const std::vector<std::string> sounds = good.sounds();
  // Only the first two sounds are checked by name; whatever the merge and refill play follows
  // them.
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], "Btn_click.mp3");
  EXPECT_EQ(sounds[1], "Swap.mp3");
}

TEST(CliPlay, BadMovesAreUsageErrors) {
  ASSERT_TRUE(std::filesystem::exists(cliPath())) << "sprout-cli is not built: " << cliPath();
  DataDir data;
  data.writeLevel(30, {{21, 31, 41}, {11, 1, 31}, {1, 21, 41}});
  // In order: no direction, an unknown direction, a row that is no number, an empty move between
  // two others, a row beyond 0 to 2, and a negative column.
  for (const char* moves : {"1,1", "1,1,x", "a,1,w", "1,1,w;;2,2,s", "5,0,w", "0,-1,d"}) {
    SCOPED_TRACE(moves);
    const PlayRun r = play("--level 30 --data " + data.path + " --moves \"" + moves + "\"");
    EXPECT_EQ(r.code, 2);
    // Even the valid 1,1,w before the empty move reports nothing: one bad move rejects the whole
    // list.
    EXPECT_TRUE(r.lines.empty());
  }
  EXPECT_EQ(play("--level 30 --data " + data.path).code, 2);  // no --moves
}

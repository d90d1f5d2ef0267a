// The refill in the real program: a move played with sprout-cli leaves no hole in the board.
// (This test program calls the refill directly; sprout-cli only reaches it through a merge,
// so it shows that the refill is part of every program that clears.)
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
#include "tests/board_clear/clear_fixture.h"
#include "tests/emulator.h"
#include "tests/temp_dir.h"

namespace {

// The program this build made (CMake builds it before this test).
std::string cliPath() { return SPROUT_CLI; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

}  // namespace

TEST(CliRefill, AMergePlayedInTheProgramIsRefilled) {
  const std::string cli = cliPath();
  ASSERT_TRUE(std::filesystem::exists(cli)) << "sprout-cli is not built: " << cli;
  test_support::TempDir folder("sprout-clear-cli");
  const std::string dir = folder.path();
  std::filesystem::create_directories(dir + "/maps");
  // Swapping (1, 3) to the left lines up three kind-0 vegetables on row 1.
  const std::vector<std::vector<int>> rows = {{21, 31, 41, 51, 21},
                                              {31, 41, 51, 21, 31},
                                              {41, 51, 21, 31, 41},
                                              {1, 1, 31, 1, 51},
                                              {51, 21, 41, 51, 21}};
  std::vector<board_test::MapObject> objects;
  for (int line = 0; line < 5; ++line)
    for (int col = 0; col < 5; ++col)
      objects.push_back(board_test::cellObject(5, 4 - line, col, rows[line][col]));
  std::ofstream(dir + "/maps/level1.tmx") << board_test::tmxText(5, 5, objects);
  engine::ValueMap catalogue;
  catalogue["1"] = clear_test::endlessEntry().toDict();
  std::ofstream(dir + "/target.plist") << engine::writePlist(engine::Value(catalogue));

  const std::string out = run(test_emulator::command(cli) + " play --level 1 --seed 3 --data " +
                              dir + " --moves \"1,3,a\"");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  json_error_t err;
  json_t* line = json_loads(out.c_str(), JSON_DISABLE_EOF_CHECK, &err);
  ASSERT_NE(line, nullptr) << out;
  EXPECT_TRUE(json_is_true(json_object_get(line, "accepted")));
  json_t* cells = json_object_get(line, "cells");
  ASSERT_EQ(json_array_size(cells), 25u);
  for (size_t i = 0; i < json_array_size(cells); ++i) {
    json_t* c = json_array_get(cells, i);
    EXPECT_TRUE(json_is_integer(json_object_get(c, "piece")))
        << "cell (" << json_integer_value(json_object_get(c, "row")) << ", "
        << json_integer_value(json_object_get(c, "col")) << ") is empty after the move";
  }
  json_decref(line);
}

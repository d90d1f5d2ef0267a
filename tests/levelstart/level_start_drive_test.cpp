// The level start dialog as a tester drives it: each script under tests/fixtures/levelstart
// plays one flow through sprout-cli drive, from the launch, and checks what it shows with its
// own expect lines; the checks a script cannot spell are made here on its output.
#include <cmath>
#include <string>
#include <vector>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::member;
using drive_test::okOf;
using drive_test::Result;
using drive_test::textOf;

class LevelStartDrive : public CliFixture {
 protected:
  Result play(const std::string& script) {
    return driveFile(std::string(SPROUT_TEST_FIXTURES) + "/levelstart/" + script);
  }

  // The first line of a command.
  static json_t* lineOf(const Result& r, const std::string& cmd) {
    for (const auto& line : r.lines)
      if (textOf(member(line.get(), "cmd")) == cmd) return line.get();
    return nullptr;
  }
  static double number(json_t* node, const char* name) {
    return json_number_value(member(node, name));
  }
};

TEST_F(LevelStartDrive, TheBombIsRememberedSpentAndPlaced) {
  const Result r = play("bomb.drive");
  ASSERT_EQ(r.code, 0) << r.out;
  // the tick sits on the bomb's slot, at its upper right
  json_t* tick = json_array_get(member(lineOf(r, "find \"tick_correct.png\""), "nodes"), 0);
  json_t* bomb = json_array_get(member(lineOf(r, "find \"btn/zd.png\""), "nodes"), 0);
  ASSERT_TRUE(tick && bomb);
  const double tx = number(tick, "x") + number(tick, "w") / 2;
  const double bx = number(bomb, "x") + number(bomb, "w") / 2;
  const double ty = number(tick, "y") + number(tick, "h") / 2;
  const double by = number(bomb, "y") + number(bomb, "h") / 2;
  EXPECT_GT(tx, bx);
  EXPECT_LT(tx - bx, 70);
  EXPECT_GT(ty, by);
  EXPECT_LT(ty - by, 70);
  // a bomb piece (code ending in 7) on the board
  json_t* cells = member(lineOf(r, "board"), "cells");
  int bombs = 0;
  for (size_t i = 0; i < json_array_size(cells); ++i) {
    json_t* piece = member(json_array_get(cells, i), "piece");
    if (json_is_integer(piece) && json_integer_value(piece) % 10 == 7) ++bombs;
  }
  EXPECT_EQ(bombs, 1);
}

TEST_F(LevelStartDrive, FlowsEndWhereTheyMust) {
  for (const char* script : {"heart.drive", "no_life.drive", "unlimited.drive", "level9.drive"}) {
    const Result r = play(script);
    EXPECT_EQ(r.code, 0) << script << "\n" << r.out;
  }
}

TEST_F(LevelStartDrive, Level21IntroducesThePotion) {
  const Result r = play("intro21.drive");
  EXPECT_EQ(r.code, 2) << r.out;  // the last find finds no bubble, as it must
  for (const auto& line : r.lines)
    if (!okOf(line.get())) {
      EXPECT_EQ(textOf(member(line.get(), "cmd")), "find \"starFrame3.png\"");
    }
}

TEST_F(LevelStartDrive, BackDuringTheFlightStillStartsTheLevel) {
  const Result r = play("back.drive");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.err.find("admeng EXIT"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("\"EXIT\""), std::string::npos);
}

}  // namespace

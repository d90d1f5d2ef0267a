// sprout-cli play's item moves and the boosters of play and show, through the built program.
#include <map>
#include <set>
#include <utility>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::member;
using drive_test::Result;
using drive_test::textOf;

class PlayItems : public CliFixture {
 protected:
  // A store with items unlocked up to `maxLevel` and `hammers` hammers.
  std::string store(int maxLevel, int hammers) {
    const std::string path = this->path("player.db");
    EXPECT_EQ(run({"store", "--store", path, "set", "maxlevel", std::to_string(maxLevel)}).code, 0);
    EXPECT_EQ(
        run({"store", "--store", path, "set", "User_hammerNumber", std::to_string(hammers)}).code,
        0);
    // A player this far has seen the guides of the levels played here (level 12's asks for
    // its magic wand before anything else).
    EXPECT_EQ(run({"store", "--store", path, "set", "showTip12", "true"}).code, 0);
    return path;
  }
};

std::vector<std::string> sounds(json_t* line) {
  std::vector<std::string> out;
  size_t i;
  json_t* s;
  json_array_foreach(member(line, "sounds"), i, s) out.push_back(textOf(s));
  return out;
}

TEST_F(PlayItems, AnItemIsTappedOnTheBarThenOnTheCellUntilTheStockRunsOut) {
  const Result r = run({"play", "--store", store(30, 2), "--level", "12", "--seed", "3", "--moves",
                        "hammer 3,3; hammer 4,4; hammer 5,5; 3,3,d"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 4u);
  for (int i : {0, 1}) {
    json_t* line = r.lines[i].get();
    EXPECT_EQ(textOf(member(line, "item")), "hammer");
    EXPECT_TRUE(json_is_true(member(line, "accepted"))) << i;
    const std::vector<std::string> s = sounds(line);
    ASSERT_GE(s.size(), 3u);
    // Two taps (each touch clicks), then the hammer's blow.
    EXPECT_EQ(s[0], "Btn_click.mp3");
    EXPECT_EQ(s[1], "Btn_click.mp3");
  }
  json_t* third = r.lines[2].get();
  EXPECT_FALSE(json_is_true(member(third, "accepted")));
  EXPECT_EQ(textOf(member(third, "reason")), "no hammer in stock");
  EXPECT_TRUE(sounds(third).empty());                    // refused before any touch
  EXPECT_EQ(member(r.lines[3].get(), "item"), nullptr);  // a swap after the items
}

TEST_F(PlayItems, ALockedItemIsRefusedAndABadItemMoveIsAnError) {
  const Result locked =
      run({"play", "--level", "12", "--seed", "3", "--moves", "wand 2,2;torch 2,2;jar 2,2"});
  ASSERT_EQ(locked.code, 0) << locked.err;
  for (const auto& line : locked.lines) {
    EXPECT_FALSE(json_is_true(member(line.get(), "accepted")));
    EXPECT_NE(textOf(member(line.get(), "reason")).find("locked"), std::string::npos);
  }
  for (const char* bad : {"spade 1,1", "hammer 1", "hammer a,b", "hammer"})
    EXPECT_EQ(run({"play", "--level", "12", "--moves", bad}).code, 2) << bad;
}

TEST_F(PlayItems, BoostersLandOnPlainVegetablesAndTheOutputSaysWhere) {
  const Result r =
      run({"show", "--level", "9", "--seed", "8", "--boosters", "cross,bomb,catalyst"});
  ASSERT_EQ(r.code, 0) << r.err;
  json_t* board = r.lines.at(0).get();
  std::map<std::pair<json_int_t, json_int_t>, json_int_t> pieces;
  size_t i;
  json_t* cell;
  json_array_foreach(member(board, "cells"), i, cell) {
    if (json_is_integer(member(cell, "piece")))
      pieces[{json_integer_value(member(cell, "row")), json_integer_value(member(cell, "col"))}] =
          json_integer_value(member(cell, "piece"));
  }
  std::set<std::string> names;
  std::set<std::pair<json_int_t, json_int_t>> cells;
  json_t* b;
  json_array_foreach(member(board, "boosters"), i, b) {
    const std::string name = textOf(member(b, "booster"));
    const std::pair<json_int_t, json_int_t> at{json_integer_value(member(b, "row")),
                                               json_integer_value(member(b, "col"))};
    names.insert(name);
    cells.insert(at);
    ASSERT_TRUE(pieces.count(at)) << name;
    const json_int_t code = pieces[at];
    // The catalyst is code 9; a bomb's last digit is 7, a cross's 8 (of the kind replaced).
    const json_int_t want = name == "catalyst" ? 9 : name == "bomb" ? 7 : 8;
    EXPECT_EQ(name == "catalyst" ? code : code % 10, want) << name << " on piece " << code;
  }
  EXPECT_EQ(names, (std::set<std::string>{"bomb", "catalyst", "cross"}));
  EXPECT_EQ(cells.size(), 3u);

  // In level 22 with its guide running the bomb always lands on row 3, column 2.
  const Result guided =
      run({"show", "--store", store(22, 3), "--level", "22", "--seed", "1", "--boosters", "bomb"});
  json_t* bomb = json_array_get(member(guided.lines.at(0).get(), "boosters"), 0);
  EXPECT_EQ(json_integer_value(member(bomb, "row")), 3);
  EXPECT_EQ(json_integer_value(member(bomb, "col")), 2);

  // play gives them on its first line; a booster that is not one is an error.
  const Result played =
      run({"play", "--level", "9", "--seed", "8", "--boosters", "bomb", "--moves", "0,0,d;0,1,d"});
  ASSERT_EQ(played.lines.size(), 2u) << played.err;
  EXPECT_EQ(json_array_size(member(played.lines[0].get(), "boosters")), 1u);
  EXPECT_EQ(member(played.lines[1].get(), "boosters"), nullptr);
  EXPECT_EQ(run({"show", "--level", "9", "--boosters", "rocket"}).code, 2);
}

}  // namespace

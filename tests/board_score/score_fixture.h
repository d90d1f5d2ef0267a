#pragma once
// Boards drawn as text for the scoring and hint tests, loaded through the board fixture.
//
//   ScoreBoard b({"21 31 41",
//                 "01 01 11/86",
//                 "/68 . #"});
//
// One line per row, the top row first as on screen; one token per cell: "11" a vegetable
// with that piece code, "11/86" a vegetable under an obstacle, "/68" an obstacle alone, "#" a
// hole, "." a cell left to the random fill. The board is the live board of a game scene in
// the headless harness.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "tests/board/board_fixture.h"

namespace score_test {

inline std::vector<std::vector<std::string>> tokens(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : rows) {
    std::istringstream in(line);
    std::vector<std::string> row;
    for (std::string t; in >> t;) row.push_back(t);
    out.push_back(row);
  }
  return out;
}

inline std::string layoutMap(const std::vector<std::string>& rows) {
  const auto grid = tokens(rows);
  const int nRows = static_cast<int>(grid.size());
  const int nCols = nRows ? static_cast<int>(grid[0].size()) : 0;
  std::vector<board_test::MapObject> objects;
  for (int i = 0; i < nRows; ++i) {
    const int row = nRows - 1 - i;
    for (int col = 0; col < nCols; ++col) {
      const std::string& t = grid[i][col];
      if (t == ".") {
        objects.push_back(board_test::cellObject(nRows, row, col, 100));
        continue;
      }
      if (t == "#") {
        objects.push_back(board_test::cellObject(nRows, row, col, 0));
        continue;
      }
      const auto slash = t.find('/');
      const std::string veg = t.substr(0, slash);
      if (!veg.empty()) objects.push_back(board_test::cellObject(nRows, row, col, std::stoi(veg)));
      if (slash != std::string::npos)
        objects.push_back(board_test::cellObject(nRows, row, col, std::stoi(t.substr(slash + 1))));
    }
  }
  return board_test::tmxText(nRows, nCols, objects);
}

// A collect level that cannot be won by chance: 100000 of kind 0, 99 moves.
inline board_test::LevelEntry endlessEntry() {
  board_test::LevelEntry e;
  e.condition = "0:100000";
  e.move = "99";
  return e;
}

class ScoreBoard {
 public:
  explicit ScoreBoard(const std::vector<std::string>& rows,
                      board_test::LevelEntry entry = endlessEntry(), long seed = 7) {
    scene_ = fixture_.load(layoutMap(rows), entry, 1, seed);
  }
  bool ok() const { return scene_ && board(); }
  KernelGame* board() const { return KernelGame::MyKernelGame; }
  GameScene* scene() const { return scene_; }
  board_test::BoardFixture& fixture() { return fixture_; }
  engine::Harness& harness() { return fixture_.harness(); }
  int effects(const std::string& file) {
    return fixture_.audio().count(engine::AudioEvent::PlayEffect, file);
  }

  // Rewrites the kinds of the vegetables already on the board, top row first; "." leaves a
  // cell as it is. Obstacles stay.
  void relay(const std::vector<std::string>& rows) {
    const auto grid = tokens(rows);
    const int nRows = static_cast<int>(grid.size());
    for (int i = 0; i < nRows; ++i)
      for (int col = 0; col < static_cast<int>(grid[i].size()); ++col) {
        if (grid[i][col] == ".") continue;
        PepperBox* p = KernelGame::getPepperItem(nRows - 1 - i, col);
        ASSERT_NE(p, nullptr) << "row " << nRows - 1 - i << " col " << col;
        p->m_code = std::stoi(grid[i][col]);
        p->m_grade = p->m_code % 10;
      }
  }

 private:
  board_test::BoardFixture fixture_;
  GameScene* scene_ = nullptr;
};

inline PepperBox* at(int row, int col) { return KernelGame::getPepperItem(row, col); }

inline bool guideShown(int row, int col) {
  engine::Sprite* s = KernelGame::guandianBox_Arr[KernelGame::cellIndex(row, col)];
  return s && s->isVisible();
}

inline bool hintWobbling(int row, int col) {
  PepperBox* p = at(row, col);
  return p && p->getActionByTag(222) != nullptr;
}

inline bool highlighted(engine::Node* n) { return n && n->getChildByTag(100) != nullptr; }

}  // namespace score_test

#pragma once
// Boards laid out cell by cell for the matching and swapping tests.
//
// A level is started with the board fixture (tests/board/board_fixture.h) and its pieces
// are then replaced by a layout written as text, top row first as on screen:
//
//   match_test::MatchBoard b;                 // a 5 x 5 level, not a guide level
//   b.startPlaying();                         // past the start-up, touches allowed
//   b.place({". 1 .",
//            "1 1 1"});                        // row 0 is the last line
//
// Tokens, separated by blanks: "." an empty cell; "12" a vegetable of code 12 (7, 8 and 9
// as the last digit make a bomb booster, a cross booster and the catalyst); "12/86" a
// vegetable under obstacle 86; "/68" an obstacle alone; "#" a hole (obstacle 0). A layout
// smaller than the board fills its bottom left corner; every other cell is left empty.
// A sparse layout has no possible move: once a swap there goes ahead, the board's rest
// decision reshuffles it, so a case that plays a swap gets a board of its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/board/board_fixture.h"

namespace match_test {

// Not a guide level, not a thief level, no item demonstration on start.
constexpr int kLevel = 30;

inline std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

class MatchBoard {
 public:
  explicit MatchBoard(int rows = 5, int cols = 5,
                      board_test::LevelEntry entry = board_test::LevelEntry{}) {
    scene_ =
        fixture_.load(board_test::tmxText(rows, cols, startObjects(rows, cols)), entry, kLevel);
  }

  // The level's own board: no line, one possible move (row 1, column 2 down), so the game
  // scene starts without a reshuffle. Kinds run (column + 2 row) mod 6.
  static std::vector<board_test::MapObject> startObjects(int rows, int cols) {
    std::vector<board_test::MapObject> objects;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        int kind = (c + 2 * r) % 6;
        if ((r == 0 && c == 1) || (r == 1 && c == 2)) kind = 0;
        objects.push_back(board_test::cellObject(rows, r, c, kind * 10 + 1));
      }
    }
    return objects;
  }

  bool ok() const { return scene_ != nullptr && KernelGame::MyKernelGame != nullptr; }
  GameScene* scene() const { return scene_; }
  KernelGame* board() const { return KernelGame::MyKernelGame; }
  board_test::BoardFixture& fixture() { return fixture_; }
  engine::Harness& harness() { return fixture_.harness(); }

  // Replaces every piece of the board with the layout, a board at rest: touches are allowed.
  void place(const std::vector<std::string>& rowsTopFirst) {
    KernelGame* k = board();
    ASSERT_NE(k, nullptr);
    for (int i = 0; i < KernelGame::kCells; ++i) {
      if (PepperBox* p = KernelGame::PepperBox_Arr[i]) p->removeFromParent();
      if (ObstacleBox* o = KernelGame::ObstacleBox_Arr[i]) o->removeFromParent();
      KernelGame::PepperBox_Arr[i] = nullptr;
      KernelGame::ObstacleBox_Arr[i] = nullptr;
    }
    KernelGame::Contingent_IceNumber = 0;
    KernelGame::Contingent_IronNumber = 0;
    const int n = static_cast<int>(rowsTopFirst.size());
    for (int line = 0; line < n; ++line) {
      const int row = n - 1 - line;
      const std::vector<std::string> cells = tokens(rowsTopFirst[line]);
      for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
        ASSERT_TRUE(KernelGame::isInsideBoard(row, col)) << "layout cell " << row << "," << col;
        placeCell(row, col, cells[col]);
      }
    }
    KernelGame::ControlTouch = true;
  }

  // Runs virtual time past the start-up overlays until touches are allowed.
  void startPlaying() {
    const double start = harness().time();
    ASSERT_TRUE(harness().advanceUntil(
        [&] {
          return KernelGame::ControlTouch &&
                 harness().time() - start >= KernelGame::delayTime + 0.05;
        },
        30.0));
    fixture_.audio().clear();
  }

 private:
  void placeCell(int row, int col, const std::string& token) {
    KernelGame* k = board();
    if (token == ".") return;
    const int i = KernelGame::cellIndex(row, col);
    const engine::Vec2 at = KernelGame::getPoint(row, col);
    std::string piece = token, obstacle;
    if (token == "#") {
      piece.clear();
      obstacle = "0";
    } else if (const size_t slash = token.find('/'); slash != std::string::npos) {
      piece = token.substr(0, slash);
      obstacle = token.substr(slash + 1);
    }
    if (!piece.empty()) {
      const int code = std::stoi(piece);
      const int digit = code % 10;
      PepperBox* p = digit >= 7 ? PepperBox::create((code / 10) * 10 + 1, 1, row, col)
                                : PepperBox::create(code, digit, row, col);
      ASSERT_NE(p, nullptr) << token;
      if (digit >= 7) p->SetPepperToToolsWithType(code);
      p->setPosition(at);
      k->addChild(p, KernelGame::kZPepper);
      KernelGame::PepperBox_Arr[i] = p;
    }
    if (!obstacle.empty()) {
      const int type = std::stoi(obstacle);
      ObstacleBox* o = ObstacleBox::create(type, row, col);
      ASSERT_NE(o, nullptr) << token;
      o->setPosition(at);
      k->addChild(o, KernelGame::kZObstacle);
      KernelGame::ObstacleBox_Arr[i] = o;
      if (type >= 70 && type <= 79) ++KernelGame::Contingent_IceNumber;
      if (type == 86) ++KernelGame::Contingent_IronNumber;
    }
  }

  board_test::BoardFixture fixture_;
  GameScene* scene_ = nullptr;
};

// The cells of a list of pieces, in order, as "row,col" texts (readable in failures).
inline std::vector<std::string> cellsOf(const PepperList& list) {
  std::vector<std::string> out;
  for (const auto& p : list)
    out.push_back(std::to_string(p->m_row) + "," + std::to_string(p->m_col));
  return out;
}

}  // namespace match_test

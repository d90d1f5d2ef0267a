#pragma once
// Boards drawn as text for the clearing and refill tests, loaded through the board fixture.
//
//   ClearBoard b({"21 31 41",
//                 " 1  1  1",
//                 "/68 . 11/86"});
//
// One line per row, the top row first as on screen; one token per cell:
//   "11"      a vegetable with that piece code
//   "11/86"   a vegetable under an obstacle
//   "/68"     an obstacle alone (its cell keeps no vegetable, even ice the fill would fill)
//   "."       an empty cell
//   "#"       a hole (obstacle type 0)
// The level's target can never be met and its moves do not run out, so the board keeps
// playing whatever the rest decision is.
//
// A board with no possible move is reshuffled as soon as it is built and again whenever it
// comes to rest, which would scramble a drawn board. So each drawn board gets a spare corner
// on its right that always holds one possible move: a stone column, then three columns whose
// two bottom rows hold kinds 1, 3 and 5 and whose other cells are stones. Cells keep the
// coordinates they are drawn at; beams that reach the right end stop at the stone column.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/board/board_fixture.h"

namespace clear_test {

using board_test::endlessEntry;
using board_test::parseToken;
using board_test::Token;

class ClearBoard {
 public:
  explicit ClearBoard(const std::vector<std::string>& rows,
                      board_test::LevelEntry entry = endlessEntry(), bool spare = true,
                      long seed = 7) {
    const int nRows = static_cast<int>(rows.size());
    std::vector<std::vector<Token>> cells;
    int nCols = 0;
    for (const std::string& line : rows) {
      std::istringstream in(line);
      std::vector<Token> row;
      std::string t;
      while (in >> t) row.push_back(parseToken(t));
      nCols = std::max(nCols, static_cast<int>(row.size()));
      cells.push_back(row);
    }
    for (auto& row : cells) row.resize(nCols);  // short lines end in empty cells
    if (spare && nRows >= 2) {
      for (int i = 0; i < nRows; ++i) {
        const int row = nRows - 1 - i;
        std::vector<std::string> extra = {"/68", "/68", "/68", "/68"};
        if (row == 1) extra = {"/68", "51", "11", "31"};
        if (row == 0) extra = {"/68", "11", "51", "51"};
        for (const std::string& t : extra) cells[i].push_back(parseToken(t));
      }
      nCols += 4;
    }
    std::vector<board_test::MapObject> objects;
    for (int i = 0; i < nRows; ++i) {
      const int row = nRows - 1 - i;
      for (int col = 0; col < nCols; ++col) {
        const Token& k = cells[i][col];
        if (k.piece >= 0) objects.push_back(board_test::cellObject(nRows, row, col, k.piece));
        if (k.hasObstacle) objects.push_back(board_test::cellObject(nRows, row, col, k.obstacle));
      }
    }
    loaded_ = f_.load(board_test::tmxText(nRows, nCols, objects), entry, 1, seed) != nullptr;
    if (!loaded_) return;
    // Cells drawn without a vegetable keep none (the fill put random ones there).
    for (int i = 0; i < nRows; ++i) {
      const int row = nRows - 1 - i;
      for (int col = 0; col < nCols; ++col) {
        if (cells[i][col].piece < 0) removePiece(row, col);
        // A board that was reshuffled is not the board drawn.
        if (spare && board_test::pieceAt(row, col) != cells[i][col].piece) loaded_ = false;
      }
    }
  }

  bool loaded() const { return loaded_; }
  KernelGame* k() const { return KernelGame::MyKernelGame; }
  board_test::BoardFixture& fixture() { return f_; }
  engine::Harness& h() { return f_.harness(); }

  static PepperBox* at(int row, int col) { return KernelGame::getPepperItem(row, col); }
  static int grade(int row, int col) { return board_test::gradeAt(row, col); }
  static void removePiece(int row, int col) { board_test::removePieceAt(row, col); }
  PepperBox* place(int row, int col, int code) { return board_test::placePieceAt(row, col, code); }

  // How often the effect file was played.
  int played(const std::string& file) {
    int n = 0;
    for (const std::string& l : h().audioLog())
      if (l == "playEffect " + file) ++n;
    return n;
  }

  // Children of the board of a given class and z-order.
  template <class T>
  int countChildren(int z) const {
    int n = 0;
    for (const auto& c : k()->getChildren())
      if (c->getLocalZOrder() == z && dynamic_cast<T*>(c.get())) ++n;
    return n;
  }

  // Virtual time from a mark: runTo(t) steps to the first frame at or after mark + t,
  // runToJustBefore(t) to the last frame before it.
  void mark() { t0_ = h().time(); }
  void runTo(double t) {
    while (h().time() < t0_ + t - 1e-9) h().step();
  }
  void runToJustBefore(double t) {
    while (h().time() + h().frameSeconds() < t0_ + t - 1e-9) h().step();
  }

  // Steps until the board is handed back to the player (at most `seconds`); true when it was.
  bool playToRest(double seconds = 60) {
    return h().advanceUntil([] { return KernelGame::ControlTouch; }, seconds);
  }

 private:
  board_test::BoardFixture f_;
  bool loaded_ = false;
  double t0_ = 0;
};

}  // namespace clear_test

#pragma once
// Boards drawn as text for the item, thief and shape tests, loaded through the board fixture.
//
//   ItemBoard b;
//   b.entry.witch = "true";
//   ASSERT_TRUE(b.load({"21 31 41",
//                       " 1  1  1",
//                       "/68 . 11/86"}));
//
// One line per row, the top row first as on screen; one token per cell:
//   "11"      a vegetable with that piece code
//   "11/86"   a vegetable under an obstacle
//   "/68"     an obstacle alone (its cell keeps no vegetable)
//   "."       an empty cell
//   "#"       a hole (obstacle type 0)
// By default the level's target can never be met and its moves do not run out, so the board
// keeps playing whatever the rest decision is. Settings, stock and boosters can be set up
// between construction and load().
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/armature.h"
#include "game/app/game_scene.h"
#include "game/platform/ndk_helper.h"
#include "tests/board/board_fixture.h"

namespace items_test {

using board_test::parseToken;
using board_test::Token;

// Records what the game sends to the Java side.
class RecordingJavaSide : public JavaSide {
 public:
  bool RecieveCppMessage(const std::string& json) override {
    messages.push_back(json);
    return true;
  }
  std::vector<std::string> messages;
};

class ItemBoard {
 public:
  ItemBoard() {
    entry = board_test::endlessEntry();
    java = std::make_shared<RecordingJavaSide>();
    NDKHelper::setJavaSide(java);
  }
  ~ItemBoard() { NDKHelper::setJavaSide(nullptr); }

  // Loads the drawn board as level `level`; false when it does not start.
  bool load(const std::vector<std::string>& rows, int level = 1, long seed = 7) {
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
    std::vector<board_test::MapObject> objects = extraObjects;
    for (int i = 0; i < nRows; ++i) {
      const int row = nRows - 1 - i;
      for (int col = 0; col < static_cast<int>(cells[i].size()); ++col) {
        const Token& k = cells[i][col];
        if (k.piece >= 0) objects.push_back(board_test::cellObject(nRows, row, col, k.piece));
        if (k.hasObstacle) objects.push_back(board_test::cellObject(nRows, row, col, k.obstacle));
      }
    }
    scene_ = f_.load(board_test::tmxText(nRows, nCols, objects), entry, level, seed);
    if (!scene_) return false;
    // Cells drawn without a vegetable keep none (the fill put random ones there).
    for (int i = 0; i < nRows; ++i) {
      const int row = nRows - 1 - i;
      for (int col = 0; col < nCols; ++col) {
        const bool wanted = col < static_cast<int>(cells[i].size()) && cells[i][col].piece >= 0;
        if (!wanted) removePiece(row, col);
      }
    }
    return true;
  }

  KernelGame* k() const { return KernelGame::MyKernelGame; }
  GameScene* scene() const { return scene_; }
  board_test::BoardFixture& fixture() { return f_; }
  engine::Harness& h() { return f_.harness(); }

  static PepperBox* at(int row, int col) { return KernelGame::getPepperItem(row, col); }
  static int code(int row, int col) {
    PepperBox* p = at(row, col);
    return p ? p->m_code : -1;
  }
  static int grade(int row, int col) { return board_test::gradeAt(row, col); }
  static void removePiece(int row, int col) { board_test::removePieceAt(row, col); }
  PepperBox* place(int row, int col, int code) { return board_test::placePieceAt(row, col, code); }

  bool pending(PepperBox* p) const {
    for (const auto& b : k()->m_pendingBombs)
      if (b.get() == p) return true;
    return false;
  }

  int played(const std::string& file) {
    return f_.audio().count(engine::AudioEvent::PlayEffect, file);
  }

  // The analytics details sent under a category, in order.
  std::vector<std::string> userEvents(const std::string& category) const {
    std::vector<std::string> out;
    const std::string key = "\"eventcode\":\"" + category + "\"";
    for (const std::string& m : java->messages) {
      if (m.find(key) == std::string::npos) continue;
      const std::string infoKey = "\"info\":\"";
      const auto at = m.find(infoKey);
      out.push_back(at == std::string::npos
                        ? ""
                        : m.substr(at + infoKey.size(),
                                   m.find('"', at + infoKey.size()) - at - infoKey.size()));
    }
    return out;
  }

  // Virtual time from a mark.
  void mark() { t0_ = h().time(); }
  double since() { return h().time() - t0_; }
  void runTo(double t) {
    while (h().time() < t0_ + t - 1e-9) h().step();
  }
  void runToJustBefore(double t) {
    while (h().time() + h().frameSeconds() < t0_ + t - 1e-9) h().step();
  }
  // Steps until the player has the board again (at most `seconds`); true when that happened.
  bool playToRest(double seconds = 60) {
    return h().advanceUntil([] { return KernelGame::ControlTouch; }, seconds);
  }

  board_test::LevelEntry entry;
  std::vector<board_test::MapObject> extraObjects;  // guide markers and the like
  std::shared_ptr<RecordingJavaSide> java;

 private:
  board_test::BoardFixture f_;
  GameScene* scene_ = nullptr;
  double t0_ = 0;
};

}  // namespace items_test

#pragma once
// A small fixture for board tests: a level made of a TMX text and a catalogue entry, loaded
// into a live game scene in the headless harness exactly as the game loads a level.
//
//   board_test::BoardFixture f;
//   std::string map = board_test::tmxText(3, 4, {board_test::cellObject(3, 0, 1, 21)});
//   ASSERT_TRUE(f.load(map, board_test::LevelEntry{}));
//   EXPECT_EQ(board_test::pieceAt(0, 1), 21);
//
// The fixture writes the map as "maps/level<N>.tmx" and the entry into "target.plist" in a
// temporary folder that replaces the shipped levels (the generated art stays), points the settings store at a file of
// its own, and seeds the board through the harness's clock. Each test runs in a process of
// its own, so the game's statics start clean.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/value.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/progress/settings_keys.h"
#include "tests/temp_dir.h"

namespace board_test {

constexpr int kCell = 78;

// An object of the group "obj" as written in the file (y from the top, as Tiled keeps it).
struct MapObject {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::string name;
  uint32_t gid = 0;
};

// A tile object as Tiled writes it when dropped on board cell (row, col) of a map `rows`
// high (row 0 is the bottom row of the board): x at the cell's left edge, y at its bottom
// edge counted from the top of the map.
inline MapObject cellObject(int rows, int row, int col, int code) {
  MapObject o;
  o.x = static_cast<float>(col * kCell);
  o.y = static_cast<float>((rows - row) * kCell);
  o.width = kCell;
  o.height = kCell;
  o.name = std::to_string(code);
  o.gid = 1;
  return o;
}

// A point object (no size) whose "x" and "y" reach the board as given: the reader flips y to
// map height − y, so the file gets map height − y.
inline MapObject pointObject(int rows, float x, float deliveredY, const std::string& name) {
  MapObject o;
  o.x = x;
  o.y = static_cast<float>(rows * kCell) - deliveredY;
  o.name = name;
  return o;
}

// A map of rows × cols cells of 78 × 78 with one empty tile layer and, when withGroup is set,
// the object group "obj" holding the objects in order.
inline std::string tmxText(int rows, int cols, const std::vector<MapObject>& objects,
                           bool withGroup = true) {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
       std::to_string(cols) + "\" height=\"" + std::to_string(rows) +
       "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n";
  s += " <tileset firstgid=\"1\" name=\"cells\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"1\" "
       "columns=\"1\">\n";
  s += "  <image source=\"cell.png\" width=\"78\" height=\"78\"/>\n";
  s += " </tileset>\n";
  s += " <layer id=\"1\" name=\"board\" width=\"" + std::to_string(cols) + "\" height=\"" +
       std::to_string(rows) + "\">\n";
  s += "  <data encoding=\"csv\">\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      s += "0";
      if (r != rows - 1 || c != cols - 1) s += ",";
    }
    s += "\n";
  }
  s += "  </data>\n </layer>\n";
  if (withGroup) {
    s += " <objectgroup id=\"2\" name=\"obj\">\n";
    int id = 1;
    for (const MapObject& o : objects) {
      char buf[256];
      std::snprintf(buf, sizeof buf, "  <object id=\"%d\" name=\"%s\"%s x=\"%g\" y=\"%g\"", id++,
                    o.name.c_str(), o.gid ? (" gid=\"" + std::to_string(o.gid) + "\"").c_str() : "",
                    o.x, o.y);
      s += buf;
      if (o.width > 0 || o.height > 0) {
        std::snprintf(buf, sizeof buf, " width=\"%g\" height=\"%g\"", o.width, o.height);
        s += buf;
      }
      s += "/>\n";
    }
    s += " </objectgroup>\n";
  }
  s += "</map>\n";
  return s;
}

// One level's catalogue entry, written as the catalogue writes it (every value as text).
struct LevelEntry {
  std::string type = "1";
  std::string witch = "false";
  std::string conditionnumber = "1";
  std::string condition = "0:10";
  std::string move = "20";
  std::string show = "20:20:20:20:20:20";
  std::string star = "1000:2000:3000";

  engine::ValueMap toDict() const {
    engine::ValueMap d;
    d["type"] = type;
    d["witch"] = witch;
    d["conditionnumber"] = conditionnumber;
    d["condition"] = condition;
    d["move"] = move;
    d["show"] = show;
    d["star"] = star;
    return d;
  }
};

// One cell of a board drawn as text: "." an empty cell, "#" a hole, "12" a vegetable of
// code 12, "12/86" a vegetable under obstacle 86, "/68" an obstacle alone.
struct Token {
  int piece = -1;  // -1: no vegetable
  bool hasObstacle = false;
  int obstacle = 0;
};

inline Token parseToken(const std::string& t) {
  Token k;
  if (t == ".") return k;
  if (t == "#") {
    k.hasObstacle = true;
    return k;
  }
  const auto slash = t.find('/');
  const std::string veg = t.substr(0, slash);
  if (!veg.empty()) k.piece = std::stoi(veg);
  if (slash != std::string::npos) {
    k.hasObstacle = true;
    k.obstacle = std::stoi(t.substr(slash + 1));
  }
  return k;
}

// A catalogue entry whose target can never be met and whose moves do not run out, so the
// board keeps playing whatever the rest decision is.
inline LevelEntry endlessEntry() {
  LevelEntry e;
  e.condition = "0:100000";
  e.move = "99";
  return e;
}

inline int pieceAt(int row, int col) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  return p ? p->m_code : -1;
}

// The obstacle type on a cell, or INT_MIN when it has none.
inline int obstacleAt(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return o ? o->m_type : INT_MIN;
}

// The grade of the vegetable on a cell, or -1 when it has none.
inline int gradeAt(int row, int col) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  return p ? p->m_grade : -1;
}

// Takes the vegetable off a cell as if it had been cleared.
inline void removePieceAt(int row, int col) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  if (!p) return;
  KernelGame::PepperBox_Arr[KernelGame::cellIndex(row, col)] = nullptr;
  p->removeFromParent();
}

// Puts a vegetable on a cell of the live board (replacing any), positioned and drawn like the
// board's own.
inline PepperBox* placePieceAt(int row, int col, int code) {
  removePieceAt(row, col);
  PepperBox* p = PepperBox::create(code, code % 10, row, col);
  p->setPosition(KernelGame::getPoint(row, col));
  KernelGame::MyKernelGame->addChild(p, KernelGame::kZPepper);
  KernelGame::PepperBox_Arr[KernelGame::cellIndex(row, col)] = p;
  return p;
}

class BoardFixture {
 public:
  BoardFixture() : root_(folder_.path()) {
    std::filesystem::create_directories(root_ + "/maps");
    engine::SettingsStore::getInstance().open(root_ + "/settings.db");
    markGuidesSeen();
    // The generated art stays; the shipped levels do not (a test brings its own).
    engine::FileUtils::getInstance().setResourceRoots({root_, SPROUT_GENERATED_ASSETS});
    harness_ = std::make_unique<engine::Harness>();
    // The harness records every audio request.
    audio_ = dynamic_cast<engine::RecordingAudioBackend*>(&engine::AudioEngine::backend());
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    AppDelegate::loadAudioSwitches();
  }

  ~BoardFixture() {
    harness_.reset();
    engine::SettingsStore::getInstance().close();
  }

  // The board rules are played as by a player who has seen the newcomer guides: a level of
  // the fixture numbered like a guide level starts without its guide (tests/guides plays
  // them; level 13's guide runs at every start, whatever the keys say).
  static void markGuidesSeen() {
    for (int level : {1, 4, 6, 7, 9, 11, 12, 13, 15, 17, 18, 21, 22, 23})
      settings::write(settings::showTip(level), true);
    for (int level : {21, 22, 23}) settings::write(settings::tip212223(level), false);
  }

  engine::Harness& harness() { return *harness_; }
  // Every request made to the audio engine since the fixture started.
  engine::RecordingAudioBackend& audio() { return *audio_; }  // the harness's recorder
  const std::string& root() const { return root_; }

  // Writes the level's files (the entry goes into a catalogue of its own holding only this
  // level; keep writeCatalogue for other shapes of catalogue).
  void writeLevel(const std::string& tmx, const LevelEntry& entry, int level) {
    writeFile("maps/level" + std::to_string(level) + ".tmx", tmx);
    engine::ValueMap catalogue;
    catalogue[std::to_string(level)] = entry.toDict();
    writeCatalogue(engine::Value(catalogue));
  }

  void writeCatalogue(const engine::Value& catalogue) {
    writeFile(CheckPointScene::kCatalogueFile, engine::writePlist(catalogue));
    CheckPointScene::releaseLevels();
  }

  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
  }

  // Writes the level and starts its game scene with the board's generator seeded by `seed`;
  // returns the running game scene, or null when the level does not start.
  GameScene* load(const std::string& tmx, const LevelEntry& entry = LevelEntry{}, int level = 1,
                  long seed = 7) {
    writeLevel(tmx, entry, level);
    return start(level, seed);
  }

  // Starts a level whose files are already written.
  GameScene* start(int level, long seed = 7) {
    harness_->clock().setNow(static_cast<std::time_t>(seed));
    KernelGame::curr_Level = level;
    engine::Scene* scene = GameScene::createScene();
    if (!scene) return nullptr;
    harness_->runScene(scene);
    return GameScene::mySelf;
  }

 private:
  test_support::TempDir folder_{"sprout-board"};  // removed last, with all the test wrote
  std::string root_;
  std::unique_ptr<engine::Harness> harness_;
  engine::RecordingAudioBackend* audio_ = nullptr;
};

}  // namespace board_test

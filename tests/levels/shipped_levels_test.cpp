// The shipped levels read through the engine's own readers: every map parses, every object
// lands inside its board by the board loader's rule, and the cells the guides rely on hold
// what the design table puts there. This ties the Python generator's coordinates to the
// C++ TMX reader.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/io/plist.h"
#include "engine/io/tmx.h"

namespace {

const std::string kAssets = std::string(SPROUT_SOURCE_DIR) + "/assets/";

// The board loader's reading rule: column = trunc(x) / 78, row = trunc(y) / 78 + 1, both
// divisions towards zero, y already flipped to a bottom-left origin by the reader.
std::pair<int, int> cellOf(const engine::TmxObject& o) {
  return {static_cast<int>(o.y) / 78 + 1, static_cast<int>(o.x) / 78};
}

engine::TmxMap loadLevel(int n) {
  engine::TmxMap map;
  std::string error;
  std::string path = kAssets + "maps/level" + std::to_string(n) + ".tmx";
  EXPECT_TRUE(engine::parseTmxFile(path, map, &error)) << path << ": " << error;
  return map;
}

bool hasObject(const engine::TmxMap& map, int code, int row, int col) {
  const engine::TmxObjectGroup* obj = map.objectGroup("obj");
  if (!obj) return false;
  for (const auto& o : obj->objects) {
    if (std::stoi(o.name) == code && cellOf(o) == std::make_pair(row, col)) return true;
  }
  return false;
}

TEST(ShippedLevels, EveryMapParsesAndEveryObjectLandsOnItsBoard) {
  for (int n = 1; n <= 120; ++n) {
    engine::TmxMap map = loadLevel(n);
    SCOPED_TRACE("level " + std::to_string(n));
    EXPECT_EQ(map.orientation, "orthogonal");
    EXPECT_EQ(map.tileWidth, 78);
    EXPECT_EQ(map.tileHeight, 78);
    ASSERT_GE(map.width, 1);
    ASSERT_LE(map.width, 20);
    ASSERT_GE(map.height, 1);
    ASSERT_LE(map.height, 20);
    ASSERT_FALSE(map.tilesets.empty());
    EXPECT_FALSE(map.tilesets[0].image.empty());
    const engine::TmxObjectGroup* obj = map.objectGroup("obj");
    ASSERT_NE(obj, nullptr);
    for (const auto& o : obj->objects) {
      auto [row, col] = cellOf(o);
      EXPECT_TRUE(row >= 0 && row < map.height && col >= 0 && col < map.width)
          << "object " << o.name << " read into row " << row << ", column " << col;
    }
  }
}

TEST(ShippedLevels, GuideCellsHoldWhatTheGuidesExpect) {
  // (level, code, game row, column): row 0 is the bottom row.
  const std::tuple<int, int, int, int> cells[] = {
      {1, 1, 1, 2},    {1, 1, 2, 4},    {1, 11, 1, 4},   {1, 102, 1, 4}, {1, 102, 2, 4},
      {4, 1, 8, 2},    {4, 106, 8, 2},  {4, 31, 0, 0},   {4, 12, 2, 7},  {4, 102, 2, 8},
      {13, 1, 1, 2},   {13, 103, 2, 2}, {11, 101, 3, 3}, {11, 67, 3, 3}, {21, 1, 5, 2},
      {21, 101, 5, 2}, {22, 31, 3, 2},  {23, 41, 4, 3},
  };
  for (const auto& [level, code, row, col] : cells) {
    engine::TmxMap map = loadLevel(level);
    EXPECT_TRUE(hasObject(map, code, row, col))
        << "level " << level << ": no " << code << " on row " << row << ", column " << col;
  }
}

TEST(ShippedLevels, CatalogueHasEveryLevelWithItsSevenKeysAsStrings) {
  std::string error;
  engine::Value root = engine::parsePlistFile(kAssets + "target.plist", &error);
  ASSERT_TRUE(root.isMap()) << error;
  for (int n = 1; n <= 120; ++n) {
    const engine::Value& entry = root[std::to_string(n)];
    ASSERT_TRUE(entry.isMap()) << "level " << n;
    for (const char* key :
         {"type", "witch", "conditionnumber", "condition", "move", "show", "star"}) {
      EXPECT_TRUE(entry[key].isString()) << "level " << n << " key " << key;
    }
    EXPECT_GT(entry["move"].asInt(), 0) << "level " << n;
  }
  // The guide levels' targets as their guides describe them.
  EXPECT_EQ(root["4"]["condition"].asString(), "16:4");              // four grade-6 onions
  EXPECT_EQ(root["7"]["move"].asString(), "20");                     // "in 20 moves"
  EXPECT_EQ(root["7"]["condition"].asString(), "60:4");              // any grade-6 vegetable
  EXPECT_NE(root["12"]["type"].asInt(), 1);                          // shape target
  EXPECT_EQ(root["13"]["condition"].asString().substr(0, 2), "50");  // an L of tomatoes first
  EXPECT_TRUE(root["18"]["witch"].asBool());
  EXPECT_TRUE(root["19"]["witch"].asBool());
  EXPECT_FALSE(root["17"]["witch"].asBool());
}

}  // namespace

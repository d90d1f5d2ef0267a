#pragma once
// InterFaceData: where each level button sits on the level map, read from "mapPos.plist".
//
// The file is a dictionary "1".."160" of dictionaries with one "position", a point string
// "{x, y}" in map-file coordinates: x 0..800 with 400 at the middle of the screen, y counted
// downwards from the top of a 6500-unit map. Entry n is level n; the map uses 1..120.
// The file is authored (assets/mapPos.plist, written by assets/map_pos.py).
//
// A designer's file is outside input: a missing file, a missing entry or a position that
// does not read as two finite numbers is logged (one line for the file, one per bad entry)
// and that level gets its fallback place, a plain snake of rows that keeps the map's rules,
// so the map always has 160 places.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

class InterFaceData {
 public:
  static constexpr int kEntryCount = 160;
  static constexpr const char* kFile = "mapPos.plist";

  using Levels = std::vector<std::unique_ptr<InterFaceData>>;

  // The 160 records (index = level - 1), read on first use; never null entries.
  static const Levels& getInterFaceData();
  // Releases the records (application teardown); the next call reads the file again.
  static void releaseLevels();

  // The fallback place of level 1..160, in map-file coordinates.
  static engine::Vec2 fallbackPosition(int level);
  // Reads a point string "{x, y}"; false unless it is exactly two finite numbers.
  static bool parsePosition(const std::string& text, engine::Vec2* out);

  engine::Vec2 m_position;  // map-file coordinates
  bool m_fallback = false;  // the file did not give a usable place

  static std::unique_ptr<Levels> levels;
};

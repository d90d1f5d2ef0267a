#pragma once
// LevelScene: the scrolling level map of the hub.
//
// One map node (scaled 1.5) holds six backgrounds stacked upwards, one per section of 20
// levels, the 120 level buttons along the road, grey covers over the sections not reached
// yet (the next one partially, the rest fully), the pumpkin carriage "map_tip.png" and the
// "leveldh" glow on the highest open level. Dragging moves the map node; a per-frame clamp
// springs it back inside the map.
//
// Coming back from a won level (InterFaceScene::NextLevel beyond "maxlevel") the map unlocks
// the next level: the carriage waits (1 s when a new section opens, whose cover then fades,
// else 0.2 s), drives to the new level in 0.5 s while the view follows, opens its button and,
// if asked (InterFaceScene::IsPopBegin), opens its start dialog. Otherwise, if asked, it jumps
// to NextLevel and opens that level's start dialog after 0.3 s. On the first visit of a new
// day it may open the daily reward by itself instead of the start dialog.
//
// "maxlevel" is the player's saved progress and may hold anything: the map shows it clamped
// to 1..120 (one log line) and writes it only when it unlocks a level.
#include <array>

#include "engine/core/math.h"
#include "engine/scene/layer.h"

namespace engine {
class Armature;
class Sprite;
}  // namespace engine
class LevelSprite;

class LevelScene : public engine::Layer {
 public:
  static constexpr int kLevelCount = 120;
  static constexpr int kSections = 6;
  static constexpr int kLevelsPerSection = 20;
  static constexpr float kMapScale = 1.5f;
  static constexpr int kZCover = 1;
  static constexpr int kZLevels = 20;
  static constexpr float kMinX = -360, kMaxX = 0;  // the map node's horizontal range

  static LevelScene* create();
  bool init() override;

  void initUI();
  void addLevelSprite();
  void addNanGuaChe();

  // Where the map shows a map-file point, in map-node units.
  static engine::Vec2 screenMapping(const engine::Vec2& filePoint);
  // The map node's position that shows the map-node point p.
  static engine::Vec2 viewPosition(const engine::Vec2& p);
  // "maxlevel" as the map shows it (1..120); logs once when the stored value is outside.
  static int shownMaxLevel();

  // The per-frame clamp of the map node: back inside the map's edges.
  void clampMap();
  // A map node position brought inside the edges. The frame runs timers before actions, so
  // the views the map moves to are clamped too: a move never shows the map beyond an edge.
  engine::Vec2 clamped(engine::Vec2 p) const;

  // Opens the start dialog of a level 1..120 on the hub scene (KernelGame::curr_Level set
  // to it), unless one is open already: one start dialog at a time, whoever asks.
  static void openLevelStart(int level);

  engine::Sprite* m_mapNode = nullptr;
  float m_mapHeight = 0;
  std::array<LevelSprite*, kLevelCount> m_levels{};
  engine::Sprite* m_carriage = nullptr;
  int m_section = 0;
  int m_maxLevel = 1;  // "maxlevel" as shown, read once per map
  bool m_dailyShown = false;
  engine::Armature* m_levelGlow = nullptr;
  std::array<engine::Sprite*, kSections> m_backgrounds{};
  std::array<engine::Sprite*, kSections> m_covers{};  // null where a section is open

  LevelScene() = default;

 private:
  // The first visit of a new day opens the daily reward on the bar layer by itself.
  void openDailyRewardByMap(int maxLevel);
  void buildCovers(int maxLevel);
  void placeCoverStack(int from, float y);
  void startSwing();
  engine::Vec2 buttonPosition(int level) const;
  void unlockNextLevel(int maxLevel, int nextLevel);
  void popStartDialog(int nextLevel);
};

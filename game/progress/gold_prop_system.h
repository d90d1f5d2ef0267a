#pragma once
// The player's gold and item stock, held in memory and written through to the settings
// store by explicit saves.
//
// Callers change the public counts in place and then call SaveGoldPropSystemData(), except
// where a change is deliberately left unsaved (an in-level tool use, a backpack life potion
// or heart, the heart spent on a level start): those are persisted by the next save, at the
// latest when the app goes to the background or is torn down. Nothing is validated or
// clamped here; the spending screens check the balance before they spend.
//
// The item bar's tools 1..4 are hammerNumber, magicwandNumber, collectNumber and
// gamecatalystNumber, each reached by name (game/board/items.cpp).
#include <cstdint>

class GoldPropSystem {
 public:
  // The one instance; the first call loads it from the store. Never destroyed.
  static GoldPropSystem* getInstance();

  // Writes all ten counts, in the order gold, hammer, bomb, jar, magic wand, torch, potion,
  // cross, life potion, heart, then flushes the store.
  void SaveGoldPropSystemData();

  int32_t goldNumber = 0;
  int32_t hammerNumber = 0;        // in-level tool 1
  int32_t magicwandNumber = 0;     // in-level tool 2
  int32_t collectNumber = 0;       // in-level tool 3, the jar
  int32_t gamecatalystNumber = 0;  // in-level tool 4, the torch
  int32_t mapcatalystNumber = 0;   // pre-level booster 1, the potion
  int32_t bombNumber = 0;          // pre-level booster 2
  int32_t crossProwerNumber = 0;   // pre-level booster 3
  int32_t lifeBottleNumber = 0;    // backpack: refills lives
  int32_t lifeXin = 0;             // hearts: single spare lives

  GoldPropSystem(const GoldPropSystem&) = delete;
  GoldPropSystem& operator=(const GoldPropSystem&) = delete;

 private:
  GoldPropSystem();
  void load();
};

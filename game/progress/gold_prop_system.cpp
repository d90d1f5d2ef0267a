/*
 * Fills ten counts from the settings store when the first getInstance() call builds the stock, and
 * puts the same ten back on each save. Between the two, a change to a count lives in memory alone.
 * A new count needs a line in load() and one in the save, both with the same key, or its changes
 * are lost at the next start.
 */
#include "game/progress/gold_prop_system.h"

#include "game/progress/settings_keys.h"

GoldPropSystem* GoldPropSystem::getInstance() {
  static GoldPropSystem instance;  // lives for the whole process
  return &instance;
}

// Loading here means that no caller sees the zeros the fields are declared with.
GoldPropSystem::GoldPropSystem() { load(); }

// Read in the same order as the save, with the first-run stock as defaults.
void GoldPropSystem::load() {
  goldNumber = settings::read(settings::kUserGoldNumber);
  hammerNumber = settings::read(settings::kUserHammerNumber);
  bombNumber = settings::read(settings::kUserBombNumber);
  collectNumber = settings::read(settings::kUserCollectNumber);
  magicwandNumber = settings::read(settings::kUserMagicwandNumber);
  gamecatalystNumber = settings::read(settings::kUserGamecatalystNumber);
  mapcatalystNumber = settings::read(settings::kUserMapcatalystNumber);
  crossProwerNumber = settings::read(settings::kUserCrossProwerNumber);
  lifeBottleNumber = settings::read(settings::kUserLifeBottleNumber);
  lifeXin = settings::read(settings::kUserLifeXin);
}

void GoldPropSystem::SaveGoldPropSystemData() {
  settings::write(settings::kUserGoldNumber, goldNumber);
  settings::write(settings::kUserHammerNumber, hammerNumber);
  settings::write(settings::kUserBombNumber, bombNumber);
  settings::write(settings::kUserCollectNumber, collectNumber);
  settings::write(settings::kUserMagicwandNumber, magicwandNumber);
  settings::write(settings::kUserGamecatalystNumber, gamecatalystNumber);
  settings::write(settings::kUserMapcatalystNumber, mapcatalystNumber);
  settings::write(settings::kUserCrossProwerNumber, crossProwerNumber);
  settings::write(settings::kUserLifeBottleNumber, lifeBottleNumber);
  settings::write(settings::kUserLifeXin, lifeXin);
  // One flush after the last write covers all ten keys.
  settings::flush();
}

/*
 * Builds the settings keys whose name or default depends on an argument, and carries reads, writes
 * and flushes made with key objects to the engine's settings store. A read hands the key's own
 * fallback to the store, while a write uses only the name. Writes and flushes reach the store
 * first and are then reported to a single replaceable observer.
 */
#include "game/progress/settings_keys.h"

#include <string>

#include "engine/io/settings_store.h"

namespace settings {
namespace {

// Constructed on the first call, so a write made during another file's static initialisation still
// finds a valid, empty observer.
WriteObserver& observer() {
  static WriteObserver instance;
  return instance;
}

std::string numbered(const char* prefix, int n, const char* suffix = "") {
  return prefix + std::to_string(n) + suffix;
}

}  // namespace

IntKey levelStar(int level) { return {numbered("level", level, "star"), 0}; }
IntKey levelScore(int level) { return {numbered("level", level, "score"), 0}; }

IntKey lifeAtClockStart(int storedMaxLife) { return {"life", storedMaxLife}; }

IntKey savedYear(int now) { return {"year", now}; }
IntKey savedMonth(int now) { return {"month", now}; }
IntKey savedDay(int now) { return {"day", now}; }
IntKey savedHour(int now) { return {"hour", now}; }
IntKey savedMinute(int now) { return {"min", now}; }
IntKey savedSecond(int now) { return {"second", now}; }

BoolKey isReceiveStarReward(int index) { return {numbered("isreceivestarreward", index), false}; }
BoolKey showTip(int level) { return {numbered("showTip", level), false}; }
BoolKey tip212223(int level) { return {numbered("tip212223_", level), true}; }
BoolKey yOrNUser(int booster) { return {numbered("YOrNUser", booster), false}; }

int read(const IntKey& key) {
  return engine::SettingsStore::getInstance().getIntegerForKey(key.name, key.fallback);
}

bool read(const BoolKey& key) {
  return engine::SettingsStore::getInstance().getBoolForKey(key.name, key.fallback);
}

// The fallback plays no part here, so the lives clock can save through keys built as savedYear(0).
void write(const IntKey& key, int value) {
  engine::SettingsStore::getInstance().setIntegerForKey(key.name, value);
  if (observer()) observer()(key.name, engine::Value(value));
}

void write(const BoolKey& key, bool value) {
  engine::SettingsStore::getInstance().setBoolForKey(key.name, value);
  if (observer()) observer()(key.name, engine::Value(value));
}

void flush() {
  engine::SettingsStore::getInstance().flush();
  if (observer()) observer()(std::string(), engine::Value());
}

WriteObserver setWriteObserver(WriteObserver next) {
  // Moving out leaves the held function in an unspecified state, so the assignment below must come
  // before any call to it.
  WriteObserver previous = std::move(observer());
  observer() = std::move(next);
  return previous;
}

}  // namespace settings

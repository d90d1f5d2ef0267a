#pragma once
// Every key the game keeps in the settings store, in one place.
//
// The player's progress has no save file of its own: each feature reads the keys it needs
// with a default and writes them straight back. A key here carries its name and the default
// its reader passes. Where readers of one key pass different defaults, each such reader has
// a key object of its own (kMaxLife and kMaxLifeAtClockStart, for example): the difference
// is part of how the game behaves, so it must stay visible at the call site.
//
// Use:   int level = settings::read(settings::kMaxLevel);
//        settings::write(settings::kMaxLevel, level + 1);
//        settings::write(settings::levelStar(7), 3);
//
// All reads and writes go through here, on the main thread. A write observer can be
// installed to watch the order of writes and flushes (the tests use it to check that the
// item stock is saved key by key, gold first, and flushed once at the end); nothing in the
// game depends on it.
#include <functional>
#include <string>

#include "engine/core/value.h"

namespace settings {

struct IntKey {
  std::string name;
  int fallback;  // returned while the key has never been written
};

struct BoolKey {
  std::string name;
  bool fallback;
};

// ---- Progress and the map -------------------------------------------------------------
// Highest unlocked level, 1-based. Most readers pass 1; the shop's item locks and pack
// thresholds pass 0 (its video button passes 1 again).
inline const IntKey kMaxLevel{"maxlevel", 1};
inline const IntKey kMaxLevelShopLocks{"maxlevel", 0};
// Best stars 0..3 / best score of a level 1..120; only ever raised.
IntKey levelStar(int level);   // "level%dstar", 0
IntKey levelScore(int level);  // "level%dscore", 0
// Total stars: always the sum of every "level%dstar".
inline const IntKey kStar{"star", 0};
// Level last started from the level start dialog.
inline const IntKey kCarLevel{"carlevel", 1};
// Count of level unlocks (written only).
inline const IntKey kUserGuobenciLevel{"UserGuobenciLevel", 0};
// The daily reward layer may still open by itself during this launch.
inline const BoolKey kShowDayLoad{"showDayLoad", true};
// First launch: straight into level 1 after loading.
inline const BoolKey kIsOneComeOn1Level{"isOneComeOn1Level", true};
// Written true while "maxlevel" is 1 or less; nobody reads it (the default is never used).
inline const BoolKey kIsNewUser{"isNewUser", false};

// ---- Lives and clock --------------------------------------------------------------------
// Current lives. Most readers pass 5; the hub's life label reads it without a default (0).
inline const IntKey kLife{"life", 5};
inline const IntKey kLifeNoDefault{"life", 0};
// The lives clock's start-up reads "life" with the stored maximum as its default, so that an
// absent "life" becomes a full set of lives.
IntKey lifeAtClockStart(int storedMaxLife);
// Lives a refill restores to. Read with 5 everywhere except the lives clock's start-up,
// which reads it with 8 (see LifeSystem).
inline const IntKey kMaxLife{"maxlife", 5};
inline const IntKey kMaxLifeAtClockStart{"maxlife", 8};
// Seconds toward the next life, or into the two-hour unlimited mode.
inline const IntKey kTimeNow{"timenow", 0};
// False while the unlimited mode runs.
inline const BoolKey kIsTimeOne{"istimeone", true};
// Local wall-clock time of the lives clock's last save. Their default is the current value
// of the field, so an absent key gives a zero gap: build them with the clock's reading.
IntKey savedYear(int now);    // "year", four digits
IntKey savedMonth(int now);   // "month", 1..12
IntKey savedDay(int now);     // "day", day of the month 1..31
IntKey savedHour(int now);    // "hour", 0..23
IntKey savedMinute(int now);  // "min"
IntKey savedSecond(int now);  // "second"
// First-launch marker of the lives clock.
inline const BoolKey kIsFirstPlayGame{"isFirstPlayGame", true};
// Lives spent on level starts plus levels won (written only).
inline const IntKey kUserConjianLife{"userConjianLife", 0};

// ---- Daily systems ----------------------------------------------------------------------
// Day of the year 0..365 of the last launch.
inline const IntKey kRewardDay{"Reward_day", -100};
inline const BoolKey kGetTodayReward{"GetTodayReward", false};
// Index 0..6 of the next day of the seven-day serial reward.
inline const IntKey kDailyRewardSerialDay{"Daily_Reward_Serial_Day", 0};
// Packed date (year * 1000 + day of the year) of the last serial claim; the default packs
// year 1000, day 0, which matches no real date.
inline const IntKey kDailyRewardLastDate{"Daily_Reward_Last_Date", 1000000};
constexpr int kNoPackedDate = 1000000;

// ---- Star rewards -----------------------------------------------------------------------
// 1-based number of the next tier to claim, 1..10.
inline const IntKey kLingquXingxingJige{"lingquxingxignjige", 1};
BoolKey isReceiveStarReward(int index);  // "isreceivestarreward%d", index 0..9, false

// ---- Item stock (GoldPropSystem) --------------------------------------------------------
// Defaults are the first-run stock.
inline const IntKey kUserGoldNumber{"User_goldNumber", 100};
inline const IntKey kUserHammerNumber{"User_hammerNumber", 3};
inline const IntKey kUserBombNumber{"User_bombNumber", 3};
inline const IntKey kUserCollectNumber{"User_CollectNumber", 3};
inline const IntKey kUserMagicwandNumber{"User_magicwandNumber", 3};
inline const IntKey kUserGamecatalystNumber{"User_gamecatalystNumber", 3};
inline const IntKey kUserMapcatalystNumber{"User_mapcatalystNumber", 3};
inline const IntKey kUserCrossProwerNumber{"User_CrossProwerNumber", 3};
inline const IntKey kUserLifeBottleNumber{"User_LifeBottleNumber", 0};
inline const IntKey kUserLifeXin{"User_LifeXin", 0};

// ---- Settings, first-time flags and guides ----------------------------------------------
inline const BoolKey kMusic{"music", true};
inline const BoolKey kSound{"sound", true};
// The player chose to rate the app. Its readers pass the level number modulo 5 as the
// default, which is 0 wherever it is read: false.
inline const BoolKey kComment{"comment", false};
// The one-time pack has been bought.
inline const BoolKey kFirstBuySuperSell{"FirstBuySuperSell", false};
// The newcomer guide of a level has been shown ("showTip%d"; level 13 sets "showTip7").
BoolKey showTip(int level);
// The booster tip of level 21, 22 or 23 is still to be shown ("tip212223_%d").
BoolKey tip212223(int level);
// First-use guides of the pre-level boosters 1..3 are done.
inline const BoolKey kAlreadyUserOnePorp{"AlreadyUserOnePorp", false};
inline const BoolKey kAlreadyUserTwoPorp{"AlreadyUserTwoPorp", false};
inline const BoolKey kAlreadyUserTherePorp{"AlreadyUserTherePorp", false};
// Pre-level booster 1 (potion), 2 (bomb), 3 (cross) ticked in the level start dialog.
BoolKey yOrNUser(int booster);  // "YOrNUser%d", booster 1..3, false
inline const BoolKey kIsHaveLevelGuideOneNew{"isHaveLevelGuideOneNew", true};
// The thief-removal button works without the gold requirement.
inline const BoolKey kIsOneQuxiao{"isonequxiao", true};

// ---- Access -----------------------------------------------------------------------------
int read(const IntKey& key);
bool read(const BoolKey& key);
void write(const IntKey& key, int value);
void write(const BoolKey& key, bool value);
// Asks the store to make every write so far durable (the bulk saves call it).
void flush();

// Watches every write and flush made through this file, in order: key and value for a
// write (an Int or Bool Value), "" and a null Value for a flush. For tests and tools;
// nullptr removes it. Returns the previous observer.
using WriteObserver = std::function<void(const std::string& key, const engine::Value& value)>;
WriteObserver setWriteObserver(WriteObserver observer);

}  // namespace settings

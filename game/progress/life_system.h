#pragma once
// The lives clock.
//
// Starting a level costs a life; lives come back one every 300 s of wall-clock time up to a
// maximum, also while the app is closed, and a bought two-hour mode makes them unlimited for
// 7200 s. The current number of lives is not held here: it lives only in the settings key
// "life", which the screens read and write directly. LifeSystem keeps the cap, the mode and
// the seconds counter, ticks once a second while the app runs, and catches up from the saved
// local date and time whenever the app starts or comes back to the foreground.
//
// Two views of the maximum differ on the very first launch: maxLife (the cap of addLife and
// the tick) is 8 while the key "maxlife" (what every refill sets "life" to) holds 5. From the
// second launch on both are 8; the ten-lives purchase makes both 10.
//
// The device clock is outside input. Whatever it does (set backwards, years ahead, a day
// that does not exist, a time-zone change), lives stay within 0..maxLife and the counter
// stays within its period: backward jumps and unexplained changes of month or year reset to
// full lives and end the unlimited mode, and the arithmetic is done in 64 bits.
//
// The node only exists so the engine scheduler can tick it; it is never added to a scene.
#include <cstdint>

#include "engine/scene/node.h"

class LifeSystem : public engine::Node {
 public:
  // The one instance; the first call reads the store, catches up and starts the tick.
  static LifeSystem* getInstance();

  bool init() override;  // the node's initialisation runs initTime()

  int getLife();  // "life", default 5
  int getMaxLife() const { return maxLife; }
  // "life" = clamp(getLife() + n, 0, maxLife): -1 spends a life, positive counts add.
  void addLife(int n);
  // The ten-lives purchase: maxLife and "maxlife" both become n.
  void setMaxLife(int n);
  // Starts the two-hour unlimited mode now.
  void setTwoHour();
  // Restarts the counter (a life potion in the unlimited mode: a fresh 7200 s).
  void setTimeNow();
  // Saves the current local time, the counter and the mode (going to the background, exit).
  void setEndTime();
  // Credits the time since the last save (start-up and return to the foreground).
  void timeAndTime();
  // Catch-up, the 1 s tick, and "life" defaulted to the stored maximum.
  void initTime();
  // The one-second tick.
  void updata(float dt);

  int32_t maxLife = 8;    // cap of addLife and the tick
  bool istimeone = true;  // true: normal regeneration; false: unlimited mode
  int32_t timenow = 0;    // seconds toward the next life / into the unlimited mode
  int32_t recoverSeconds = 300;
  int32_t unlimitedSeconds = 7200;

  // The scheduler key of the tick.
  static constexpr const char* kTickKey = "LifeSystem::updata";

 private:
  template <class T, class... Args>
  friend T* engine::makeAutoreleased(Args&&... args);
  LifeSystem();

  void resetToFull();
  void saveClock();
};

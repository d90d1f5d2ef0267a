#pragma once
// How the lives dialog and the backpack change the lives ("life" in the store), in one place.
//
// The lives clock may hold more lives than "maxlife" (on a first launch "maxlife" is 5 while
// the clock counts up to 8), and a damaged store may hold a negative count. A refill therefore
// sets "maxlife" but never takes a life away, and a negative count is taken as 0.
#include <algorithm>

namespace life_rules {

// The lives after a refill (the gold rows of the lives dialog, a life potion).
inline int refilled(int life, int maxlife) { return std::max(std::max(life, 0), maxlife); }

// The lives after a heart: one more, unless the lives are at "maxlife" or the clock's cap
// (clockMax) is reached. The heart is spent either way.
inline int afterHeart(int life, int maxlife, int clockMax) {
  if (life == maxlife) return life;
  const int counted = std::max(life, 0);
  return counted < clockMax ? counted + 1 : counted;
}

}  // namespace life_rules

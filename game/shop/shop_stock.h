#pragma once
// Small helpers the shop's dialogs share for changing the stock.
//
// Counts are 32-bit in the store; however much a purchase brings, a count stops at the 32-bit
// maximum instead of wrapping round to a negative number (and so losing what the player had).
#include <cstdint>
#include <limits>

namespace shop_stock {

// count + amount, held inside the 32-bit range.
inline void addCapped(int32_t& count, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(count) + amount;
  if (sum > std::numeric_limits<int32_t>::max())
    count = std::numeric_limits<int32_t>::max();
  else if (sum < std::numeric_limits<int32_t>::min())
    count = std::numeric_limits<int32_t>::min();
  else
    count = static_cast<int32_t>(sum);
}

}  // namespace shop_stock

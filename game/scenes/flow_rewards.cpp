// The seam's daily login reward and star rewards.
#include "game/scenes/flow.h"

namespace flow {

engine::Node* openDailyReward(engine::Node* parent, Place where) {
  return standIn("DailyRewardLayer", "", parent, where);
}

engine::Node* openStarRewards(engine::Node* parent, Place where) {
  return standIn("InterFaceStarReward", "", parent, where);
}

}  // namespace flow

// The seam's daily login reward and star rewards.
#include "engine/scene/node.h"
#include "game/progress/daily_reward_layer.h"
#include "game/progress/inter_face_star_reward.h"
#include "game/scenes/flow.h"

namespace flow {

// The dialog is built only when there is a parent to hold it; without one, present() gets null and
// records a request that did not open. The star rewards do likewise.
engine::Node* openDailyReward(engine::Node* parent, Place where) {
  return present(parent ? DailyRewardLayer::create() : nullptr, "DailyRewardLayer", "", parent,
                 where);
}

engine::Node* openStarRewards(engine::Node* parent, Place where) {
  return present(parent ? InterFaceStarReward::create() : nullptr, "InterFaceStarReward", "",
                 parent, where);
}

}  // namespace flow

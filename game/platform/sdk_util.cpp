#include "game/platform/sdk_util.h"

#include "engine/core/log.h"
#include "game/progress/settings_keys.h"

SDKUtil* SDKUtil::getInstance() {
  // Built on first use (registering the "Ads_Group" selectors), destroyed at process exit
  // (removing them again).
  static SDKUtil instance;
  return &instance;
}

void SDKUtil::addUserEvent(const std::string& category, const std::string& detail) {
  SDKApi::addUserEvent(category, detail);
}

void SDKUtil::addInterstitialEvent(InterstitialType type) {
  // New players see no interstitials: only from level 5 on.
  if (settings::read(settings::kMaxLevel) <= 4) return;
  SDKApi::addInterstitialEvent(type);
}

void SDKUtil::addVideoEvent(VideoType type) { SDKApi::addVideoEvent(type); }

template <class Signature>
std::function<Signature> SDKUtil::takeDeliverable(Pending<Signature>& slot, const char* what) {
  Pending<Signature> taken = std::move(slot);
  slot = Pending<Signature>();
  if (!taken.isSet()) {
    SPROUT_LOGI("sdk", "%s result with nobody waiting for it; dropped", what);
    return nullptr;
  }
  engine::Ref* requester = taken.requester.get();
  if (!requester) {
    SPROUT_LOGI("sdk", "%s result for a closed dialog; dropped", what);
    return nullptr;
  }
  if (requester != target.get()) {
    SPROUT_LOGI("sdk", "%s result for a dialog that is no longer the target; dropped", what);
    return nullptr;
  }
  return std::move(taken.call);
}

void SDKUtil::getVideoResult(std::string sku, int resultCode) {
  removeLoadingOverlay();
  // The slot is emptied whatever the code: the request has had its answer.
  auto call = takeDeliverable(onVideoSuccess, "video");
  if (resultCode != 1 || !call) return;
  call();
}

void SDKUtil::getBuyResult(int sku, int resultCode) {
  auto call = takeDeliverable(onBuySuccess, "purchase");
  if (resultCode != 1 || !call) return;
  // The goods granted are those of the product number in the answer.
  call(sku, 1);
}

void SDKUtil::getRewardResult(std::string sku, int resultCode) {
  auto call = takeDeliverable(onRewardResult, "video availability");
  if (!call) return;
  call(resultCode);
}

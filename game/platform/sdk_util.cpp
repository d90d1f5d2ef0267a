#include "game/platform/sdk_util.h"

#include <algorithm>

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

void SDKUtil::rememberPurchase(Purchase purchase) {
  if (purchases.size() >= kMaxPurchasesInFlight) {
    SPROUT_LOGW("sdk", "purchase of product %d never answered; forgotten",
                purchases.front().product);
    purchases.pop_front();
  }
  purchases.push_back(std::move(purchase));
  grantedSinceLastBuy.clear();
}

void SDKUtil::getBuyResult(int sku, int resultCode) {
  auto asked = std::find_if(purchases.begin(), purchases.end(),
                            [sku](const Purchase& p) { return p.product == sku; });
  if (resultCode != 1) {
    // A failed or cancelled purchase is over; an unreadable answer names no product and
    // leaves every purchase in flight waiting for its own answer.
    if (asked != purchases.end()) purchases.erase(asked);
    SPROUT_LOGI("sdk", "purchase of product %d answered %d; nothing granted", sku, resultCode);
    return;
  }
  if (asked == purchases.end()) {
    const bool repeated = std::find(grantedSinceLastBuy.begin(), grantedSinceLastBuy.end(), sku) !=
                          grantedSinceLastBuy.end();
    if (repeated || purchases.empty()) {
      SPROUT_LOGI("sdk", "purchase of product %d answered with nothing waiting for it%s; dropped",
                  sku, repeated ? " (a repeated answer)" : "");
      return;
    }
    // The Java side names another product than was asked for: the goods are those of the
    // product in the answer, for the oldest purchase in flight.
    asked = purchases.begin();
  }
  Purchase purchase = std::move(*asked);
  purchases.erase(asked);
  grantedSinceLastBuy.push_back(sku);
  if (purchase.requester.get() && purchase.onSuccess) {
    purchase.onSuccess(sku, 1);
  } else if (purchase.grantWhenClosed) {
    SPROUT_LOGI("sdk", "purchase of product %d answered after its dialog closed; granted", sku);
    purchase.grantWhenClosed(sku);
  } else {
    SPROUT_LOGW("sdk", "purchase of product %d for a closed dialog that cannot grant it", sku);
  }
}

void SDKUtil::getRewardResult(std::string sku, int resultCode) {
  auto call = takeDeliverable(onRewardResult, "video availability");
  if (!call) return;
  call(resultCode);
}

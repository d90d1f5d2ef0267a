#pragma once
// The one object the game talks to for ads, rewarded videos, purchases and analytics.
//
// Requests go out through SDKApi; SDKUtil adds the level gate for interstitials, the loading
// overlay shown while a video is requested, and the hand-back of results to the dialog that
// asked. A dialog registers itself as the requester together with one of its member
// functions; when the answer arrives that member is called on it:
//
//   SDKUtil::getInstance()->hasVideo(this, &InterFaceShop::hasVideo);
//   SDKApi::hasRewardEvent(Video_Coin);                      // answer -> hasVideo(code)
//   SDKUtil::getInstance()->playVideo(this, &InterFaceShop::videoResult, Video_Coin);
//   SDKUtil::getInstance()->buyCoin(this, &InterFaceShop::buySuccessCallBack, 3,
//                                   &InterFaceShop::grantPurchase);
//
// Videos and video availability have one pending slot each and share one `target`: a later
// request of any kind makes its requester the target. Their result is handed back only while
// the dialog that asked for it is alive and still the target; otherwise it is dropped. The
// requester is held weakly, so a dialog closed in the meantime is never called, and a result
// meant for one dialog is never delivered to another. Each slot is answered once: a repeated
// answer from the Java side finds the slot empty and grants nothing twice.
//
// Purchases are paid for, so they are kept apart: every purchase in flight is remembered
// (`purchases`, oldest first) and every successful answer grants its goods exactly once,
// whichever dialog is the target by then. While the dialog that bought is open its member is
// called (it grants and shows the goods); once it has closed, the screen's class-level grant
// gives them without a picture. An answer goes to the purchase of the product it names (the
// oldest one), or, when none asked for that product, to the oldest purchase in flight, unless
// it repeats an answer already granted since the last purchase was made. A failed, cancelled
// or unreadable answer grants nothing. Purchases show no overlay and block nothing: an answer
// that never comes leaves the game as it was.
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "game/platform/sdk_api.h"

namespace engine {
class Node;
}

class SDKUtil : public SDKApi {
 public:
  static SDKUtil* getInstance();

  // Shows the loading overlay, remembers the requester and its reward member, then sends
  // the "Video" request. The member runs only for result code 1.
  template <class T, class C, class R>
  void playVideo(T* requester, R (C::*onSuccess)(), VideoType type) {
    checkRequester<T, C>();
    showLoadingOverlay();
    setTarget(requester);
    onVideoSuccess = makePending<void()>(
        requester, [requester, onSuccess]() { (static_cast<C*>(requester)->*onSuccess)(); });
    addVideoEvent(type);
  }

  // Only remembers the requester and its availability member; the caller then sends
  // SDKApi::hasRewardEvent with its placement. The member gets every result code
  // (1 available, 0 none, -1 unreadable answer, or whatever else the Java side says).
  template <class T, class C, class R>
  void hasVideo(T* requester, R (C::*onResult)(int)) {
    checkRequester<T, C>();
    setTarget(requester);
    onRewardResult = makePending<void(int)>(requester, [requester, onResult](int code) {
      (static_cast<C*>(requester)->*onResult)(code);
    });
  }

  // Remembers the purchase and sends the "Buy" request. On a successful answer (result code
  // 1) the member runs with the product number the Java side answered and 1 while the
  // requester is open; once it has closed, grantWhenClosed (the screen's class-level grant)
  // runs with that product number instead, so the goods are never lost.
  template <class T, class C, class R, class G>
  void buyCoin(T* requester, R (C::*onSuccess)(int, int), int productNumber,
               G (*grantWhenClosed)(int)) {
    checkRequester<T, C>();
    setTarget(requester);
    Purchase purchase;
    purchase.product = productNumber;
    purchase.requester = engine::WeakPtr<engine::Ref>(requester);
    if (requester) {
      purchase.onSuccess = [requester, onSuccess](int sku, int code) {
        (static_cast<C*>(requester)->*onSuccess)(sku, code);
      };
    }
    if (grantWhenClosed)
      purchase.grantWhenClosed = [grantWhenClosed](int sku) { grantWhenClosed(sku); };
    rememberPurchase(std::move(purchase));
    addBuyEvent(engine::Value(productNumber));
  }

  // Analytics: category and detail ("info", left out when empty).
  static void addUserEvent(const std::string& category, const std::string& detail);

  // Sends the interstitial request only once the player has reached level 5 ("maxlevel").
  void addInterstitialEvent(InterstitialType type) override;
  void addVideoEvent(VideoType type) override;

  // The result operations, called by the bridge handlers.
  void getVideoResult(std::string sku, int resultCode) override;
  void getBuyResult(int sku, int resultCode) override;
  void getRewardResult(std::string sku, int resultCode) override;

  // A remembered member call and the object it belongs to.
  template <class Signature>
  struct Pending {
    engine::WeakPtr<engine::Ref> requester;
    std::function<Signature> call;
    bool isSet() const { return static_cast<bool>(call); }
  };

  // A purchase in flight.
  struct Purchase {
    int product = 0;                           // the product number asked for
    engine::WeakPtr<engine::Ref> requester;    // the dialog that bought
    std::function<void(int, int)> onSuccess;   // its member: grants and shows the goods
    std::function<void(int)> grantWhenClosed;  // grants them once the dialog has closed
  };

  engine::WeakPtr<engine::Ref> target;  // receives the next video or availability result
  Pending<void()> onVideoSuccess;
  Pending<void(int)> onRewardResult;
  std::deque<Purchase> purchases;        // in flight, oldest first
  std::vector<int> grantedSinceLastBuy;  // products granted since the last request
  // Purchases whose answer never came are forgotten, oldest first, beyond this many.
  static constexpr size_t kMaxPurchasesInFlight = 32;
  engine::WeakPtr<engine::Node> loadingOverlay;  // null when no overlay is shown

  // Read and written directly by the level end dialogs and the map; never saved.
  int failDialogCount = 0;
  int winDialogCount = 0;
  bool outOfMovesVideoUsed = false;
  bool successAdPending = false;

  // The overlay's own timeout; after it the overlay removes itself whether or not an
  // answer came.
  static constexpr float kLoadingOverlaySeconds = 5.0f;

 private:
  SDKUtil() = default;
  ~SDKUtil() override = default;

  template <class T, class C>
  static void checkRequester() {
    static_assert(std::is_base_of<engine::Ref, T>::value,
                  "a requester must be an engine object (a dialog or layer)");
    static_assert(std::is_base_of<C, T>::value, "the member must belong to the requester");
  }

  template <class Signature, class T, class F>
  static Pending<Signature> makePending(T* requester, F&& call) {
    Pending<Signature> pending;
    if (!requester) return pending;
    pending.requester = engine::WeakPtr<engine::Ref>(requester);
    pending.call = std::forward<F>(call);
    return pending;
  }

  void setTarget(engine::Ref* requester) { target = engine::WeakPtr<engine::Ref>(requester); }
  void rememberPurchase(Purchase purchase);

  // Takes the slot's call if its requester is alive and still the target; empties the slot
  // either way, so an answer is handed back at most once.
  template <class Signature>
  std::function<Signature> takeDeliverable(Pending<Signature>& slot, const char* what);

  void showLoadingOverlay();
  void removeLoadingOverlay();
};

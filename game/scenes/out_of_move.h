#pragma once
// OutOfMove: the offer when the moves have run out with the target not met.
//
// It shows how far the target got (for a collect level each entry's "collected/asked" with a
// tick or a cross, for a shape level the shapes still to make over all shapes, with the
// current shape when one is left) and sells more moves: 5 for 40 gold, 15 for 80 gold, or 5
// for a rewarded video, which is offered once per attempt at a level and only from level 5
// on. Too little gold opens the shop's gold page over the offer. After a purchase or the
// video play goes on: the moves label is refreshed, the idle hint restarts, touches are
// handed back and the offer goes. Giving up slides the offer away and opens the failed
// dialog (InterFaceFail) on the game scene.
//
// The first tap that settles the offer (a purchase, the video's reward, giving up) makes
// every other button do nothing. The offer has no Back key of its own: the board's settings
// bar keeps it. It takes every touch, so the board under it never hears one.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/layer.h"
#include "game/board/board_types.h"

namespace engine {
class LayerColor;
class Menu;
class MenuItemImage;
}  // namespace engine

class OutOfMove : public engine::Layer {
 public:
  // The level whose catalogue entry the offer reads; the board sets it just before.
  static int outOfMoveLevel;

  struct Offer {
    int gold;
    int moves;
    const char* event;  // the detail of the "use" event
  };
  static constexpr Offer kFiveMoves{40, 5, "5moves, 1, 40"};
  static constexpr Offer kFifteenMoves{80, 15, "15moves, 1, 80"};
  static constexpr int kVideoMoves = 5;

  static OutOfMove* create();
  bool init() override;

  // Availability answer: anything but 1 hides the video button.
  bool hasVideo(int resultCode);
  // A watched video: 5 more moves (once per attempt at the level).
  void videoResult();

  void onBuy(const Offer& offer);
  void onVideo();
  void onGiveUp();

  // The target summary's counter of a shape level: shapes still to make over all shapes.
  static std::string shapeCounterText(int shapes, int completed);

  // What the catalogue says of the level (empty when it has no entry).
  std::vector<CollectPair> m_collectEntries;
  int m_shapeCount = 0;
  bool m_hasEntry = false;
  engine::MenuItemImage* m_videoButton = nullptr;
  engine::MenuItemImage* m_fiveButton = nullptr;
  engine::MenuItemImage* m_fifteenButton = nullptr;
  engine::MenuItemImage* m_giveUpButton = nullptr;

 private:
  void layOut();
  void addTargetSummary(engine::Node* panel, const engine::Vec2& at);
  void backToPlay();
  void settle();  // the first settling tap: every button goes dead
  void openGoldShop();
  void askForVideo();
  void askAgainOnceTheShopIsGone();

  bool m_settled = false;
  bool m_videoAsked = false;     // availability was asked for
  bool m_videoAnswered = false;  // and its answer has come
  engine::LayerColor* m_backdrop = nullptr;
  engine::WeakPtr<engine::Node> m_shop;
};

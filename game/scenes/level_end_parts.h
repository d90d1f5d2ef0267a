#pragma once
// Pieces the level end layers share: the modal layer they are built on, the Back key, the
// video buttons, the pointing hand of the first levels, the sparkle of a landing star, and
// the five gold a watched coin video gives (won and failed dialogs alike).
//
// A dialog is a full-screen layer that takes every touch beginning anywhere on the screen,
// so nothing under it reacts; its dark backdrop is a colour layer of its own under
// everything else the dialog shows (opacity cascades to children, so the dialog itself stays
// opaque and only the backdrop is see-through).
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"

namespace engine {
class Armature;
class Sprite;
}  // namespace engine

namespace level_end {

// Black at 150 of 255: the backdrop of the won, failed and out-of-moves dialogs.
constexpr unsigned char kBackdropAlpha = 150;

engine::Size visibleSize();
engine::Vec2 visibleCentre();

// Makes `layer` cover the visible area and take every touch that begins anywhere.
bool initModal(engine::Layer* layer);
// A black colour layer over the whole visible area at `alpha`, added to `parent` at z.
engine::LayerColor* addBackdrop(engine::Node* parent, unsigned char alpha, int z);
// Calls fn when the Back key is released; the listeners under the owner (the board's
// settings bar) do not hear that key.
void onBackKey(engine::Node* owner, std::function<void()> fn);

// A menu at the origin holding the items (placed in the menu's parent's space).
engine::Menu* menuWith(std::initializer_list<engine::MenuItem*> items);
// A video button: its picture with the light "btn_font/WHT_videoguang.png" turning behind it
// (360 degrees every 3 s) and the mark "btn_font/WHT_videospr.png" on its left.
engine::MenuItemImage* makeVideoButton(const std::string& picture, engine::MenuCallback callback);
// The hand "NewAnimation" pointing (its movement 1, looping) at a point of parent.
engine::Armature* addPointingHand(engine::Node* parent, const engine::Vec2& at, int z);
// The sparkle "btn/xx_1.png" … "btn/xx_6.png" (0.1 s a frame) at a point of parent; it goes
// when it has played.
void addSparkle(engine::Node* parent, const engine::Vec2& at, int z);

// The gold a watched coin video gives: a layer that takes every touch (z 989876 on the
// dialog) shows a coin that grows at the centre from 0 to 1.2 in 0.3 s and then flies to the
// gold counter (50, 85 % of the screen height) shrinking to 0.8 in 0.5 s; then the layer goes,
// 5 gold are added and saved, and the "bonus" event is sent. A dialog that closes while the
// coin is in the air gives the gold at once (finish), so a watched video is never lost.
class CoinVideoReward {
 public:
  static constexpr int kGold = 5;
  static constexpr int kZLayer = 989876;

  explicit CoinVideoReward(std::string eventDetail) : m_eventDetail(std::move(eventDetail)) {}
  // Starts the coin on `dialog`; false when a reward is already on its way.
  bool start(engine::Node* dialog);
  // Gives the gold now if it is still on its way; removes the coin's layer.
  void finish();
  bool pending() const { return m_pending; }

 private:
  std::string m_eventDetail;
  bool m_pending = false;
  engine::WeakPtr<engine::Node> m_layer;
};

}  // namespace level_end

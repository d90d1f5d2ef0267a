/*
 * Shows a rating request between a win and its won dialog. Both buttons and the Back key end in
 * handOver, which sets m_handedOver so that a second tap does nothing, opens the won dialog on the
 * board and removes this one. setLevel must have stored the result before then, since handOver
 * passes it on unchanged. mySelf points at the open dialog.
 */
#include "game/shop/comment_dialog.h"

#include "engine/core/log.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_api.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/level_end_parts.h"

namespace {
const char* kTag = "rate";
}  // namespace

CommentDialog* CommentDialog::mySelf = nullptr;

CommentDialog* CommentDialog::create() { return engine::makeAutoreleased<CommentDialog>(); }

// A newer dialog may have taken mySelf over, so only the current holder clears it; this also
// covers a dialog whose init failed after setting it.
CommentDialog::~CommentDialog() {
  if (mySelf == this) mySelf = nullptr;
}

bool CommentDialog::init() {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  level_end::addBackdrop(this, kBackdropAlpha, 0);
  mySelf = this;
  const engine::Vec2 centre = level_end::visibleCentre() - getPosition();
  engine::Sprite* panel = engine::Sprite::create("commentWord_01_BG.png");
  if (!panel) return false;
  panel->setPosition(centre + engine::Vec2(0, 50.f));
  scenes::fitToVisibleWidth(panel);
  addChild(panel, 1);
  const engine::Size ps = panel->getContentSize();
  rateButton = engine::MenuItemImage::create("receive01.png", "receive02.png",
                                             [this](engine::Ref* s) { onRateClicked(s); });
  closeButton = engine::MenuItemImage::create("btn/cancel01.png", "btn/cancel01.png",
                                              [this](engine::Ref* s) { onCloseClicked(s); });
  if (rateButton) {
    rateButton->setPosition(ps.width / 2, 0.f);
    rateButton->setEnabled(false);  // touchable once the dialog is on the screen
  }
  if (closeButton) closeButton->setPosition(ps.width - 50.f, ps.height - 50.f);
  if (engine::Menu* menu = level_end::menuWith({rateButton, closeButton})) panel->addChild(menu, 1);
  // The handler does not use its sender, so null will do for the Back key.
  level_end::onBackKey(this, [this]() { onCloseClicked(nullptr); });
  return true;
}

void CommentDialog::onEnter() {
  engine::Layer::onEnter();
  // Entering again after the hand-over must not revive the button.
  if (rateButton && !m_handedOver) rateButton->setEnabled(true);
}

void CommentDialog::setLevel(int level_, int score_, int stars_) {
  level = level_;
  score = score_;
  stars = stars_;
}

void CommentDialog::onRateClicked(engine::Ref*) {
  if (m_handedOver) return;
  // Written before the hand-over; YouAreSoCool::asksForRating reads this setting, so no later win
  // asks again.
  settings::write(settings::kComment, true);
  if (rateButton) rateButton->setEnabled(false);
  SDKApi::addADmengEvent("RATE");
  handOver();
}

void CommentDialog::onCloseClicked(engine::Ref*) {
  if (m_handedOver) return;
  AudioSystem::PlaySound_BtnClick();
  handOver();
}

void CommentDialog::handOver() {
  m_handedOver = true;
  if (rateButton) rateButton->setEnabled(false);
  if (closeButton) closeButton->setEnabled(false);
  KernelGame* board = GameScene::mySelf ? GameScene::mySelf->m_kernel : nullptr;
  if (!board) SPROUT_LOGW(kTag, "level %d: no board to show the won dialog on", level);
  // Stars come before score here, unlike in setLevel.
  flow::openLevelWon(board, level, stars, score, flow::place::kLevelWonAfterRate);
  AudioSystem::PlaySound_Victory();
  removeFromParent();
}

/*
 * Builds the dialog shown after a failed level and carries the player from it to the hub. init
 * records the failure, stops the board and has layOut make the panel and buttons before it asks
 * about a video, because the answer arrives in hasVideo and works on the button. A watched video
 * comes back through videoResult, which starts the coin. Retry, Close and the Back key all pass
 * through beginLeaving, whose m_leaving flag lets just one of them switch to the hub and also
 * shuts out later video taps and results.
 */
#include "game/scenes/inter_face_fail.h"

#include <algorithm>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "failed";

constexpr int kZBackdrop = 0;
constexpr int kZPanel = 1;
constexpr int kZVideo = 2;
constexpr int kZPart = 1;
constexpr int kZButtons = 5;
constexpr int kZHand = 6;

// The panel "btn/BG01.png" is 640 x 840; its parts in its own space.
const engine::Vec2 kHeader(320, 835);
const engine::Vec2 kClose(598, 800);
const engine::Vec2 kWords(320, 712);
const engine::Vec2 kStarBoard(320, 560);
const engine::Vec2 kStarPlaces[3] = {{170, 545}, {320, 575}, {470, 545}};
const char* const kGreyStarPictures[3] = {"btn/star03_2.png", "btn/star01.png", "btn/star03.png"};
const engine::Vec2 kContent(320, 315);
const engine::Vec2 kPose(245, 315);
const engine::Vec2 kHeart(430, 330);
const engine::Vec2 kRetry(320, 95);

// Returns null when the picture can't be created, so a caller that hangs something on the result,
// as the header does, has to check it first.
engine::Sprite* addPicture(engine::Node* parent, const char* picture, const engine::Vec2& at,
                           int z) {
  engine::Sprite* s = engine::Sprite::create(picture);
  if (s && parent) {
    s->setPosition(at);
    parent->addChild(s, z);
  }
  return s;
}
}  // namespace

InterFaceFail* InterFaceFail::create() { return engine::makeAutoreleased<InterFaceFail>(); }

// After a button exit this is the second finish call, since beginLeaving made the first; finish
// also has to cope with a coin that was never started.
InterFaceFail::~InterFaceFail() { m_coin.finish(); }

bool InterFaceFail::init() {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  // 1.
  m_videoWatched = false;
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->successAdPending = false;
  // Raised at once but tested only when the delay ends: a stored count of 3 becomes 4 here, and 4
  // % 2 == 0 then asks for the interstitial.
  sdk->failDialogCount += 1;
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kInterstitialSeconds), engine::CallFunc::create([]() {
         SDKUtil* s = SDKUtil::getInstance();
         if (s->failDialogCount % 2 == 0) s->addInterstitialEvent(Interstitial_Fail_1);
       })}));
  SDKUtil::addUserEvent("fail_level", std::to_string(settings::read(settings::kCarLevel)));
  // The dialog can open without a board, so the pointer is checked before it is used.
  if (KernelGame* board = KernelGame::MyKernelGame) {
    board->unscheduleUpdate();
    board->setPhase(KernelGame::LevelPhase::Ended);
  }
  // 2.
  layOut();
  AudioSystem::PlaySound_Fail();
  level_end::onBackKey(this, [this]() { onClose(); });
  // 3.
  if (settings::read(settings::kMaxLevel) > 4) {
    sdk->hasVideo(this, &InterFaceFail::hasVideo);
    SDKApi::hasRewardEvent(Video_Coin);
  } else {
    // Hiding the close button doesn't block leaving: the Back key registered above still calls
    // onClose on these levels.
    if (m_videoButton) m_videoButton->setVisible(false);
    if (m_closeButton) m_closeButton->setVisible(false);
  }
  return true;
}

void InterFaceFail::layOut() {
  const engine::Size vs = level_end::visibleSize();
  const engine::Vec2 centre(vs.width / 2, vs.height / 2);
  level_end::addBackdrop(this, level_end::kBackdropAlpha, kZBackdrop);
  engine::Sprite* panel = engine::Sprite::create("btn/BG01.png");
  // Without the panel picture no button is made and the member pointers stay null, which is why
  // later uses check them.
  if (!panel) return;
  const engine::Size ps = panel->getContentSize();
  // Starts just above the screen: at a visible height of 1280 the 840 high panel is centred at
  // 1280 + 420 = 1700, then falls to 640.
  panel->setPosition(centre.x, vs.height + ps.height / 2);
  scenes::fitToVisibleWidth(panel);
  addChild(panel, kZPanel);
  panel->runAction(engine::EaseElasticOut::create(engine::MoveTo::create(1.0f, centre)));

  if (engine::Sprite* header = addPicture(panel, "btn/BG02.png", kHeader, kZPart)) {
    const engine::Size hs = header->getContentSize();
    addPicture(header, "level faild.png", engine::Vec2(hs.width / 2, hs.height / 2), 1);
  }
  addPicture(panel, "faild_word.png", kWords, kZPart);
  addPicture(panel, "btn/BG03.png", kContent, kZPart);
  addPicture(panel, "WK_N_star_BG.png", kStarBoard, kZPart);
  for (int i = 0; i < 3; ++i) addPicture(panel, kGreyStarPictures[i], kStarPlaces[i], kZPart + 1);
  addPicture(panel, "btn/failpose.png", kPose, kZPart + 1);
  addPicture(panel, "btn/H.png", kHeart, kZPart + 1);

  m_closeButton = engine::MenuItemImage::create("btn/cancel01.png", "btn/cancel01.png",
                                                [this](engine::Ref*) { onClose(); });
  m_retryButton = engine::MenuItemImage::create("btn/retry_01.png", "btn/retry_02.png",
                                                [this](engine::Ref*) { onRetry(); });
  if (m_closeButton) m_closeButton->setPosition(kClose);
  if (m_retryButton) m_retryButton->setPosition(kRetry);
  if (engine::Menu* menu = level_end::menuWith({m_closeButton, m_retryButton}))
    panel->addChild(menu, kZButtons);
  if (settings::read(settings::kMaxLevel) <= 4)
    level_end::addPointingHand(panel, kRetry + engine::Vec2(130.f, -40.f), kZHand);

  // The video button, 120 under the panel once it has come down.
  m_videoButton = level_end::makeVideoButton("btn_font/WHT_VideogoldBtu.png",
                                             [this](engine::Ref*) { playVideo(); });
  if (m_videoButton) {
    // A child of the layer, not of the panel, so it stands still during the drop; at a height of
    // 1280 its y is 640 - 420 - 120 = 100.
    m_videoButton->setPosition(centre.x, centre.y - ps.height / 2 - 120.f);
    if (engine::Menu* menu = level_end::menuWith({m_videoButton})) addChild(menu, kZVideo);
  }
}

bool InterFaceFail::hasVideo(int resultCode) {
  if (resultCode == 0 && m_videoButton) m_videoButton->setVisible(false);
  return true;
}

void InterFaceFail::playVideo() {
  if (m_leaving || m_videoWatched) return;
  SDKUtil::getInstance()->playVideo(this, &InterFaceFail::videoResult, Video_Coin);
}

void InterFaceFail::videoResult() {
  if (m_leaving || m_videoWatched) return;
  // Set before the coin starts, so a repeated result is turned away by the check above and can't
  // start a second coin.
  m_videoWatched = true;
  if (m_videoButton) m_videoButton->setVisible(false);
  m_coin.start(this);
}

// True for the first caller only. The flag is needed besides the disabled buttons because the Back
// key is no menu item and would still get through.
bool InterFaceFail::beginLeaving() {
  if (m_leaving) return false;
  m_leaving = true;
  for (engine::MenuItemImage* b : {m_closeButton, m_retryButton, m_videoButton})
    if (b) b->setEnabled(false);
  m_coin.finish();
  return true;
}

void InterFaceFail::onRetry() {
  if (!beginLeaving()) return;
  // Keeps a stored level within the existing ones: 0 opens level 1 and 121 opens level 120.
  const int level = std::clamp(settings::read(settings::kCarLevel), 1, kLastLevel);
  SPROUT_LOGI(kTag, "retry: to the hub on level %d with its start dialog", level);
  flow::goToHub(level, true);
}

void InterFaceFail::onClose() {
  if (!beginLeaving()) return;
  SPROUT_LOGI(kTag, "closed: to the hub");
  flow::goToHub();
}

/*
 * Builds the lives dialog from a dark backdrop, a panel with three priced rows and a video button,
 * and turns taps into changes of the stored gold and lives. init builds the panel first, because
 * the later steps place the video button from it and hide parts of it. A tap on a price goes to
 * buyRow, which checks the gold, charges, gives the lives and starts the flying icon after that.
 * The video reward takes two steps: playVideo hands over a callback, and videoResult gives the
 * life. Two flags keep the third row and the video reward from being given twice by one dialog.
 */
#include "game/shop/interface_life.h"

#include <algorithm>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_scene.h"
#include "game/shop/life_rules.h"

namespace {
const char* kTag = "lives dialog";

// The panel "btn/BG01.png" is 640 x 840; its parts in its own space.
const engine::Vec2 kTitle(320, 770);
const engine::Vec2 kHeartDecoration(34, 806);  // over the upper left corner
const engine::Vec2 kCornerDecoration(606, 34);
const engine::Vec2 kClose(598, 798);
// Row centres from top to bottom, indexed from 0, while buyRow counts rows from 1; row 3 is
// therefore kRowY[2].
constexpr float kRowY[3] = {606, 424, 242};
constexpr float kIconX = 100, kWordsX = 310, kPriceX = 525;
constexpr float kVideoBelowPanel = 80;  // the video button's centre under the panel's edge
constexpr float kVideoMarkX = 60;       // its glow and picture, from its left edge

constexpr int kZBackdrop = 0, kZPanel = 1, kZVideo = 2;
constexpr int kZRowPart = 1, kZButton = 2, kZFlying = 5;

// A picture file or an atlas frame ("null.png" is one).
engine::Sprite* picture(const std::string& name) {
  return engine::Sprite::createWithSpriteFrameName(name);
}

// Hidden and, for a button, untouchable.
void takeAway(engine::Node* node) {
  // Null is accepted because the row pictures and the video button are optional: a failed load
  // leaves their pointers null.
  if (!node) return;
  node->setVisible(false);
  if (auto* button = dynamic_cast<engine::Button*>(node)) button->setTouchEnabled(false);
}

engine::Sprite* addPicture(engine::Node* parent, const std::string& name, const engine::Vec2& at,
                           int z) {
  // The position is in the parent's space. A picture that fails to load comes back as null and the
  // dialog is built without it.
  engine::Sprite* s = picture(name);
  if (s && parent) {
    s->setPosition(at);
    parent->addChild(s, z);
  }
  return s;
}
}  // namespace

// buyRow reads row n from entry n - 1. The charge comes from the gold field alone, and no label is
// drawn from it, so a new price also needs a matching button picture and a new number in the event
// text.
const InterFaceLife::Offer InterFaceLife::kOffers[3] = {
    {"Max.png", "word_01.png", "btn/jinbi10.png", 200, "5lives, 1, 200"},
    {"btn/2h.png", "word_02.png", "btn/jinbi20.png", 500, "2hourslive, 1, 500"},
    {"btn/10.png", "word_03.png", "btn/jinbi30.png", 1000, "10lives, 1, 1000"},
};

InterFaceLife* InterFaceLife::create() { return engine::makeAutoreleased<InterFaceLife>(); }

// A point in world space, 670 above the middle of the screen: with a height of 1400 it is (50,
// 1370). Both flights convert it to the panel's space before they use it.
engine::Vec2 InterFaceLife::flyTarget() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  return engine::Vec2(50, win.height / 2 + 670);
}

bool InterFaceLife::init() {
  if (!engine::Layer::init()) return false;
  // 1. The dark backdrop that takes every touch. It is a layer of its own under the panel:
  // opacity cascades, so the panel drawn inside it would be see-through too.
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  engine::LayerColor* backdrop =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, kBackdropOpacity), win.width, win.height);
  if (!backdrop) return false;
  addChild(backdrop, kZBackdrop);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  // Each touch that reaches this listener is claimed and swallowed, so it goes no further to what
  // lies under the dialog.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  // 2. The panel, its pictures, the rows and the close button.
  if (!buildPanel()) return false;
  // 3. Ten lives bought before: the third row is not offered.
  if (settings::read(settings::kMaxLife) >= kMaxLifeBought) takeAwayTenLives();
  // 4. The video, from level 5 on.
  buildVideoButton();
  // A stored level of 4 hides the button and 5 asks for a video. The button is built before the
  // request, so the answer in hasVideo finds it; until an answer of 0 comes it stays visible.
  if (settings::read(settings::kMaxLevel) > 4) {
    SDKUtil::getInstance()->hasVideo(this, &InterFaceLife::hasVideo);
    SDKApi::hasRewardEvent(Video_Life);
  } else {
    takeAway(m_videoButton);
  }
  return true;
}

bool InterFaceLife::buildPanel() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  m_panel = addPicture(this, "btn/BG01.png", engine::Vec2(win.width / 2, win.height / 2), kZPanel);
  scenes::fitToVisibleWidth(m_panel);
  if (!m_panel) return false;
  m_panel->setTag(kTagPanel);
  addPicture(m_panel, "You need more life.png", kTitle, kZRowPart);
  addPicture(m_panel, "btn/R.png", kHeartDecoration, kZRowPart);
  if (engine::Sprite* corner = addPicture(m_panel, "null.png", kCornerDecoration, kZRowPart))
    corner->setRotation(-10);
  // A missing icon or text picture leaves a gap in its row, but a missing price button makes the
  // whole init fail, as a row without one could not be bought.
  for (int i = 0; i < 3; ++i) {
    const Offer& offer = kOffers[i];
    m_icons[i] = addPicture(m_panel, offer.icon, engine::Vec2(kIconX, kRowY[i]), kZRowPart);
    m_words[i] = addPicture(m_panel, offer.words, engine::Vec2(kWordsX, kRowY[i]), kZRowPart);
    engine::Button* price = engine::Button::create(offer.button);
    if (!price) return false;
    price->setPosition(kPriceX, kRowY[i]);
    // A copy made in each pass, so each button's listener keeps its own row number, 1 to 3.
    const int row = i + 1;
    price->addClickEventListener([this, row](engine::Ref*) { buyRow(row); });
    m_panel->addChild(price, kZButton);
    m_priceButtons[i] = price;
  }
  engine::Button* closeButton = engine::Button::create("btn/cancel01.png");
  // The dialog is not built without its close button, since it holds back the touches meant for
  // what lies beneath.
  if (!closeButton) return false;
  closeButton->setPosition(kClose);
  closeButton->addClickEventListener([this](engine::Ref*) { close(); });
  m_panel->addChild(closeButton, kZButton);
  return true;
}

void InterFaceLife::buildVideoButton() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  // Measured from the panel's content height: with a screen 1280 high and a panel 840 high this is
  // 640 - 420 = 220, which puts the button's centre at 140.
  const float panelBottom = m_panel->getPositionY() - m_panel->getContentSize().height / 2;
  m_videoButton = engine::Button::create("btn_font/WHT_VideoLifeBtu.png");
  // The video is an extra: without its button the dialog still opens, and takeAway copes with the
  // null pointer.
  if (!m_videoButton) return;
  m_videoButton->setPosition(win.width / 2, panelBottom - kVideoBelowPanel);
  m_videoButton->addClickEventListener([this](engine::Ref*) { playVideo(); });
  const float midHeight = m_videoButton->getContentSize().height / 2;
  if (engine::Sprite* glow = picture("btn_font/WHT_videoguang.png")) {
    glow->setPosition(kVideoMarkX, midHeight);
    // One full turn every 3 seconds for as long as the glow exists.
    glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360)));
    // behind the button's own picture, which the button keeps at z -1
    m_videoButton->addChild(glow, -2);
  }
  if (engine::Sprite* mark = picture("btn_font/WHT_videospr.png")) {
    mark->setPosition(kVideoMarkX, midHeight);
    m_videoButton->addChild(mark, 1);
  }
  addChild(m_videoButton, kZVideo);
}

void InterFaceLife::takeAwayTenLives() {
  // The flag makes buyRow refuse row 3 from now on, whatever the store says. Calling this again
  // changes nothing.
  m_tenLivesTaken = true;
  takeAway(m_priceButtons[2]);
  takeAway(m_words[2]);
  takeAway(m_icons[2]);
}

bool InterFaceLife::hasVideo(int code) {
  if (code == 0) takeAway(m_videoButton);
  return true;
}

void InterFaceLife::playVideo() {
  // No click: the video's own sound follows.
  if (m_videoRewarded) return;
  // Nothing is given here; the life waits for videoResult. The button stays usable until then, so
  // a player can ask again if no reward came.
  SDKUtil::getInstance()->playVideo(this, &InterFaceLife::videoResult, Video_Life);
}

void InterFaceLife::videoResult() {
  if (m_videoRewarded) return;  // one life per opening
  // Set before the reward is given, so that a further answer stops at the check above. The flag
  // belongs to this dialog object, so a newly opened dialog can reward again.
  m_videoRewarded = true;
  takeAway(m_videoButton);
  const int maxlife = settings::read(settings::kMaxLife);
  // A negative stored count is taken as 0: -2 becomes 1 after the reward.
  const int life = std::max(0, settings::read(settings::kLife));
  // With a maximum of 5, 4 lives become 5, while 5 or 8 stay as they are. The button still goes,
  // the heart still flies and the event is still sent.
  if (life < maxlife) settings::write(settings::kLife, life + 1);
  flyVideoLife();
  SDKUtil::addUserEvent("bonus", "live_video, 1, 20");
}

void InterFaceLife::buyRow(int row) {
  // Keeps the index row - 1 inside the three offers.
  if (row < 1 || row > 3) return;
  AudioSystem::PlaySound_BtnClick();
  const Offer& offer = kOffers[row - 1];
  if (row == 3 && (m_tenLivesTaken || settings::read(settings::kMaxLife) >= kMaxLifeBought)) {
    // Bought already (a second tap in the same frame, or in another dialog): never twice.
    SPROUT_LOGI(kTag, "ten lives are already bought; nothing is charged");
    takeAwayTenLives();
    return;
  }
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // Gold equal to the price is enough: 200 buys row 1 and leaves 0, while 199 opens the gold page
  // with nothing charged.
  if (stock->goldNumber < offer.gold) {
    openGoldPage();
    return;
  }
  // What is paid for is given first; the animation only shows it.
  stock->goldNumber -= offer.gold;
  stock->SaveGoldPropSystemData();
  LifeSystem* lives = LifeSystem::getInstance();
  switch (row) {
    case 1:
      // With a maximum of 5, 2 lives become 5 and 8 stay 8.
      settings::write(settings::kLife, life_rules::refilled(settings::read(settings::kLife),
                                                            settings::read(settings::kMaxLife)));
      break;
    case 2:
      lives->setTwoHour();
      settings::write(settings::kLife, life_rules::refilled(settings::read(settings::kLife),
                                                            settings::read(settings::kMaxLife)));
      // The two hours are kept in the store at once, not only when the app goes away.
      lives->setEndTime();
      break;
    case 3:
      // Raises the maximum and leaves the current count of lives alone, unlike the two rows above.
      lives->setMaxLife(kMaxLifeBought);
      takeAwayTenLives();
      break;
  }
  // The flight uses a fresh copy of the icon, because row 3 has just hidden its own.
  flyOut(offer.icon, engine::Vec2(kIconX, kRowY[row - 1]));
  SDKUtil::addUserEvent("use", offer.event);
}

void InterFaceLife::openGoldPage() {
  engine::Scene* hub = InterFaceScene::myScene;
  // One gold page at a time.
  if (hub && hub->getChildByTag(flow::tag::kShop)) return;
  flow::openShop(hub, flow::ShopPage::Gold, flow::place::kShop);
}

void InterFaceLife::close() {
  // Removal comes last, as the dialog may be destroyed by it and no member may be used afterwards.
  AudioSystem::PlaySound_BtnClick();
  removeFromParent();
}

void InterFaceLife::flyOut(const std::string& name, const engine::Vec2& from) {
  engine::Sprite* copy = addPicture(m_panel, name, from, kZFlying);
  if (!copy) return;
  // The copy is a child of the panel, so the world target must be turned into panel coordinates,
  // which also covers a panel that was moved or scaled.
  const engine::Vec2 to = m_panel->convertToNodeSpace(flyTarget());
  copy->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::MoveTo::create(kFlySeconds, to),
                              engine::ScaleTo::create(kFlySeconds, kFlyScale)}),
       engine::RemoveSelf::create()}));
}

void InterFaceLife::flyVideoLife() {
  // Display only, the life is already stored. The heart grows from nothing at the middle row's
  // icon for half a second, then flies and shrinks for another half and removes itself.
  engine::Sprite* heart =
      addPicture(m_panel, "btn/life.png", engine::Vec2(kIconX, kRowY[1]), kZFlying);
  if (!heart) return;
  heart->setScale(0);
  const engine::Vec2 to = m_panel->convertToNodeSpace(flyTarget());
  heart->runAction(
      engine::Sequence::create({engine::ScaleTo::create(0.5f, 1.2f),
                                engine::Spawn::create({engine::MoveTo::create(0.5f, to),
                                                       engine::ScaleTo::create(0.5f, 0.5f)}),
                                engine::RemoveSelf::create()}));
}

/*
 * Builds a column of reward cells from a fixed tier table and pays a tier when its cell is tapped.
 * init() reads the star total once, makes the cells and their marks, then centres the first
 * claimable tier or else the next goal. The position of cell 0 is the carousel's whole state:
 * drags, snaps and jumps place the other cells relative to it. onCellTap() credits and records the
 * reward before playClaimAnimation() starts, and the animation may then hand over to
 * movePosition(). m_busy locks out taps and drags while either of those runs.
 */
#include "game/progress/inter_face_star_reward.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"

namespace {
const char* kTag = "stars";
const char* kCellPicture = "star/starrewardBG.png";
const char* kBarPictures[3] = {"star/starrewardstar.png", "star/star2.png", "star/star3.png"};
const char* kFont = "btn_font/lifeAndGold.fnt";

engine::Size screen() { return engine::Director::getInstance()->getVisibleSize(); }
float centreY() { return screen().height / 2; }

using G = GoldPropSystem;
using K = InterFaceStarReward::Kind;
}  // namespace

// Row order matters twice. The row index is also the index of the tier's claimed key, so moving a
// row would attach old claims to another reward. The thresholds must also rise, because init()
// takes the first unreached row as the next goal. The second field points to the stock member that
// the claim increases.
const std::array<InterFaceStarReward::Tier, InterFaceStarReward::kTiers>
    InterFaceStarReward::kTierTable = {{
        {6, &G::lifeBottleNumber, 1, K::Item, "star/life5.png", "StarRewardSP_1.png",
         "lives, 1, 20"},
        {20, &G::goldNumber, 40, K::Gold, "star/jinbi40.png", "StarRewardSP_2.png", "40"},
        {50, &G::goldNumber, 60, K::Gold, "star/jinbi60.png", "StarRewardSP_3.png", "60"},
        {90, &G::mapcatalystNumber, 1, K::Item, "star/starcuihuaji.png", "StarRewardSP_4.png",
         "pingzi, 1, 100"},
        {135, &G::crossProwerNumber, 1, K::Item, "star/starshizinengliang.png",
         "StarRewardSP_5.png", "shizijia, 1, 100"},
        {180, &G::gamecatalystNumber, 1, K::Item, "star/huoba.png", "StarRewardSP_6.png",
         "huoba, 1, 20"},
        {225, &G::magicwandNumber, 1, K::Item, "star/starshengzhangjisu.png", "StarRewardSP_7.png",
         "mofabang, 1, 100"},
        {260, &G::goldNumber, 100, K::Gold, "star/jinbi100.png", "StarRewardSP_8.png", "100"},
        {315, &G::goldNumber, 200, K::Gold, "star/jinbi200.png", "StarRewardSP_9.png", "200"},
        {360, &G::goldNumber, 300, K::Gold, "star/jinbi300.png", "StarRewardSP_10.png", "300"},
    }};

int InterFaceStarReward::tierThreshold(int tier) {
  // Out-of-range tiers take the nearest end: 0 gives 6 stars and 99 gives 360.
  return kTierTable[std::clamp(tier, 1, kTiers) - 1].threshold;
}

int InterFaceStarReward::currentTier() {
  const int stored = settings::read(settings::kLingquXingxingJige);
  const int tier = std::clamp(stored, 1, kTiers);
  // The clamped value is only returned, not written back, so a broken key is logged again on each
  // read until a claim overwrites it.
  if (tier != stored)
    SPROUT_LOGW(kTag, "\"lingquxingxignjige\" is %d, outside 1..%d; read as %d", stored, kTiers,
                tier);
  return tier;
}

InterFaceStarReward* InterFaceStarReward::create() {
  return engine::makeAutoreleased<InterFaceStarReward>();
}

engine::Button* InterFaceStarReward::cell(int index) const {
  return index >= 0 && index < kTiers ? m_cells[index] : nullptr;
}

// The lowest place for cell 0 is 150 * 9 = 1350 below the centre, where the last tier is centred.
// The highest is the centre itself, where tier 1 is.
float InterFaceStarReward::minCell0Y() const { return centreY() - kSpacing * (kTiers - 1); }
float InterFaceStarReward::maxCell0Y() const { return centreY(); }

bool InterFaceStarReward::init() {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size win = screen();
  // The layer is created fully opaque and made translucent only in draw(). Opacity cascades to
  // children, so an alpha of 150 here would fade the cells and the back button as well.
  if (!initWithColor(engine::Color4B(0, 0, 0, 255), win.width, win.height)) return false;
  setPosition(director->getVisibleOrigin());
  m_stars = settings::read(settings::kStar);
  std::array<bool, kTiers> claimed{};
  // Claimed keys count from 0, like the cells, while the stored current tier counts from 1.
  for (int k = 0; k < kTiers; ++k) claimed[k] = settings::read(settings::isReceiveStarReward(k));

  // 1. Ten disabled cells, cell 0 at the centre and large, with their icons and captions.
  for (int k = 0; k < kTiers; ++k) {
    const Tier& tier = kTierTable[k];
    engine::Button* c = engine::Button::create(kCellPicture, kCellPicture);
    c->setEnabled(false);
    // The carousel's own listener hears a touch on a cell too, so a drag can start on one.
    c->setSwallowTouches(false);
    c->addClickEventListener([this, k](engine::Ref*) { onCellTap(k); });
    const engine::Size cs = c->getContentSize();
    // On a tall phone (less than 800 across) the cells shrink so that the centred, enlarged
    // one still shows its icon and its progress whole.
    const float room = win.width - 2 * kSideMargin;
    // For example, a cell 650 wide needs 780 when enlarged. A screen 720 wide leaves 704, so m_fit
    // becomes 704 / 780, about 0.90. std::min keeps the tightest fit and never lets it rise above
    // 1.
    if (cs.width * kFocusScale > room) m_fit = std::min(m_fit, room / (cs.width * kFocusScale));
    engine::Sprite* icon = engine::Sprite::create(tier.icon);
    icon->setPosition(70, cs.height / 2);
    c->addChild(icon, 1, kTagIcon);
    engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName(tier.caption);
    caption->setPosition(cs.width / 2, cs.height / 2);
    // Over the claimed tick, which sits at the centre too: the words stay readable.
    c->addChild(caption, 3, kTagCaption);
    // The first cell tags have the same numbers as the mark tags inside a cell. They don't clash,
    // because cells are looked up among the dialog's children and marks among a cell's.
    addChild(c, 0, kCellTagBase + k);
    m_cells[k] = c;
  }
  // This is the resting state if neither step 3 nor step 4 finds a cell, which happens when every
  // tier is claimed. The scale has to wait until the loop above has settled m_fit.
  placeCells(centreY());
  m_cells[0]->setScale(kFocusScale * m_fit);
  m_focused = 0;
  addStarNumber();

  engine::Button* back = engine::Button::create("btn/back01.png", "btn/back02.png");
  back->setPosition(100, 70);
  back->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    engine::Ptr<InterFaceStarReward> keep(this);  // the button lives inside this dialog
    removeFromParent();
  });
  addChild(back, kZBackButton);

  // Modal, and the carousel's drag.
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  // Returning true keeps the touch, so the later move and end calls arrive here. Both flags start
  // afresh with each touch.
  touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
    m_dragged = false;
    m_moved = false;
    return true;
  };
  touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
  touches->onTouchEnded = [this](engine::Touch*, engine::Event*) { onTouchEnded(); };
  // A cancelled touch snaps like a finished one, so the carousel isn't left between two cells.
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { onTouchEnded(); };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

  // 2.
  for (int k = 0; k < kTiers; ++k) setAllNodeOpacity(m_cells[k], k == 0 ? kBright : kDimmed);

  // 3. Every tier that can be claimed blinks; the first is focused.
  int first = -1;
  for (int k = 0; k < kTiers; ++k) {
    // With 95 stars and only tier 1 claimed, cells 1, 2 and 3 (20, 50 and 90 stars) are enabled
    // and blink, and first is 1.
    if (m_stars < kTierTable[k].threshold || claimed[k]) continue;
    m_cells[k]->setEnabled(true);
    engine::Node* icon = m_cells[k]->getChildByTag(kTagIcon);
    engine::Action* blink = engine::RepeatForever::create(engine::Blink::create(1.0f, 2));
    blink->setTag(kTagBlink);
    icon->runAction(blink);
    m_claimable[k] = true;
    if (first < 0) first = k;
  }
  if (first >= 0) {
    initPosition(first);
    return true;
  }
  // 4. Nothing to claim: the next goal is focused (and only disables itself when tapped).
  for (int k = 0; k < kTiers; ++k) {
    // At this point each tier that has been reached is claimed, so the first row to pass is the
    // lowest one still out of reach. With 30 stars and tiers 1 and 2 claimed, that is index 2, at
    // 50 stars.
    if (kTierTable[k].threshold <= m_stars || claimed[k]) continue;
    m_cells[k]->setEnabled(true);
    initNoReceivePosition(k);
    break;
  }
  return true;
}

void InterFaceStarReward::draw(engine::Renderer& renderer, const engine::AffineTransform& world,
                               uint8_t opacity) {
  // Scales the incoming opacity for the backdrop alone: 255 becomes 150, and a half-faded 128
  // becomes 75.
  engine::LayerColor::draw(renderer, world, static_cast<uint8_t>(opacity * kAlpha / 255));
}

// ---- Marks ------------------------------------------------------------------------------------
void InterFaceStarReward::addStarNumber() {
  // Each cell gets all the marks once and only their visibility differs, so a claim can switch
  // them without building nodes. A stored tier of 4 gives current = 3: cells 0 to 2 show the tick
  // and the owned mark, cell 3 its panel, and cells 4 to 9 a lock.
  const int current = currentTier() - 1;  // index of the current tier's cell
  for (int k = 0; k < kTiers; ++k) {
    engine::Button* c = m_cells[k];
    const engine::Size cs = c->getContentSize();
    const engine::Vec2 right(cs.width - 100, cs.height / 2);
    engine::Sprite* tick = engine::Sprite::createWithSpriteFrameName("lingqugou222.png");
    tick->setPosition(cs.width / 2, cs.height / 2);
    tick->setVisible(k < current);
    c->addChild(tick, 2, kTagTick);
    engine::Sprite* owned = engine::Sprite::createWithSpriteFrameName("starReward_owned.png");
    owned->setPosition(right);
    owned->setVisible(k < current);
    c->addChild(owned, 2, kTagOwned);
    engine::Sprite* lock = engine::Sprite::create("star/lock.png");
    lock->setPosition(right);
    lock->setVisible(k > current);
    c->addChild(lock, 2, kTagLock);

    // The progress panel: a bar filled to the share of the threshold reached, and the count.
    const int threshold = kTierTable[k].threshold;
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("starRewardNewBG.png");
    const engine::Size ps = panel->getContentSize();
    panel->setPosition(cs.width - ps.width / 2 - 10, cs.height / 2);
    panel->setVisible(k == current);
    c->addChild(panel, 2, kTagPanel);
    // The three pictures repeat up the column: cell 4 uses index 1 and cell 5 index 2.
    engine::Sprite* bar = engine::Sprite::create(kBarPictures[k % 3]);
    const engine::Size bs = bar->getContentSize();
    // Anchored at its left edge, the bar grows to the right when scaled and sits centred in the
    // panel when full.
    bar->setAnchorPoint(engine::Vec2(0, 0.5f));
    bar->setPosition((ps.width - bs.width) / 2, ps.height / 2);
    // The cast avoids integer division, which would give 0 for any unfinished tier. 30 stars of 50
    // fill 0.6 of the bar; totals above the threshold stop at 1, and negative ones at 0.
    const double share = std::clamp(static_cast<double>(m_stars) / threshold, 0.0, 1.0);
    bar->setScaleX(static_cast<float>(share));
    panel->addChild(bar, 0);
    engine::Sprite* overlay = engine::Sprite::createWithSpriteFrameName("starStarStarStar.png");
    overlay->setPosition(ps.width / 2, ps.height / 2);
    panel->addChild(overlay, 1);
    char text[32];
    // Two ints of at most 11 characters each, the slash and the terminator need 24 bytes, so 32 is
    // enough.
    std::snprintf(text, sizeof text, "%d/%d", m_stars, threshold);
    engine::Label* count = engine::Label::createWithBMFont(kFont, text);
    count->setScale(0.7f);
    count->setPosition(ps.width / 2, ps.height / 2);
    panel->addChild(count, 2);
  }
}

// ---- The carousel -----------------------------------------------------------------------------
void InterFaceStarReward::placeCells(float cell0Y) {
  const float x = screen().width / 2;
  // Higher tiers sit higher on the screen, so showing a later tier means moving the whole column
  // down.
  for (int k = 0; k < kTiers; ++k) m_cells[k]->setPosition(x, cell0Y + kSpacing * k);
}

void InterFaceStarReward::focus(int n) {
  for (int k = 0; k < kTiers; ++k) {
    m_cells[k]->setScale((k == n ? kFocusScale : 1.0f) * m_fit);
    setAllNodeOpacity(m_cells[k], k == n ? kBright : kDimmed);
  }
  m_focused = n;
}

void InterFaceStarReward::initPosition(int n) {
  // An index outside the table leaves the carousel as it is. For n = 3, cell 0 goes 450 below the
  // centre, which puts cell 3 exactly on it.
  if (!cell(n)) return;
  placeCells(centreY() - kSpacing * n);
  focus(n);
}

void InterFaceStarReward::initNoReceivePosition(int n) { initPosition(n); }

void InterFaceStarReward::movePosition(int n) {
  engine::Button* target = cell(n);
  if (!target) return;
  SDKUtil::getInstance()->addInterstitialEvent(Interstitial_Mission);
  // One cell on from the focused one in the usual case; whatever was centred, cell n lands
  // in the middle.
  const float dy = centreY() - target->getPositionY();
  // Held until the moves end. A drag during them would set positions that the running MoveBy
  // actions are changing too.
  m_busy = true;
  // Each cell moves by the same distance, which keeps the spacing. If cell 0 is centred and cell 1
  // is the target, dy is -150.
  for (engine::Button* c : m_cells)
    c->runAction(engine::MoveBy::create(kMoveSeconds, engine::Vec2(0, dy)));
  // When the target is focused already, this is skipped, so the cell doesn't get a shrink and a
  // fade that work against its own enlarging and brightening.
  if (engine::Button* previous = cell(m_focused); previous && previous != target) {
    previous->runAction(engine::ScaleTo::create(kMoveSeconds, m_fit));
    setop(previous, kDimmed);
  }
  target->runAction(engine::ScaleTo::create(kMoveSeconds, kFocusScale * m_fit));
  setop(target, kBright);
  m_focused = n;
  // The delay runs on the dialog and lasts as long as the cells' moves, so the lock opens when
  // they arrive.
  runAction(engine::Sequence::create({engine::DelayTime::create(kMoveSeconds),
                                      engine::CallFunc::create([this] { m_busy = false; })}));
}

void InterFaceStarReward::setop(engine::Node* node, int opacity) {
  if (!node) return;
  node->runAction(
      engine::FadeTo::create(kMoveSeconds, static_cast<uint8_t>(std::clamp(opacity, 0, 255))));
}

void InterFaceStarReward::setAllNodeOpacity(engine::Node* node, int opacity) {
  if (!node) return;
  node->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
}

void InterFaceStarReward::onTouchMoved(engine::Touch* touch) {
  if (m_busy) return;
  const engine::Vec2 from = touch->getStartLocation(), to = touch->getLocation();
  float dy = touch->getDelta().y;
  if (!m_dragged) {
    // A finger that only trembles is still a tap; past the threshold the carousel catches up
    // with it.
    if (std::fabs(to.y - from.y) <= kDragThreshold && std::fabs(to.x - from.x) <= kDragThreshold)
      return;
    m_dragged = true;
    // The first step past the threshold uses the whole distance from the start of the touch,
    // because the small moves before it were dropped. Later steps add only the latest delta.
    dy = to.y - from.y;
  }
  // Clamping cell 0 bounds the whole column, so neither end can be dragged past the centre.
  placeCells(std::clamp(m_cells[0]->getPositionY() + dy, minCell0Y(), maxCell0Y()));
  m_moved = true;
}

void InterFaceStarReward::onTouchEnded() {
  // A plain tap has not moved the column, so nothing is snapped. m_dragged stays set until the
  // next touch begins, which lets onCellTap() reject the click that ends a drag.
  if (!m_moved || m_busy) return;
  m_moved = false;
  // The nearest cell comes to the centre; exactly half-way goes to the lower one.
  const float d = centreY() - m_cells[0]->getPositionY();
  // d is how far cell 0 lies below the centre. At d = 400 the quotient is 2 and the rest 100, more
  // than 75, so n is 3. At d = 375 the rest is exactly 75 and n stays 2.
  const float rest = std::fmod(d, kSpacing);
  const int n = std::clamp(
      static_cast<int>(std::floor(d / kSpacing)) + (rest > kSpacing / 2 ? 1 : 0), 0, kTiers - 1);
  placeCells(centreY() - kSpacing * n);
  for (engine::Button* c : m_cells) {
    c->setScale(m_fit);
    setAllNodeOpacity(c, kDimmed);
  }
  setAllNodeOpacity(m_cells[n], kBright);
  m_focused = n;
}

// ---- A claim ----------------------------------------------------------------------------------
void InterFaceStarReward::onCellTap(int index) {
  engine::Button* c = cell(index);
  // Rejects empty indexes, disabled cells, taps during an animation and the release at the end of
  // a drag.
  if (!c || !c->isEnabled() || m_busy || m_dragged) return;
  const Tier& tier = kTierTable[index];
  if (m_stars < tier.threshold) {
    c->setEnabled(false);
    return;
  }
  const settings::BoolKey claimedKey = settings::isReceiveStarReward(index);
  // Read from the store again at the tap, so payment depends on the saved key and not on what
  // init() found or on m_claimable.
  if (settings::read(claimedKey)) {
    SPROUT_LOGW(kTag, "tier %d is claimed already; nothing is paid", index + 1);
    c->setEnabled(false);
    return;
  }
  removeChildByTag(flow::tag::kShop);
  AudioSystem::PlaySound_BtnClick();
  if (engine::Node* icon = c->getChildByTag(kTagIcon)) {
    icon->stopActionByTag(kTagBlink);
    // Blinking works by toggling visibility, so stopping it midway could leave the icon hidden.
    icon->setVisible(true);
  }
  // The reward and its record, at once.
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // Goes through the table's member pointer: tier 2 adds 40 to goldNumber, tier 4 adds 1 to
  // mapcatalystNumber.
  stock->*tier.count += tier.amount;
  SDKUtil::addUserEvent("bonus", tier.event);
  if (tier.kind == Kind::Gold) AudioSystem::PlaySound_AddGold();
  stock->SaveGoldPropSystemData();
  c->setEnabled(false);
  m_claimable[index] = false;
  settings::write(claimedKey, true);
  for (int t : {kTagTick, kTagOwned})
    if (engine::Node* mark = c->getChildByTag(t)) mark->setVisible(true);
  if (engine::Node* panel = c->getChildByTag(kTagPanel)) panel->setVisible(false);
  // cell() returns null past the last tier, so claiming tier 10 unlocks nothing further. A next
  // tier that is claimed already keeps its marks.
  if (engine::Button* next = cell(index + 1);
      next && !settings::read(settings::isReceiveStarReward(index + 1))) {
    if (engine::Node* panel = next->getChildByTag(kTagPanel)) panel->setVisible(true);
    if (engine::Node* lock = next->getChildByTag(kTagLock)) lock->setVisible(false);
  }
  // The stored tier counts from 1, so index + 2 is the tier after the claimed one: index 0 stores
  // 2. Index 9 would give 11 and is held at 10.
  settings::write(settings::kLingquXingxingJige, std::min(index + 2, kTiers));
  // The separate null test matters: without it, a dialog with no parent would match a null hub
  // layer and the next line would call through it.
  if (tier.kind == Kind::Item && getParent() && getParent() == InterFaceScene::myInterFaceLayer)
    InterFaceScene::myInterFaceLayer->showBackPackMark();
  playClaimAnimation(index);
}

void InterFaceStarReward::playClaimAnimation(int index) {
  engine::Button* c = cell(index);
  m_busy = true;
  // A copy of the icon rises from the cell to the centre, then turns over a glow.
  engine::Node* icon = c->getChildByTag(kTagIcon);
  engine::Sprite* copy = engine::Sprite::create(kTierTable[index].icon);
  // The copy is a child of the dialog, not of the cell, so the icon's place is converted through
  // world space. It also takes the cell's scale, which the icon has only by inheritance, so the
  // copy starts at the size the icon is shown.
  copy->setPosition(convertToNodeSpace(icon->convertToWorldSpaceAR(engine::Vec2::ZERO)));
  copy->setScale(c->getScale());
  addChild(copy, kZFlyingIcon);
  const engine::Size win = screen();
  const engine::Vec2 centre(win.width / 2, win.height / 2);
  // Weak references let the callbacks below find out whether the copy and the glow still exist
  // before removing them.
  engine::WeakPtr<engine::Node> copyRef(copy);
  copy->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::MoveTo::create(kFlySeconds, centre),
                              engine::ScaleTo::create(kFlySeconds, kFocusScale)}),
       engine::CallFunc::create([this, index, centre, copyRef] {
         // Created only when the flight is over, and one z step below the copy, so it appears
         // behind the icon. The lock therefore lasts 0.5 + 2 = 2.5 seconds.
         engine::Sprite* glow = engine::Sprite::create("booster_bg.png");
         glow->setPosition(centre);
         addChild(glow, kZGlow);
         engine::WeakPtr<engine::Node> glowRef(glow);
         glow->runAction(
             engine::Sequence::create({engine::RotateBy::create(kGlowSeconds, 360),
                                       engine::CallFunc::create([this, index, copyRef, glowRef] {
                                         if (engine::Node* n = copyRef.get()) n->removeFromParent();
                                         if (engine::Node* n = glowRef.get()) n->removeFromParent();
                                         // Must come before movePosition(), which takes the lock
                                         // again for its own move. Cleared afterwards, it would
                                         // allow drags during that move.
                                         m_busy = false;
                                         const int next = index + 1;
                                         if (next < kTiers && m_claimable[next]) {
                                           m_claimable[next] = false;
                                           movePosition(next);
                                         }
                                       })}));
       })}));
}

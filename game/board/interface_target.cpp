/*
 * Shows a level's number and goals on a panel over a dimmed, touch-swallowing backdrop, then takes
 * itself off the screen. init either builds the panel at once or first plays an item demonstration
 * and builds it after the demonstration's time. From then on a chain of timed actions drives the
 * overlay: the panel rests, drops, and finish removes the overlay. On level 19 finish may go on to
 * the thief lesson, which hangs on the game scene because the overlay is gone by then. The goals
 * are read from KernelGame's static fields, so these must be filled in before the panel is built.
 */
#include "game/board/interface_target.h"

#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/swallow_layer.h"

namespace {
const char* kTag = "target";

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// Where the drive-away button rests, and where it waits above the screen.
const engine::Vec2 kLockButtonHome(250, 1238);
const engine::Vec2 kLockButtonAbove(250, 1500);

// The icon of a collect entry, as the target frame shows it.
engine::Sprite* collectIcon(int code) {
  // An empty frame name means the code has no icon; the substitute frame keeps the entry's place
  // in the row, with its count below.
  std::string frame = KernelGame::collectIconFrame(code);
  if (frame.empty()) {
    SPROUT_LOGW(kTag, "level %d: collect code %d has no icon", KernelGame::curr_Level, code);
    frame = "null.png";
  }
  engine::Sprite* icon = board_art::makeSprite(frame);
  if (icon) icon->setScale(KernelGame::collectIconScale(code));
  return icon;
}
}  // namespace

InterFaceTarget* InterFaceTarget::create() { return engine::makeAutoreleased<InterFaceTarget>(); }

bool InterFaceTarget::demonstrationFor(int level, int& number, float& seconds) {
  struct Demo {
    int level, number;
    float seconds;
  };
  static const Demo kDemos[] = {{9, 5, 2.8f},   {12, 4, 2.0f}, {15, 7, 3.2f}, {17, 6, 1.8f},
                                {21, 2, 2.02f}, {22, 1, 2.1f}, {23, 3, 2.1f}};
  for (const Demo& d : kDemos) {
    if (d.level != level) continue;
    number = d.number;
    seconds = d.seconds;
    return true;
  }
  return false;
}

bool InterFaceTarget::init() {
  if (!engine::Layer::init()) return false;
  setName("InterFaceTarget");  // named after its class, as the screen seam names dialogs
  m_backdrop = SwallowLayer::create();
  if (!m_backdrop) return false;
  m_backdrop->setOpacity(150);
  addChild(m_backdrop, 0);
  // Assigned rather than added to: the field is static, and demonstration time added by an earlier
  // overlay must not carry over into this one.
  KernelGame::delayTime = kOverlayTime;

  const int level = KernelGame::curr_Level;
  int number = 0;
  float seconds = 0;
  // The demonstration runs only while the stored highest level equals this one, so replaying a
  // lower level goes straight to the panel. The test comes first, so number and seconds stay 0
  // when it fails.
  if (settings::read(settings::kMaxLevel) == level && demonstrationFor(level, number, seconds)) {
    // The item this level introduces is shown at work first; the panel follows.
    if (engine::Node* demo = createItemDemonstration(number)) {
      const engine::Size vs = visibleSize();
      demo->setPosition(vs.width / 2, vs.height / 2);
      addChild(demo, kZDemonstration);
    }
    // The wait grows by the same seconds that hold back the panel. On level 9 the panel is built
    // 2.8 seconds late and delayTime becomes kOverlayTime + 2.8.
    KernelGame::delayTime += seconds;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(seconds), engine::CallFunc::create([this]() { addTarget(); })}));
  } else {
    addTarget();
  }
  AudioSystem::PlaySound_InterFace();
  return true;
}

// The demonstration board of the item; without one the overlay still waits its time, so
// everything after it starts when it would.
engine::Node* InterFaceTarget::createItemDemonstration(int number) {
  return flow::createItemDemonstration(number);
}

void InterFaceTarget::addTarget() {
  // One panel per overlay: a second one would start a second timed sequence and call finish twice.
  if (m_panel) return;
  const engine::Size vs = visibleSize();
  engine::Sprite* panel = engine::Sprite::create("TARGET_bg.png");
  m_panel = panel;
  panel->setPosition(vs.width / 2, vs.height / 2);
  addChild(panel, 1);
  const engine::Size ps = panel->getContentSize();

  // Header ribbon with its caption.
  if (engine::Sprite* ribbon = engine::Sprite::create("level complete-BG.png")) {
    ribbon->setPosition(ps.width / 2, ps.height - 40);
    panel->addChild(ribbon, 1);
    if (engine::Sprite* caption = engine::Sprite::create("TARGET.png")) {
      const engine::Size rs = ribbon->getContentSize();
      caption->setPosition(rs.width / 2, rs.height / 2 + 4);
      ribbon->addChild(caption, 1);
    }
  }

  // The level strip slides in from the left.
  if (engine::Sprite* strip = engine::Sprite::create("btn/bgTarget.png")) {
    // The resting place is in the panel's coordinates; the strip starts one screen width to the
    // left of it and slides in along the same height.
    const engine::Vec2 home(ps.width / 2, ps.height - 160);
    strip->setPosition(home - engine::Vec2(vs.width, 0));
    panel->addChild(strip, 1);
    const engine::Size ss = strip->getContentSize();
    if (engine::Sprite* word = engine::Sprite::create("level.png")) {
      word->setPosition(ss.width / 2 - 50, ss.height / 2);
      strip->addChild(word, 1);
    }
    if (engine::Label* number = engine::Label::createWithBMFont(
            "btn_font/level.fnt", std::to_string(KernelGame::curr_Level))) {
      number->setPosition(ss.width / 2 + 60, ss.height / 2);
      strip->addChild(number, 1);
    }
    strip->runAction(engine::MoveTo::create(kStripSlideTime, home));
  }

  // What the level asks for.
  const engine::Vec2 row(ps.width / 2, 120);
  // Type 1 lists the vegetables or other pieces to collect, one icon and count per entry; every
  // other type shows a single count, FormTarget_num.
  if (KernelGame::Target_Type == 1) {
    const int n = static_cast<int>(KernelGame::MycollectTag.size());
    for (int i = 0; i < n; ++i) {
      const CollectPair& entry = KernelGame::MycollectTag[i];
      // Centres the entries on the row, 80 apart: three entries sit at -80, 0 and 80, two at -40
      // and 40. The divisor must stay a float, since whole-number division would put two entries
      // at 0 and 80.
      const engine::Vec2 at = row + engine::Vec2(80.f * (i - (n - 1) / 2.f), 15);
      if (engine::Sprite* icon = collectIcon(entry.code)) {
        icon->setPosition(at);
        panel->addChild(icon, 2);
      }
      if (engine::Label* count = engine::Label::createWithBMFont("btn_font/lifeAndGold.fnt",
                                                                 std::to_string(entry.count))) {
        count->setPosition(at + engine::Vec2(0, -48));
        count->setScale(0.8f);
        panel->addChild(count, 3);
      }
    }
  } else {
    if (engine::Sprite* shapes = engine::Sprite::create("Traget_num.png")) {
      shapes->setPosition(row + engine::Vec2(-40, 10));
      panel->addChild(shapes, 2);
    }
    if (engine::Label* count = engine::Label::createWithBMFont(
            "btn_font/lifeAndGold.fnt", std::to_string(KernelGame::FormTarget_num))) {
      count->setPosition(row + engine::Vec2(50, 10));
      panel->addChild(count, 3);
    }
  }

  // The drop is half the screen height, which takes the panel's centre from mid-screen to the
  // bottom edge; finish runs only once the move has ended.
  panel->runAction(engine::Sequence::create(
      {engine::DelayTime::create(kPanelShowTime),
       engine::MoveBy::create(kPanelDropTime, engine::Vec2(0, -vs.height / 2)),
       engine::CallFunc::create([this]() { finish(); })}));
}

// The local pointer keeps the overlay alive after removeFromParent, when the parent's hold is gone
// and addanimation still has to be called on it.
void InterFaceTarget::finish() {
  engine::Ptr<InterFaceTarget> self(this);
  const bool lesson = KernelGame::curr_Level == 19 && settings::read(settings::kIsOneQuxiao);
  removeFromParent();
  if (lesson) addanimation();
}

// The thief lesson: the drive-away button slides in on a layer above everything, the thief
// and its paw beside it, a hand pointing at the button and a bubble saying what it does.
// The player's tap on the button drives the thief away, free this one time.
void InterFaceTarget::addanimation() {
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board || !KernelGame::Witch_show || !KernelGame::bad_person) {
    SPROUT_LOGI(kTag, "level %d has no thief on the board; no thief lesson",
                KernelGame::curr_Level);
    return;
  }
  // The lesson hangs on the game scene, else on the board's parent, else on the board itself.
  engine::Node* host =
      GameScene::mySelf ? static_cast<engine::Node*>(GameScene::mySelf) : board->getParent();
  if (!host) host = board;

  // Otherwise two drive-away buttons would show at once, this one and the lesson's copy.
  if (engine::Node* button = board->getChildByTag(KernelGame::kLockButtonTag))
    button->setVisible(false);
  engine::Node* paw = board->getChildByTag(KernelGame::kPawMarkerTag);
  engine::Armature* thief = KernelGame::bad_person;

  engine::Layer* lesson = engine::Layer::create();
  if (SwallowLayer* backdrop = SwallowLayer::create()) lesson->addChild(backdrop, 0);
  host->addChild(lesson, kZLesson);
  // Weak: the lesson owns the button whose callback this is, and a strong hold would keep the
  // lesson (and all it shows) alive for good.
  engine::WeakPtr<engine::Layer> keepLesson(lesson);

  // The drive-away button's copy.
  engine::Sprite* frame = engine::Sprite::create("kuang_quxiao.png");
  frame->setPosition(kLockButtonAbove);
  lesson->addChild(frame, 2);
  const engine::Size fs = frame->getContentSize();
  if (engine::Sprite* price = engine::Sprite::create("lock/quxiao100.png")) {
    price->setPosition(fs.width / 2 - 40, fs.height / 2);
    frame->addChild(price, 1);
  }
  // Strong holds keep the paw and the thief valid until the tap, even if the board drops them
  // meanwhile. The paw may be null, so the callback tests it.
  engine::Ptr<engine::Node> keepPaw(paw);
  engine::Ptr<engine::Armature> keepThief(thief);
  engine::MenuItemImage* tap = engine::MenuItemImage::create(
      "lockpaw.png", "lockpaw.png", [keepLesson, keepPaw, keepThief](engine::Ref*) {
        if (engine::Layer* shown = keepLesson.get()) shown->removeFromParent();
        if (keepPaw) keepPaw->setVisible(true);
        if (keepThief) keepThief->setVisible(true);
        if (KernelGame* k = KernelGame::MyKernelGame) k->onClickQuXiaoKuangButton(nullptr);
      });
  tap->setPosition(fs.width / 2 + 60, fs.height / 2);
  // With the menu at the frame's corner, the button's position counts directly in the frame's
  // coordinates.
  engine::Menu* menu = engine::Menu::create({tap});
  menu->setPosition(0, 0);
  frame->addChild(menu, 2);
  frame->runAction(engine::EaseElasticOut::create(engine::MoveTo::create(1.0f, kLockButtonHome)));

  // The paw and the thief shown above the lesson's dark backdrop.
  if (paw) {
    engine::Sprite* pawCopy = board_art::makeSprite("tuzi/paw1.png");
    // The paw's position is in board coordinates, but the copy has another parent, so it goes
    // through world space. The result fits the lesson as long as the lesson and its parents are
    // neither shifted nor scaled.
    pawCopy->setPosition(board->convertToWorldSpace(paw->getPosition()));
    pawCopy->runAction(board_art::frameAnimation("tuzi/paw%d.png", 1, 3, 0.2f, 0));
    lesson->addChild(pawCopy, 1);
    paw->setVisible(false);
  }
  if (engine::Armature* copy = engine::Armature::create("huaijuese")) {
    copy->setPosition(board->convertToWorldSpace(thief->getPosition()));
    copy->setScale(0.85f);
    copy->getAnimation()->playWithIndex(0, 1);
    lesson->addChild(copy, 1);
    // Hidden only when the copy exists, so a failed copy leaves the real thief in view. The tap
    // shows it again.
    thief->setVisible(false);
  }
  if (engine::Armature* hand = engine::Armature::create("NewAnimation")) {
    // Placed from the button's resting point, not its moving position: the hand waits at (310,
    // 1143) while the button is still sliding down.
    hand->setPosition(kLockButtonHome + engine::Vec2(60, -95));
    hand->getAnimation()->playWithIndex(0, 1);
    lesson->addChild(hand, 3);
  }
  if (engine::Sprite* bubble = engine::Sprite::create("btn/BG03.png")) {
    bubble->setScale(0.8f);
    bubble->setPosition(kLockButtonHome + engine::Vec2(325, -118));
    lesson->addChild(bubble, 3);
    const engine::Size bs = bubble->getContentSize();
    if (engine::Label* text = engine::Label::createWithTTF("Using items to drive \nthe thief away.",
                                                           "w9_BG.ttf", 30)) {
      text->setPosition(bs.width / 2, bs.height / 2);
      bubble->addChild(text, 1);
    }
  }
}

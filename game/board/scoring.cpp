// Scoring: score and stars, the moves display, collect targets, praise, the bomb chain and
// the decision each time the board comes to rest; the win sequence's bonus and the final
// board-wide explosion.
//
// The level's account. Game_Score grows only through AddGameScoreAction, which also drives
// the star meter and lights a star once the score passes its threshold strictly. Each cleared
// thing that counts for a collect target lowers MycollectTag at once and sends an icon to the
// target frame; the counts shown there (m_collectShown) follow as the icons land.
//
// The rest decision (doDownActionKernel) runs every time the falling has finished. Exactly
// one branch runs: the next bomb of a chain; or the cascade of the lines on the board; or,
// with the moves used up, the win or the out-of-moves offer; or, with the target not met,
// the end of the move (the thief's turn, or the player gets the board back, with a reshuffle
// when it is dead); or, target met with moves left, the level complete banner; or, once the
// bonus is over, the celebration.
//
// Level-end layers. The out-of-moves offer, the level complete banner and the celebration
// open through the screen seam (game/scenes/flow.h); the board records each opening in
// m_levelEndOpened.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/interface_target.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "scoring";
const char* kCountFont = "btn_font/lifeAndGold.fnt";
const char* kScoreFont = "Scorefont4.fnt";

// Action tags.
constexpr int kScorePulseTag = 11;
constexpr int kIconPulseTag = 12;
constexpr int kLabelPulseTag = 13;
constexpr int kLeft5SlideTag = 14;
constexpr int kMovesPulseTag = 15;

// Node tags.
constexpr int kLeft5LabelTag = 11;
constexpr int kRingTagA = -87211;
constexpr int kRingTagB = -87212;

// Z-orders.
constexpr int kZFlier = 100;
constexpr int kZRing = 100;
constexpr int kZJewel = 101;
constexpr int kZChainLabel = 105;
constexpr int kZChainWord = 106;
constexpr int kZPraise = 1999;
constexpr int kZStarEffect = 9999;
constexpr int kZLeft5 = 30;

constexpr int kLeft5Price = 32;
constexpr int kLeft5Moves = 5;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// The row of the moves display, the star meter and the target frame, under the top bar.
float hudY() { return visibleSize().height * 0.855f - 35.f; }
// The target frame's centre (its shape slot).
engine::Vec2 targetFrameCentre() { return engine::Vec2(visibleSize().width / 2 + 230.f, hudY()); }
// Where the colour rings and the jewel of a bomb chain stand: the top centre of the screen.
engine::Vec2 chainBadgePoint() {
  return engine::Vec2(visibleSize().width / 2, visibleSize().height - 150.f);
}

// Runs fn on the node after `seconds`, or at once for 0.
void afterOrNow(engine::Node* node, float seconds, std::function<void()> fn) {
  if (seconds <= 0) {
    fn();
    return;
  }
  board_art::after(node, seconds, std::move(fn));
}

engine::Label* countLabel(const std::string& text) {
  return engine::Label::createWithBMFont(kCountFont, text);
}

bool isGradeSixVegetable(int code) { return code >= 0 && code < 60 && code % 10 == 6; }

// A "+points" label that rises and goes.
void floatingScore(engine::Node* board, const engine::Vec2& at, int points, float wait, float grow,
                   float rise, float time, int z) {
  engine::Label* label = engine::Label::createWithBMFont(kScoreFont, "+" + std::to_string(points));
  if (!label) return;
  label->setPosition(at);
  board->addChild(label, z);
  std::vector<engine::FiniteTimeAction*> steps;
  if (wait > 0) steps.push_back(engine::DelayTime::create(wait));
  steps.push_back(engine::Spawn::create(
      {engine::ScaleTo::create(time, grow), engine::MoveBy::create(time, engine::Vec2(0, rise))}));
  steps.push_back(engine::RemoveSelf::create());
  label->runAction(engine::Sequence::create(steps));
}
}  // namespace

// ---- The moves display and the star meter ----------------------------------------------------
float KernelGame::meterPercent(int score) {
  const double S = score;
  const double s1 = Star_Score[0], s2 = Star_Score[1], s3 = Star_Score[2];
  auto part = [](double a, double b) {
    return b > 0 ? a / b : 0.0;
  };  // a broken catalogue has a 0 threshold
  double p;
  if (S <= s1)
    p = 12.5 + 30.5 * part(S, s1);
  else if (S < s2)
    p = 42.0 + 20.0 * part(S - s1, s2);
  else if (S < s3)
    p = 62.5 + 18.0 * part(S - s2, s3);
  else
    p = 80.5 + 10.0 * part(S - s3, s3);
  return static_cast<float>(p);
}

void KernelGame::initLeftTop() {
  const float y = hudY();
  if (engine::Sprite* caption = board_art::makeSprite("Move_txt.png")) {
    caption->setPosition(95.f, y + 32.f);
    addChild(caption, 50);
  }
  m_movesLabel = countLabel(std::to_string(Game_Moves));
  if (m_movesLabel) {
    m_movesLabel->setScale(1.2f);
    m_movesLabel->setPosition(95.f, y - 22.f);
    addChild(m_movesLabel, 10);
  }
  const engine::Vec2 ring(245.f, y);
  if (engine::Sprite* back = board_art::makeSprite("Game_Progress1.png")) {
    back->setPosition(ring);
    addChild(back, 9);
  }
  if (engine::Sprite* fill = board_art::makeSprite("Game_Progress2.png")) {
    m_starProgress = engine::ProgressTimer::create(fill);
    if (m_starProgress) {
      m_starProgress->setType(engine::ProgressTimer::Type::RADIAL);
      m_starProgress->setReverseDirection(true);
      m_starProgress->setPercentage(12.5f);
      m_starProgress->setPosition(ring);
      addChild(m_starProgress, 9);
    }
  }
  // The markers sit on the ring where the meter stands when each threshold is reached.
  const float marks[3] = {43.0f, 62.5f, 80.5f};
  for (int n = 0; n < 3; ++n) {
    engine::Sprite* mark = board_art::makeSprite(board_art::format("Game_StarGray%d.png", n + 1));
    m_starMarks[n] = mark;
    if (!mark) continue;
    const float angle = -360.f * marks[n] / 100.f;  // the meter runs counter-clockwise from the top
    const float rad = engine::degreesToRadians(angle);
    mark->setPosition(ring + engine::Vec2(62.f * std::sin(rad), 62.f * std::cos(rad)));
    mark->setRotation(angle);
    mark->setScale(0.5f);
    addChild(mark, 10, 1);
  }
}

void KernelGame::AddGameScoreAction(int points) {
  Game_Score += points;
  if (m_scoreLabel) {
    m_scoreLabel->setString(std::to_string(Game_Score));
    m_scoreLabel->stopActionByTag(kScorePulseTag);
    engine::Action* pulse = engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)});
    pulse->setTag(kScorePulseTag);
    m_scoreLabel->runAction(pulse);
  }
  if (m_starProgress) m_starProgress->setPercentage(meterPercent(Game_Score));

  static const char* const kLit[3] = {"star_yellow.png", "star_blue.png", "star_purple.png"};
  for (int n = 0; n < 3; ++n) {
    engine::Sprite* mark = m_starMarks[n];
    const bool unlit = mark ? mark->getTag() == 1 : GetStarNumber <= n;
    if (!(Star_Score[n] < Game_Score) || !unlit) continue;
    GetStarNumber += 1;
    if (!mark) continue;
    mark->setTag(0);
    mark->setSpriteFrame(kLit[n]);
    mark->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.2f, 0.4f), engine::ScaleTo::create(0.2f, 0.5f)}));
    if (engine::Sprite* glow = board_art::makeSprite("null.png")) {
      glow->setPosition(mark->getPosition());
      if (n == 1) glow->setRotation(mark->getRotation());
      addChild(glow, kZStarEffect);
      glow->runAction(
          engine::Sequence::create({board_art::frameAnimation("Game_StarEff%d.png", 1, 10, 0.1f, 1),
                                    engine::RemoveSelf::create()}));
    }
  }
}

void KernelGame::RefreshMoveLab() {
  if (Game_Moves > 0 && m_phase == LevelPhase::OutOfMoves)
    setPhase(LevelPhase::Playing);  // moves were bought: play goes on
  m_reshuffledThisMove = false;
  if (m_movesLabel) m_movesLabel->setString(std::to_string(Game_Moves));
  if (Game_Moves == 5 && levelOpen())
    ShowLeft5Moves();
  else if (Game_Moves <= 4 && levelOpen())
    RemoveLeft5Moves();
  if (m_movesLabel) {
    m_movesLabel->stopActionByTag(kMovesPulseTag);
    engine::Action* pulse = engine::Sequence::create(
        {engine::ScaleTo::create(0.2f, 1.4f), engine::ScaleTo::create(0.2f, 1.2f)});
    pulse->setTag(kMovesPulseTag);
    m_movesLabel->runAction(pulse);
  }
}

// ---- The last-five-moves offer ---------------------------------------------------------------
engine::Vec2 KernelGame::left5StartPoint() const {
  const engine::Size vs = visibleSize();
  const float half = m_left5Button ? m_left5Button->getContentSize().width / 2 : 0.f;
  return engine::Vec2(vs.width + half, vs.height * 0.8f - 80.f);
}

void KernelGame::ShowLeft5Moves() {
  if (!m_left5Button) {
    m_left5Button =
        engine::MenuItemImage::create("left5_Moves.png", "left5_Moves.png", [](engine::Ref*) {
          if (KernelGame::MyKernelGame) KernelGame::MyKernelGame->buyLeft5Moves();
        });
    if (!m_left5Button) return;
    const engine::Size size = m_left5Button->getContentSize();
    if (engine::Label* label = countLabel(std::to_string(Game_Moves))) {
      label->setScale(1.85f);
      label->setPosition(size.width / 2, size.height / 2);
      m_left5Button->addChild(label, 1, kLeft5LabelTag);
    }
    engine::Menu* menu = engine::Menu::create({m_left5Button});
    menu->setPosition(0, 0);
    engine::Node* host = GameScene::mySelf ? static_cast<engine::Node*>(GameScene::mySelf) : this;
    host->addChild(menu, kZLeft5);
    m_left5Menu = menu;
  } else if (auto* label = m_left5Button->getChildByTag<engine::Label>(kLeft5LabelTag)) {
    label->setString(std::to_string(Game_Moves));
  }
  m_left5Button->stopActionByTag(kLeft5SlideTag);
  m_left5Button->setPosition(left5StartPoint());
  m_left5Button->setVisible(true);
  engine::Action* slide = engine::MoveBy::create(0.5f, engine::Vec2(-250.f, 0));
  slide->setTag(kLeft5SlideTag);
  m_left5Button->runAction(slide);
}

void KernelGame::slideLeft5Away() {
  if (!m_left5Button) return;
  m_left5Button->stopActionByTag(kLeft5SlideTag);
  engine::Action* slide = engine::Sequence::create(
      {engine::MoveBy::create(0.5f, engine::Vec2(220.f, 0)), engine::Hide::create()});
  slide->setTag(kLeft5SlideTag);
  m_left5Button->runAction(slide);
}

void KernelGame::RemoveLeft5Moves() {
  if (!m_left5Button) return;
  if (Game_Moves >= 1 && Game_Moves <= 4 && levelOpen()) {
    if (auto* label = m_left5Button->getChildByTag<engine::Label>(kLeft5LabelTag))
      label->setString(std::to_string(Game_Moves));
    return;
  }
  slideLeft5Away();
}

void KernelGame::buyLeft5Moves() {
  AudioSystem::PlaySound_BtnClick();
  GoldPropSystem* gold = GoldPropSystem::getInstance();
  if (gold->goldNumber < kLeft5Price) {
    openGoldShop();
    return;
  }
  slideLeft5Away();
  gold->goldNumber -= kLeft5Price;
  gold->SaveGoldPropSystemData();
  if (m_goldLabel) m_goldLabel->setString(std::to_string(gold->goldNumber));
  Game_Moves += kLeft5Moves;
  RefreshMoveLab();
}

// ---- The target frame and counting -----------------------------------------------------------
std::string KernelGame::collectIconFrame(int code) {
  if (code == 0) return "pepper1.png";
  if (code >= 1 && code <= 5) return board_art::format("pepper%d1.png", code);
  if (code >= 6 && code <= 56 && code % 10 == 6)
    return board_art::format("Form_%d%d.png", code / 10, code / 10);
  if (code == 60) return "huan_coll.png";
  if (code >= 61 && code <= 99) return board_art::format("obstacle%d8.png", code / 10);
  if (code == 100) return "Color_Jewel11.png";
  return "";
}

float KernelGame::collectIconScale(int code) { return code == 100 ? 0.2836f : 0.95f; }

void KernelGame::initTargetFrame() {
  const engine::Vec2 centre = targetFrameCentre();
  const bool collect = Target_Type == 1;
  const bool level12 = curr_Level == 12;
  engine::Sprite* panel = board_art::makeSprite("Target_Frame.png");
  if (panel) {
    panel->setPosition(centre);
    addChild(panel, collect ? 1 : (level12 ? 50 : 200));
  }
  m_targetIcons.clear();
  m_targetLabels.clear();
  if (collect) {
    const int n = static_cast<int>(MycollectTag.size());
    const int rows = (n + 2) / 3;
    for (int i = 0; i < n; ++i) {
      const int code = MycollectTag[i].code;
      std::string frame = collectIconFrame(code);
      if (frame.empty()) {
        SPROUT_LOGW(kTag, "level %d: collect entry %d has the unknown code %d; it shows no icon",
                    curr_Level, i + 1, code);
        frame = "null.png";
      }
      // One entry centred; two 95 apart; three 64 apart; more in rows of three, 75 apart.
      const int row = i / 3;
      const int inRow = std::min(3, n - row * 3);
      const int col = i % 3;
      const float gap = n == 2 ? 95.f : 64.f;
      const float x = centre.x + (col - (inRow - 1) / 2.f) * gap;
      const float y = centre.y + 12.f + ((rows - 1) / 2.f - row) * 75.f;
      engine::Sprite* icon = board_art::makeSprite(frame);
      if (icon) {
        icon->setPosition(x, y);
        icon->setScale(collectIconScale(code));
        addChild(icon, 100, code + 100);
      }
      engine::Label* label = countLabel(std::to_string(MycollectTag[i].count));
      if (label) {
        label->setScale(0.7f);
        label->setPosition(x, y - 30.f);
        addChild(label, 100, code + 2000);
      }
      m_targetIcons.push_back(icon);
      m_targetLabels.push_back(label);
    }
    return;
  }
  // Shape target: the shapes left and the current shape in its slot.
  if (engine::Sprite* counter = board_art::makeSprite("Traget_num.png")) {
    counter->setPosition(centre.x - 110.f, centre.y);
    addChild(counter, level12 ? 51 : 201);
  }
  if (engine::Label* left = countLabel(std::to_string(FormTarget_num))) {
    left->setPosition(centre.x - 110.f, centre.y - 5.f);
    addChild(left, level12 ? 52 : 202, kShapeCounterTag);
  }
  if (CompletePos < static_cast<int>(FormTargetTag.size())) {
    if (engine::Node* shape = CreateFormShape(FormTargetTag[CompletePos])) {
      shape->setPosition(centre);
      addChild(shape, level12 ? 52 : 202, shapePictureTag(CompletePos));
    }
  }
}

void KernelGame::initTargetTip() {
  // The target overlay joins the game scene above everything (while the board is being
  // built it is not on the scene yet; the scene itself is already there).
  InterFaceTarget* overlay = InterFaceTarget::create();
  if (!overlay) return;
  engine::Node* host =
      GameScene::mySelf ? static_cast<engine::Node*>(GameScene::mySelf) : getParent();
  (host ? host : this)->addChild(overlay, InterFaceTarget::kZOnGameScene);
}

bool KernelGame::isWin() {
  if (Target_Type == 1) {
    for (const CollectPair& p : MycollectTag)
      if (p.count >= 1) return false;
    return true;
  }
  return CompletePos == FormTarget_num;
}

bool KernelGame::collectEntryCounts(int entry, int code) {
  const int kind = code / 10;
  const int grade = code % 10;
  // Entry 60 counts grade-6 vegetables only: an obstacle code ending in 6 (ice 76, a
  // cover 96) is not a vegetable of grade 6.
  return (entry == kind && grade < 6) || (code > 5 && entry == code) ||
         (entry == 60 && isGradeSixVegetable(code));
}

void KernelGame::CollectTargetCenter(int code, engine::Vec2 position, float delay) {
  if (Target_Type != 1) return;
  for (size_t i = 0; i < MycollectTag.size(); ++i) {
    CollectPair& entry = MycollectTag[i];
    if (!collectEntryCounts(entry.code, code)) continue;
    if (entry.count <= 0) return;  // a complete entry ends the examination
    entry.count -= 1;
    flyCollectIcon(static_cast<int>(i), code, position, delay);
  }
}

void KernelGame::flyCollectIcon(int entry, int code, const engine::Vec2& from, float delay) {
  const int target = MycollectTag[entry].code;
  std::string frame = code >= 61 && code <= 99 ? "null.png" : collectIconFrame(target);
  if (frame.empty()) frame = "null.png";
  engine::Sprite* flier = board_art::makeSprite(frame);
  if (!flier) return;
  const bool gradeSix = isGradeSixVegetable(code);
  float f = 1.0f;
  if (gradeSix) f = 1.2f;
  if (code == 100) f = 0.4727f;
  flier->setScale(f);
  flier->setPosition(from);
  flier->setVisible(false);
  addChild(flier, kZFlier);

  float wait = (code < 61 && !gradeSix) ? delay - 0.3f : 0.f;
  if (wait < 0) wait = 0;
  engine::Node* icon =
      entry < static_cast<int>(m_targetIcons.size()) ? m_targetIcons[entry] : nullptr;
  const engine::Vec2 end = icon ? icon->getPosition() : targetFrameCentre();
  engine::BezierConfig path;
  path.controlPoint1 =
      engine::Vec2(from.x + 100.f * static_cast<float>(lrand48() % 3) - 200.f, from.y - 100.f);
  path.controlPoint2 = engine::Vec2(end.x, end.y - 50.f);
  path.endPosition = end;
  flier->runAction(engine::Sequence::create(
      {engine::DelayTime::create(wait), engine::Show::create(),
       engine::Spawn::create({engine::BezierTo::create(0.6f, path),
                              engine::Sequence::create({engine::RotateBy::create(0.2f, -120.f),
                                                        engine::RotateBy::create(0.4f, -240.f)}),
                              engine::Sequence::create({engine::ScaleTo::create(0.3f, 1.5f * f),
                                                        engine::ScaleTo::create(0.3f, 0.8f * f)})}),
       engine::CallFunc::create([this, entry]() { collectIconArrived(entry); }),
       engine::RemoveSelf::create()}));
}

void KernelGame::collectIconArrived(int entry) {
  AudioSystem::PlaySound_CollectTarget();
  if (entry >= static_cast<int>(m_collectShown.size())) return;
  CollectPair& shown = m_collectShown[entry];
  shown.count -= 1;
  engine::Label* label =
      entry < static_cast<int>(m_targetLabels.size()) ? m_targetLabels[entry] : nullptr;
  engine::Sprite* icon =
      entry < static_cast<int>(m_targetIcons.size()) ? m_targetIcons[entry] : nullptr;
  if (label) {
    if (shown.count < 1 && label->isVisible()) {
      label->setVisible(false);
      if (engine::Sprite* tick = board_art::makeSprite("tick_correct.png")) {
        tick->setScale(0.8f);
        tick->setPosition(label->getPosition() + engine::Vec2(0, 10.f));
        addChild(tick, 100);
      }
    }
    label->setString(std::to_string(shown.count));
    label->stopActionByTag(kLabelPulseTag);
    label->setScale(0.8f);
    engine::Action* pulse = engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.0f), engine::ScaleTo::create(0.1f, 0.8f)});
    pulse->setTag(kLabelPulseTag);
    label->runAction(pulse);
  }
  if (icon) {
    const int code = shown.code;
    const float b = code == 100 ? 0.2854f : (code < 60 && code % 10 == 6 ? 1.0f : 0.95f);
    icon->stopActionByTag(kIconPulseTag);
    engine::Action* pulse = engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, b + 0.2f), engine::ScaleTo::create(0.1f, b)});
    pulse->setTag(kIconPulseTag);
    icon->runAction(pulse);
    board_art::ParticleOptions glow;
    glow.z = 101;
    board_art::addParticle(this, "particle/shoujinengliang.plist", icon->getPosition(), glow);
  }
}

// ---- Praise ----------------------------------------------------------------------------------
void KernelGame::ShowGoodAmazing(int cascades) {
  const int n = cascades;
  if (n <= 1) return;
  const char* file =
      n == 2 ? "Game_good.png" : (n == 3 ? "Game_Excellent!.png" : "Game_amazing.png");
  if (engine::Sprite* word = board_art::makeSprite(file)) {
    const engine::Size vs = visibleSize();
    word->setPosition(vs.width / 2, vs.height / 2);
    addChild(word, kZPraise);
    word->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.3f, 1.3f), engine::ScaleTo::create(0.2f, 1.0f),
         engine::DelayTime::create(0.5f), engine::RemoveSelf::create()}));
  }
  AudioSystem::PlaySound_GamePraise(n);
}

// ---- The bomb chain and the colour jewel -----------------------------------------------------
void KernelGame::bombChainStep() {
  const int k = m_bombChain;
  engine::Ptr<PepperBox> bomb = m_pendingBombs.front();
  const engine::Vec2 badge = chainBadgePoint();
  // 1. the colour rings from the third bomb on
  if (k > 1 && !getChildByTag(kRingTagB)) {
    struct Ring {
      int tag;
      const char* pattern;
      int frames;
    };
    for (const Ring& ring :
         {Ring{kRingTagA, "Color_quanEff%d.png", 6}, Ring{kRingTagB, "Color_eff%d.png", 3}}) {
      engine::Sprite* s = board_art::makeSprite(board_art::format(ring.pattern, 1));
      if (!s) continue;
      s->setPosition(badge);
      s->setScale(0.1f);
      addChild(s, kZRing, ring.tag);
      s->runAction(engine::EaseOut::create(engine::ScaleTo::create(0.15f, 1.0f), 2.0f));
      s->runAction(board_art::frameAnimation(ring.pattern, 1, ring.frames, 0.1f, 0));
    }
  }
  // 2. the jewel from the fourth bomb on
  if (k > 2) ShowColor_JewelAction(k);
  if (k <= 8) {
    // 3. one more bomb explodes
    const engine::Vec2 at = bomb->getPosition();
    if (engine::Sprite* word = board_art::makeSprite(board_art::format("chen_%d.png", k + 1))) {
      word->setPosition(at + engine::Vec2(20.f, -30.f));
      word->setScale(0.6f);
      addChild(word, kZChainWord);
      word->runAction(engine::Sequence::create(
          {engine::EaseOut::create(
               engine::Spawn::create({engine::ScaleTo::create(0.6f, 1.5f),
                                      engine::MoveBy::create(0.6f, engine::Vec2(0, 70.f))}),
               2.0f),
           engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
    }
    AudioSystem::PlaySound_10Bomb(k + 1);
    const int points = 1100 + 100 * k;
    floatingScore(this, at + engine::Vec2(0, -60.f), points, 0.f, 1.5f, 50.f, 0.5f, kZChainLabel);
    doBombPepperAction(bomb.get());
    m_bombChain += 1;
    AddGameScoreAction(points);
    return;
  }
  // 4. the tenth bomb sets off the whole board
  if (Witch_show) WitchGiddy(4);
  if (good_person) afterOrNow(this, 1.0f, []() { AudioSystem::PlaySound_EatNut(); });
  GoodPersonAni(2, 0);
  doFinalBigBombAction();
}

void KernelGame::ShowColor_JewelAction(int chain) {
  const std::string frame = board_art::format("Color_Jewel%d.png", chain + 2);
  if (!m_colorJewel) {
    m_colorJewel = board_art::makeSprite(frame);
    if (!m_colorJewel) return;
    m_colorJewel->setPosition(chainBadgePoint());
    m_colorJewel->setScale(0.1f);
    addChild(m_colorJewel, kZJewel);
  } else {
    m_colorJewel->setSpriteFrame(frame);
  }
  m_colorJewel->setTag(chain);
  m_colorJewel->runAction(engine::Sequence::create(
      {engine::EaseOut::create(engine::ScaleTo::create(0.1f, 1.5f), 2.0f),
       engine::EaseIn::create(engine::ScaleTo::create(0.1f, 1.0f), 2.0f)}));
  if (chain >= 9 && Target_Type == 1) CollectTargetCenter(100, m_colorJewel->getPosition(), 0.6f);
}

void KernelGame::ClearColor_Jewel() {
  auto removeRings = [this]() {
    removeChildByTag(kRingTagA);
    removeChildByTag(kRingTagB);
  };
  if (!m_colorJewel) {
    removeRings();
    return;
  }
  removeRings();
  if (m_colorJewel->getTag() < 9)
    m_colorJewel->removeFromParent();  // an earned jewel stays where it is
  m_colorJewel = nullptr;
}

// ---- Characters ------------------------------------------------------------------------------
void KernelGame::GoodPersonAni(int animation, int loop) {
  if (!good_person) return;
  engine::ArmatureAnimation* anim = good_person->getAnimation();
  if (!anim) return;
  if (animation == 3) {
    // Sad: "kufenduan1" once, then "kufenduan2" on and on.
    anim->play("kufenduan1", 0);
    engine::Armature* person = good_person;
    afterOrNow(this, 0.5f, [person]() {
      if (KernelGame::good_person == person) person->getAnimation()->play("kufenduan2", 1);
    });
    return;
  }
  anim->playWithIndex(animation, loop);
}

void KernelGame::celebrateWin() {
  for (int i = 0; i < 4; ++i)
    afterOrNow(this, 1.2f * i, []() {
      engine::Armature* person = KernelGame::good_person;
      if (!person) return;
      person->getAnimation()->playWithIndex(7, 0);
      board_art::ParticleOptions confetti;
      confetti.scale = 1.5f;
      confetti.z = 1;
      board_art::addParticle(person, "particle/zhipianfei-bai.plist", engine::Vec2(-75.f, 60.f),
                             confetti);
    });
}

void KernelGame::hidePersonShadow() {
  if (m_personShadow) m_personShadow->setVisible(false);
}

// ---- The rest decision -----------------------------------------------------------------------
void KernelGame::doDownActionKernel() {
  // 1. the next bomb of a chain
  if (!m_pendingBombs.empty()) {
    bombChainStep();
    return;
  }
  // 2. the lines the falling made
  if (ValidationAll(false)) {
    m_cascadeCount += 1;
    if (mergeBoardLines()) return;
    // Lines that no merge can take (every centre under a cover) end the move as they are.
  }
  const bool won = isWin();
  // 3. the moves are used up
  if (Game_Moves <= 0 && levelOpen()) {
    if (won) {
      celebrateWin();
      GameScene::MasjingAction();
      setPhase(LevelPhase::Won);
    } else {
      GoodPersonAni(3, -1);
      AudioSystem::PlaySound_Fuhuo();
      openOutOfMove();
    }
    return;
  }
  // 4. the move is over
  if (!won) {
    ClearColor_Jewel();
    m_bombChain = 0;
    if (!Witch_show || m_thiefCountdown != 0) {
      ShowGoodAmazing(m_cascadeCount);
      checkBoardInvariants();
      ControlTouch = true;
      if (validationBoxs()) {
        ReSetPeppers();
      } else {
        if (curr_Level == 9) removeChildByTag(kLevel9BannerTag);
        Level212223AddNewTip();
        New_ShowtipUse();
        scheduleShowtip(4.5f);
      }
    } else {
      ShowWitchAction();
    }
    return;
  }
  // 5. won with moves left
  if (levelOpen()) {
    setPhase(LevelPhase::Won);
    if (bad_person)  // a thief level (also once the thief has been driven away)
      bad_person->getAnimation()->playWithIndex(2, 0);
    else
      celebrateWin();
    AudioSystem::PlayMusci_GameWin();
    hidePersonShadow();
    openLevelComplete();
    return;
  }
  // 6. the bonus is over
  Person_GameWinShowAni();
}

void KernelGame::Person_GameWinShowAni() { openYouAreSoCool(); }

const char* KernelGame::phaseName(LevelPhase phase) {
  switch (phase) {
    case LevelPhase::Playing:
      return "playing";
    case LevelPhase::OutOfMoves:
      return "out_of_moves";
    case LevelPhase::Won:
      return "won";
    case LevelPhase::Celebrating:
      return "celebrating";
    case LevelPhase::Ended:
      return "ended";
  }
  return "playing";
}

const char* KernelGame::levelStateName() const { return phaseName(m_phase); }

void KernelGame::setPhase(LevelPhase phase) {
  if (phase == m_phase) return;
  // The win, once decided, is never taken back, and an ended level stays ended.
  const bool backToPlay = phase == LevelPhase::Playing || phase == LevelPhase::OutOfMoves;
  if (m_phase == LevelPhase::Ended || (!levelOpen() && backToPlay)) {
    SPROUT_LOGW(kTag, "level %d: the level stays %s (asked for %s)", curr_Level, phaseName(m_phase),
                phaseName(phase));
    return;
  }
  m_phase = phase;
}

bool KernelGame::isLevelWon() const {
  switch (m_phase) {
    case LevelPhase::Won:
    case LevelPhase::Celebrating:
      return true;
    case LevelPhase::Ended:
      for (LevelEndLayer opened : m_levelEndOpened)
        if (opened == LevelEndLayer::YouAreSoCool) return true;
      return false;
    default:
      return false;
  }
}

// ---- Level-end layers ------------------------------------------------------------------------
// Each opens through the screen seam; the board records what it opened in m_levelEndOpened.
void KernelGame::openOutOfMove() {
  SPROUT_LOGI(kTag, "level %d: out of moves with the target not met", curr_Level);
  m_levelEndOpened.push_back(LevelEndLayer::OutOfMove);
  setPhase(LevelPhase::OutOfMoves);
  flow::openOutOfMove(this, curr_Level, flow::place::kOutOfMove);
}

void KernelGame::openLevelComplete() {
  SPROUT_LOGI(kTag, "level %d: won with %d moves left", curr_Level, Game_Moves);
  m_levelEndOpened.push_back(LevelEndLayer::LevelComplete);
  // The banner starts the win sequence one second later; without it the board keeps the time.
  if (!flow::openLevelComplete(this, flow::place::kLevelComplete))
    afterOrNow(this, 1.0f, []() { GameScene::MasjingAction(); });
}

void KernelGame::openYouAreSoCool() {
  // One celebration a level, however often the board comes to rest after the bonus.
  for (LevelEndLayer opened : m_levelEndOpened)
    if (opened == LevelEndLayer::YouAreSoCool) return;
  SPROUT_LOGI(kTag, "level %d: celebration with score %d and %d stars", curr_Level, Game_Score,
              GetStarNumber);
  m_levelEndOpened.push_back(LevelEndLayer::YouAreSoCool);
  setPhase(LevelPhase::Celebrating);
  flow::openCelebration(this, curr_Level, Game_Score, GetStarNumber, flow::place::kCelebration);
}

// ---- The end-of-level bonus and the final explosion ------------------------------------------
void KernelGame::ShowGameWin_MoveReward() {
  // 1. no moves left: the board is refilled and comes to rest in the celebration
  if (Game_Moves <= 0) {
    FillPepper();
    return;
  }
  // 2.
  RemoveLeft5Moves();
  ClearColor_Jewel();
  // 3. one cell for each move left, as long as there are pieces to choose
  const int n = Game_Moves;
  int available = 0;
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c)
      if (getPepperItem(r, c)) ++available;
  std::vector<BoardCell> cells;
  const int wanted = std::min(n, available);
  while (static_cast<int>(cells.size()) < wanted) {
    const int r = static_cast<int>(lrand48() % Row_InMap);
    const int c = static_cast<int>(lrand48() % Col_InMap);
    if (!getPepperItem(r, c)) continue;
    if (std::find(cells.begin(), cells.end(), BoardCell{r, c}) != cells.end()) continue;
    cells.push_back({r, c});
  }
  // 4. each move left flies to its cell and turns the vegetable there into grade 6
  const engine::Vec2 from = m_movesLabel ? m_movesLabel->getPosition() : engine::Vec2(95.f, hudY());
  auto spend = []() {
    AudioSystem::PlaySound_Swap();
    Game_Moves -= 1;
    if (MyKernelGame) MyKernelGame->RefreshMoveLab();
  };
  // A move without a cell (more moves than vegetables) is spent all the same, on the same
  // 0.15 s beat after the cells' moves, by one repeating timer: the cost of the bonus is
  // bounded by the board, however many moves are left.
  int spare = n - static_cast<int>(cells.size());
  if (spare > 0) {
    float first = 0.15f * static_cast<float>(cells.size());
    if (cells.empty()) {
      spend();  // nothing flies: the first move goes at once, as a cell's would
      --spare;
      first = 0.15f;
    }
    if (spare > 0) {
      engine::Scheduler::TimerOptions beat;
      beat.repeat = static_cast<unsigned>(spare - 1);
      beat.delay = first;
      schedule([spend](float) { spend(); }, 0.15f, "bonus_spare_moves", beat);
    }
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const float start = 0.15f * static_cast<float>(i);
    const BoardCell cell = cells[i];
    const int z = getPepperItem(cell.row, cell.col)->m_code / 10 + 10000;
    board_art::ParticleOptions flight;  // flies to its cell, then removes itself
    flight.z = z;
    flight.autoRemove = false;
    engine::Node* effect = board_art::addParticle(this, "particle/explosion_1.plist", from, flight);
    if (!effect) {
      effect = engine::Node::create();
      effect->setPosition(from);
      addChild(effect, z);
    }
    effect->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    effect->setVisible(false);
    effect->runAction(engine::Sequence::create(
        {engine::DelayTime::create(start), engine::CallFunc::create(spend), engine::Show::create(),
         engine::MoveTo::create(0.5f, getPoint(cell.row, cell.col)),
         engine::CallFunc::create([cell]() {
           if (PepperBox* p = KernelGame::getPepperItem(cell.row, cell.col))
             p->ResetPeppType_WithLevel(6);
         }),
         engine::RemoveSelf::create()}));
  }
  // 5. the final explosion, once every move has been spent and every effect has landed
  float bang = n * 0.25f;
  if (!cells.empty()) bang = std::max(bang, 0.15f * (cells.size() - 1) + 0.5f);
  afterOrNow(this, bang, [this]() {
    if (Game_Moves == 0) doFinalBigBombAction();
  });
}

void KernelGame::doFinalBigBombAction() {
  // 1.
  ClearColor_Jewel();
  m_pendingBombs.clear();
  m_bombSoundState = 999;  // the pepper-bomb sound plays once for the whole explosion
  // 2. every vegetable goes, the bigger the more points
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* p = getPepperItem(r, c);
      if (!p) continue;
      const int g = p->m_grade;
      if (!(g >= 6 || !getObstacleItem(r, c))) continue;
      const engine::Vec2 at = p->getPosition();
      if (g >= 2 && g <= 5) {
        const int points = 200 * (g - 1);
        floatingScore(this, at + engine::Vec2(0, -30.f), points, 0.2f, 1.2f, 100.f, 0.6f, 10);
        engine::Ptr<PepperBox> keep(p);
        p->runAction(
            engine::Sequence::create({engine::JumpBy::create(0.5f, engine::Vec2::ZERO, 8.f, 2),
                                      engine::CallFunc::create([this, keep, points]() {
                                        AddGameScoreAction(points);
                                        if (getPepperItem(keep->m_row, keep->m_col) == keep.get())
                                          doClearPeppAcion(keep.get(), true, false, 0.8f);
                                      })}));
      } else if (g >= 6) {
        floatingScore(this, at + engine::Vec2(0, -30.f), 2000, 0.f, 1.3f, 70.f, 0.6f, 10);
        AddGameScoreAction(2000);
        doClearPeppAcion(p, true, true, 0.8f);
      } else if (g == 0) {
        doClearPeppAcion(p, true, true, 0.8f);
      }
    }
  // 3.
  m_bombChain = 0;
  // 4. the board is refilled and comes to rest again
  afterOrNow(this, 0.7f, [this]() {
    m_bombSoundState = 0;
    FillPepper();
  });
}

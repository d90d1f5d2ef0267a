#include "game/tutorial/shop_prop_gif_layer.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/scene/animation.h"
#include "engine/scene/armature.h"
#include "engine/scene/tile_map.h"
#include "game/board/beam_art.h"
#include "game/board/board_art.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

namespace {
const char* kTag = "demo";

constexpr float kCell = 78.f;

// The hammer's armature, unloaded and loaded again by every hammer demonstration.
const char* const kHammerJson = "animation/chuizi/chuizi.ExportJson";
const char* const kHammerImage = "animation/chuizi/chuizi0.png";
const char* const kHammerSheet = "animation/chuizi/chuizi0.plist";

using Script = void (ShopPropGifLayer::*)();
struct Demonstration {
  Script script;
  float hold;
};
const Demonstration kScripts[ShopPropGifLayer::kDemonstrations] = {
    {&ShopPropGifLayer::showTipGif_MapBomb, 1.4f},
    {&ShopPropGifLayer::showTipGif_Mapcatalyst, 1.32f},
    {&ShopPropGifLayer::showTipGif_MapCrossPower, 1.4f},
    {&ShopPropGifLayer::showTipGif_MagicWind, 1.3f},
    {&ShopPropGifLayer::showTipGif_Hammer, 2.1f},
    {&ShopPropGifLayer::showTipGif_Gamecatalyst, 1.1f},
    {&ShopPropGifLayer::showTipGif_Collect, 2.5f},
};

bool known(int number) { return number >= 1 && number <= ShopPropGifLayer::kDemonstrations; }

// A number read from a map object (x, y or name), truncated towards zero as the board reads
// them; false when it is not a finite number.
bool objectNumber(const engine::Value& v, int& out) {
  double d = 0;
  if (v.isNumber()) {
    d = v.asDouble();
  } else if (v.isString()) {
    const std::string text = v.asString();
    char* end = nullptr;
    d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
  } else {
    return false;
  }
  if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}

// A hop: a jump in place of 0.4 s, 5 points high, two jumps.
engine::FiniteTimeAction* hop() { return engine::JumpBy::create(0.4f, engine::Vec2(0, 0), 5, 2); }

bool isOnion(const PepperBox* p) { return p->m_code >= 10 && p->m_code <= 19; }
}  // namespace

// ---- Building ------------------------------------------------------------------------------
ShopPropGifLayer* ShopPropGifLayer::create(int number) {
  return engine::makeAutoreleased<ShopPropGifLayer>(number);
}

std::string ShopPropGifLayer::boardFile(int number) {
  return board_art::format("PropMapTip%d.tmx", number);
}

float ShopPropGifLayer::holdTime(int number) {
  return known(number) ? kScripts[number - 1].hold : 0.f;
}

float ShopPropGifLayer::timeOnScreen(int number) {
  return known(number) ? kPopInTime + holdTime(number) + kShrinkTime : 0.f;
}

bool ShopPropGifLayer::init(int number) {
  if (!known(number)) {
    SPROUT_LOGW(kTag, "there is no item demonstration %d (they run 1..%d); none is shown", number,
                kDemonstrations);
    return false;
  }
  if (!engine::Sprite::init()) return false;
  m_number = number;
  // 1. the background at the layer's origin
  m_background = engine::Sprite::create("Show_PropTip_bg.png");
  addChild(m_background);
  // 2. the miniature board, centred on the origin
  const std::string file = boardFile(number);
  engine::TMXTiledMap* map = engine::TMXTiledMap::create(file);
  if (!map) {
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    SPROUT_LOGW(kTag, "%s: the miniature board %s; item demonstration %d is not shown",
                file.c_str(),
                path.empty() ? "is missing" : ("at " + path + " cannot be read").c_str(), number);
    return false;
  }
  m_map = map;
  m_map->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  addChild(m_map, kZMap);
  // 3. its pieces
  placeObjects();
  // 4. pop in, then the script
  setScale(kStartScale);
  runAction(engine::Sequence::create({engine::ScaleTo::create(kPopInTime, 1.0f),
                                      engine::CallFunc::create([this]() { startScript(); })}));
  return true;
}

void ShopPropGifLayer::placeObjects() {
  const std::string file = boardFile(m_number);
  const engine::TMXObjectGroup* group = m_map->getObjectGroup("obj");
  if (!group) {
    SPROUT_LOGW(kTag, "%s has no object group \"obj\": the miniature board is empty", file.c_str());
    return;
  }
  int n = 0;
  for (const engine::Value& entry : group->getObjects()) {
    ++n;
    if (!entry.isMap()) continue;
    const engine::ValueMap& object = entry.asMap();
    auto get = [&object](const char* key) -> const engine::Value& {
      auto it = object.find(key);
      return it == object.end() ? engine::Value::null() : it->second;
    };
    int x = 0, y = 0, code = 0;
    if (!objectNumber(get("x"), x) || !objectNumber(get("y"), y) ||
        !objectNumber(get("name"), code)) {
      SPROUT_LOGW(kTag, "%s: object %d of \"obj\" has no numeric x, y and name; ignored",
                  file.c_str(), n);
      continue;
    }
    const int col = x / 78;
    const int row = y / 78 + 1;
    if (code == 100) continue;  // nothing
    if (code >= 101) {
      SPROUT_LOGW(kTag,
                  "%s: object %d is guide marker %d, which a demonstration has no use for; "
                  "ignored",
                  file.c_str(), n, code);
      continue;
    }
    if (!inside(row, col)) {
      SPROUT_LOGW(kTag,
                  "%s: object %d (code %d) lands on row %d, column %d, outside the %d x %d "
                  "board; ignored",
                  file.c_str(), n, code, row, col, kSide, kSide);
      continue;
    }
    const int i = index(row, col);
    if (code >= 1 && code <= 59) {
      if (m_pepperBoxes[i]) continue;  // the first vegetable of a cell wins
      PepperBox* box = PepperBox::create(code, code % 10, row, col);
      if (!box) continue;
      box->setPosition(getPoint(row, col));
      addChild(box, kZPepper);
      m_pepperBoxes[i] = box;
    } else {
      if (m_obstacleBoxes[i]) continue;  // the first obstacle of a cell wins
      ObstacleBox* obstacle = ObstacleBox::create(code, row, col);
      if (!obstacle) continue;
      obstacle->setPosition(getPoint(row, col));
      addChild(obstacle, kZObstacle);
      m_obstacleBoxes[i] = obstacle;
    }
  }
}

void ShopPropGifLayer::startScript() {
  const Demonstration& d = kScripts[m_number - 1];
  runAction(engine::Sequence::create({engine::DelayTime::create(d.hold),
                                      engine::ScaleTo::create(kShrinkTime, kStartScale),
                                      engine::RemoveSelf::create()}));
  (this->*d.script)();
}

// ---- Geometry and pieces -------------------------------------------------------------------
engine::Vec2 ShopPropGifLayer::getPoint(int row, int col) const {
  engine::Size map(kSide * kCell, kSide * kCell);
  if (m_map) map = m_map->getContentSize();
  return engine::Vec2(col * kCell + 39.f, row * kCell + 39.f) -
         engine::Vec2(map.width / 2, map.height / 2);
}

PepperBox* ShopPropGifLayer::pepperAt(int row, int col) const {
  return inside(row, col) ? m_pepperBoxes[index(row, col)].get() : nullptr;
}

ObstacleBox* ShopPropGifLayer::obstacleAt(int row, int col) const {
  return inside(row, col) ? m_obstacleBoxes[index(row, col)].get() : nullptr;
}

PepperBox* ShopPropGifLayer::needVegetable(int row, int col, const char* step) const {
  PepperBox* p = pepperAt(row, col);
  if (!p)
    SPROUT_LOGW(kTag, "%s: no vegetable on row %d, column %d for %s; the step is skipped",
                boardFile(m_number).c_str(), row, col, step);
  return p;
}

void ShopPropGifLayer::setPepper(int row, int col, PepperBox* piece) {
  if (!inside(row, col)) return;
  m_pepperBoxes[index(row, col)] = piece;
  if (piece) {
    piece->m_row = row;
    piece->m_col = col;
  }
}

void ShopPropGifLayer::removePepper(int row, int col, const char* step) {
  engine::Ptr<PepperBox> p(needVegetable(row, col, step));
  if (!p) return;
  m_pepperBoxes[index(row, col)] = nullptr;
  p->stopAllActions();
  p->removeFromParent();
}

void ShopPropGifLayer::at(float seconds, std::function<void()> fn) {
  if (seconds <= 0) {
    fn();
    return;
  }
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))}));
}

void ShopPropGifLayer::hopAndExchange(Cell a, Cell b, const char* step) {
  PepperBox* pa = needVegetable(a.row, a.col, step);
  PepperBox* pb = needVegetable(b.row, b.col, step);
  if (!pa || !pb) return;
  engine::Ptr<PepperBox> keepA(pa), keepB(pb);
  pa->runAction(
      engine::Sequence::create({hop(), engine::MoveTo::create(0.2f, getPoint(b.row, b.col))}));
  pb->runAction(
      engine::Sequence::create({hop(), engine::MoveTo::create(0.2f, getPoint(a.row, a.col))}));
  setPepper(a.row, a.col, pb);
  setPepper(b.row, b.col, pa);
}

void ShopPropGifLayer::moveAll(const std::vector<Move>& moves, const char* step) {
  std::vector<engine::Ptr<PepperBox>> pieces;
  for (const Move& m : moves) {
    pieces.emplace_back(needVegetable(m.from.row, m.from.col, step));
  }
  for (size_t i = 0; i < moves.size(); ++i)
    if (pieces[i]) m_pepperBoxes[index(moves[i].from.row, moves[i].from.col)] = nullptr;
  for (size_t i = 0; i < moves.size(); ++i) {
    PepperBox* p = pieces[i].get();
    if (!p) continue;
    const Move& m = moves[i];
    p->runAction(engine::MoveTo::create(m.seconds, getPoint(m.to.row, m.to.col)));
    setPepper(m.to.row, m.to.col, p);
  }
}

std::function<void()> ShopPropGifLayer::newcomers(const std::vector<Newcomer>& list) {
  std::vector<engine::Ptr<PepperBox>> made;
  for (const Newcomer& n : list) {
    PepperBox* p = PepperBox::create(n.code, 1, n.start.row, n.start.col);
    if (p) {
      p->setPosition(getPoint(n.start.row, n.start.col));
      p->setVisible(false);
      addChild(p, kZPepper);
    }
    made.emplace_back(p);
  }
  return [this, made, list]() {
    for (size_t i = 0; i < made.size(); ++i) {
      PepperBox* p = made[i].get();
      if (!p || p->getParent() != this) continue;
      const Newcomer& n = list[i];
      p->setVisible(true);
      p->runAction(engine::MoveTo::create(n.seconds, getPoint(n.to.row, n.to.col)));
      setPepper(n.to.row, n.to.col, p);
    }
  };
}

void ShopPropGifLayer::refillColumnsTwoAndThree() {
  auto fresh = newcomers({{11, {4, 2}, {3, 2}, 0.1f}, {21, {4, 3}, {3, 3}, 0.1f}});
  at(1.0f, [this, fresh]() {
    moveAll({{{3, 2}, {2, 2}, 0.1f}, {{3, 3}, {2, 3}, 0.1f}}, "the fall into row 2");
    fresh();
  });
}

engine::Sprite* ShopPropGifLayer::addIcon(const char* frame, int z) {
  engine::Sprite* icon = board_art::makeSprite(frame);
  if (!icon) return nullptr;
  icon->setPosition(getPoint(0, 3) + engine::Vec2(25, -25));
  addChild(icon, z);
  return icon;
}

void ShopPropGifLayer::addMergeCopies(PepperBox* of, Cell at, Cell to) {
  if (!of) return;
  for (int i = 0; i < 2; ++i) {
    PepperBox* copy = PepperBox::create(of);
    if (!copy) continue;
    copy->setPosition(getPoint(at.row, at.col));
    // Under the pieces, and hidden until it flies: the pieces' pictures do not fill their
    // cells and would show it around the vegetable on top.
    copy->setVisible(false);
    addChild(copy, kZCopy);
    copy->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.7f), engine::Show::create(),
         engine::MoveTo::create(0.2f, getPoint(to.row, to.col)), engine::RemoveSelf::create()}));
  }
}

void ShopPropGifLayer::playStoneCrack(Cell cell) {
  std::vector<std::string> crack;
  for (int i = 1; i <= 5; ++i) crack.push_back(board_art::format("stone_eff%d%d.png", 2, i));
  engine::Sprite* s = board_art::makeSprite("null.png");
  if (!s) return;
  s->setPosition(getPoint(cell.row, cell.col));
  addChild(s, kZStoneEffect);
  s->runAction(engine::Sequence::create(
      {engine::Animate::create(engine::Animation::createWithFrameNames(crack, 0.1f, 1)),
       engine::RemoveSelf::create()}));
}

std::vector<engine::Ptr<PepperBox>> ShopPropGifLayer::vegetablesWhere(
    const std::function<bool(const PepperBox*)>& test) const {
  std::vector<engine::Ptr<PepperBox>> out;
  for (const auto& p : m_pepperBoxes)
    if (p && test(p.get())) out.push_back(p);
  return out;
}

// ---- Effects drawn on the layer ------------------------------------------------------------
namespace {
// The beams lie under the pieces (the one to the left of a row lowest), the flashes and the
// ring above them.
constexpr beam_art::Depths kBeamDepths{0, 1, 5, 6};
}  // namespace

void ShopPropGifLayer::showRowEff(PepperBox* piece, int left, int right) {
  if (!piece) return;
  beam_art::showRow(
      this, [this](int r, int c) { return getPoint(r, c); },
      beam_art::Centre{piece->m_row, piece->m_col, piece->getPosition()}, left, right, kBeamDepths);
}

void ShopPropGifLayer::showColEff(PepperBox* piece, int down, int up) {
  if (!piece) return;
  beam_art::showColumn(
      this, [this](int r, int c) { return getPoint(r, c); },
      beam_art::Centre{piece->m_row, piece->m_col, piece->getPosition()}, down, up, kBeamDepths);
}

void ShopPropGifLayer::showCircleEff(engine::Vec2 point) {
  beam_art::showCircle(this, point, kBeamDepths.circle);
}

void ShopPropGifLayer::CreateSignWithPos(engine::Vec2 point, int kind) {
  engine::Sprite* holder = board_art::makeSprite("null.png");
  if (!holder) return;
  holder->setPosition(point);
  addChild(holder, kZSign);
  struct Mark {
    const char* file;
    engine::Vec2 out;  // the corner's direction from the cell's centre
  };
  std::vector<Mark> marks;
  if (kind == 1) marks = {{"help_LeftTop.png", {-1, 1}}, {"help_RightTop.png", {1, 1}}};
  if (kind == 2) marks = {{"help_LeftDown.png", {-1, -1}}, {"help_RightDown.png", {1, -1}}};
  const engine::Size hs = holder->getContentSize();
  const engine::Vec2 centre(hs.width / 2, hs.height / 2);
  for (const Mark& m : marks) {
    engine::Sprite* mark = engine::Sprite::create(m.file);
    if (!mark) continue;
    mark->setPosition(centre + m.out * 30.f);
    holder->addChild(mark);
    mark->runAction(engine::Sequence::create({engine::MoveBy::create(0.3f, m.out * 5.f),
                                              engine::MoveBy::create(0.225f, m.out * -5.f),
                                              engine::RemoveSelf::create()}));
  }
}

// ---- The scripts ---------------------------------------------------------------------------
// Script times count from the end of the pop-in.

// The bomb: a swap lines it up with two vegetables of its kind, it goes off and the vegetables
// around it grow.
void ShopPropGifLayer::showTipGif_MapBomb() {
  addMergeCopies(needVegetable(2, 0, "the bomb's merge copies"), {2, 2}, {2, 0});
  hopAndExchange({2, 0}, {2, 1}, "the swap beside the bomb");
  at(0.9f, [this]() {
    if (PepperBox* p = needVegetable(2, 1, "the bomb's merge")) p->ResetPeppType_WithLevel(3);
  });
  at(0.6f, [this]() {
    beam_art::playOnce(this, getPoint(2, 2) + engine::Vec2(0, 30), "bomb_eff%d.png", 1, 5, 0.1f, 1,
                       kZEffect);
  });
  at(0.7f, [this]() {
    removePepper(2, 2, "the bomb's line");
    removePepper(2, 3, "the bomb's line");
  });
  at(0.8f, [this]() {
    const Cell around[] = {{1, 1}, {1, 2}, {1, 3}, {3, 1}, {3, 2}, {3, 3}};
    for (const Cell& c : around)
      if (PepperBox* p = needVegetable(c.row, c.col, "the bomb's blast"))
        p->ResetPeppType_WithLevel(2);
  });
  refillColumnsTwoAndThree();
}

// The catalyst potion: swapped with an onion, every onion on the board grows.
void ShopPropGifLayer::showTipGif_Mapcatalyst() {
  CreateSignWithPos(getPoint(3, 2), 1);
  CreateSignWithPos(getPoint(2, 2), 2);
  const std::vector<engine::Ptr<PepperBox>> onions = vegetablesWhere(isOnion);
  at(0.3f, [this]() { hopAndExchange({3, 2}, {2, 2}, "the potion's swap"); });
  // The potion is used up when it reaches the onion's cell.
  engine::Ptr<PepperBox> potion(pepperAt(2, 2));
  at(0.9f, [this, potion]() {
    if (!potion || pepperAt(3, 2) != potion.get()) return;
    m_pepperBoxes[index(3, 2)] = nullptr;
    potion->stopAllActions();
    potion->removeFromParent();
  });
  at(0.95f, [this, onions]() {
    for (const auto& p : onions)
      if (p->getParent() == this && p->isVisible()) p->ResetPeppType_WithLevel(2);
  });
  at(1.02f, newcomers({{31, {4, 2}, {3, 2}, 0.2f}}));
}

// The cross: swapped into a line of its kind, it sweeps its row and column and cracks the
// stone that stops the column.
void ShopPropGifLayer::showTipGif_MapCrossPower() {
  addMergeCopies(needVegetable(3, 1, "the cross's merge copies"), {2, 2}, {2, 1});
  hopAndExchange({3, 1}, {2, 1}, "the cross's swap");
  at(0.9f, [this]() {
    if (PepperBox* p = needVegetable(2, 1, "the cross's merge")) p->ResetPeppType_WithLevel(2);
  });
  at(0.7f, [this]() {
    if (PepperBox* cross = needVegetable(2, 2, "the cross's beams")) {
      showColEff(cross, 1, 1);
      showRowEff(cross, 2, 1);
      removePepper(2, 2, "the cross's beams");
    }
    removePepper(2, 3, "the cross's line");
  });
  at(0.9f, [this]() {
    ObstacleBox* stone = obstacleAt(0, 2);
    if (!stone) {
      SPROUT_LOGW(kTag, "%s: no stone on row 0, column 2 for the cross's beam; the step is skipped",
                  boardFile(m_number).c_str());
      return;
    }
    stone->ReSetObstacleWithType(67);
    playStoneCrack({0, 2});
  });
  refillColumnsTwoAndThree();
}

// The magic wand: every onion on the board grows.
void ShopPropGifLayer::showTipGif_MagicWind() {
  engine::Sprite* icon = addIcon("tool2_1.png", kZIcon);
  if (icon) icon->runAction(engine::MoveTo::create(0.35f, getPoint(2, 1)));
  engine::Ptr<engine::Sprite> keepIcon(icon);
  at(0.35f, [this]() {
    for (const auto& p : vegetablesWhere(isOnion)) p->AddToolTipEff();
  });
  at(0.75f, [this, keepIcon]() {
    if (keepIcon) keepIcon->setVisible(false);
    for (const auto& p : vegetablesWhere(isOnion)) {
      p->removeChildByTag(PepperBox::kTipEffTag);
      p->ResetPeppType_WithLevel(2);
    }
  });
}

void ShopPropGifLayer::reloadHammer() {
  engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
  armatures->removeArmatureFileInfo(kHammerJson);
  if (!armatures->addArmatureFileInfo(kHammerImage, kHammerSheet, kHammerJson))
    SPROUT_LOGW(kTag, "%s: the hammer's armature cannot be loaded; the demonstration shows none",
                kHammerJson);
}

// The hammer: one blow takes a vegetable off the board, a second one a stone.
void ShopPropGifLayer::showTipGif_Hammer() {
  engine::Ptr<engine::Sprite> icon(addIcon("tool1_1.png", kZIcon));
  if (icon) icon->runAction(engine::MoveTo::create(0.2f, getPoint(2, 2)));
  auto first = std::make_shared<engine::Ptr<engine::Armature>>();
  at(0.2f, [this, icon, first]() {
    if (icon) icon->setVisible(false);
    reloadHammer();
    if (engine::Armature* hammer = engine::Armature::create("chuizi")) {
      hammer->setPosition(getPoint(2, 2));
      addChild(hammer, kZHammer);
      hammer->getAnimation()->playWithIndex(0, 0);
      *first = hammer;
    }
  });
  auto firstFill = newcomers({{21, {4, 2}, {3, 2}, 0.1f}});
  at(0.5f, [this, firstFill]() {
    removePepper(2, 2, "the hammer's first blow");
    moveAll({{{3, 2}, {2, 2}, 0.1f}}, "the fall after the first blow");
    firstFill();
  });
  at(0.7f, [this, icon, first]() {
    if (*first) (*first)->removeFromParent();
    *first = nullptr;
    if (!icon) return;
    icon->setVisible(true);
    icon->runAction(engine::MoveTo::create(0.3f, getPoint(2, 0) + engine::Vec2(30, 25)));
  });
  at(1.0f, [this, icon]() {
    if (icon) icon->setVisible(false);
    if (engine::Armature* hammer = engine::Armature::create("chuizi")) {
      hammer->setPosition(getPoint(2, 0));
      addChild(hammer, kZHammer);
      hammer->getAnimation()->playWithIndex(0, 0);
      hammer->runAction(engine::Sequence::create(
          {engine::DelayTime::create(0.5f), engine::RemoveSelf::create()}));
    }
  });
  at(1.55f, [this]() {
    engine::Ptr<ObstacleBox> stone(obstacleAt(2, 0));
    if (!stone) {
      SPROUT_LOGW(kTag,
                  "%s: no stone on row 2, column 0 for the hammer's second blow; the step "
                  "is skipped",
                  boardFile(m_number).c_str());
      return;
    }
    m_obstacleBoxes[index(2, 0)] = nullptr;
    stone->removeFromParent();
    playStoneCrack({2, 0});
  });
  auto secondFill = newcomers({{41, {4, 0}, {3, 0}, 0.1f}});
  at(1.7f, [this, secondFill]() {
    moveAll({{{3, 0}, {2, 0}, 0.1f}}, "the fall after the second blow");
    secondFill();
  });
}

// The fire torch: the vegetable it lands on becomes a grade-6 bomb whose meteors raise every
// other vegetable of its kind, and it goes off.
void ShopPropGifLayer::showTipGif_Gamecatalyst() {
  if (engine::Sprite* icon = addIcon("tool4_1.png", kZIcon))
    icon->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, getPoint(2, 2)), engine::Hide::create()}));
  at(0.5f, [this]() {
    PepperBox* source = needVegetable(2, 2, "the torch");
    if (!source) return;
    source->ResetPeppType_WithLevel(6);
    const engine::Vec2 from = source->getPosition();
    const int sourceRow = source->m_row;
    engine::WeakPtr<ShopPropGifLayer> self(this);
    for (const auto& target : vegetablesWhere(isOnion)) {
      if (target.get() == source) continue;
      const engine::Vec2 to = target->getPosition();
      const float distance = from.distance(to);
      const float degrees = board_art::meteorRotation(from, to, target->m_row >= sourceRow);
      engine::Sprite* meteor = board_art::makeSprite(board_art::format("Moteor%d.png", 1));
      if (!meteor) continue;
      meteor->setAnchorPoint(engine::Vec2(0.5f, 0.f));
      meteor->setPosition(from);
      meteor->setRotation(degrees);
      addChild(meteor, kZEffect);
      engine::Ptr<PepperBox> hit(target);
      meteor->runAction(engine::Sequence::create(
          {engine::MoveTo::create(distance / 1200.f, to),
           engine::CallFuncN::create([self, hit](engine::Node* m) {
             ShopPropGifLayer* layer = self.get();
             m->removeFromParent();
             if (!layer || hit->getParent() != layer) return;
             hit->ResetPeppType_WithLevel(2);
             beam_art::playOnce(layer, hit->getPosition(), "Moteor_Eff%d.png", 1, 5, 0.08f, 1,
                                kZMeteorEffect);
           })}));
    }
  });
  auto fill = newcomers({{41, {4, 2}, {3, 2}, 0.1f}});
  at(0.6f, [this, fill]() {
    beam_art::playOnce(this, getPoint(2, 2), "Remove_Eff%d.png", 1, 6, 0.08f, 1, kZEffect);
    removePepper(2, 2, "the torch's blast");
    moveAll({{{3, 2}, {2, 2}, 0.1f}}, "the fall after the torch");
    fill();
  });
}

// The glass jar: every vegetable of the kind it lands on flies into the jar, and the board
// fills up again.
void ShopPropGifLayer::showTipGif_Collect() {
  engine::Ptr<engine::Sprite> icon(addIcon("tool3_1.png", kZPepper));
  if (icon) icon->runAction(engine::MoveTo::create(0.3f, getPoint(1, 2)));
  at(0.5f, [this, icon]() {
    if (icon) icon->setVisible(false);
    PepperBox* target = needVegetable(1, 2, "the jar");
    if (!target) return;
    const int kind = target->m_code / 10;
    const engine::Vec2 corner = getPoint(3, 0);
    for (const auto& p :
         vegetablesWhere([kind](const PepperBox* v) { return v->m_code / 10 == kind; })) {
      // The collected vegetables leave their cells now; the fall at 2.0 s fills them.
      m_pepperBoxes[index(p->m_row, p->m_col)] = nullptr;
      p->AddToolTipEff();
      engine::Ptr<PepperBox> keep(p);
      p->runAction(engine::Sequence::create(
          {engine::DelayTime::create(1.0f),
           engine::CallFunc::create([keep]() { keep->removeChildByTag(PepperBox::kTipEffTag); }),
           engine::Spawn::create({engine::ScaleTo::create(0.5f, 0.3f),
                                  engine::MoveTo::create(0.5f, corner + engine::Vec2(-70, 70))}),
           engine::RemoveSelf::create()}));
    }
    if (engine::Sprite* jar = board_art::makeSprite("tool3_1.png")) {
      jar->setPosition(getPoint(1, 2));
      addChild(jar, kZJar);
      std::vector<std::string> frames;
      for (int i = 1; i <= 13; ++i) frames.push_back(board_art::format("bo_%d.png", i));
      jar->runAction(engine::Sequence::create(
          {engine::Spawn::create({engine::RotateTo::create(0.8f, 180.f),
                                  engine::MoveTo::create(0.8f, corner + engine::Vec2(-20, 20))}),
           engine::CallFuncN::create([](engine::Node* n) { n->setScale(0.6f); }),
           engine::Animate::create(engine::Animation::createWithFrameNames(frames, 0.1f, 1)),
           engine::RemoveSelf::create()}));
    }
  });
  auto fill = newcomers({{11, {4, 3}, {3, 3}, 0.1f},
                         {21, {5, 0}, {3, 0}, 0.2f},
                         {1, {4, 0}, {2, 0}, 0.2f},
                         {1, {5, 2}, {3, 2}, 0.2f},
                         {41, {4, 2}, {2, 2}, 0.2f},
                         {21, {4, 1}, {3, 1}, 0.1f}});
  at(2.0f, [this, fill]() {
    moveAll({{{3, 1}, {2, 1}, 0.1f},
             {{3, 2}, {1, 2}, 0.2f},
             {{2, 2}, {0, 2}, 0.2f},
             {{1, 0}, {0, 0}, 0.1f},
             {{2, 0}, {1, 0}, 0.1f}},
            "the fall after the jar");
    fill();
  });
}

/*
 * Builds a panel with a caption, a character and a play button, plus, for one code, a miniature
 * board read from a tile map, then loops a scene, a wait and a reset. The map and its pieces are
 * children of the panel, while two tables of plain pointers record which piece stands on which
 * cell. The map has to be loaded before the frame is drawn or the scene starts, because both take
 * their points from it and their pieces from the tables. Timed actions keep the tables in step as
 * pieces vanish and fall.
 */
#include "game/tutorial/show_tip_map_layer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/tile_map.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

namespace {
const char* kTag = "tipboard";

// Side of a cell. The 39 in getPoint and in the frame is half of it, and the loader divides by a
// literal 78, so these numbers have to change together.
constexpr float kCell = 78.f;
constexpr int kThiefCode = 180;

// Z-orders on the background.
constexpr int kZMap = 0;
constexpr int kZRowMarker = 0;
constexpr int kZPawMarker = 1;
constexpr int kZPepper = 3;
constexpr int kZObstacle = 4;
constexpr int kZMeteor = 4;
constexpr int kZFrameEdge = 6;
constexpr int kZFrameCorner = 7;
constexpr int kZPlayMenu = 10;
constexpr int kZSweepingPaw = 121;

// Tags the thief's scene gives its pieces (all below the loader's, all cleared by the reset).
constexpr int kPawMarkerTag = 49;
constexpr int kSweepingPawTag = 71;
constexpr int kRowMarkerTag = 60;  // + column, the markers of the row the thief moves to

// The object's "name" and coordinates as numbers, truncated towards zero as for a level map.
bool asInt(const engine::Value& v, int& out) {
  double d = 0;
  if (v.isNumber()) {
    d = v.asDouble();
  } else if (v.isString()) {
    const std::string text = v.asString();
    char* end = nullptr;
    // strtod takes the number at the start and ignores the rest, so "78px" gives 78. Text that
    // does not begin with a number leaves end at the first character and is refused.
    d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
  } else {
    return false;
  }
  // Tested before the cast, because converting a double that does not fit an int is undefined. NaN
  // and infinity are refused as well; what passes is cut towards zero, 77.9 to 77 and -0.5 to 0.
  if (!std::isfinite(d) || std::fabs(d) > 1e7) return false;
  out = static_cast<int>(d);
  return true;
}

// A missing key yields the null value, which asInt refuses, so an object without x, y or name ends
// in the loader's warning. The result may refer into the object and must not outlive it.
const engine::Value& field(const engine::ValueMap& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? engine::Value::null() : it->second;
}

}  // namespace

KernelGame* ShowTipMapLayer::kernelGame_delegate = nullptr;

ShowTipMapLayer* ShowTipMapLayer::create(int code) {
  return engine::makeAutoreleased<ShowTipMapLayer>(code);
}

ShowTipMapLayer::~ShowTipMapLayer() {
  // A tip board shown later for another board controller keeps its own delegate.
  if (kernelGame_delegate == m_delegateAtCreation) kernelGame_delegate = nullptr;
}

bool ShowTipMapLayer::initWithCode(int code) {
  if (!engine::Sprite::init()) return false;
  m_code = code;
  // Kept for the destructor, which compares it with the static pointer. The controller therefore
  // has to be set before create is called.
  m_delegateAtCreation = kernelGame_delegate;
  clearSlots();
  // 1.
  m_hasMap = code == kThiefCode;
  // 2. the panel
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  m_tipBackground = engine::Sprite::create("Gamtip_bg.png");
  if (!m_tipBackground) return false;
  m_tipBackground->setPosition(vs.width / 2, vs.height / 2 + 200);
  addChild(m_tipBackground);
  const engine::Size bs = m_tipBackground->getContentSize();
  // 3. the character at the panel's lower right corner
  if (engine::Sprite* who = engine::Sprite::create("btn/help_mao.png")) {
    // The character is a child of the layer, not of the panel, so its place is counted from the
    // panel's position: half the width to the right and half the height down.
    who->setPosition(m_tipBackground->getPosition() + engine::Vec2(bs.width / 2, -bs.height / 2));
    who->setScale(0.8f);
    addChild(who);
  }
  // 4. the caption, which carries the board's text
  if (engine::Sprite* caption =
          engine::Sprite::create(board_art::format("Game_txtMode%d.png", code))) {
    caption->setPosition(bs.width / 2, bs.height - 80);
    m_tipBackground->addChild(caption);
  }
  // 5. the miniature board
  if (m_hasMap) {
    // The order matters: the frame is drawn from the tables the loader fills. It is built once and
    // carries no reset tag, so it stays while the same map is reloaded inside it. If the map
    // cannot be read the tables are empty and no frame piece is drawn.
    initMapWithMode(code);
    initMapFrame();
  }
  // 6. the play button
  engine::MenuItemImage* play =
      engine::MenuItemImage::create("btn/play_01.png", "btn/play_02.png",
                                    [this](engine::Ref* sender) { menuPlayCallBack(sender); });
  play->setPosition(bs.width / 2, bs.height / 2 - 246);
  engine::Menu* menu = engine::Menu::create({play});
  // With the menu at the panel's origin, the button's position above counts directly in panel
  // coordinates.
  menu->setPosition(0, 0);
  m_tipBackground->addChild(menu, kZPlayMenu);
  // 7. the scene, a wait, the reset: for ever
  m_tipBackground->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::CallFunc::create([this]() {
                                  // The scene's calls return at once and leave timed actions
                                  // behind. The last of them, the refill, ends at 1.7 + 0.1 = 1.8
                                  // s, so the finished board stands for about 1.2 s of the 3 s
                                  // wait before the reset.
                                  if (m_code == kThiefCode) showActionMode180();
                                }),
                                engine::DelayTime::create(kCycleSeconds),
                                engine::CallFunc::create([this]() { resetTipBoard(); })})));
  return true;
}

void ShowTipMapLayer::clearSlots() {
  m_tipPeppers.fill(nullptr);
  m_tipObstacles.fill(nullptr);
}

void ShowTipMapLayer::resetTipBoard() {
  // The slots point at pieces about to go: none may be read until the map is loaded again.
  clearSlots();
  // The map is removed by its tag below. Should the reload fail, getPoint must find null here and
  // fall back to the panel's centre.
  m_tipMap = nullptr;
  for (int tag = 0; tag <= kLastResetTag; ++tag) {
    if (engine::Node* child = getChildByTag(tag)) child->removeFromParent();
    if (engine::Node* child = m_tipBackground->getChildByTag(tag)) child->removeFromParent();
  }
  // Without this the tags would climb with every cycle until the loader ran past 199 and refused
  // objects that had fitted the first time.
  m_nextTag = kFirstLoaderTag;
  if (m_hasMap) initMapWithMode(m_code);
}

PepperBox* ShowTipMapLayer::tipPepper(int row, int col) const {
  return inGrid(row, col) ? m_tipPeppers[slot(row, col)] : nullptr;
}

ObstacleBox* ShowTipMapLayer::tipObstacle(int row, int col) const {
  return inGrid(row, col) ? m_tipObstacles[slot(row, col)] : nullptr;
}

void ShowTipMapLayer::initMapWithMode(int code) {
  // Large enough for any int: 10 letters, up to 11 characters of number, 4 of extension and the
  // final zero make 26.
  char file[40];
  std::snprintf(file, sizeof file, "GameMapTip%d.tmx", code);
  engine::TMXTiledMap* map = engine::TMXTiledMap::create(file);
  if (!map) {
    SPROUT_LOGW(kTag, "%s cannot be read: the tip board shows no board", file);
    return;
  }
  m_tipMap = map;
  const engine::Size bs = m_tipBackground->getContentSize();
  // getPoint subtracts half the map's size from the map's position, which holds only while the
  // anchor is the centre.
  map->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  map->setPosition(bs.width / 2, bs.height / 2);
  // The map takes tag 100 itself, which leaves 101 to 199, so 99 tags, for its objects.
  m_tipBackground->addChild(map, kZMap, m_nextTag++);

  const engine::TMXObjectGroup* group = map->getObjectGroup("obj");
  if (!group) return;
  int index = 0;
  for (const engine::Value& entry : group->getObjects()) {
    ++index;
    if (!entry.isMap()) continue;
    const engine::ValueMap& object = entry.asMap();
    int x = 0, y = 0, piece = 0;
    if (!asInt(field(object, "x"), x) || !asInt(field(object, "y"), y) ||
        !asInt(field(object, "name"), piece)) {
      SPROUT_LOGW(kTag, "%s: object %d has no numeric x, y and name; ignored", file, index);
      continue;
    }
    const int col = x / 78;
    // Rows start one higher than the division gives: x = 156, y = 78 is column 2, row 2, and y
    // from 0 to 77 is row 1.
    const int row = y / 78 + 1;
    // Has to come before slot is used: column 10 of row 0 would give index 10, which is column 0
    // of row 1.
    if (!inGrid(row, col)) {
      SPROUT_LOGW(kTag,
                  "%s: object %d lands on row %d, column %d, outside the %d x %d grid; ignored",
                  file, index, row, col, m_tipRows, m_tipCols);
      continue;
    }
    // A piece tagged 200 or more would survive the reset and pile up under its successors, so
    // loading stops here instead.
    if (m_nextTag > kLastResetTag) {
      SPROUT_LOGW(kTag, "%s: more than %d objects; object %d and the rest are not shown", file,
                  kLastResetTag - kFirstLoaderTag, index);
      return;
    }
    // Vegetables pass their last digit on as the second argument, 32 giving 2. Other numbers, 0
    // and negative ones included, go to the obstacle branch. The tables are separate, so one cell
    // can hold a vegetable and an obstacle together.
    if (piece >= 1 && piece <= 59) {
      if (m_tipPeppers[slot(row, col)]) continue;  // the first vegetable of a cell wins
      PepperBox* p = PepperBox::create(piece, piece % 10, row, col);
      if (!p) continue;
      p->setPosition(getPoint(row, col));
      m_tipBackground->addChild(p, kZPepper, m_nextTag++);
      m_tipPeppers[slot(row, col)] = p;
    } else {
      if (m_tipObstacles[slot(row, col)]) continue;
      ObstacleBox* o = ObstacleBox::create(piece, row, col);
      if (!o) continue;
      o->setPosition(getPoint(row, col));
      m_tipBackground->addChild(o, kZObstacle, m_nextTag++);
      m_tipObstacles[slot(row, col)] = o;
    }
  }
}

// Gives a cell's centre in the panel's space, so whatever is placed with it must be a child of the
// panel. For a map 390 wide, column 0 lies at 39 - 195 = -156 from the map's centre and column 4
// at 351 - 195 = 156. There is no range check, which lets the scene start pieces outside the
// filled rows.
engine::Vec2 ShowTipMapLayer::getPoint(int row, int col) const {
  engine::Vec2 origin;
  engine::Size size;
  if (m_tipMap) {
    origin = m_tipMap->getPosition();
    size = m_tipMap->getContentSize();
  } else if (m_tipBackground) {
    const engine::Size bs = m_tipBackground->getContentSize();
    origin = engine::Vec2(bs.width / 2, bs.height / 2);
  }
  return engine::Vec2(col * kCell + 39, row * kCell + 39) -
         engine::Vec2(size.width / 2, size.height / 2) + origin;
}

// A cell counts as empty outside the grid, when its obstacle has type 0 or less, even if a
// vegetable is there too, or when it holds nothing. An obstacle of type 1 or more fills it.
bool ShowTipMapLayer::isEmptyBoxOrCrossBoder(int row, int col) const {
  if (!inGrid(row, col)) return true;
  ObstacleBox* o = m_tipObstacles[slot(row, col)];
  if (o && o->m_type <= 0) return true;
  return !o && !m_tipPeppers[slot(row, col)];
}

void ShowTipMapLayer::initMapFrame() {
  auto pepper = [this](int r, int c) { return tipPepper(r, c) != nullptr; };
  // Unlike the empty test, this needs an obstacle to be present: a cell with no piece, or one
  // outside the grid, is not a hole.
  auto hole = [this](int r, int c) {
    ObstacleBox* o = tipObstacle(r, c);
    return o && o->m_type <= 0;
  };
  auto filled = [this, &pepper](int r, int c) {
    ObstacleBox* o = tipObstacle(r, c);
    return pepper(r, c) || (o && o->m_type >= 1);
  };
  auto E = [this](int r, int c) { return isEmptyBoxOrCrossBoder(r, c); };
  auto piece = [this](const char* file, engine::Vec2 at, float rotation, int z) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (!s) return;
    s->setPosition(at);
    s->setRotation(rotation);
    m_tipBackground->addChild(s, z);
  };
  // 1. edges: the right and top ones follow the vegetables, the left and bottom ones the grid
  // and the holes.
  for (int r = 0; r < m_tipRows; ++r) {
    for (int c = 0; c < m_tipCols; ++c) {
      if (!filled(r, c)) continue;
      const engine::Vec2 p = getPoint(r, c);
      // The last column needs no test of its own, as tipPepper gives null beyond the grid. The
      // left and bottom sides do test for column 0 and row 0, because hole is false out there.
      if (!pepper(r, c + 1)) piece("frame_shu.png", p + engine::Vec2(39, 0), 0, kZFrameEdge);
      if (c == 0 || hole(r, c - 1))
        piece("frame_shu.png", p + engine::Vec2(-39, 0), 0, kZFrameEdge);
      if (!pepper(r + 1, c)) piece("frame_shu.png", p + engine::Vec2(0, 39), 90, kZFrameEdge);
      if (r == 0 || hole(r - 1, c))
        piece("frame_shu.png", p + engine::Vec2(0, -39), -90, kZFrameEdge);
    }
  }
  // 2. outer corners (there are no inner corners around holes here)
  for (int r = 0; r < m_tipRows; ++r) {
    for (int c = 0; c < m_tipCols; ++c) {
      if (!filled(r, c)) continue;
      const engine::Vec2 p = getPoint(r, c);
      // A corner needs both side neighbours and the diagonal one to be empty: for row 3, column 4
      // these are (3,5), (4,4) and (4,5). The offset 31.5 puts the corner piece 7.5 inside the
      // cell's own corner.
      if (E(r, c + 1) && E(r + 1, c + 1) && E(r + 1, c))
        piece("frame_wang.png", p + engine::Vec2(31.5f, 31.5f), 90, kZFrameCorner);
      if (E(r, c - 1) && E(r + 1, c - 1) && E(r + 1, c))
        piece("frame_wang.png", p + engine::Vec2(-31.5f, 31.5f), 0, kZFrameCorner);
      if (E(r, c + 1) && E(r - 1, c + 1) && E(r - 1, c))
        piece("frame_wang.png", p + engine::Vec2(31.5f, -31.5f), -180, kZFrameCorner);
      if (E(r - 1, c - 1) && E(r, c - 1) && E(r - 1, c))
        piece("frame_wang.png", p + engine::Vec2(-31.5f, -31.5f), -90, kZFrameCorner);
    }
  }
}

// One run of the thief's turn on rows 1..3 and columns 0..4 of the miniature board; row 1 is
// the thief's row. Times count from the call, which starts each cycle.
void ShowTipMapLayer::showActionMode180() {
  engine::Sprite* bg = m_tipBackground;
  auto cell = [this](int r, int c) { return getPoint(r, c); };

  // 1. the paw marker right of the row; it moves up a row at 1.2 s
  engine::Sprite* paw = board_art::makeSprite("null.png");
  paw->setPosition(cell(1, 4) + engine::Vec2(kCell, 0));
  paw->runAction(board_art::frameAnimation("tuzi/paw%d.png", 1, 3, 0.2f, 0));
  paw->runAction(engine::Sequence::create(
      {engine::DelayTime::create(1.2f), engine::MoveBy::create(0.2f, engine::Vec2(0, kCell))}));
  bg->addChild(paw, kZPawMarker, kPawMarkerTag);

  // 2. the paw that sweeps the row
  engine::Sprite* sweep = board_art::makeSprite("tuzi/paw1.png");
  // Copied now, while the marker is still beside row 1; the marker itself moves up at 1.2 s, after
  // the sweep has ended at 1.1 s.
  sweep->setPosition(paw->getPosition());
  sweep->setVisible(false);
  sweep->runAction(
      engine::Sequence::create({engine::DelayTime::create(0.6f), engine::Show::create(),
                                engine::MoveTo::create(0.5f, cell(1, 0) - engine::Vec2(100, 0)),
                                engine::RemoveSelf::create()}));
  bg->addChild(sweep, kZSweepingPaw, kSweepingPawTag);

  // 3. the row markers: off row 1 at 1.2 s, onto row 2 at 1.4 s
  for (int c = 0; c <= 4; ++c) {
    engine::Sprite* now = board_art::makeSprite("hhhhh.png");
    now->setPosition(cell(1, c));
    now->runAction(
        engine::Sequence::create({engine::DelayTime::create(1.2f), engine::RemoveSelf::create()}));
    // Carries no tag, so the reset does not find it; it has to remove itself, which it does at 1.2
    // s, well before the cycle ends.
    bg->addChild(now, kZRowMarker);
    engine::Sprite* next = board_art::makeSprite("hhhhh.png");
    next->setPosition(cell(2, c));
    next->setVisible(false);
    next->runAction(
        engine::Sequence::create({engine::DelayTime::create(1.4f), engine::Show::create()}));
    bg->addChild(next, kZRowMarker, kRowMarkerTag + c);
  }

  // 4. the theft, right to left
  float d = 0;
  for (int c = 4; c >= 0; --c, d += 0.04f) {
    PepperBox* victim = tipPepper(1, c);
    // The delay still grows for a spared column, since the loop's step runs on continue. Column 4
    // vanishes at 0.76 s and column 0 at 0.92 s. Columns 0, 1, 2 and 4 should be cleared here,
    // because the refill takes their row 1 slots without looking.
    if (!victim || victim->m_grade < 2) continue;
    engine::Sprite* meteor = board_art::makeSprite("null.png");
    meteor->setPosition(victim->getPosition());
    meteor->runAction(
        engine::Sequence::create({engine::DelayTime::create(d + 0.6f),
                                  board_art::frameAnimation("Moteor_Eff%d.png", 1, 5, 0.08f, 1),
                                  engine::RemoveSelf::create()}));
    bg->addChild(meteor, kZMeteor);
    const int at = slot(1, c);
    victim->runAction(engine::Sequence::create({engine::DelayTime::create(d + 0.76f),
                                                engine::CallFunc::create([this, victim, at]() {
                                                  // The slot is emptied before the piece removes
                                                  // itself, so the table never points at a vegetable
                                                  // that has gone, and it is left alone if another
                                                  // piece has taken the cell.
                                                  if (m_tipPeppers[at] == victim)
                                                    m_tipPeppers[at] = nullptr;
                                                }),
                                                engine::RemoveSelf::create()}));
  }

  // 5. the refill at 1.7 s: row 2 falls into row 1 (column 3 stays), four new vegetables
  // drop into row 2
  for (int c : {0, 1, 2, 4}) {
    PepperBox* falling = tipPepper(2, c);
    if (!falling) {
      if (!m_missingLogged)
        SPROUT_LOGW(kTag, "GameMapTip%d.tmx has no vegetable on row 2, column %d: it does not fall",
                    m_code, c);
      continue;
    }
    // The tables do not keep pieces alive; through the weak pointer the callback sees that its
    // piece has gone and leaves the slots untouched.
    engine::WeakPtr<PepperBox> keep(falling);
    falling->runAction(engine::Sequence::create({engine::DelayTime::create(1.7f),
                                                 engine::CallFunc::create([this, keep, c]() {
                                                   PepperBox* p = keep.get();
                                                   if (!p) return;
                                                   // The newcomer for this cell is stored at 1.7 s too.
                                                   // If its callback ran first, the slot already holds
                                                   // it, and clearing without this comparison would
                                                   // lose it.
                                                   if (m_tipPeppers[slot(2, c)] == p)
                                                     m_tipPeppers[slot(2, c)] = nullptr;
                                                   m_tipPeppers[slot(1, c)] = p;
                                                 }),
                                                 engine::MoveTo::create(0.1f, cell(1, c))}));
  }
  m_missingLogged = true;  // once per tip board: the scene repeats every few seconds
  struct Drop {
    int code, fromRow, col, tag;
  };
  // Columns 0, 1 and 4 drop in from row 3, while the one in column 2 starts on row 2 and simply
  // appears there. The tags are below 100, so the reset removes these pieces without touching the
  // loader's numbering.
  const Drop drops[] = {{31, 3, 0, 51}, {1, 3, 1, 54}, {1, 2, 2, 52}, {21, 3, 4, 53}};
  for (const Drop& drop : drops) {
    PepperBox* fresh = PepperBox::create(drop.code, 1, 2, drop.col);
    if (!fresh) continue;
    fresh->setPosition(cell(drop.fromRow, drop.col));
    fresh->setVisible(false);
    const int col = drop.col;
    engine::WeakPtr<PepperBox> keep(fresh);
    fresh->runAction(
        engine::Sequence::create({engine::DelayTime::create(1.7f), engine::Show::create(),
                                  engine::CallFunc::create([this, keep, col]() {
                                    if (PepperBox* p = keep.get()) m_tipPeppers[slot(2, col)] = p;
                                  }),
                                  engine::MoveTo::create(0.1f, cell(2, drop.col))}));
    bg->addChild(fresh, kZPepper, drop.tag);
  }
}

void ShowTipMapLayer::menuPlayCallBack(engine::Ref* sender) {
  // Read once into a local, because the call below can lead to the destructor, which may set the
  // static pointer to null.
  KernelGame* board = kernelGame_delegate;
  if (!board) return;
  engine::Ptr<ShowTipMapLayer> self(this);  // the board removes this tip board
  board->menuTipPlayCallBack(sender);
}

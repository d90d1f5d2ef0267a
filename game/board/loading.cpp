// Loading: the level in play and the build of its board.
//
// The board controller's creation reads the level's tile map "level<N>.tmx", places the
// vegetables, obstacles and guide markers of its object group "obj", fills every other
// playable cell with random vegetables that do not complete a line, and draws the frame
// around the board. The creation steps that belong to other rule sets (moves display, item
// bar, target frame, characters, guides, thief) are called here in their fixed order and
// defined in the sources of their concern.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_map.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "board";

// How many random vegetables the fill draws for one cell before it stops trusting chance
// (a level whose weights allow one or two kinds only could otherwise draw for ever).
constexpr int kFillDraws = 64;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// The object's "name" as a number (the tile-map code); false when it is not a number.
bool objectCode(const engine::Value& name, int& code) {
  if (name.isNumber()) {
    code = static_cast<int>(name.asDouble());
    return true;
  }
  if (!name.isString()) return false;
  const std::string text = name.asString();
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  code = static_cast<int>(v);  // truncates towards zero
  return true;
}

bool objectCoordinate(const engine::Value& v, int& out) {
  if (!v.isNumber() && !v.isString()) return false;
  double d = v.asDouble();
  if (!std::isfinite(d) || std::fabs(d) > 1e7) return false;
  out = static_cast<int>(d);  // truncates towards zero
  return true;
}
}  // namespace

// ---- Statics of the level in play ----------------------------------------------------------
int KernelGame::curr_Level = 0;
int KernelGame::Row_InMap = 0;
int KernelGame::Col_InMap = 0;
PepperBox* KernelGame::PepperBox_Arr[KernelGame::kCells] = {};
ObstacleBox* KernelGame::ObstacleBox_Arr[KernelGame::kCells] = {};
engine::Sprite* KernelGame::guandianBox_Arr[KernelGame::kCells] = {};
KernelGame* KernelGame::MyKernelGame = nullptr;
bool KernelGame::ControlTouch = true;
int KernelGame::Target_Type = 1;
int KernelGame::Game_Moves = 40;
const int* KernelGame::Probabity_type = nullptr;
int KernelGame::CollectTarget_num = 5;
std::vector<CollectPair> KernelGame::MycollectTag;
int KernelGame::FormTarget_num = 0;
std::vector<int> KernelGame::FormTargetTag;
int KernelGame::CompletePos = 0;
bool KernelGame::Witch_show = true;
int KernelGame::Star_Score[3] = {0, 0, 0};
int KernelGame::Game_Score = 0;
int KernelGame::GetStarNumber = 0;
int KernelGame::Contingent_IceNumber = 0;
int KernelGame::Contingent_IronNumber = 0;
bool KernelGame::Contingent_boolTarget = false;
float KernelGame::PauseTime = 0;
float KernelGame::delayTime = 0;
engine::Sprite* KernelGame::tools_Arr[4] = {};
std::unique_ptr<std::array<engine::Vec2, 4>> KernelGame::tools_Posi;
bool KernelGame::Buy_CatalystPrower = false;
bool KernelGame::Buy_BombPrower = false;
bool KernelGame::Buy_CrossPrower = false;
engine::Armature* KernelGame::good_person = nullptr;
engine::Armature* KernelGame::bad_person = nullptr;

// ---- Creation and teardown -----------------------------------------------------------------
KernelGame::KernelGame() {
  for (int i = 0; i < kCells; ++i) {
    PepperBox_Arr[i] = nullptr;
    ObstacleBox_Arr[i] = nullptr;
    guandianBox_Arr[i] = nullptr;
  }
  MyKernelGame = this;
  GetStarNumber = 0;
  Game_Score = 0;
  Contingent_IceNumber = 0;
  Contingent_IronNumber = 0;
  CompletePos = 0;
  Contingent_boolTarget = false;
  // A level left in the middle of a merge must not delay the next level's first refill.
  PauseTime = 0;
  m_collectShown = MycollectTag;
}

KernelGame::~KernelGame() {
  // A newer board may already be live (a scene replaced by another game scene is destroyed
  // after the new one was built): the level statics then belong to it and stay as they are.
  if (MyKernelGame != this) return;
  SDKUtil::getInstance()->outOfMovesVideoUsed = false;
  for (auto& t : tools_Arr) t = nullptr;
  tools_Posi.reset();
  MyKernelGame = nullptr;
  Buy_CatalystPrower = false;
  Buy_BombPrower = false;
  Buy_CrossPrower = false;
  good_person = nullptr;
  bad_person = nullptr;
  MycollectTag.clear();
  FormTargetTag.clear();
  // The pieces die with this node: leave no slot pointing at them.
  for (int i = 0; i < kCells; ++i) {
    PepperBox_Arr[i] = nullptr;
    ObstacleBox_Arr[i] = nullptr;
    guandianBox_Arr[i] = nullptr;
  }
}

KernelGame* KernelGame::create() {
  // The map is read before the board controller exists: a level that cannot be loaded must
  // leave the board statics (and any board still on screen) as they are.
  engine::Ptr<engine::TMXTiledMap> map = loadLevelMap(curr_Level);
  if (!map) return nullptr;
  return engine::makeAutoreleased<KernelGame>(map.get());
}

bool KernelGame::init() { return false; }  // a board needs its map: use create()

bool KernelGame::init(engine::TMXTiledMap* map) {
  m_pendingMap = map;
  // 1. the layer itself
  if (!engine::Layer::init()) return false;
  // 2. the board from the tile map
  initMap();
  if (!m_boardLoaded) return false;
  checkBoardInvariants();
  // 3..10
  initLeftTop();
  initMapTools();
  initMapFrame();
  initTools();
  initTargetFrame();
  initTargetTip();
  initPrincessAndWitch();
  initguandian();
  // 11. idle hint every 6 s, and the per-frame refresh of the item bar
  scheduleShowtip(6.0f);
  scheduleUpdate(engine::UpdateKind::IdempotentRefresh);
  // 12. the top bar
  initTopDecorations();
  // 13. the thief's row starts at the lowest row holding a vegetable
  m_thiefRow = 0;
  while (m_thiefRow < Row_InMap - 1 && havePepperBox(m_thiefRow)) ++m_thiefRow;
  if (Witch_show) initWitchBoard();
  // 14.
  m_shapeCheckArmed = true;
  // 15. the newcomer guide starts once the target overlay has gone
  float guideDelay = delayTime - (curr_Level == 18 ? 0.5f : 0.f);
  if (guideDelay < 0) guideDelay = 0;
  scheduleOnce(
      [this](float) {
        showNewComerGuideCenter();
        InitNew_ShowtipCenter();
      },
      guideDelay, "newcomer_guide_start");
  // 16.
  initWitchLockButton();
  // 17. the Back key toggles the settings bar of the live game scene
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [](engine::KeyCode code, engine::Event*) {
    if (code == engine::KeyCode::Back && GameScene::mySelf)
      GameScene::mySelf->menuSettingCallBack(nullptr);
  };
  engine::Director::getInstance()->getEventDispatcher()->addListener(keys, this);
  return true;
}

// ---- The tile map --------------------------------------------------------------------------
engine::TMXTiledMap* KernelGame::loadLevelMap(int level) {
  char file[32];
  std::snprintf(file, sizeof file, "level%d.tmx", level);
  engine::TMXTiledMap* map = engine::TMXTiledMap::create(file);
  if (!map) {
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    SPROUT_LOGE(kTag, "%s: the level map %s; level %d does not start", file,
                path.empty() ? "is missing" : ("at " + path + " cannot be read").c_str(), level);
    return nullptr;
  }
  const engine::Size tiles = map->getMapSize();
  const int cols = static_cast<int>(tiles.width);
  const int rows = static_cast<int>(tiles.height);
  if (cols < 1 || rows < 1 || cols > kMaxCols || rows > kMaxRows) {
    SPROUT_LOGE(kTag,
                "%s: the board is %d x %d cells; a level board has 1..%d rows and columns; level "
                "%d does not start",
                file, cols, rows, kMaxRows, level);
    return nullptr;
  }
  return map;
}

bool KernelGame::loadTileMap() {
  m_tileMap = m_pendingMap ? m_pendingMap.get() : loadLevelMap(curr_Level);
  m_pendingMap = nullptr;
  if (!m_tileMap) return false;
  const engine::Size tiles = m_tileMap->getMapSize();
  const engine::Size vs = visibleSize();
  m_tileMap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_tileMap->setPosition(vs.width * 0.5f, vs.height * 0.5f - 100.f);
  Col_InMap = static_cast<int>(tiles.width);
  Row_InMap = static_cast<int>(tiles.height);
  addChild(m_tileMap, kZTileMap);
  return true;
}

void KernelGame::addGuideMarker(int code, int row, int col) {
  const int k = code % 10;
  if (k < 1 || k > 9) {
    SPROUT_LOGW(kTag,
                "level%d.tmx: guide marker %d at row %d, column %d has no step digit; ignored",
                curr_Level, code, row, col);
    return;
  }
  const engine::Vec2 half = getPoint(row, col) / 2.f;
  m_guideCells[k - 1].push_back({row, col});
  if (code >= 101 && code <= 109) m_guideStepCells[k - 1].push_back({row, col});
  if ((code >= 110 && code <= 119) || (code >= 130 && code <= 139)) m_guidePairPoint[k - 1] += half;
  if ((code >= 120 && code <= 129) || (code >= 140 && code <= 149))
    m_guideGroupPoint[k - 1] += half;
  if (code >= 130 && code <= 149) m_guideFlags[k - 1] = true;
  if (code >= 160 && code <= 169) m_guidePoint16[k - 1] += half;
  if (code >= 170 && code <= 179) m_guidePoint17[k - 1] += half;
  if (code >= 180 && code <= 189) m_guidePoint18[k - 1] += half;
  if (m_guideLevel % 10 < k) m_guideLevel = 100 + k;
}

void KernelGame::placeMapObjects() {
  const engine::TMXObjectGroup* group = m_tileMap->getObjectGroup("obj");
  if (!group) {
    SPROUT_LOGI(kTag, "level%d.tmx has no object group \"obj\": the board is filled at random",
                curr_Level);
    return;
  }
  int index = 0;
  for (const engine::Value& entry : group->getObjects()) {
    ++index;
    const engine::ValueMap& object = entry.asMap();
    int x = 0, y = 0, code = 0;
    auto get = [&object](const char* key) -> const engine::Value& {
      auto it = object.find(key);
      return it == object.end() ? engine::Value::null() : it->second;
    };
    if (!objectCoordinate(get("x"), x) || !objectCoordinate(get("y"), y) ||
        !objectCode(get("name"), code)) {
      SPROUT_LOGW(kTag, "level%d.tmx: object %d of \"obj\" has no numeric x, y and name; ignored",
                  curr_Level, index);
      continue;
    }
    const int col = x / 78;
    const int row = y / 78 + 1;
    if (code == 100) continue;
    if (!isInsideBoard(row, col)) {
      SPROUT_LOGW(kTag,
                  "level%d.tmx: object %d (code %d) lands on row %d, column %d, outside the %d x "
                  "%d board; ignored",
                  curr_Level, index, code, row, col, Row_InMap, Col_InMap);
      continue;
    }
    const int i = cellIndex(row, col);
    if (code >= 1 && code <= 59) {
      if (PepperBox_Arr[i]) continue;  // the first vegetable of a cell wins
      PepperBox* box = PepperBox::create(code, code % 10, row, col);
      if (!box) {
        SPROUT_LOGW(kTag,
                    "level%d.tmx: vegetable code %d at row %d, column %d has no picture; ignored",
                    curr_Level, code, row, col);
        continue;
      }
      box->setPosition(getPoint(row, col));
      addChild(box, kZPepper);
      PepperBox_Arr[i] = box;
    } else if (code <= 0 || (code >= 60 && code <= 99)) {
      if (ObstacleBox_Arr[i]) continue;  // the first obstacle of a cell wins
      ObstacleBox* obstacle = ObstacleBox::create(code, row, col);
      if (!obstacle) continue;
      obstacle->setPosition(getPoint(row, col));
      addChild(obstacle, kZObstacle);
      ObstacleBox_Arr[i] = obstacle;
      if (code >= 70 && code <= 79) ++Contingent_IceNumber;
      if (code == 86) ++Contingent_IronNumber;
    } else if (code >= 101) {
      addGuideMarker(code, row, col);
    }
  }
}

void KernelGame::fillRandomPeppers() {
  for (int row = 0; row < Row_InMap; ++row) {
    for (int col = 0; col < Col_InMap; ++col) {
      const int i = cellIndex(row, col);
      ObstacleBox* obstacle = ObstacleBox_Arr[i];
      if (PepperBox_Arr[i] || (obstacle && obstacle->m_type <= 70)) continue;
      engine::Ptr<PepperBox> box;
      bool accepted = false;
      for (int draw = 0; draw < kFillDraws && !accepted; ++draw) {
        box = PepperBox::createRandomBox(row, col);
        if (!box) break;
        PepperBox_Arr[i] = box.get();
        accepted = !ValidationItem(row, col, false);
      }
      // Chance has not found a kind that leaves no line: try each kind the level allows.
      for (int kind = 0; kind < 6 && !accepted && box; ++kind) {
        if (PepperBox::kindWeight(kind) <= 0) continue;
        engine::Ptr<PepperBox> other = PepperBox::create(kind * 10 + 1, 1, row, col);
        if (!other) continue;
        PepperBox_Arr[i] = other.get();
        if (!ValidationItem(row, col, false)) {
          box = other;
          accepted = true;
        }
      }
      if (!box) {
        PepperBox_Arr[i] = nullptr;
        SPROUT_LOGW(kTag, "level%d: no vegetable picture for the random fill at row %d, column %d",
                    curr_Level, row, col);
        continue;
      }
      if (!accepted) {
        SPROUT_LOGW(
            kTag,
            "level%d: the kind weights leave no vegetable for row %d, column %d that avoids a line",
            curr_Level, row, col);
      }
      PepperBox_Arr[i] = box.get();
      box->setPosition(getPoint(row, col));
      addChild(box.get(), kZPepper);
    }
  }
}

void KernelGame::initMap() {
  m_boardLoaded = false;
  if (!loadTileMap()) return;
  placeMapObjects();
  fillRandomPeppers();
  m_boardLoaded = true;
}

// ---- The frame around the board ------------------------------------------------------------
void KernelGame::initMapFrame() {
  auto holeAt = [](int r, int c) {
    ObstacleBox* o = getObstacleItem(r, c);
    return o && o->m_type <= 0;
  };
  auto filled = [](int r, int c) {
    ObstacleBox* o = getObstacleItem(r, c);
    return getPepperItem(r, c) || (o && o->m_type >= 1);
  };
  auto E = [](int r, int c) { return isEmptyBoxOrCrossBoder(r, c); };
  auto piece = [this](const char* file, engine::Vec2 at, float rotation, int z) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (!s) return;
    s->setPosition(at);
    s->setRotation(rotation);
    addChild(s, z);
  };
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      const engine::Vec2 p = getPoint(r, c);
      if (filled(r, c)) {
        if (c == Col_InMap - 1 || holeAt(r, c + 1))
          piece("frame_shu.png", p + engine::Vec2(39, 0), 0, kZFrameEdge);
        if (c == 0 || holeAt(r, c - 1))
          piece("frame_shu.png", p + engine::Vec2(-39, 0), 0, kZFrameEdge);
        if (r == Row_InMap - 1 || holeAt(r + 1, c))
          piece("frame_shu.png", p + engine::Vec2(0, 39), 90, kZFrameEdge);
        if (r == 0 || holeAt(r - 1, c))
          piece("frame_shu.png", p + engine::Vec2(0, -39), -90, kZFrameEdge);
      }
    }
  }
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      const engine::Vec2 p = getPoint(r, c);
      const bool outer = filled(r, c);
      const bool inner = holeAt(r, c);
      if (!outer && !inner) continue;
      // For a filled cell the three neighbours of a corner are all outside; for a hole all
      // three are part of the board.
      auto corner = [&](bool a, bool b, bool d) {
        return outer ? (a && b && d) : (!a && !b && !d);
      };
      if (corner(E(r, c + 1), E(r + 1, c + 1), E(r + 1, c)))
        piece("frame_wang.png", p + engine::Vec2(31.5f, 31.5f), 90, kZFrameCorner);
      if (corner(E(r, c - 1), E(r + 1, c - 1), E(r + 1, c)))
        piece("frame_wang.png", p + engine::Vec2(-31.5f, 31.5f), 0, kZFrameCorner);
      if (corner(E(r, c + 1), E(r - 1, c + 1), E(r - 1, c)))
        piece("frame_wang.png", p + engine::Vec2(31.5f, -31.5f), -180, kZFrameCorner);
      if (corner(E(r - 1, c - 1), E(r, c - 1), E(r - 1, c)))
        piece("frame_wang.png", p + engine::Vec2(-31.5f, -31.5f), -90, kZFrameCorner);
    }
  }
}

// ---- Guide cell highlights -----------------------------------------------------------------
void KernelGame::initguandian() {
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      engine::Sprite* s = board_art::makeSprite("xianshi_dian.png");
      if (!s) continue;
      s->setPosition(getPoint(r, c));
      s->setVisible(false);
      addChild(s, kZGuideCell);
      guandianBox_Arr[cellIndex(r, c)] = s;
    }
  }
}

// ---- Top decorations -----------------------------------------------------------------------
void KernelGame::initTopDecorations() {
  const engine::Size vs = visibleSize();
  const float sx = vs.width / 800.f;

  if (engine::Sprite* bar = engine::Sprite::create("Trabcula.png")) {
    bar->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    bar->setPosition(vs.width / 2, vs.height);
    bar->setScaleX(sx);
    addChild(bar, kZDecoration);
  }

  // Level panel, top centre.
  if (engine::Sprite* panel = engine::Sprite::create("Game_Levelbg.png")) {
    panel->setName(kLevelPanelName);
    panel->setPosition(vs.width / 2, vs.height - 40);
    addChild(panel, kZDecoration);
    const engine::Size ps = panel->getContentSize();
    engine::Sprite* caption = engine::Sprite::create("level.png");
    engine::Label* number =
        engine::Label::createWithBMFont("font/Scorefont3.fnt", std::to_string(curr_Level));
    // The caption and the number side by side, the pair centred in the panel, so that a
    // number of two or three digits does not run into the caption's word.
    const float captionWidth = caption ? caption->getContentSize().width : 0.f;
    const float numberWidth = number ? number->getContentSize().width : 0.f;
    const float left = std::max(0.f, (ps.width - captionWidth - numberWidth) / 2);
    if (caption) {
      caption->setPosition(left + captionWidth / 2, ps.height / 2);
      panel->addChild(caption);
    }
    if (number) {
      number->setAnchorPoint(engine::Vec2(0.f, 0.5f));
      number->setPosition(left + captionWidth, ps.height / 2);
      panel->addChild(number);
    }
  }

  // Gold panel, top right, with its "+" button that opens the shop's gold page.
  if (engine::Sprite* gold = engine::Sprite::create("btn/wkBG.png")) {
    gold->setName(kGoldPanelName);
    gold->setPosition(vs.width - 150, vs.height - 40);
    addChild(gold, kZDecoration);
    const engine::Size gs = gold->getContentSize();
    if (engine::Sprite* coin = engine::Sprite::create("btn/jinbi.png")) {
      coin->setName(kGoldCoinName);
      coin->setPosition(0, gs.height / 2);
      gold->addChild(coin, 1);
    }
    m_goldLabel = engine::Label::createWithBMFont(
        "btn_font/lifeAndGold.fnt", std::to_string(GoldPropSystem::getInstance()->goldNumber));
    if (m_goldLabel) {
      m_goldLabel->setPosition(gs.width / 2, gs.height / 2);
      gold->addChild(m_goldLabel, 1);
    }
    engine::MenuItemImage* add =
        engine::MenuItemImage::create("btn/add.png", "btn/add.png", [this](engine::Ref*) {
          AudioSystem::PlaySound_BtnClick();
          openGoldShop();
        });
    if (add) {
      add->setPosition(gs.width, gs.height / 2);
      engine::Menu* menu = engine::Menu::create({add});
      menu->setPosition(0, 0);
      gold->addChild(menu, 2);
    }
  }

  // Score caption and score, top left beside the moves display.
  if (engine::Sprite* caption = engine::Sprite::create("Game_score.png")) {
    caption->setPosition(vs.width / 2 - 10, vs.height - 95);
    addChild(caption, kZDecoration);
  }
  m_scoreLabel =
      engine::Label::createWithBMFont("btn_font/lifeAndGold.fnt", std::to_string(Game_Score));
  if (m_scoreLabel) {
    m_scoreLabel->setScale(0.8f);
    m_scoreLabel->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    m_scoreLabel->setPosition(vs.width / 2 + 40, vs.height - 95);
    addChild(m_scoreLabel, kZDecoration);
  }
}

// The shop on its gold page, above the board's parent (the game scene).
void KernelGame::openGoldShop() {
  flow::openShop(getParent(), flow::ShopPage::Gold, flow::place::kShopOverGame);
}

// ---- Geometry and reads --------------------------------------------------------------------
engine::Vec2 KernelGame::getPoint(int row, int col) {
  const engine::Size vs = visibleSize();
  engine::Size map(Col_InMap * kCellSize, Row_InMap * kCellSize);
  if (MyKernelGame && MyKernelGame->m_tileMap) map = MyKernelGame->m_tileMap->getContentSize();
  return engine::Vec2(col * 78.f + 39.f, row * 78.f + 39.f) -
         engine::Vec2(map.width / 2, map.height / 2 + 100.f) +
         engine::Vec2(vs.width / 2, vs.height / 2);
}

bool KernelGame::isEmptyBoxOrCrossBoder(int row, int col) {
  if (!isInsideBoard(row, col)) return true;
  ObstacleBox* o = ObstacleBox_Arr[cellIndex(row, col)];
  if (o) return o->m_type <= 0;
  return PepperBox_Arr[cellIndex(row, col)] == nullptr;
}

bool KernelGame::havePepperBox(int row) {
  for (int c = 0; c < Col_InMap; ++c)
    if (getPepperItem(row, c)) return false;
  return true;
}

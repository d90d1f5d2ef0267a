#include "tools/bot/touch_play.h"

#include <string>

#include "engine/core/fast_cast.h"
#include "engine/runtime/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/harness.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/scenes/swallow_layer.h"

namespace touch_play {

engine::Vec2 dragOffset(char direction) {
  switch (direction) {
    case 'd':
      return engine::Vec2(kDragLength, 0);
    case 'a':
      return engine::Vec2(-kDragLength, 0);
    case 'w':
      return engine::Vec2(kFingerDrift, kDragLength);
    default:
      return engine::Vec2(kFingerDrift, -kDragLength);
  }
}

void dragCell(engine::Harness& harness, int row, int col, char direction) {
  KernelGame* board = KernelGame::MyKernelGame;
  const engine::Vec2 cell = KernelGame::getPoint(row, col);
  const engine::Vec2 from = board ? board->convertToWorldSpace(cell) : cell;
  const engine::Vec2 offset = dragOffset(direction);
  harness.touchDown(from);
  for (int s = 1; s <= kDragSteps; ++s) harness.touchMove(from + offset * (float(s) / kDragSteps));
  harness.touchUp(from + offset);
}

bool atRest() {
  const KernelGame* board = KernelGame::MyKernelGame;
  if (!board) return true;
  switch (board->phase()) {
    case KernelGame::LevelPhase::OutOfMoves:
    case KernelGame::LevelPhase::Celebrating:
    case KernelGame::LevelPhase::Ended:
      return true;
    case KernelGame::LevelPhase::Won:
      return false;  // the bonus and the final explosion are still running
    case KernelGame::LevelPhase::Playing:
      break;
  }
  // A reshuffle allows touches but takes them itself until the board has been examined.
  if (KernelGame::ControlTouch && !board->isReshuffling()) return true;
  engine::Vec2 where;
  return guideTap(where);  // a guide waits for the player
}

namespace {

engine::Vec2 worldCentre(const engine::Node* node) {
  const engine::Rect box = node->getBoundingBox();
  const engine::Vec2 centre(box.getMidX(), box.getMidY());
  return node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
}

// The first shown, enabled menu item under `root` whose picture is `image`.
engine::MenuItem* buttonShowing(engine::Node* root, const std::string& image) {
  if (!root || !root->isVisible()) return nullptr;
  for (const engine::Ptr<engine::Node>& child : root->getChildren()) {
    if (auto* item = engine::fastCast<engine::MenuItemSprite>(child.get())) {
      auto* picture = engine::fastCast<engine::Sprite>(item->getNormalImage());
      if (item->isVisible() && item->isEnabled() && picture && picture->getTextureName() == image)
        return item;
    }
    if (engine::MenuItem* found = buttonShowing(child.get(), image)) return found;
  }
  return nullptr;
}

// A layer that takes every touch shows somewhere in the running scene.
bool swallowShown(const engine::Node* node) {
  if (!node->isVisible()) return false;
  if (engine::fastCast<const SwallowLayer>(node)) return true;
  for (const auto& child : node->getChildren())
    if (swallowShown(child.get())) return true;
  return false;
}

}  // namespace

bool guideTap(engine::Vec2& where) {
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board || board->phase() != KernelGame::LevelPhase::Playing) return false;
  // This is asked in every frame the bot steps: the board's children are looked through for
  // the guide's parts (the first of each tag, as getChildByTag finds it) only when a tagged one
  // has come, gone, moved or been re-tagged since (pieces and effects come and go all the time
  // without a tag), and a panel that waits for its continue button is looked for only where the guides
  // put one: under the panel's tag, or beside the mask under the mask's tag.
  struct GuideParts {
    const KernelGame* board = nullptr;
    unsigned long stamp = 0;
    engine::Node* tip = nullptr;
    engine::Node* dark = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* waiting[8] = {};
    size_t waitingCount = 0;
  };
  static GuideParts parts;
  if (parts.board != board || parts.stamp != board->getTaggedChildrenStamp()) {
    parts = GuideParts();
    parts.board = board;
    parts.stamp = board->getTaggedChildrenStamp();
    static_assert(KernelGame::kTipBoardTag == 5551 && KernelGame::kGuidePanelTag == 5552 &&
                      KernelGame::kTipDarkLayerTag == 5553 && KernelGame::kGuideMaskTag == 5555,
                  "the guide's tags lie between 5551 and 5555");
    for (const engine::Ptr<engine::Node>& child : board->getChildren()) {
      const int tag = child->getTag();
      if (static_cast<unsigned>(tag - KernelGame::kTipBoardTag) > 4u) continue;  // not a guide's
      if (tag == KernelGame::kTipBoardTag && !parts.tip) parts.tip = child.get();
      if (tag == KernelGame::kTipDarkLayerTag && !parts.dark) parts.dark = child.get();
      if (tag == KernelGame::kGuidePanelTag && !parts.panel) parts.panel = child.get();
      if ((tag == KernelGame::kGuidePanelTag || tag == KernelGame::kGuideMaskTag) &&
          parts.waitingCount < sizeof parts.waiting / sizeof parts.waiting[0])
        parts.waiting[parts.waitingCount++] = child.get();
    }
  }
  engine::Node* tip = parts.tip;
  engine::Node* dark = parts.dark;
  engine::Node* panel = parts.panel;
  engine::Node* const* waiting = parts.waiting;
  const size_t waitingCount = parts.waitingCount;
  if (tip) {
    if (engine::MenuItem* play = buttonShowing(tip, "btn/play_01.png")) {
      where = worldCentre(play);
      return true;
    }
  }
  if (dark && panel && !tip) {
    // The thief's introduction: a touch anywhere goes on; a player taps its panel.
    where = panel->getChildren().empty() ? worldCentre(dark)
                                         : worldCentre(panel->getChildren().front().get());
    return true;
  }
  if (!board->isVisible()) return false;
  for (size_t i = 0; i < waitingCount; ++i) {
    if (engine::MenuItem* next = buttonShowing(waiting[i], "btn/contitnue.png")) {
      where = worldCentre(next);
      return true;
    }
  }
  return false;
}

bool itemTipTap(engine::Vec2& where) {
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board || !KernelGame::ControlTouch) return false;
  if (board->m_guideStage == KernelGame::GuideStage::ChooseItem && GameScene::m_tool_index == -1) {
    const engine::Node* mask = board->getChildByTag(KernelGame::kGuideMaskTag);
    for (engine::Sprite* icon : KernelGame::tools_Arr) {
      if (!icon || !icon->isVisible() || (mask && icon->getLocalZOrder() <= mask->getLocalZOrder()))
        continue;
      where = worldCentre(icon);
      return true;
    }
  }
  if (board->m_guideStage == KernelGame::GuideStage::LocateItem && GameScene::m_tool_index != -1) {
    // The hands stand at the corners of the cell: it lies in their middle.
    engine::Vec2 sum;
    int hands = 0;
    for (int h = 0; h < 4; ++h) {
      if (engine::Node* hand = board->getChildByTag(KernelGame::kGuideHandTag + h)) {
        sum += worldCentre(hand);
        ++hands;
      }
    }
    if (hands == 0) return false;
    where = sum / static_cast<float>(hands);
    return true;
  }
  return false;
}

int tapThroughGuide(engine::Harness& harness, bool items, int limit, double restLimit) {
  int taps = 0;
  engine::Vec2 where;
  while (taps < limit && (guideTap(where) || (items && itemTipTap(where)))) {
    harness.tap(where);
    ++taps;
    harness.advanceUntil(atRest, restLimit);
  }
  return taps;
}

bool readyForMove() {
  const KernelGame* board = KernelGame::MyKernelGame;
  if (!board || !KernelGame::ControlTouch || board->isReshuffling() ||
      GameScene::m_tool_index != -1)
    return false;
  const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return !scene || !swallowShown(scene);
}

int itemByName(const std::string& name) {
  for (int i = 0; i < 4; ++i)
    if (name == kItemNames[i]) return i;
  return -1;
}

ItemUse useItem(engine::Harness& harness, int item, int row, int col, double restLimit) {
  ItemUse out;
  KernelGame* board = KernelGame::MyKernelGame;
  if (item < 0 || item > 3) {
    out.reason = "no such item";
    return out;
  }
  if (!board) {
    out.reason = "no level is being played";
    return out;
  }
  if (!KernelGame::ControlTouch || GameScene::m_tool_index != -1) {
    out.reason = "the board does not take touches now";
    return out;
  }
  if (!KernelGame::isToolUnlocked(item)) {
    out.reason = std::string("the ") + kItemNames[item] + " is locked on this level";
    return out;
  }
  const int stock = KernelGame::toolCount(item);
  if (stock <= 0) {
    out.reason = std::string("no ") + kItemNames[item] + " in stock";
    return out;
  }
  engine::Sprite* icon = KernelGame::tools_Arr[item];
  if (!icon || !icon->isVisibleInTree()) {
    out.reason = std::string("the ") + kItemNames[item] + " is not on the bar";
    return out;
  }
  harness.tap(board->convertToWorldSpace(icon->getPosition()));
  harness.tap(board->convertToWorldSpace(KernelGame::getPoint(row, col)));
  harness.advanceUntil(atRest, restLimit);
  // The board may have gone (a won level's scene change); only a live one is asked.
  if (KernelGame::MyKernelGame == board && GameScene::m_tool_index != -1)
    board->cancelToolSelection();
  out.accepted = KernelGame::toolCount(item) < stock;
  if (!out.accepted) out.reason = "the cell did not take the item";
  return out;
}

}  // namespace touch_play

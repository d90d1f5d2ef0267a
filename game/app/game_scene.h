#pragma once
// GameScene: the layer that hosts one level.
//
// Its constructor copies the level's catalogue entry into the board statics; its creation
// builds the board controller (KernelGame, z 28), the background and the in-level settings
// bar (music, sound, help, exit). It receives the touches for the board (the rules of the
// handlers are the board's swapping and item rules) and fades its controls away when the
// level is won. GameScene::create returns null when the level cannot be started (no
// catalogue entry, a missing or broken map): the caller stays where it is.
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/layer.h"
#include "game/board/board_types.h"

namespace engine {
class Scene;
class Sprite;
class LayerColor;
class MenuItemImage;
class Touch;
}  // namespace engine

class KernelGame;

class GameScene : public engine::Layer {
 public:
  // Z-orders on the scene.
  static constexpr int kZMask = 2;
  static constexpr int kZBoard = 28;
  static constexpr int kZDimLayer = 28;
  static constexpr int kZSettingBar = 29;
  static constexpr int kZSettingMenu = 30;
  static constexpr int kZHelp = 1000;

  // A new engine scene holding a new game scene for KernelGame::curr_Level; null when the
  // level cannot be started.
  static engine::Scene* createScene();
  static GameScene* create();
  bool init() override;

  void menuSettingCallBack(engine::Ref* sender);
  void menuMusicControlCallBack(engine::Ref* sender);
  void menuSoundControlCallback(engine::Ref* sender);
  void menuFacebookCallback(engine::Ref* sender);
  void menuExitCallback(engine::Ref* sender);
  static void MasjingAction();

  // Touch handlers of the board (rules: the swapping and item code, game_scene_touch.cpp).
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);

  // The background picture of a level: "bg/Gmae_Bg<n>.jpg" with n = (level - 1) / 20 + 1.
  static int backgroundNumber(int level) { return (level - 1) / 20 + 1; }

  static GameScene* mySelf;
  static int m_tool_index;

  KernelGame* m_kernel = nullptr;
  engine::Vec2 m_startPoint;
  engine::Vec2 m_selectedCell{-1, -1};  // (row, column)
  engine::Vec2 m_targetCell{-1, -1};    // (row, column)
  bool m_dragArmed = true;
  engine::Sprite* m_background = nullptr;
  engine::Sprite* m_mask = nullptr;
  engine::LayerColor* m_dimLayer = nullptr;
  engine::MenuItemImage* m_settingItem = nullptr;
  engine::MenuItemImage* m_musicItem = nullptr;
  engine::MenuItemImage* m_soundItem = nullptr;
  engine::MenuItemImage* m_helpItem = nullptr;
  engine::MenuItemImage* m_exitItem = nullptr;
  engine::Sprite* m_settingBar = nullptr;
  bool m_settingOpen = false;
  bool m_musicOn = true;
  bool m_soundOn = true;
  bool m_menuEnabled = true;

  GameScene();
  ~GameScene() override;

 private:
  // The level statics as they were before this scene copied its entry in; put back when
  // the level cannot be started, so the caller (and a board still on screen) stays as it was.
  struct LevelStatics {
    int targetType, moves, collectNum, formNum;
    const int* weights;
    std::vector<CollectPair> collect;
    std::vector<int> shapes;
    bool witch;
    int stars[3];
  };
  LevelStatics m_before{};
  GameScene* m_previousSelf = nullptr;
  bool m_entryFound = false;
  void updateSwitchImages();
  void restoreLevelStatics();
};

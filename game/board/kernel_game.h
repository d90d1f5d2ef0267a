#pragma once
// KernelGame: the board controller of the level in play.
//
// One class carries the whole match-3 play of a level. Its declaration lives here, in
// sections, one per rule set; the definitions live in one source per concern:
//
//   loading      game/board/loading.cpp      catalogue copy, board build, frame, geometry
//   matching     game/board/matching.cpp     lines of three, shapes of a merge
//   swapping     game/board/swapping.cpp     the swap after a drag, the catalyst swap
//   clearing     game/board/clearing.cpp     merges, effects, bombs, obstacle hits
//   refill       game/board/refill.cpp       gravity, diagonal slides, new vegetables
//   hints        game/board/hints.cpp        dead-board search, reshuffle, idle hint
//   scoring      game/board/scoring.cpp      score, stars, moves, targets, level end
//   thief        game/board/thief.cpp        the thief, shape targets, target overlay
//   items        game/board/items.cpp        item bar, boosters, item effects
//   guides       game/tutorial/kernel_guide.cpp   newcomer guides played on the board
//
// The level in play lives in static members: exactly one level is played at a time, and
// the statics are valid from the creation of the game scene to the destruction of the
// board controller. Cell (row, column) has index row * 20 + column in the 400-slot arrays;
// row 0 is the bottom row, column 0 the left column. The array slots do not own their
// pieces: the pieces are children of the board controller, and a piece leaves the board by
// nulling its slot and then being removed from its parent.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/layer.h"
#include "game/board/board_types.h"

namespace engine {
class Node;
class Sprite;
class Label;
class TMXTiledMap;
class Armature;
class ProgressTimer;
class Menu;
class MenuItemImage;
}  // namespace engine

class PepperBox;
class ObstacleBox;
class GameScene;

using PepperList = std::vector<engine::Ptr<PepperBox>>;
using CellList = std::vector<BoardCell>;

class KernelGame : public engine::Layer {
 public:
  // ---------------------------------------------------------------------------------------
  // Board geometry and limits
  static constexpr int kMaxRows = 20;
  static constexpr int kMaxCols = 20;
  static constexpr int kCells = kMaxRows * kMaxCols;
  static constexpr float kCellSize = 78.f;
  static int cellIndex(int row, int col) { return row * kMaxCols + col; }

  // Z-orders of the board's own children.
  static constexpr int kZTileMap = 0;
  static constexpr int kZGuideCell = 1;
  static constexpr int kZDecoration = 2;
  static constexpr int kZPepper = 3;
  static constexpr int kZObstacle = 4;
  static constexpr int kZFrameEdge = 6;
  static constexpr int kZFrameCorner = 7;

  // =======================================================================================
  // Loading: the level in play, the board build and its geometry (loading.cpp)
  // =======================================================================================
  static int curr_Level;
  static int Row_InMap;
  static int Col_InMap;
  static PepperBox* PepperBox_Arr[kCells];
  static ObstacleBox* ObstacleBox_Arr[kCells];
  static engine::Sprite* guandianBox_Arr[kCells];
  static KernelGame* MyKernelGame;
  static bool ControlTouch;
  static int Target_Type;
  static int Game_Moves;
  static const int* Probabity_type;  // the catalogue entry's six kind weights (shared)
  static int CollectTarget_num;
  static std::vector<CollectPair> MycollectTag;  // empty when the level has no collect target
  static int FormTarget_num;
  static std::vector<int> FormTargetTag;  // empty when the level has no shape target
  static int CompletePos;
  static bool Witch_show;
  static int Star_Score[3];
  static int Game_Score;
  static int GetStarNumber;
  static int Contingent_IceNumber;
  static int Contingent_IronNumber;
  static bool Contingent_boolTarget;
  static float PauseTime;
  static float delayTime;
  static engine::Sprite* tools_Arr[4];
  static std::unique_ptr<std::array<engine::Vec2, 4>> tools_Posi;  // created by initTools
  static bool Buy_CatalystPrower;
  static bool Buy_BombPrower;
  static bool Buy_CrossPrower;
  static engine::Armature* good_person;
  static engine::Armature* bad_person;

  static bool HaveIceObs() { return Contingent_IceNumber >= 1; }
  static bool HaveIronObs() { return Contingent_IronNumber >= 1; }
  static bool HaveColorTarget() { return !Contingent_boolTarget; }

  // Builds the board of level curr_Level; null when the level's map cannot be loaded or
  // does not fit the board (the reason is logged).
  static KernelGame* create();
  bool init() override;
  bool init(engine::TMXTiledMap* map);
  // Reads "level<N>.tmx" and checks that it fits the board; null (with the file and the
  // reason logged) otherwise.
  static engine::TMXTiledMap* loadLevelMap(int level);

  void initMap();
  void initMapFrame();
  void initguandian();
  void initTopDecorations();  // step 12 of the build: top bar, level, gold and score
  void openGoldShop();        // the "+" of the gold panel: the shop on its gold page

  // Cell centre in the board controller's coordinates.
  static engine::Vec2 getPoint(int row, int col);
  static bool isInsideBoard(int row, int col) {
    return row >= 0 && row < Row_InMap && col >= 0 && col < Col_InMap;
  }
  static PepperBox* getPepperItem(int row, int col);
  static ObstacleBox* getObstacleItem(int row, int col);
  static bool isEmptyBoxOrCrossBoder(int row, int col);
  static bool havePepperBox(int row);  // true when the row holds no vegetable at all

  // Whether the last build succeeded (the map was read and fits the board).
  bool isBoardLoaded() const { return m_boardLoaded; }

  // =======================================================================================
  // Matching: lines of three or more (matching.cpp)
  // =======================================================================================
  bool ValidationY(int row, int col);
  bool ValidationX(int row, int col);
  bool ValidationItem(int row, int col, bool act);
  bool ValidationAll(bool act);
  bool isT_effType(PepperBox* centre, const PepperList& list);
  // What ValidationItem with act true hands to the merge for the cell: false when nothing
  // is merged from it (no line, or a partner is the junction of a larger shape and will be
  // the centre); otherwise the effect code and the partners in their order.
  bool classifyLine(int row, int col, int& effect, PepperList& partners);

  // =======================================================================================
  // Swapping (swapping.cpp)
  // =======================================================================================
  PepperBox* getBox2ByDirection(PepperBox* box, char direction);
  void ChangeBoxWithBox(PepperBox* a, PepperBox* b);
  void SwapCenter(PepperBox* a, PepperBox* b);
  void SwapPepperBox(PepperBox* a, PepperBox* b);
  void SwapCatalyst(PepperBox* a, PepperBox* b);
  // The catalyst swap is refused when the potion meets a bomb or cross booster, or a cross
  // booster is dragged onto it; checked before the move is spent.
  static bool canSwapCatalyst(PepperBox* a, PepperBox* b);
  void afterSwapCheck(PepperBox* a, PepperBox* b);  // when b's swap movement ends
  void catalystStep(PepperBox* a, PepperBox* b);    // when the catalyst swap arrives
  void spendMove();  // a swap went ahead: cascade count, moves, thief countdown, moves label
  // Swaps that went ahead (ordinary and catalyst) since the board was built; tools that
  // drive the touch handlers read it to tell a swap that played from one refused or swung back.
  int m_swapsAccepted = 0;

  // =======================================================================================
  // Clearing, grade-up and special effects (clearing.cpp)
  // =======================================================================================
  void doPepperActionWithEff(int row, int col, const PepperList& list, int effect);
  void doClearPeppAcion(PepperBox* box, bool clear, bool count, float delay);
  bool doEffActioncenter(PepperBox* centre, int effect, int kind, const CellList& cells, bool act,
                         float delay);
  void doRowEffAction(PepperBox* centre);
  void doColEffAction(PepperBox* centre);
  void doCrossEffAction(PepperBox* centre);
  void doFiveEffAction(PepperBox* centre);
  void showRowEff(PepperBox* centre, int oneWay, int otherWay);
  void showColEff(PepperBox* centre, int oneWay, int otherWay);
  void showCrossEff(PepperBox* centre, int right, int left, int down, int up);
  void showCircleEff(engine::Vec2 point);
  void PushBackBomb(PepperBox* box, int mode);
  void doBombPepperAction(PepperBox* bomb);
  void doObstacle_Center(int row, int col, bool destroy);
  void doObstacle_StoneClear(int row, int col, bool destroy);
  void doObstacle_IceClear(int row, int col, bool destroy);
  void doObstacle_ChainClear(int row, int col);
  void GetBombPepperArounddoStoneClear(PepperBox* box);
  int LeftBorder_Number(int row);
  int RightBorder_Number(int row);
  int DownBorder_Number(int col);
  int UpBorder_Number(int col);
  // Merges every line on the board (ValidationAll(true)); false when no merge could start.
  bool mergeBoardLines();
  // Steps the beams out of the centre's cell, in the given directions (row step, column
  // step) together; the cells each passed.
  void runBeams(PepperBox* centre, const std::vector<BoardCell>& directions,
                std::vector<int>& lengths);
  int m_mergesStarted = 0;  // merges started since the board was built

  // =======================================================================================
  // Gravity and refill (refill.cpp)
  // =======================================================================================
  void FillPepper();
  bool findNeedToFill(int& row, int& col);
  bool fill(int row, int col, bool apply);
  void replare(int row, int col, int sourceRow, int sourceCol);
  bool isExistDown(int row, int col);
  bool addNewPepperBox(int row, int col);
  bool canLeftRight(int row, int col);
  static float runAllBoxAction();
  void doDownActionKernel();  // the rest-state decision (its branches: scoring.cpp)
  // The refill after the last merge of a move, PauseTime + 0.4 s later.
  void scheduleRefillAfterMerge();
  double m_restDueAt = -1;  // when the pending rest decision runs (director time)

  // =======================================================================================
  // Dead-board reshuffle and hints (hints.cpp)
  // =======================================================================================
  static const char* const kShowtipKey;  // scheduler key of the idle-hint timer
  bool validationBoxs();
  bool isNotRestart(int code, int row, int col, int rowStep, int colStep, bool show);
  bool isNotRestartBox(PepperBox* x, PepperBox* y, int code, bool show);
  void update_Showtip(float dt);
  void scheduleShowtip(float interval);  // (re)starts the idle-hint timer
  void unscheduleShowtip();
  void ReSetPeppers();
  void ShowTip_Eff(engine::Vec2 point, int mode);
  void RemoveAllGameTipEff();
  void guandianVisibleFalse();
  // The reshuffle keeps kinds and grades; a board that stays dead through kShuffleRounds
  // shuffles in a row gets fresh vegetables, and one still dead after kFreshRounds fresh
  // boards is left to the player as it is (items can still change it).
  static constexpr int kShuffleRounds = 3;
  static constexpr int kFreshRounds = 2;
  void shufflePieces();
  void freshVegetables();
  void examineReshuffle();   // 0.8 s after a reshuffle started
  int m_reshuffleRound = 0;  // reshuffles in a row so far, the running one included
  int m_reshuffleCount = 0;  // reshuffles since the board was built
  // A reshuffle runs from its start until the board has been examined and its touch-taking
  // layer is gone: touches may be allowed, but they do not reach the board yet.
  bool isReshuffling() const;
  engine::Ptr<engine::Node> m_reshuffleLayer;  // the running reshuffle's layer
  bool m_reshuffledThisMove = false;           // a reshuffle since the last swap went ahead

  // =======================================================================================
  // Score, moves, targets and level end (scoring.cpp)
  // =======================================================================================
  void initLeftTop();
  void initTargetFrame();
  void initTargetTip();
  void AddGameScoreAction(int points);
  static bool isWin();
  void CollectTargetCenter(int code, engine::Vec2 position, float delay);
  void RefreshMoveLab();
  void ShowLeft5Moves();
  void RemoveLeft5Moves();
  void ShowGoodAmazing(int cascades);
  void ShowColor_JewelAction(int chain);
  void ClearColor_Jewel();
  void ShowGameWin_MoveReward();
  void doFinalBigBombAction();
  void Person_GameWinShowAni();
  void GoodPersonAni(int animation, int loop);
  // Star meter reading (percent) for a score, from the three thresholds.
  static float meterPercent(int score);
  // The target frame's icon of a collect code ("" for a code that names nothing) and its scale.
  static std::string collectIconFrame(int code);
  static float collectIconScale(int code);
  void flyCollectIcon(int entry, int code, const engine::Vec2& from, float delay);
  void collectIconArrived(int entry);
  engine::Vec2 left5StartPoint() const;
  void slideLeft5Away();
  void buyLeft5Moves();  // the offer's button: five moves for 32 gold
  void bombChainStep();  // the rest decision's first branch
  void celebrateWin();   // the friendly character cheers four times, 1.2 s apart
  void hidePersonShadow();
  // The layers a level's end opens. They come with the level end dialogs; until then each is
  // opened by one of these functions, which logs it, records it in m_levelEndOpened and puts
  // a stand-in where the layer goes (the banner still starts the win sequence after 1 s).
  enum class LevelEndLayer { OutOfMove, LevelComplete, YouAreSoCool };
  void openOutOfMove();      // the out-of-moves offer, z 10001 on the board
  void openLevelComplete();  // the level complete banner, z 1111111
  void openYouAreSoCool();   // the celebration, z 1111111
  // "playing", "out_of_moves" (the offer is open) or "won" (the win has been decided).
  const char* levelStateName() const;
  std::vector<LevelEndLayer> m_levelEndOpened;
  bool m_outOfMovesOpen = false;
  engine::Menu* m_left5Menu = nullptr;  // holds m_left5Button, on the game scene

  // =======================================================================================
  // Thief, shape targets and the target overlay (thief.cpp)
  // =======================================================================================
  static bool s_thiefGoingDown;
  void initPrincessAndWitch();
  void initWitchBoard();       // step 13: the thief's paw marker and row markers
  void initWitchLockButton();  // step 16: the drive-away button
  void ShowWitchAction();
  void WitchGiddy(int moves);
  // The countdown step after every swap that went ahead (called by the swap code).
  void stepThiefCountdown();
  void onClickQuXiaoKuangButton(engine::Ref* sender);
  void doTool_SpecialKiller();
  static engine::Node* CreateFormShape(int shapeCode);
  void ShowNextFormShape(const CellList& cells);
  void ShowTipWithFormShape(const CellList& cells);
  // Tags of the thief's pieces on the board, and of the shape target in the target frame.
  static constexpr int kPawMarkerTag = 999999;
  static constexpr int kLockButtonTag = 98358;
  static int rowMarkerTag(int col) { return col - 6000; }
  static constexpr int kShapeCounterTag = 399;
  static int shapePictureTag(int completed) { return completed + 300; }
  // A countdown above this means the thief has been driven away for the rest of the level.
  static constexpr int kThiefDrivenAway = 10000;
  // The paw marker's place at the right edge of the screen, on the height of a row.
  static engine::Vec2 thiefPawPoint(int row);
  void placeThiefRowMarkers(int row);
  void removeThiefRowMarkers();
  void showDizzyThief();  // the large stunned thief over the game for a second

  // =======================================================================================
  // In-level items (items.cpp)
  // =======================================================================================
  void initTools();
  void initMapTools();
  static void doToolsCenterWithId(int id, int row, int col);
  void doTool_ShovelEff(int row, int col);
  void doTool_Growth_hormoneEff(int row, int col);
  void doTool_Pepper_CollectorEff(int row, int col);
  void doTool_TorchEff(int row, int col);
  void doTool_CatalystEff(int row, int col);
  void doTool_BombEff(int row, int col);
  void doTool_CrossProwerEff(int row, int col);
  void MenuBuyPropCallBack(int index);
  void update(float dt) override;  // the per-frame refresh of the bar and the characters
  static constexpr int kToolDimTag = -676761;  // the dimming sprite while an item is selected
  // Bar item 0..3 (hammer, magic wand, jar, torch): usable in this level ("maxlevel" rule),
  // and the player's stock of it.
  static bool isToolUnlocked(int index);
  static int toolCount(int index);
  // The touch handlers' part: a touch beginning on the bar (true when it selected an item;
  // an item the player has none of opens its purchase dialog and the touch goes on), and the
  // use of the selected item where the touch ends (a touch on no cell only cancels).
  bool selectToolAt(const engine::Vec2& point);
  void useToolAt(const engine::Vec2& point);
  void cancelToolSelection();
  // The cell an item touch lands on: the hammer takes a vegetable's or an obstacle's box,
  // the other items a vegetable's; false when the touch is on no cell.
  bool toolCellAt(int tool, const engine::Vec2& point, int& row, int& col) const;
  // A random cell holding a plain vegetable on a free cell, for a booster; false when the
  // board has none.
  bool drawBoosterCell(int& row, int& col);
  void openToolPurchase(int index);  // the purchase dialog of bar item 0..3

  // =======================================================================================
  // Newcomer guides (game/tutorial/kernel_guide.cpp)
  // =======================================================================================
  static bool isNewTipLevel(int level);
  static bool isPropTipLevel(int level);
  static bool isTipLevel(int level);
  void showNewComerGuideCenter();
  void InitNew_ShowtipCenter();
  void initNewComerGuideWithLevel();
  void showNewComerGuideLayer();
  void New_ShowtipUse();
  void RemoveNewComerGuide();
  void menuTipPlayCallBack(engine::Ref* sender);
  void ShowPropTipNew(int index);
  void Level212223AddNewTip();
  void SpecialLevel11Guide();

  // =======================================================================================
  // Instance state
  // =======================================================================================
  // Loading
  engine::TMXTiledMap* m_tileMap = nullptr;
  engine::Ptr<engine::TMXTiledMap> m_pendingMap;  // the map create() read, until initMap
  bool m_boardLoaded = false;
  // Level account and cascades (scoring, clearing)
  bool m_levelOpen = true;
  int m_bombChain = 0;
  PepperList m_pendingBombs;
  int m_cascadeCount = 0;
  std::vector<CollectPair> m_collectShown;
  int m_bombSoundCount = 0;
  int m_bombSoundState = 0;
  // Refill
  int m_spawnCount[kMaxCols] = {};
  // Shapes and thief
  bool m_shapeCheckArmed = false;
  int m_thiefCountdown = 1;
  int m_thiefRow = 0;
  int m_shapesShown = 0;
  engine::Sprite* m_personShadow = nullptr;  // under the character beside the board
  // Guides (markers read from the map)
  int m_guideLevel = 0;
  std::array<CellList, 9> m_guideCells;
  std::array<CellList, 9> m_guideStepCells;
  std::array<engine::Vec2, 9> m_guidePairPoint{};
  std::array<engine::Vec2, 9> m_guideGroupPoint{};
  std::array<engine::Vec2, 9> m_guidePoint16{};
  std::array<engine::Vec2, 9> m_guidePoint17{};
  std::array<engine::Vec2, 9> m_guidePoint18{};
  std::array<bool, 9> m_guideFlags{};
  // Top bar, moves, star meter, target frame (scoring)
  engine::Label* m_goldLabel = nullptr;
  engine::Label* m_scoreLabel = nullptr;
  engine::Label* m_movesLabel = nullptr;
  engine::ProgressTimer* m_starProgress = nullptr;
  std::array<engine::Sprite*, 3> m_starMarks{};
  std::vector<engine::Sprite*> m_targetIcons;
  std::vector<engine::Label*> m_targetLabels;
  engine::MenuItemImage* m_left5Button = nullptr;
  engine::Sprite* m_colorJewel = nullptr;
  // Item bar (items); the game scene fades these at the win
  std::array<engine::Sprite*, 4> m_toolBgs{};
  std::array<engine::Label*, 4> m_toolLabels{};
  std::array<engine::MenuItemImage*, 4> m_toolAddButtons{};
  engine::Menu* m_toolMenu = nullptr;
  std::array<bool, 4> m_toolUnlocked{};

  KernelGame();
  ~KernelGame() override;

 private:
  bool loadTileMap();
  void placeMapObjects();
  void fillRandomPeppers();
  void addGuideMarker(int code, int row, int col);
};

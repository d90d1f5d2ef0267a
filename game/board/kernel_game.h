#pragma once
// KernelGame: the board controller of the level in play.
//
// One class carries the whole match-3 play of a level. Its declaration lives here, in
// sections, one per rule set, each holding its functions and its own state together; the
// definitions live in one source per concern:
//
//   1  loading      game/board/loading.cpp      the level in play, board build, frame, geometry
//   2  pieces       game/board/loading.cpp      the board arrays and their bounded reads
//                   (PepperBox and ObstacleBox themselves: pepper_box.h, obstacle_box.h)
//   3  matching     game/board/matching.cpp     lines of three, shapes of a merge
//   4  swapping     game/board/swapping.cpp     the swap after a drag, the catalyst swap
//   5  clearing     game/board/clearing.cpp     merges, effects, bombs, obstacle hits
//   6  refill       game/board/refill.cpp       gravity, diagonal slides, new vegetables
//   7  hints        game/board/hints.cpp        dead-board search, reshuffle, idle hint
//   8  account      game/board/scoring.cpp      score, stars, moves, targets, the rest
//                                               decision and the level's end (its phase)
//   9  thief        game/board/thief.cpp        the thief, shape targets, the characters
//   10 items        game/board/items.cpp        item bar, boosters, item effects
//   11 guides       game/tutorial/kernel_guide.cpp   newcomer guides played on the board
//
// The level in play lives in static members: exactly one level is played at a time, and
// the statics are valid from the creation of the game scene to the destruction of the
// board controller (they are all defined in loading.cpp, which resets them for each board).
// Cell (row, column) has index row * 20 + column in the 400-slot arrays; row 0 is the bottom
// row, column 0 the left column. The array slots do not own their pieces: the pieces are
// children of the board controller, and a piece leaves the board by nulling its slot and then
// being removed from its parent.
//
// Glossary: the game's own words, as the code spells them.
//   Pepper, PepperBox       a vegetable (any of the six kinds) and its piece on the board
//   ObstacleBox             an obstacle piece: hole, stone ("Iron"), ice, chain or cover
//   guandian                the highlight under a cell (the hint's and the guides' cells)
//   Prower                  a booster chosen before the level: catalyst potion, bomb, cross
//   catalyst                the potion booster (code 9): it grows what it is swapped with
//   Witch                   the thief (bad_person); good_person is the friendly character
//   Contingent              how many of an obstacle the board still holds
//   Form                    a shape target (T, L, lines of four and five)
//   Collect                 a collect target: kinds, grades, obstacles, the colour jewel
//   Color_Jewel             the jewel a long cascade shows, a collect target of its own
//   Showtip                 the idle hint
//   NewComerGuide, tip      the scripted guides of the early levels
//   PauseTime               how long the merges of a move hold the refill back
//   validationBoxs()        true means NO move is left on the board (a reshuffle is due)
//   Validation{X,Y,Item}    whether a cell lies in a vertical/horizontal line of three
//   MasjingAction           the start of the win sequence (GameScene)
//   Left5Moves              the offer of five more moves when few are left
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
  KernelGame();
  ~KernelGame() override;

  // =======================================================================================
  // 1. Loading: the level in play, the board build and its geometry (loading.cpp)
  // =======================================================================================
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

  // The level in play: its number, the board's size, the live board, and whether touches
  // may reach it.
  static int curr_Level;
  static int Row_InMap;
  static int Col_InMap;
  static KernelGame* MyKernelGame;
  static bool ControlTouch;
  // The catalogue entry's six kind weights (shared with the catalogue, never owned).
  static const int* Probabity_type;
  // How long the target overlay stays up at the start (the guides wait for it).
  static float delayTime;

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
  void initTopDecorations();  // the top bar: level, gold and score
  void openGoldShop();        // the "+" of the gold panel: the shop on its gold page

  // Cell centre in the board controller's coordinates.
  static engine::Vec2 getPoint(int row, int col);
  static bool isInsideBoard(int row, int col) {
    return row >= 0 && row < Row_InMap && col >= 0 && col < Col_InMap;
  }

  // Whether the last build succeeded (the map was read and fits the board).
  bool isBoardLoaded() const { return m_boardLoaded; }

  engine::TMXTiledMap* m_tileMap = nullptr;
  engine::Ptr<engine::TMXTiledMap> m_pendingMap;  // the map create() read, until initMap
  bool m_boardLoaded = false;

  // =======================================================================================
  // 2. Pieces: the board arrays (loading.cpp; pepper_box.h, obstacle_box.h)
  // =======================================================================================
  static PepperBox* PepperBox_Arr[kCells];
  static ObstacleBox* ObstacleBox_Arr[kCells];
  static engine::Sprite* guandianBox_Arr[kCells];

  // Bounded reads: null outside the board.
  static PepperBox* getPepperItem(int row, int col) {
    return isInsideBoard(row, col) ? PepperBox_Arr[cellIndex(row, col)] : nullptr;
  }
  static ObstacleBox* getObstacleItem(int row, int col) {
    return isInsideBoard(row, col) ? ObstacleBox_Arr[cellIndex(row, col)] : nullptr;
  }
  static bool isEmptyBoxOrCrossBoder(int row, int col);
  static bool havePepperBox(int row);  // true when the row holds no vegetable at all

  // =======================================================================================
  // 3. Matching: lines of three or more (matching.cpp)
  // =======================================================================================
  bool ValidationY(int row, int col);
  bool ValidationX(int row, int col);
  // With act true: whether a merge started from the cell (the merge declines a line that
  // would change nothing, see doPepperActionWithEff).
  bool ValidationItem(int row, int col, bool act);
  bool ValidationAll(bool act);
  bool isT_effType(PepperBox* centre, const PepperList& list);
  // What ValidationItem with act true hands to the merge for the cell: false when nothing
  // is merged from it (no line, or a partner is the junction of a larger shape and will be
  // the centre); otherwise the effect code and the partners in their order.
  bool classifyLine(int row, int col, int& effect, PepperList& partners);

  // =======================================================================================
  // 4. Swapping (swapping.cpp)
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
  // 5. Clearing, grade-up and special effects (clearing.cpp)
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

  // How long the merges of a move hold the refill back.
  static float PauseTime;
  int m_mergesStarted = 0;  // merges started since the board was built
  int m_bombChain = 0;      // bombs exploded in the running chain
  PepperList m_pendingBombs;
  int m_bombSoundCount = 0;
  int m_bombSoundState = 0;

  // =======================================================================================
  // 6. Gravity and refill (refill.cpp)
  // =======================================================================================
  void FillPepper();
  bool findNeedToFill(int& row, int& col);
  bool fill(int row, int col, bool apply);
  void replare(int row, int col, int sourceRow, int sourceCol);
  bool isExistDown(int row, int col);
  bool addNewPepperBox(int row, int col);
  bool canLeftRight(int row, int col);
  static float runAllBoxAction();
  void doDownActionKernel();  // the rest decision (its branches: the account, scoring.cpp)
  // At rest, before touches come back (SPROUT_ASSERT, game/board/invariants.cpp): every piece
  // is on the slot that names it and on the board (a landing bounce may still move it); no
  // slot outside the board holds one; the ice and chain counters equal what the board holds.
  void checkBoardInvariants() const;
  // The refill after the last merge of a move, PauseTime + 0.4 s later.
  void scheduleRefillAfterMerge();

  double m_restDueAt = -1;  // when the pending rest decision runs (director time)
  int m_spawnCount[kMaxCols] = {};

  // =======================================================================================
  // 7. Dead-board reshuffle and hints (hints.cpp)
  // =======================================================================================
  static const char* const kShowtipKey;  // scheduler key of the idle-hint timer
  // True when NO move is left on the board (then a reshuffle is due).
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
  void examineReshuffle();  // 0.8 s after a reshuffle started
  // A reshuffle runs from its start until the board has been examined and its touch-taking
  // layer is gone: touches may be allowed, but they do not reach the board yet.
  bool isReshuffling() const;

  int m_reshuffleRound = 0;  // reshuffles in a row so far, the running one included
  int m_reshuffleCount = 0;  // reshuffles since the board was built
  engine::Ptr<engine::Node> m_reshuffleLayer;  // the running reshuffle's layer
  bool m_reshuffledThisMove = false;           // a reshuffle since the last swap went ahead

  // =======================================================================================
  // 8. The level's account: score, moves, targets, the rest decision and the level's end
  //    (scoring.cpp)
  // =======================================================================================
  // Moves left, score, stars and the three star thresholds.
  static int Game_Moves;
  static int Game_Score;
  static int GetStarNumber;
  static int Star_Score[3];
  // The target: 1 collect, 2 shapes. The collect list is empty when the level has none.
  static int Target_Type;
  static int CollectTarget_num;
  static std::vector<CollectPair> MycollectTag;
  static int CompletePos;
  // What the board holds of the obstacles a target may count, and whether the level has no
  // colour-jewel target.
  static int Contingent_IceNumber;
  static int Contingent_IronNumber;
  static bool Contingent_boolTarget;
  static bool HaveIceObs() { return Contingent_IceNumber >= 1; }
  static bool HaveIronObs() { return Contingent_IronNumber >= 1; }
  static bool HaveColorTarget() { return !Contingent_boolTarget; }

  void initLeftTop();
  void initTargetFrame();
  void initTargetTip();
  void AddGameScoreAction(int points);
  static bool isWin();  // the target is met (whatever the phase)
  void CollectTargetCenter(int code, engine::Vec2 position, float delay);
  // Whether a cleared thing with collect code `code` counts for an entry with collect code
  // `entry` (the rule CollectTargetCenter follows; tools that weigh a move ask it too).
  static bool collectEntryCounts(int entry, int code);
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

  // The level's phase. Play starts in Playing; running out of moves with the target unmet
  // opens the offer (OutOfMoves, back to Playing when moves are bought); a met target decides
  // the win (Won: the bonus and the final explosion run); the celebration follows
  // (Celebrating); the won or failed dialog ends the level (Ended). The win, once decided,
  // is never taken back.
  enum class LevelPhase { Playing, OutOfMoves, Won, Celebrating, Ended };
  LevelPhase phase() const { return m_phase; }
  void setPhase(LevelPhase phase);
  // The win is not decided yet (playing, or the out-of-moves offer open).
  bool levelOpen() const {
    return m_phase == LevelPhase::Playing || m_phase == LevelPhase::OutOfMoves;
  }
  // The level was won (the win decided, the celebration, or its dialog after it).
  bool isLevelWon() const;
  // The phase as tools print it: "playing", "out_of_moves", "won", "celebrating", "ended".
  const char* levelStateName() const;
  static const char* phaseName(LevelPhase phase);

  // The layers a level's end opens, through the screen seam; recorded in the order opened.
  enum class LevelEndLayer { OutOfMove, LevelComplete, YouAreSoCool };
  void openOutOfMove();      // the out-of-moves offer, z 10001 on the board
  void openLevelComplete();  // the level complete banner, z 1111111
  void openYouAreSoCool();   // the celebration, z 1111111
  std::vector<LevelEndLayer> m_levelEndOpened;

  LevelPhase m_phase = LevelPhase::Playing;
  int m_cascadeCount = 0;
  std::vector<CollectPair> m_collectShown;  // the target frame's counts, as the icons land
  engine::Label* m_goldLabel = nullptr;
  engine::Label* m_scoreLabel = nullptr;
  engine::Label* m_movesLabel = nullptr;
  engine::ProgressTimer* m_starProgress = nullptr;
  std::array<engine::Sprite*, 3> m_starMarks{};
  std::vector<engine::Sprite*> m_targetIcons;
  std::vector<engine::Label*> m_targetLabels;
  engine::Menu* m_left5Menu = nullptr;  // holds m_left5Button, on the game scene
  engine::MenuItemImage* m_left5Button = nullptr;
  engine::Sprite* m_colorJewel = nullptr;

  // =======================================================================================
  // 9. Thief, shape targets and the characters (thief.cpp; the target overlay:
  //    interface_target.h)
  // =======================================================================================
  // Whether the level has the thief; the two characters beside the board.
  static bool Witch_show;
  static engine::Armature* good_person;
  static engine::Armature* bad_person;
  static bool s_thiefGoingDown;
  // The shape target: how many shapes and which, in order.
  static int FormTarget_num;
  static std::vector<int> FormTargetTag;

  void initPrincessAndWitch();
  void initWitchBoard();       // the thief's paw marker and row markers
  void initWitchLockButton();  // the drive-away button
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
  // Names of the top bar's level panel, gold panel and the gold panel's coin.
  static constexpr const char* kLevelPanelName = "level_panel";
  static constexpr const char* kGoldPanelName = "gold_panel";
  static constexpr const char* kGoldCoinName = "gold_coin";
  // A countdown above this means the thief has been driven away for the rest of the level.
  static constexpr int kThiefDrivenAway = 10000;
  bool isThiefDrivenAway() const { return m_thiefCountdown > kThiefDrivenAway; }
  // The paw marker's place at the right edge of the screen, on the height of a row.
  static engine::Vec2 thiefPawPoint(int row);
  void placeThiefRowMarkers(int row);
  void removeThiefRowMarkers();
  void showDizzyThief();  // the large stunned thief over the game for a second

  bool m_shapeCheckArmed = false;
  int m_thiefCountdown = 1;
  int m_thiefRow = 0;
  int m_shapesShown = 0;
  engine::Sprite* m_personShadow = nullptr;  // under the character beside the board

  // =======================================================================================
  // 10. In-level items (items.cpp)
  // =======================================================================================
  // The bar's four icons (hammer, magic wand, jar, torch) and their places; the boosters
  // chosen in the level start dialog.
  static engine::Sprite* tools_Arr[4];
  static std::unique_ptr<std::array<engine::Vec2, 4>> tools_Posi;  // created by initTools
  static bool Buy_CatalystPrower;
  static bool Buy_BombPrower;
  static bool Buy_CrossPrower;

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

  // The game scene fades these at the win.
  std::array<engine::Sprite*, 4> m_toolBgs{};
  std::array<engine::Label*, 4> m_toolLabels{};
  std::array<engine::MenuItemImage*, 4> m_toolAddButtons{};
  engine::Menu* m_toolMenu = nullptr;
  std::array<bool, 4> m_toolUnlocked{};

  // =======================================================================================
  // 11. Newcomer guides (game/tutorial/kernel_guide.cpp)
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

  // The guide's step (0: no guide on the board) and the markers read from the map, by step.
  int m_guideLevel = 0;
  std::array<CellList, 9> m_guideCells;
  std::array<CellList, 9> m_guideStepCells;
  std::array<engine::Vec2, 9> m_guidePairPoint{};
  std::array<engine::Vec2, 9> m_guideGroupPoint{};
  std::array<engine::Vec2, 9> m_guidePoint16{};
  std::array<engine::Vec2, 9> m_guidePoint17{};
  std::array<engine::Vec2, 9> m_guidePoint18{};
  std::array<bool, 9> m_guideFlags{};

  // Tags of the guide's nodes on the board.
  static constexpr int kGuideMaskTag = 5555;     // the mask (in the item-tip step: its panel)
  static constexpr int kGuidePictureTag = 5556;  // the step's tip picture
  static constexpr int kGuideHandTag = 5557;     // + 0..3: left top, right top, left down, right down
  static constexpr int kGuideArrowTag = 5554;
  static constexpr int kGuidePanelTag = 5552;  // a text panel of the guide
  static constexpr int kTipDarkLayerTag = 5553;
  static constexpr int kTipBoardTag = 5551;
  static constexpr int kLevel9BannerTag = 57871;
  static constexpr int kLevel13ArrowTag = 89764;

  // Where the guide stands: nothing on screen, a panel waiting for its continue, a step on
  // the board, the item tip's two steps (choose the item, then the cell to use it on), level
  // 13's board replacement, a tip demonstration board.
  enum class GuideStage { None, Panel, Step, ChooseItem, LocateItem, Replacing, TipBoard };
  GuideStage m_guideStage = GuideStage::None;
  // Ends the guide at once and leaves the board playable: every guide node goes, the pieces
  // and the target frame are back in their places, m_guideLevel is 0 and touches are on.
  void endNewComerGuide();
  // Nodes a panel lifted above the mask (the target frame, an item icon), with their z.
  std::vector<std::pair<engine::Ptr<engine::Node>, int>> m_guideRaised;

 private:
  bool loadTileMap();
  void placeMapObjects();
  void fillRandomPeppers();
  void addGuideMarker(int code, int row, int col);
};

#pragma once
// How the game moves between its screens: one function per transition, and one table of
// where every dialog goes (its tag and z-order).
//
// The board, the game scene, the map, the hub and the dialogs never build another screen
// themselves: they call these functions. Each one builds its screen, names the node after
// the screen's class (so the scene tree and `sprout-cli drive` can tell the dialogs apart),
// adds it to the given parent at the place given, and returns it; it returns null (with one
// log line) when the screen cannot be built.
//
// Every request is also remembered (the last kRequestLog of them), with whether a screen
// opened, so tests and tools can read what was asked for.
//
// The bodies live with their screens' area: flow_launch.cpp (first scene, hub, levels),
// flow_level_start.cpp, flow_level_end.cpp, flow_shop.cpp, flow_lives.cpp (lives dialog,
// backpack), flow_rewards.cpp (daily and star rewards), flow_help.cpp (help pages, item
// demonstrations).
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace flow {

// ---- Where dialogs go ---------------------------------------------------------------------
constexpr int kNoTag = -1;

// A dialog's z-order on its parent and its tag there (kNoTag: none).
struct Place {
  int z;
  int tag;
};

namespace tag {
// The hub's dialogs; the Back key closes them by these tags.
constexpr int kLevelStart = 10000;  // on the hub scene
constexpr int kShop = 10001;        // on the hub scene or the bar layer
constexpr int kLives = 10002;       // on the hub scene or the bar layer
constexpr int kStarRewards = 10003;
constexpr int kBackpack = 10004;
constexpr int kHelp = 10005;
constexpr int kDailyReward = 10006;
constexpr int kOneTimePack = 10007;
}  // namespace tag

namespace place {
// On the hub (the hub scene or its bar layer).
constexpr Place kLevelStart{100, tag::kLevelStart};  // on the hub scene
constexpr Place kShop{100, tag::kShop};
constexpr Place kLives{100, tag::kLives};
constexpr Place kStarRewards{100, tag::kStarRewards};
constexpr Place kBackpack{0, tag::kBackpack};
constexpr Place kHelp{100, tag::kHelp};
constexpr Place kDailyReward{100, tag::kDailyReward};
constexpr Place kOneTimePack{100, tag::kOneTimePack};
constexpr Place kDailyRewardByMap{1000, kNoTag};  // the map's own opening of the calendar
// Over a dialog that opened them.
constexpr Place kItemPurchaseOnShop{100, kNoTag};  // the items page's purchase dialog
constexpr Place kItemPurchaseOnLevelStart{3, kNoTag};
constexpr Place kShopOnDialog{100, kNoTag};  // the gold page over a dialog short of gold
// In a level.
constexpr Place kShopOverGame{10000, kNoTag};  // the gold page over the game scene
constexpr Place kItemPurchaseInGame{1000, kNoTag};
constexpr Place kHelpInGame{1000, kNoTag};
constexpr Place kOutOfMove{10001, kNoTag};         // on the board
constexpr Place kLevelFailed{10001, kNoTag};       // on the game scene
constexpr Place kLevelComplete{1111111, kNoTag};   // the banner, on the board
constexpr Place kCelebration{1111111, kNoTag};     // on the board
constexpr Place kLevelWon{1111112, kNoTag};        // on the board
constexpr Place kRateDialog{1111112, kNoTag};      // on the board, instead of the won dialog
constexpr Place kLevelWonAfterRate{2002, kNoTag};  // on the board, after the rate dialog
}  // namespace place

// Every dialog with the parent it goes on and its place there, for reading and for tests.
struct DialogEntry {
  const char* dialog;  // the screen's class
  const char* parent;  // what it is added to
  Place place;
};
const std::vector<DialogEntry>& dialogTable();

// The order in which the hub's Back key closes dialogs: first the hub scene's children, then
// the bar layer's, the first one found of each list. The one-time pack comes last: with it
// open, Back closes the offer instead of asking the Java side to leave the app. The calendar
// the map opens by itself (no tag; found by its name) closes after these.
constexpr int kBackOrderOnHubScene[] = {tag::kShop, tag::kLives, tag::kLevelStart};
constexpr int kBackOrderOnBarLayer[] = {tag::kShop,        tag::kLives, tag::kDailyReward,
                                        tag::kStarRewards, tag::kHelp,  tag::kBackpack,
                                        tag::kOneTimePack};

// ---- Scenes --------------------------------------------------------------------------------
// The first scene of a launch, run by the application delegate: the loading scene, which
// enters level 1 on the very first launch and the hub otherwise. startLevel > 0 (the desktop
// runner's --level N) enters that level once loading is done instead. False when nothing
// could be shown.
bool launch(int startLevel);
// Replaces the running scene with the game scene of `level` (KernelGame::curr_Level is set
// to it); false, with the running scene kept, when the level cannot be built.
bool enterLevel(int level);
// Replaces the running scene with a new hub.
void goToHub();
// The same through a fade of the given length (the loading scene's way in).
void fadeToHub(float seconds);
// The same, with the level the map presents next and whether its start dialog pops up.
void goToHub(int nextLevel, bool popBegin);

// ---- Dialogs -------------------------------------------------------------------------------
enum class ShopPage { Combination = 1, Items = 2, Gold = 3 };

engine::Node* openLevelStart(engine::Node* parent, int level, Place where);
engine::Node* openShop(engine::Node* parent, ShopPage page, Place where);
// itemId is the purchase dialog's item code (21..28); priceFactor multiplies its prices.
engine::Node* openItemPurchase(engine::Node* parent, int itemId, float priceFactor, Place where);
engine::Node* openOneTimePack(engine::Node* parent, Place where);
engine::Node* openLives(engine::Node* parent, Place where);
engine::Node* openBackpack(engine::Node* parent, Place where);
engine::Node* openDailyReward(engine::Node* parent, Place where);
engine::Node* openStarRewards(engine::Node* parent, Place where);
engine::Node* openHelp(engine::Node* parent, Place where);
engine::Node* openRateDialog(engine::Node* parent, int level, int score, int stars, Place where);

// The level's end.
engine::Node* openOutOfMove(engine::Node* board, int level, Place where);
engine::Node* openLevelComplete(engine::Node* board, Place where);
engine::Node* openCelebration(engine::Node* board, int level, int score, int stars, Place where);
engine::Node* openLevelWon(engine::Node* board, int level, int stars, int score, Place where);
engine::Node* openLevelFailed(engine::Node* gameScene, Place where);

// A demonstration of an item at work on a miniature board (number 1..7), not yet added to
// anything: its caller places it. Null when there is none.
engine::Node* createItemDemonstration(int number);

// ---- What was asked for --------------------------------------------------------------------
struct Request {
  std::string screen;  // the screen's class, e.g. "InterFaceShop"
  std::string detail;  // its arguments, e.g. "page 3"
  std::string parent;  // the parent's name (or class), "" for scenes
  int z = 0;
  int tag = kNoTag;
  bool opened = false;  // false: the screen could not be built
};
constexpr size_t kRequestLog = 64;
const std::vector<Request>& requests();
void clearRequests();

// ---- For the screens' own files ------------------------------------------------------------
// Names the dialog after its screen, adds it to parent at `where` and records the request;
// returns the dialog. A null dialog (or parent) is logged and recorded as not opened.
engine::Node* present(engine::Node* dialog, const char* screen, const std::string& detail,
                      engine::Node* parent, Place where);
// Records a scene change (no parent, no place).
void recordScene(const char* screen, const std::string& detail, bool opened);

}  // namespace flow

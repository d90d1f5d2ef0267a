// The screen seam's shared part: the table of dialog places, presenting a dialog and the
// record of requests. The transitions themselves live in the flow_*.cpp files beside.
#include "game/scenes/flow.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace flow {
namespace {

const char* kTag = "flow";

std::vector<Request>& log() {
  static std::vector<Request> requests;
  return requests;
}

// Drops the oldest entry once kRequestLog are held, so the list stays in request order and does
// not grow past that limit.
void record(Request request) {
  std::vector<Request>& all = log();
  if (all.size() >= kRequestLog) all.erase(all.begin());
  all.push_back(std::move(request));
}

// A node's name, or its class when it has none.
std::string describe(const engine::Node* node) {
  // A missing parent gives an empty string, so present() can describe it before checking for null.
  if (!node) return "";
  if (!node->getName().empty()) return node->getName();
  int status = 0;
  // The demangler returns a malloc'd buffer that the caller must free, or null on failure, when
  // the raw typeid name is used instead. The text is copied into out before the free, which
  // accepts null.
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(*node).name();
  std::free(name);
  return out;
}

std::string withDetail(const char* screen, const std::string& detail) {
  return detail.empty() ? std::string(screen) : std::string(screen) + " (" + detail + ")";
}

}  // namespace

// A screen may stand in several rows, since its place depends on who opens it: InterFaceShop has
// three.
const std::vector<DialogEntry>& dialogTable() {
  static const std::vector<DialogEntry> table = {
      {"InterFaceBeginGame", "the hub scene", place::kLevelStart},
      {"InterFaceShop", "the hub scene or the bar layer", place::kShop},
      {"InterFaceLife", "the hub scene or the bar layer", place::kLives},
      {"InterFaceStarReward", "the bar layer", place::kStarRewards},
      {"PackageLayer", "the bar layer", place::kBackpack},
      {"Help", "the bar layer", place::kHelp},
      {"DailyRewardLayer", "the bar layer", place::kDailyReward},
      {"SuperSell", "the bar layer", place::kOneTimePack},
      {"DailyRewardLayer", "the bar layer, opened by the map", place::kDailyRewardByMap},
      {"InterFaceShopBuy", "the level start dialog", place::kItemPurchaseOnLevelStart},
      {"InterFaceShopBuy", "the shop", place::kItemPurchaseOnShop},
      {"InterFaceShop", "a dialog short of gold", place::kShopOnDialog},
      {"InterFaceShop", "the game scene", place::kShopOverGame},
      {"InterFaceShopBuy", "the game scene", place::kItemPurchaseInGame},
      {"Help", "the game scene", place::kHelpInGame},
      {"OutOfMove", "the board", place::kOutOfMove},
      {"InterFaceFail", "the game scene", place::kLevelFailed},
      {"LevelComplete", "the board", place::kLevelComplete},
      {"YouAreSoCool", "the board", place::kCelebration},
      {"InterFaceEndGame", "the board", place::kLevelWon},
      {"CommentDialog", "the board", place::kRateDialog},
      {"InterFaceEndGame", "the board, after the rate dialog", place::kLevelWonAfterRate},
  };
  return table;
}

// Gives the live list, not a copy: a later request or clearRequests() can invalidate iterators
// into it.
const std::vector<Request>& requests() { return log(); }
void clearRequests() { log().clear(); }

// Attaches the dialog to its parent and records the attempt either way, so a request that failed
// stays in the log with opened false. The result is null when nothing was shown.
engine::Node* present(engine::Node* dialog, const char* screen, const std::string& detail,
                      engine::Node* parent, Place where) {
  Request r{screen, detail, describe(parent), where.z, where.tag, false};
  if (!dialog || !parent) {
    SPROUT_LOGW(kTag, "%s cannot be %s; nothing opens", withDetail(screen, detail).c_str(),
                dialog ? "shown without a parent" : "built");
    record(std::move(r));
    return nullptr;
  }
  // A dialog that later serves as a parent is then described by its screen name instead of its
  // class.
  dialog->setName(screen);
  // kNoTag marks a place without a tag, so the overload that takes only z is used.
  if (where.tag != kNoTag)
    parent->addChild(dialog, where.z, where.tag);
  else
    parent->addChild(dialog, where.z);
  r.opened = true;
  record(std::move(r));
  return dialog;
}

// No parent is involved, so that field stays empty and z is 0; the caller decides what opened
// says.
void recordScene(const char* screen, const std::string& detail, bool opened) {
  record(Request{screen, detail, "", 0, kNoTag, opened});
}

}  // namespace flow

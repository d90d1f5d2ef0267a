#pragma once
// CheckPointScene: one level's entry of the catalogue "target.plist", and the catalogue.
//
// The catalogue is a dictionary keyed "1".."120"; each value is a dictionary of text
// fields: "type" (1 collect, otherwise shapes), "witch" (the thief), "conditionnumber",
// "condition" ("a:b,c:d" pairs for collect levels, "a:b:c" shape codes otherwise), "move",
// "show" (six kind weights "a:b:c:d:e:f") and "star" (three thresholds).
//
// A designer's file is outside input: an entry that is missing or does not fit (a count
// outside 0..kMaxConditions, a "move" that is not a whole number in 1..kMaxMoves, weights
// that give fewer than kMinDrawnKinds kinds a chance, a missing key, a value that is not text
// or a number) is logged with the file and the reason and left out, so that level cannot be
// started while every other level still can. With fewer than three kinds every refill lines
// up again and the board never comes to rest; a move count is bounded so the end-of-level
// bonus and the moves label stay what a level can show.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "game/board/kernel_game.h"

class CheckPointScene : public engine::Ref {
 public:
  static constexpr int kLevelCount = 120;
  static constexpr int kMaxConditions = 30;
  static constexpr int kMaxMoves = 999;
  static constexpr int kMinDrawnKinds = 3;
  static constexpr const char* kCatalogueFile = "target.plist";

  using Levels = std::vector<engine::Ptr<CheckPointScene>>;

  // The 120 entries (index = level - 1), loaded from "target.plist" on first use. A slot
  // is null when that level's entry is missing or broken.
  static const Levels& getLevels();
  // The entry of a level 1..120, or null (unknown level or broken entry).
  static CheckPointScene* getLevel(int level);
  // Releases the catalogue (application teardown); the next getLevels reads it again.
  static void releaseLevels();
  // Replaces one entry of the loaded catalogue (tools and tests that bring their own).
  static void setLevel(int level, CheckPointScene* entry);

  // Builds one entry from its dictionary; null with *error set when it does not fit.
  static CheckPointScene* createFromDict(const engine::ValueMap& dict, std::string* error);

  // Text list parsing exactly as the catalogue is written: digits accumulate, a separator
  // closes a number, the end of the text closes the last one; a missing number is 0.
  static std::vector<int> parseColonList(const std::string& text);
  static std::vector<CollectPair> parsePairList(const std::string& text);

  // How many kinds the weights ever let random vegetables take: a weight counts when its
  // last two digits are not 0, except 3xx in a collect level (held back until a shape bound
  // to one kind comes up, which a collect level never has).
  static int drawableKinds(const std::array<int, 6>& weights, int type);

  // Copies this entry into the board statics (the game scene's constructor does this).
  void copyToKernelStatics() const;

  int m_type = 1;
  int m_conditionNumber = 0;
  std::vector<CollectPair> m_collectPairs;  // type 1: conditionNumber pairs
  std::vector<int> m_shapeList;             // other types: conditionNumber shape codes
  int m_moves = 0;
  std::array<int, 6> m_weights{};
  bool m_witch = false;
  std::array<int, 3> m_stars{};

  static std::unique_ptr<Levels> levels;

  CheckPointScene() = default;
  bool init(const engine::ValueMap& dict, std::string* error);
};

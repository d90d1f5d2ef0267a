/*
 * Reads the level catalogue from a plist, checks each entry and hands a chosen one to the board.
 * The first getLevels call fills a shared static list, with createFromDict and init turning each
 * dictionary into an entry or a reason for refusing it. Refused and absent levels leave a null
 * slot, so callers of getLevel must check for null. copyToKernelStatics then moves one entry's
 * values into the KernelGame statics that the board rules read.
 */
#include "game/board/check_point_scene.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace {
const char* kTag = "catalogue";

// Plain decimal conversion of a number text; an empty or unparsable text is 0 and a value
// beyond int is clamped (a designer's typo must not wrap into a negative count).
int toInt(const std::string& text) {
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // No digits were found when end has not moved. Text after a number is ignored, so "12x" gives
  // 12.
  if (end == text.c_str()) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Values are written as text but a number or a bool is accepted too.
bool readText(const engine::ValueMap& dict, const char* key, std::string& out, std::string* error) {
  auto it = dict.find(key);
  if (it == dict.end() || it->second.isNull() || it->second.isMap() || it->second.isVector()) {
    if (error) *error = std::string("missing or unreadable key \"") + key + "\"";
    return false;
  }
  // A bool becomes a word that textToBool understands. In a numeric field the same word reads as 0
  // through toInt.
  if (it->second.type() == engine::Value::Type::Bool) {
    out = it->second.asBool() ? "true" : "false";
  } else {
    out = it->second.asString();
  }
  return true;
}

// A whole number written on its own (surrounding blanks allowed), as a count must be.
bool strictInt(const std::string& text, long long* out) {
  size_t b = text.find_first_not_of(" \t\r\n");
  size_t e = text.find_last_not_of(" \t\r\n");
  // Empty or blank text has no first character to find, so it is refused before t[0] is read.
  if (b == std::string::npos) return false;
  const std::string t = text.substr(b, e - b + 1);
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  // A lone sign is refused, and the limit of 18 digits keeps the strtoll below within the range of
  // long long.
  if (i == t.size() || t.size() - i > 18) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  *out = std::strtoll(t.c_str(), nullptr, 10);
  return true;
}

// Other spellings fall through to the number test, so "1" is true while "0", "no" and an empty
// text are false.
bool textToBool(const std::string& text) {
  if (text == "true" || text == "TRUE" || text == "True" || text == "yes" || text == "YES")
    return true;
  return toInt(text) != 0;
}
}  // namespace

// Null until the catalogue is first asked for. Its Ptr slots hold the references that keep the
// entries alive.
std::unique_ptr<CheckPointScene::Levels> CheckPointScene::levels;

// The last number is pushed after the loop, so the result is never empty: "3:5" gives 3 and 5,
// "3:" gives 3 and 0, and an empty text gives a single 0.
std::vector<int> CheckPointScene::parseColonList(const std::string& text) {
  std::vector<int> out;
  std::string number;
  for (char ch : text) {
    if (ch == ':') {
      out.push_back(toInt(number));
      number.clear();
    } else {
      number += ch;
    }
  }
  out.push_back(toInt(number));
  return out;
}

// In "11:20,23:5" the colon stores code 11, the comma stores count 20 and pushes the pair, and the
// end of the text closes 23 with 5. A part without a colon has only a count, so its code stays 0.
std::vector<CollectPair> CheckPointScene::parsePairList(const std::string& text) {
  std::vector<CollectPair> out;
  std::string number;
  CollectPair pair;
  for (char ch : text) {
    if (ch == ':') {
      pair.code = toInt(number);
      number.clear();
    } else if (ch == ',') {
      pair.count = toInt(number);
      number.clear();
      out.push_back(pair);
      // Starting afresh keeps this code from leaking into a following part that has no colon.
      pair = CollectPair{};
    } else {
      number += ch;
    }
  }
  pair.count = toInt(number);
  out.push_back(pair);
  return out;
}

// The new entry is autoreleased, so a caller that keeps it must hold a reference, as getLevels
// does by storing it in a slot.
CheckPointScene* CheckPointScene::createFromDict(const engine::ValueMap& dict, std::string* error) {
  return engine::makeAutoreleased<CheckPointScene>(dict, error);
}

// Fields are stored as they pass their checks, so after a false return the entry may be half
// filled and must not be used.
bool CheckPointScene::init(const engine::ValueMap& dict, std::string* error) {
  CheckPointScene* entry = this;
  std::string typeText, witchText, countText, conditionText, moveText, showText, starText;
  if (!readText(dict, "type", typeText, error) || !readText(dict, "witch", witchText, error) ||
      !readText(dict, "conditionnumber", countText, error) ||
      !readText(dict, "condition", conditionText, error) ||
      !readText(dict, "move", moveText, error) || !readText(dict, "show", showText, error) ||
      !readText(dict, "star", starText, error)) {
    return false;
  }
  entry->m_type = toInt(typeText);
  entry->m_witch = textToBool(witchText);
  entry->m_conditionNumber = toInt(countText);
  // This check must come before the conversion to size_t, where a negative count would turn into
  // an enormous size for resize.
  if (entry->m_conditionNumber < 0 || entry->m_conditionNumber > kMaxConditions) {
    if (error)
      *error =
          "\"conditionnumber\" " + countText + " is outside 0.." + std::to_string(kMaxConditions);
    return false;
  }
  // The arrays have exactly conditionnumber entries: numbers beyond it are dropped and
  // missing ones read as 0, as the fixed-size arrays of the catalogue always did.
  const size_t n = static_cast<size_t>(entry->m_conditionNumber);
  // Any type other than 1 is read as a shape list. Resizing also covers a count of 0, where the
  // parsers still return one zero element that has to be dropped.
  if (entry->m_type == 1) {
    entry->m_collectPairs = parsePairList(conditionText);
    entry->m_collectPairs.resize(n);
  } else {
    entry->m_shapeList = parseColonList(conditionText);
    entry->m_shapeList.resize(n);
  }
  long long moves = 0;
  // strictInt is used here because toInt would quietly accept "20x" as 20.
  if (!strictInt(moveText, &moves) || moves < 1 || moves > kMaxMoves) {
    if (error)
      *error = "\"move\" \"" + moveText + "\" is not a number of moves in 1.." +
               std::to_string(kMaxMoves);
    return false;
  }
  entry->m_moves = static_cast<int>(moves);
  std::vector<int> show = parseColonList(showText);
  if (show.size() > 6)
    SPROUT_LOGW(kTag, "\"show\" has %zu weights; only six kinds exist", show.size());
  // Missing weights become 0, which drawableKinds does not count, so a short list can fail the
  // check below.
  for (size_t i = 0; i < 6; ++i) entry->m_weights[i] = i < show.size() ? show[i] : 0;
  const int kinds = drawableKinds(entry->m_weights, entry->m_type);
  if (kinds < kMinDrawnKinds) {
    if (error)
      *error = "\"show\" \"" + showText + "\" lets " + std::to_string(kinds) +
               " kind(s) be drawn; the refill needs at least " + std::to_string(kMinDrawnKinds) +
               " or it lines up for ever";
    return false;
  }
  std::vector<int> star = parseColonList(starText);
  if (star.size() > 3)
    SPROUT_LOGW(kTag, "\"star\" has %zu thresholds; only three are used", star.size());
  for (size_t i = 0; i < 3; ++i) entry->m_stars[i] = i < star.size() ? star[i] : 0;
  return true;
}

// Weights 100:20:15:300:310:5 give three kinds in a collect level, from 20, 15 and 5. In a shape
// level 310 counts as well, making four. 100 and 300 never count, since their last two digits are
// 0.
int CheckPointScene::drawableKinds(const std::array<int, 6>& weights, int type) {
  int kinds = 0;
  for (int w : weights) {
    if (w <= 0 || w % 100 == 0) continue;
    if (w >= 300 && w <= 399 && type == 1) continue;
    ++kinds;
  }
  return kinds;
}

const CheckPointScene::Levels& CheckPointScene::getLevels() {
  if (levels) return *levels;
  // The null slots exist before the file is read, so a failed read is remembered too: later calls
  // return the empty list without trying again until releaseLevels is called.
  levels = std::make_unique<Levels>(kLevelCount);
  std::string error;
  // The resolved path serves only the log messages; the parser is given the plain catalogue name.
  const std::string path = engine::FileUtils::getInstance().fullPathForFilename(kCatalogueFile);
  const std::string file = path.empty() ? std::string(kCatalogueFile) : path;
  engine::Value root = engine::parsePlistFile(kCatalogueFile, &error);
  if (!root.isMap()) {
    SPROUT_LOGE(kTag, "%s: cannot read the level catalogue (%s); no level can be started",
                file.c_str(),
                path.empty()    ? "missing"
                : error.empty() ? "not a dictionary"
                                : error.c_str());
    return *levels;
  }
  const engine::ValueMap& dict = root.asMap();
  std::string missing;
  int missingCount = 0;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto it = dict.find(std::to_string(n));
    if (it == dict.end() || !it->second.isMap()) {
      // Every absent level is counted but only the first eight are named; the warning adds an
      // ellipsis when there are more.
      if (missingCount++ < 8) missing += (missing.empty() ? "" : ", ") + std::to_string(n);
      continue;
    }
    std::string reason;
    CheckPointScene* entry = createFromDict(it->second.asMap(), &reason);
    // A refused entry keeps its null slot and the loop goes on, so one bad level does not affect
    // the rest.
    if (!entry) {
      SPROUT_LOGE(kTag, "%s: level %d: %s; the level cannot be started", file.c_str(), n,
                  reason.c_str());
      continue;
    }
    (*levels)[n - 1] = entry;
  }
  if (missingCount > 0)
    SPROUT_LOGW(kTag, "%s: %d levels have no entry (%s%s); they cannot be started", file.c_str(),
                missingCount, missing.c_str(), missingCount > 8 ? ", ..." : "");
  return *levels;
}

// The range test comes before the subscript, so levels 0 and 121 give null. The returned pointer
// is borrowed from the catalogue's slot.
CheckPointScene* CheckPointScene::getLevel(int level) {
  if (level < 1 || level > kLevelCount) return nullptr;
  return getLevels()[level - 1].get();
}

void CheckPointScene::releaseLevels() { levels.reset(); }

void CheckPointScene::setLevel(int level, CheckPointScene* entry) {
  if (level < 1 || level > kLevelCount) return;
  // Loads the catalogue if needed, since the assignment below dereferences levels. A null entry
  // makes that level unavailable.
  getLevels();
  (*levels)[level - 1] = entry;
}

// Only the target statics of this entry's own kind are written. The other kind's keep their
// earlier values, so readers must look at Target_Type first.
void CheckPointScene::copyToKernelStatics() const {
  KernelGame::Target_Type = m_type;
  KernelGame::Game_Moves = m_moves;
  // This stores a pointer into the entry, not a copy of the weights. The entry must stay alive,
  // and its weights unchanged, for as long as the board draws from them, even if setLevel or
  // releaseLevels drops the catalogue's reference.
  KernelGame::Probabity_type = m_weights.data();
  if (m_type == 1) {
    KernelGame::CollectTarget_num = m_conditionNumber;
    KernelGame::MycollectTag = m_collectPairs;
  } else {
    KernelGame::FormTarget_num = m_conditionNumber;
    KernelGame::FormTargetTag = m_shapeList;
  }
  KernelGame::Witch_show = m_witch;
  for (int i = 0; i < 3; ++i) KernelGame::Star_Score[i] = m_stars[i];
}

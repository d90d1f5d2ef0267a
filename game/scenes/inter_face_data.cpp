/*
 * Loads the level positions once from a plist and keeps them in a shared static list until they
 * are released. The first getInterFaceData() call walks the numbered entries and passes each
 * position text to parsePosition(). An entry that fails takes a computed place from
 * fallbackPosition() and is marked as such, so the list has its full length whatever the file
 * holds.
 */
#include "game/scenes/inter_face_data.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/value.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace {
const char* kTag = "map";

// Skips blanks; true when at least one was there or none was needed.
void skipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
}

bool readNumber(const char*& p, float* out) {
  skipBlanks(p);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  // Rejects text with no number in it, values out of double's range, and the "inf" and "nan" that
  // strtod accepts.
  if (end == p || errno == ERANGE || !std::isfinite(v)) return false;
  *out = static_cast<float>(v);
  p = end;
  return true;
}
}  // namespace

std::unique_ptr<InterFaceData::Levels> InterFaceData::levels;

// Each mismatch returns at once, the end of the text included, so p never moves past the
// terminator. The result goes to out only after the whole text has matched.
bool InterFaceData::parsePosition(const std::string& text, engine::Vec2* out) {
  const char* p = text.c_str();
  engine::Vec2 v;
  skipBlanks(p);
  if (*p++ != '{') return false;
  if (!readNumber(p, &v.x)) return false;
  skipBlanks(p);
  if (*p++ != ',') return false;
  if (!readNumber(p, &v.y)) return false;
  skipBlanks(p);
  if (*p++ != '}') return false;
  skipBlanks(p);
  if (*p != '\0') return false;
  *out = v;
  return true;
}

// Level 28 has index 27: section 1, k 7, row 1. Odd rows run right to left, so col is 4 - 2 = 2;
// nodeY is 1100 + 100 + 240 = 1440, giving (400, 5210).
engine::Vec2 InterFaceData::fallbackPosition(int level) {
  // Each section of twenty: four rows of five, 125 apart, turning at the ends, from the
  // bottom of its background to below the part the next section's cover hangs over.
  const int index = level < 1 ? 0 : level - 1;
  const int section = index / 20, k = index % 20;
  const int row = k / 5, col = (row % 2 == 0) ? k % 5 : 4 - k % 5;
  const float nodeY = 1100.f * section + 100.f + 240.f * row;
  return engine::Vec2(150.f + 125.f * col, 6650.f - nodeY);
}

const InterFaceData::Levels& InterFaceData::getInterFaceData() {
  if (levels) return *levels;
  levels = std::make_unique<Levels>();
  levels->reserve(kEntryCount);
  const std::string path = engine::FileUtils::getInstance().fullPathForFilename(kFile);
  std::string error;
  engine::Value root = path.empty() ? engine::Value() : engine::parsePlistFile(kFile, &error);
  if (!root.isMap()) {
    SPROUT_LOGE(kTag,
                "%s: cannot read the map positions (%s); the levels take their fallback places",
                path.empty() ? kFile : path.c_str(),
                path.empty()    ? "missing"
                : error.empty() ? "not a dictionary"
                                : error.c_str());
  }
  static const engine::ValueMap kNone;
  const engine::ValueMap& dict = root.isMap() ? root.asMap() : kNone;
  for (int n = 1; n <= kEntryCount; ++n) {
    auto record = std::make_unique<InterFaceData>();
    bool ok = false;
    // With an unreadable file the single error above is enough, so the warnings for each level are
    // skipped.
    if (root.isMap()) {
      auto it = dict.find(std::to_string(n));
      std::string problem = "no entry";
      if (it != dict.end() && it->second.isMap()) {
        auto pos = it->second.asMap().find("position");
        if (pos == it->second.asMap().end() || !pos->second.isString())
          problem = "no \"position\" text";
        else if (!parsePosition(pos->second.asString(), &record->m_position))
          problem = "\"position\" \"" + pos->second.asString() + "\" is not {x, y}";
        else
          ok = true;
      }
      if (!ok)
        SPROUT_LOGW(kTag, "%s: level %d: %s; it takes its fallback place", path.c_str(), n,
                    problem.c_str());
    }
    if (!ok) {
      record->m_position = fallbackPosition(n);
      record->m_fallback = true;
    }
    levels->push_back(std::move(record));
  }
  return *levels;
}

// References and record pointers taken from the list earlier dangle after this.
void InterFaceData::releaseLevels() { levels.reset(); }

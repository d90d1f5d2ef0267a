/*
 * Turns frame lists into sprite frames and keeps them for lookup by name. Loads from a file meet
 * in addFromFile, which parses the list, settles its picture, drops what the same list registered
 * earlier and hands the dictionary to addSpriteFramesWithDictionary. There readFrame reduces the
 * frame formats to one set of values. Three maps have to change together: frames_ holds the
 * frames, framesOfFile_ the names a list registered, and sourceOf_ the list that owns a name now.
 * A change to frames_ also moves generation_, so that holders of earlier lookups know to look
 * again.
 */
#include "engine/scene/sprite_frame_cache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/scene/texture_cache.h"

namespace engine {

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache instance;
  return &instance;
}

// Skips whatever cannot start a number, so braces, commas and blanks need no grammar:
// "{{2,4},{30,40}}" gives 2, 4, 30, 40. Reading stops once count numbers are found. On false, out
// may already be partly written, so callers use it only on true.
bool parseNumberList(const std::string& text, float* out, int count) {
  int found = 0;
  const char* p = text.c_str();
  while (*p && found < count) {
    if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      double v = std::strtod(p, &end);
      // A lone sign or dot converts to nothing; stepping over it keeps the loop moving.
      if (end == p) {
        ++p;
        continue;
      }
      if (!std::isfinite(v)) return false;
      out[found++] = static_cast<float>(v);
      p = end;
    } else {
      ++p;
    }
  }
  return found == count;
}

namespace {

// One frame dict in any of the usual formats; false when it cannot be read.
bool readFrame(const ValueMap& d, Rect& rect, bool& rotated, Vec2& offset, Size& original,
               std::string& why) {
  // A missing key reads as a null value, so optional keys need no check of their own.
  auto get = [&](const char* k) -> const Value& {
    auto it = d.find(k);
    return it == d.end() ? Value::null() : it->second;
  };
  float n[4];
  rotated = false;
  offset = Vec2();
  original = Size();
  if (d.count("frame")) {
    if (!parseNumberList(get("frame").asString(), n, 4)) {
      why = "bad \"frame\" " + get("frame").asString();
      return false;
    }
    rect = Rect(n[0], n[1], n[2], n[3]);
    rotated = get("rotated").asBool();
    // n can be reused because rect has already copied it; text that does not parse leaves the
    // default offset or size in place.
    if (d.count("offset") && parseNumberList(get("offset").asString(), n, 2))
      offset = Vec2(n[0], n[1]);
    if (d.count("sourceSize") && parseNumberList(get("sourceSize").asString(), n, 2))
      original = Size(n[0], n[1]);
  } else if (d.count("textureRect")) {
    if (!parseNumberList(get("textureRect").asString(), n, 4)) {
      why = "bad \"textureRect\"";
      return false;
    }
    rect = Rect(n[0], n[1], n[2], n[3]);
    rotated = get("textureRotated").asBool();
    if (parseNumberList(get("spriteOffset").asString(), n, 2)) offset = Vec2(n[0], n[1]);
    if (parseNumberList(get("spriteSourceSize").asString(), n, 2)) original = Size(n[0], n[1]);
  } else if (d.count("width") && d.count("height")) {
    rect = Rect(get("x").asFloat(), get("y").asFloat(), get("width").asFloat(),
                get("height").asFloat());
    offset = Vec2(get("offsetX").asFloat(), get("offsetY").asFloat());
    original =
        Size(std::fabs(get("originalWidth").asFloat()), std::fabs(get("originalHeight").asFloat()));
  } else {
    why = "no frame rectangle";
    return false;
  }
  if (rect.size.width <= 0 || rect.size.height <= 0 || rect.origin.x < 0 || rect.origin.y < 0) {
    why = "empty or negative rectangle";
    return false;
  }
  // Without a usable source size the frame counts as untrimmed and its own size stands in.
  if (original.width <= 0 || original.height <= 0) original = rect.size;
  return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture,
                                                     const std::string& source) {
  auto fit = dict.find("frames");
  if (fit == dict.end() || !fit->second.isMap()) {
    SPROUT_LOGW("frames", "%s: no \"frames\" dictionary; nothing registered",
                source.empty() ? "frame list" : source.c_str());
    return false;
  }
  // The entry is made before any frame is read, so a list whose frames are all skipped still
  // counts as loaded.
  auto& names = framesOfFile_[source];
  for (auto& kv : fit->second.asMap()) {
    if (!kv.second.isMap()) {
      SPROUT_LOGW("frames", "%s: frame %s is not a dictionary; skipped", source.c_str(),
                  kv.first.c_str());
      continue;
    }
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
    std::string why;
    if (!readFrame(kv.second.asMap(), rect, rotated, offset, original, why)) {
      SPROUT_LOGW("frames", "%s: frame %s skipped: %s", source.c_str(), kv.first.c_str(),
                  why.c_str());
      continue;
    }
    if (texture) {
      // The rectangle keeps the upright size while a rotated frame lies on its side in the atlas:
      // 30x40 takes up 40 across and 30 down. With no texture there are no bounds to check, and
      // the frame is registered all the same.
      float w = rotated ? rect.size.height : rect.size.width;
      float h = rotated ? rect.size.width : rect.size.height;
      if (rect.origin.x + w > texture->width() + 0.5f ||
          rect.origin.y + h > texture->height() + 0.5f) {
        SPROUT_LOGW("frames", "%s: frame %s leaves its %dx%d atlas; skipped", source.c_str(),
                    kv.first.c_str(), texture->width(), texture->height());
        continue;
      }
    }
    SpriteFrame* f = SpriteFrame::create(texture, rect, rotated, offset, original);
    f->setName(kv.first);
    // A name already registered by another list passes to this one. The older list keeps it in its
    // set, but sourceOf_ decides which list may remove it.
    frames_[kv.first] = f;
    ++generation_;
    sourceOf_[kv.first] = source;
    names.insert(kv.first);
  }
  return true;
}

bool SpriteFrameCache::addFromFile(const std::string& plist, Texture2D* texture,
                                   const std::string& textureFile, bool haveTexture) {
  std::string full = FileUtils::getInstance().fullPathForFilename(plist);
  if (full.empty()) {
    SPROUT_LOGW("frames", "frame list %s not found", plist.c_str());
    return false;
  }
  ValueMap dict = FileUtils::getInstance().getValueMapFromFile(plist);
  if (dict.empty()) {
    SPROUT_LOGW("frames", "frame list %s is empty or malformed", plist.c_str());
    return false;
  }
  if (!haveTexture) {
    std::string file = textureFile;
    if (file.empty()) {
      const Value& meta = dict["metadata"];
      std::string named = meta["textureFileName"].asString();
      if (named.empty()) named = meta["realTextureFileName"].asString();
      if (!named.empty() && FileUtils::isAbsolutePath(named)) {
        SPROUT_LOGW("frames", "%s: absolute picture name %s ignored", plist.c_str(), named.c_str());
        named.clear();
      }
      std::string dir = FileUtils::directoryOf(plist);
      if (!named.empty()) {
        file = dir.empty() ? named : FileUtils::joinRelative(dir, named);
        // The place next to the list wins; the bare name is used only when nothing exists there
        // and a file does exist under that name.
        if (!file.empty() && !FileUtils::getInstance().isFileExist(file) &&
            FileUtils::getInstance().isFileExist(named))
          file = named;
      }
      if (file.empty()) {
        // With no picture named, "ui/menu.plist" leads to "ui/menu.png".
        file = plist;
        size_t dot = file.rfind('.');
        if (dot != std::string::npos) file.erase(dot);
        file += ".png";
      }
    }
    texture = TextureCache::getInstance()->addImage(file);
  }
  // The old frames go only after the new list has been parsed: a reload that cannot find or parse
  // its file leaves them in place, and names dropped from the new list do not linger.
  removeSpriteFramesFromFile(plist);
  return addSpriteFramesWithDictionary(dict, texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  return addFromFile(plist, nullptr, "", false);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  // Null means no texture was supplied, so the list's own picture is looked up.
  if (!texture) return addFromFile(plist, nullptr, "", false);
  return addFromFile(plist, texture, "", true);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
  return addFromFile(plist, nullptr, textureFile, false);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return framesOfFile_.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame || name.empty()) return;
  frames_[name] = frame;
  ++generation_;
  // With no owner recorded, the frame stays when the list that used this name before is removed.
  sourceOf_.erase(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  frames_.erase(name);
  // Moves on even for an unknown name, which costs holders only a fresh lookup. The list's set
  // keeps the name, and removeSpriteFramesFromFile passes over it for lack of an owner.
  ++generation_;
  sourceOf_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = framesOfFile_.find(plist);
  if (it == framesOfFile_.end()) return;
  for (auto& name : it->second) {
    // Only the frames this list still owns: a later list may have replaced a name.
    auto src = sourceOf_.find(name);
    if (src == sourceOf_.end() || src->second != plist) continue;
    frames_.erase(name);
    ++generation_;
    sourceOf_.erase(src);
  }
  framesOfFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
  frames_.clear();
  ++generation_;
  framesOfFile_.clear();
  sourceOf_.clear();
}

}  // namespace engine

#pragma once
// Atlas frame lists by name.
//
// A frame list is a property list: a top dict with "frames" (frame name → frame dict) and
// "metadata" with "textureFileName" (the atlas picture, found next to the list). Frame dicts
// in the usual formats are read:
//   format 0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth",
//             "originalHeight"
//   format 1/2: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "rotated" (bool),
//             "sourceColorRect" "{{x,y},{w,h}}", "sourceSize" "{w,h}"
//   format 3: "textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"
// A list that is missing or malformed is refused with one log line; a single bad frame is
// skipped with a log line and the rest are kept.
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/scene/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();

  // The atlas picture is "metadata"/"textureFileName" next to the list (else the list's
  // name with ".png"). True when the list was read (also if its picture is missing: the
  // frames then draw as placeholders).
  bool addSpriteFramesWithFile(const std::string& plist);
  // With the atlas picture given (the loading scene passes the texture it loaded).
  bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  // From an already parsed list (tests, tools).
  bool addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture,
                                     const std::string& source = "");
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFrames();
  size_t frameCount() const { return frames_.size(); }
  // Moves on whenever a frame is added, replaced or removed: what was looked up by name before
  // (a list of an animation's frames) is still what the names say while it stays the same.
  unsigned generation() const { return generation_; }

 private:
  SpriteFrameCache() = default;
  bool addFromFile(const std::string& plist, Texture2D* texture, const std::string& textureFile,
                   bool haveTexture);
  std::unordered_map<std::string, Ptr<SpriteFrame>> frames_;
  unsigned generation_ = 0;
  std::map<std::string, std::set<std::string>> framesOfFile_;
  std::map<std::string, std::string> sourceOf_;  // frame name → the list that registered it
};

// Reads "{a,b}" and "{{a,b},{c,d}}" (any run of numbers in order); false when fewer than
// `count` numbers are present.
bool parseNumberList(const std::string& text, float* out, int count);

}  // namespace engine

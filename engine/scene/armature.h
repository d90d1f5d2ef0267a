#pragma once
// Armatures: the game's character animations, as named movements of atlas frames.
//
// A description "<dir>/<name>.ExportJson" is JSON (see engine/scene/README.md):
//   {"name": "hero", "sheets": ["hero0.plist"], "size": [w, h], "anchor": [x, y],
//    "animations": [{"name": "idle", "frames": ["hero_a.png", ...], "fps": 12, "loop": true}]}
// Sheets are atlas frame lists next to the description; their frames are registered in the
// sprite frame cache. Movements are played by index (file order) or by name.
//
// An armature of an unknown name is still created (a placeholder box with no movements, so
// code that plays it carries on) and the name is logged once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/runtime/running_time.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

struct MovementData {
  std::string name;
  std::vector<std::string> frames;  // sprite frame names (or picture files)
  float fps = 12;
  bool loop = true;
};

struct ArmatureData {
  std::string name;
  std::string file;                 // the description it came from
  std::vector<std::string> sheets;  // frame lists, as registered
  Size size;
  Vec2 anchor{0.5f, 0.5f};
  std::vector<MovementData> movements;
  int indexOf(const std::string& movement) const;
};

// Reads a description; false (with the reason) for bad JSON or missing required parts.
bool parseArmatureJson(const std::string& text, ArmatureData& out, std::string* error);

class ArmatureDataManager {
 public:
  static ArmatureDataManager* getInstance();

  // Registers the description and its sheets. False (logged) when the file is missing or
  // malformed.
  bool addArmatureFileInfo(const std::string& exportJson);
  // The sheet given explicitly: its frame list and atlas picture.
  bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                           const std::string& exportJson);
  // Loads the sheets' pictures in the background; `done` runs on the main thread once the
  // description is registered (progress 1) or refused (progress 1 as well, with a log line).
  void addArmatureFileInfoAsync(const std::string& exportJson, std::function<void(float)> done);
  void removeArmatureFileInfo(const std::string& exportJson);

  const ArmatureData* getArmatureData(const std::string& name) const;
  size_t armatureCount() const { return data_.size(); }
  // Whether the description is registered (and has not been removed since).
  bool isArmatureFileInfoLoaded(const std::string& exportJson) const {
    return nameOfFile_.count(exportJson) != 0;
  }

 private:
  ArmatureDataManager() = default;
  bool registerFile(const std::string& exportJson, const std::string& imagePath,
                    const std::string& plistPath, std::map<std::string, Texture2D*>* loaded);
  std::map<std::string, std::shared_ptr<ArmatureData>> data_;  // by armature name
  std::map<std::string, std::string> nameOfFile_;              // description → armature name
};

class Armature;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

class ArmatureAnimation : public Ref {
 public:
  using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;

  // loop: −1 the movement's own setting, 0 once, 1 (or more) looping.
  void play(const std::string& name, int loop = -1);
  void play(const std::string& name, int durationTo, int loop) { play(name, loop); }
  void playWithIndex(int index, int loop = -1);
  void playWithIndex(int index, int durationTo, int loop) { playWithIndex(index, loop); }
  void stop();
  void pause();
  void resume();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isComplete() const { return complete_; }

  void setSpeedScale(float scale) { speed_ = scale < 0 ? 0 : scale; }
  float getSpeedScale() const { return speed_; }
  int getMovementCount() const;
  const std::string& getCurrentMovementID() const { return current_; }
  int getCurrentMovementIndex() const { return index_; }
  int getCurrentFrameIndex() const { return frame_; }

  void setMovementEventCallFunc(MovementCallback fn) { callback_ = std::move(fn); }

  // Advances by dt seconds of running time (the armature's per-frame update).
  void update(float dt);
  // Running seconds from the last update until one that others can see: a callback, or the
  // end of a movement played once (and the update after it). kNoEvent for never.
  double nextEventIn() const;

 private:
  friend class Armature;
  ArmatureAnimation() = default;
  void showFrame(int frame);
  void emit(MovementEventType type);

  Armature* armature_ = nullptr;  // the owner (it outlives us)
  std::shared_ptr<const ArmatureData> data_;
  std::string current_;
  int index_ = -1;
  int frame_ = -1;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool complete_ = false;
  bool startPending_ = false;
  bool justStopped_ = false;
  double elapsed_ = 0;
  float speed_ = 1;
  unsigned playSerial_ = 0;
  MovementCallback callback_;
};

class Armature : public Node {
 public:
  static Armature* create(const std::string& name);
  bool init(const std::string& name);

  ArmatureAnimation* getAnimation() const { return animation_.get(); }
  const std::string& getArmatureName() const { return name_; }
  bool isPlaceholder() const { return !data_; }
  // The frame name shown now ("" before any movement).
  const std::string& getDisplayFrameName() const;

  void update(float dt) override;
  void onEnter() override;
  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
  std::string describe() const override;
  std::string getShownPicture() const override { return getDisplayFrameName(); }

 protected:
  Armature();
  ~Armature() override;

 private:
  friend class ArmatureAnimation;
  void setDisplayFrame(const std::string& frameName);
  void scheduleFrameUpdate();

  std::string name_;
  std::shared_ptr<const ArmatureData> data_;
  Ptr<ArmatureAnimation> animation_;
  Ptr<Sprite> display_;  // drawn by the armature, not a child
};

}  // namespace engine

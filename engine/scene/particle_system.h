#pragma once
// Particle effects described by the usual particle property lists.
//
// Keys read (all optional; missing numbers are 0): "duration" (−1: for ever), "maxParticles",
// "particleLifespan"(+"Variance"), "emitterType" (0 gravity, 1 radial), "angle"(+"Variance"),
// "speed"(+"Variance"), "gravityx", "gravityy", "radialAcceleration"(+"Variance"),
// "tangentialAcceleration"(+"Variance"), "sourcePositionVariancex"/"y",
// "startColorRed|Green|Blue|Alpha" and their "startColorVariance…", "finishColor…" and
// "finishColorVariance…" (0..1), "startParticleSize"(+"Variance"), "finishParticleSize"
// (+"Variance"; −1: keep the start size), "rotationStart"/"rotationEnd"(+"Variance"),
// radial: "maxRadius"(+"Variance"), "minRadius", "rotatePerSecond"(+"Variance");
// "positionType" (0 free, 1 relative, 2 grouped), "blendFuncSource"/"blendFuncDestination"
// (destination 1 = additive), "textureFileName" (found next to the list) and, when that is
// missing, "textureImageData" (base64, optionally gzip/zlib packed).
//
// Particles are emitted at maxParticles / particleLifespan per second. A "free" particle
// stays where it was emitted when the emitter moves; a "grouped" one moves with it.
// Randomness comes from the system's own generator (seeded per system from a fixed
// sequence), never from lrand48, so effects do not disturb the game's random sequence and
// runs repeat exactly.
//
// With auto-remove on, the node removes itself from its parent once its duration is over and
// its last particle has died. Without a renderer that shows pixels (headless runs, bots) the
// particles' flight, colours and sizes are not worked out: only their lives are kept, which
// is all that decides when an effect ends. Whether a system is drawn is settled when it is
// made, by the renderer current then.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class PositionType { FREE, RELATIVE, GROUPED };
  enum class Mode { GRAVITY, RADIUS };
  static constexpr float DURATION_INFINITY = -1;
  // The most particles one effect keeps alive, whatever its file asks for.
  static constexpr int kMaxParticles = 100000;

  // Null (with a log line) when the list is missing or has no usable particle count.
  static ParticleSystem* create(const std::string& plist);
  static ParticleSystem* createWithDictionary(const ValueMap& dict, const std::string& dir = "");
  // An empty system for code-built effects.
  static ParticleSystem* createWithTotalParticles(int count);

  bool init() override;
  bool initWithDictionary(const ValueMap& dict, const std::string& dir);

  void setAutoRemoveOnFinish(bool on) {
    catchUp();
    autoRemove_ = on;
  }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  // Stops emitting; live particles finish their lives.
  void stopSystem();
  // Starts over: no particles, emitting again from time 0.
  void resetSystem();
  bool isActive() const {
    catchUpConst();
    return active_;
  }
  int getParticleCount() const {
    catchUpConst();
    return countNow();
  }
  int getTotalParticles() const { return maxParticles_; }
  void setTotalParticles(int count);
  float getDuration() const { return duration_; }
  void setDuration(float d) {
    catchUp();
    duration_ = d;
  }
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float rate) {
    catchUp();
    emissionRate_ = rate < 0 ? 0 : rate;
  }
  float getLife() const { return cfg_.life_; }
  PositionType getPositionType() const { return positionType_; }
  void setPositionType(PositionType t) { positionType_ = t; }
  Mode getEmitterMode() const { return mode_; }
  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }
  Texture2D* getTexture() const { return texture_.get(); }
  void setTexture(Texture2D* t) { texture_ = t; }
  // The list the effect came from ("" for code-built ones).
  const std::string& getFileName() const { return file_; }
  void setRandomSeed(uint32_t seed) { rng_ = seed ? seed : 1; }
  // The next system made gets the first seed of the sequence again, as at the start of the
  // process: for playing a game twice in one process (the same seeded game both ways).
  static void restartSeedSequence();

  void update(float dt) override;
  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
  void onEnter() override;
  std::string describe() const override;
  std::string getShownPicture() const override { return texture_ ? texture_->name() : ""; }

 protected:
  ParticleSystem();

 private:
  struct Particle {
    Vec2 pos;       // emitter space
    Vec2 startPos;  // the emitter's world origin at emission (free particles)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };
  float random11();  // −1..1 (xorshift32)
  // The generator's state `count` draws on (at most 31), as fast as one.
  static uint32_t skipDraws(uint32_t state, int count);
  void emitOne();
  // The frames the fast clock skipped, at once (see CatchUpFn): as many update calls.
  size_t catchUpFrames(const float* dts, size_t count);
  Vec2 emitterWorldOrigin() const;
  void scheduleCloudUpdate();
  // Running seconds until the update that may remove a finished system, early by a margin.
  double secondsToRemoval() const;

  std::string file_;
  std::vector<Particle> particles_;  // when drawn; in the order they were emitted
  // When nothing draws the system (no renderer that shows pixels when it was made): only each
  // particle's life, counted down exactly as a drawn particle's is, kept in the order they were
  // emitted. Counting every life down every frame would be most of an effect's cost, and all
  // that is seen of it is how many live and when the last dies: the frames' dts are noted and
  // the lives counted down only when their number matters (the count is asked for, or the cap
  // of particles may be reached); when the longest one runs out, all of them have.
  struct Life {
    float left;     // seconds left before the countdown of frame `from`
    uint32_t from;  // index into frameDts_
  };
  std::vector<Life> lives_;
  std::vector<float> frameDts_;  // the frames since the lives were last counted down
  // The longest of those lives now: every life counts down by the same steps, and taking the
  // same float step from two numbers never turns their order round, so it is the life of the
  // particle that dies last, to the bit.
  float longestLife_ = 0;
  bool drawn_ = false;
  bool removedItself_ = false;  // set by the update that took it off its parent
  // A system nothing draws and nothing removes (an effect that lasts as long as its piece)
  // has no one to see its frames as they pass: they are only noted, and worked out, one by
  // one exactly as they came, when someone asks about the system or changes it. Most such
  // effects go with their piece before anyone does.
  std::vector<float> pending_;
  void advance(float dt);  // one frame
  void catchUp();
  void catchUpConst() const { const_cast<ParticleSystem*>(this)->catchUp(); }
  // Counts the noted frames down on every life and takes the dead out.
  void countLives();
  int countNow() const {
    if (drawn_) return static_cast<int>(particles_.size());
    const_cast<ParticleSystem*>(this)->countLives();
    return static_cast<int>(lives_.size());
  }
  // Whether one more particle may be emitted now (the cap of particles).
  bool roomForOne() {
    if (drawn_) return static_cast<int>(particles_.size()) < maxParticles_;
    if (static_cast<int>(lives_.size()) < maxParticles_) return true;  // dead ones included
    countLives();
    return static_cast<int>(lives_.size()) < maxParticles_;
  }
  int maxParticles_ = 0;
  float duration_ = DURATION_INFINITY;
  float elapsed_ = 0;
  float emitCounter_ = 0;
  float emissionRate_ = 0;
  bool active_ = true;
  bool autoRemove_ = false;
  Mode mode_ = Mode::GRAVITY;
  PositionType positionType_ = PositionType::FREE;
  BlendMode blend_ = BlendMode::Normal;
  Ptr<Texture2D> texture_;
  uint32_t rng_ = 1;

  // How particles are made, as read from the effect's list.
  struct Emitter {
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    Vec2 posVar_;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
  };
  Emitter cfg_;
  // Everything an effect's list says but its picture.
  struct Description {
    int maxParticles = 0;
    float duration = DURATION_INFINITY;
    float emissionRate = 0;
    Mode mode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;
    BlendMode blend = BlendMode::Normal;
    Emitter emitter;
  };
  // False (with a log line naming `what`) when the list has no usable particle count.
  static bool readDescription(const ValueMap& dict, const char* what, Description& out);
  void applyDescription(const Description& d);
  // The picture: next to the list, else by its own name, else the embedded one, else a dot.
  void attachPicture(const ValueMap& dict, const std::string& dir);
  std::vector<Vertex> verts_;
  std::vector<uint16_t> indices_;
};

using ParticleSystemQuad = ParticleSystem;

}  // namespace engine

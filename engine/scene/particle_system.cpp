#include "engine/scene/particle_system.h"

#include <map>

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/render/image_loader.h"
#include "engine/render/quad.h"
#include "engine/render/renderer.h"
#include "engine/runtime/director.h"
#include "engine/runtime/running_time.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/texture_cache.h"

namespace engine {

namespace {

constexpr uint32_t kFirstSeedState = 0x9E3779B9u;
uint32_t seedState = kFirstSeedState;

uint32_t nextSystemSeed() {
  // A fixed sequence: the n-th effect of a run always gets the same seed.
  seedState = seedState * 1664525u + 1013904223u;
  return seedState ? seedState : 1;
}

// Inflates gzip or zlib data (auto-detected); the input as it is when it is neither.
std::string maybeInflate(const std::string& in) {
  if (in.size() < 2) return in;
  unsigned char b0 = static_cast<unsigned char>(in[0]), b1 = static_cast<unsigned char>(in[1]);
  bool gzip = b0 == 0x1f && b1 == 0x8b;
  bool zlib = (b0 & 0x0f) == 8 && ((b0 << 8) | b1) % 31 == 0;
  if (!gzip && !zlib) return in;
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return in;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[16384];
  int ret = Z_OK;
  while (ret == Z_OK && out.size() < (64u << 20)) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    ret = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  }
  inflateEnd(&zs);
  return ret == Z_STREAM_END ? out : in;
}

// A soft round dot for effects whose picture is missing.
Texture2D* fallbackDot() {
  static Ptr<Texture2D> dot;
  if (dot) return dot.get();
  const int n = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float dx = (x + 0.5f - n / 2.f) / (n / 2.f), dy = (y + 0.5f - n / 2.f) / (n / 2.f);
      float a = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = px + y * s->pitch + x * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * a * 255);
    }
  }
  dot = Texture2D::createWithSurface(s, "(particle dot)");
  return dot.get();
}

float num(const ValueMap& d, const char* key, float fallback = 0) {
  auto it = d.find(key);
  if (it == d.end()) return fallback;
  if (!it->second.isNumber() && !(it->second.isString() && !it->second.asString().empty()))
    return fallback;
  float v = it->second.asFloat();
  return std::isfinite(v) ? v : fallback;
}

// A whole-number field (a count, a kind), truncated as the files mean it; a value beyond int
// reads as `fallback` (converting it as it stands is undefined).
int whole(const ValueMap& d, const char* key, int fallback = 0) {
  const float v = num(d, key, static_cast<float>(fallback));
  if (!(v > -2147483648.f && v < 2147483648.f)) return fallback;
  return static_cast<int>(v);
}

Color4F color(const ValueMap& d, const std::string& prefix) {
  return Color4F(num(d, (prefix + "Red").c_str()), num(d, (prefix + "Green").c_str()),
                 num(d, (prefix + "Blue").c_str()), num(d, (prefix + "Alpha").c_str()));
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

void ParticleSystem::restartSeedSequence() { seedState = kFirstSeedState; }

ParticleSystem::ParticleSystem() {
  setAnchorPointInternal(Vec2(0.5f, 0.5f));
  rng_ = nextSystemSeed();
}

bool ParticleSystem::init() {
  if (!Node::init()) return false;
  drawn_ = Renderer::currentShowsPixels();
  scheduleCloudUpdate();
  return true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // Scheduled when made; again only if someone took it away meanwhile.
  if (!Director::getInstance()->getScheduler()->isUpdateScheduled(this)) scheduleCloudUpdate();
}

// The cloud is the system's own state (its own generator, never the game's), so frames in
// which nothing else happens may be skipped; the only thing others see is the removal of a
// finished system from its parent.
void ParticleSystem::scheduleCloudUpdate() {
  scheduleUpdate(
      UpdateKind::SelfContained, [this] { return secondsToRemoval(); },
      [this](const float* dts, size_t count) { return catchUpFrames(dts, count); });
}

size_t ParticleSystem::catchUpFrames(const float* dts, size_t count) {
  removedItself_ = false;
  for (size_t i = 0; i < count; ++i) {
    update(dts[i]);
    if (removedItself_) return i + 1;
  }
  return count;
}

double ParticleSystem::secondsToRemoval() const {
  if (!autoRemove_ || !getParent()) return kNoEvent;
  // While emitting it goes on until its duration is over (never, without one or without an
  // emission rate); after that until the last particle dies. Particles emitted until then
  // live on past it, so the later of the two is the earliest the removal can come; asked
  // again then, the answer grows until it is the frame itself.
  double stopIn = 0;
  if (active_) {
    if (duration_ == DURATION_INFINITY || !(emissionRate_ > 0)) return kNoEvent;
    stopIn = static_cast<double>(duration_) - 1e-6 - static_cast<double>(elapsed_);
  }
  double lastDeath = 0;
  for (const Particle& p : particles_)
    lastDeath = std::max(lastDeath, static_cast<double>(p.timeToLive));
  if (!lives_.empty()) lastDeath = std::max(lastDeath, static_cast<double>(longestLife_));
  const double at = std::max(stopIn, lastDeath);
  if (!(at > 0)) return 0;  // the next update removes it
  // Times are counted down in floats, frame by frame: answer early by a margin.
  const double early = at - (1e-4 + 1e-3 * at);
  return early > 0 ? early : 0;
}

ParticleSystem* ParticleSystem::create(const std::string& plist) {
  std::string full = FileUtils::getInstance().fullPathForFilename(plist);
  if (full.empty()) {
    SPROUT_LOGW("particle", "effect %s not found", plist.c_str());
    return nullptr;
  }
  // Effects are started many times a second (every merge and bomb): each list is read and
  // understood once. Kept for the whole run, like the files themselves.
  struct Known {
    ValueMap dict;
    Description description;
    std::string picture;  // the picture file it came out with, when it was one
  };
  static auto* known = new std::map<std::string, Known>();
  auto it = known->find(full);
  if (it == known->end()) {
    Known k;
    k.dict = FileUtils::getInstance().getValueMapFromFile(plist);
    if (k.dict.empty()) {
      SPROUT_LOGW("particle", "effect %s is empty or malformed", plist.c_str());
      return nullptr;
    }
    if (!readDescription(k.dict, plist.c_str(), k.description)) return nullptr;
    it = known->emplace(full, std::move(k)).first;
  }
  auto* p = new ParticleSystem();
  p->file_ = plist;
  if (!p->init()) {
    p->release();
    return nullptr;
  }
  p->applyDescription(it->second.description);
  Known& k = it->second;
  Texture2D* same = k.picture.empty() ? nullptr : TextureCache::getInstance()->addImage(k.picture);
  if (same) {
    p->texture_ = same;
    p->setContentSize(same->getContentSize());
  } else {
    p->attachPicture(k.dict, FileUtils::directoryOf(plist));
    Texture2D* t = p->texture_.get();
    // A picture file (not the embedded one, not the fallback dot) is looked up by name next time.
    if (t && !t->fullPath().empty() &&
        TextureCache::getInstance()->getTextureForKey(t->name()) == t)
      k.picture = t->name();
  }
  p->autorelease();
  return p;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dict, const std::string& dir) {
  return finishCreate(new ParticleSystem(),
                      [&](ParticleSystem* p) { return p->initWithDictionary(dict, dir); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
  auto* p = new ParticleSystem();
  if (!p->init()) {
    p->release();
    return nullptr;
  }
  p->setTotalParticles(count);
  p->autorelease();
  return p;
}

void ParticleSystem::setTotalParticles(int count) {
  catchUp();
  maxParticles_ = std::max(0, std::min(count, kMaxParticles));
  if (static_cast<int>(particles_.size()) > maxParticles_) particles_.resize(maxParticles_);
  if (static_cast<int>(lives_.size()) > maxParticles_) {
    countLives();  // the oldest ones stay, as with drawn particles
    if (static_cast<int>(lives_.size()) > maxParticles_) lives_.resize(maxParticles_);
    longestLife_ = 0;
    for (const Life& l : lives_) longestLife_ = std::max(longestLife_, l.left);
  }
  const size_t room = static_cast<size_t>(std::min(maxParticles_, 1024));
  if (drawn_) {
    particles_.reserve(room);
  } else {
    lives_.reserve(room);
    frameDts_.reserve(64);
  }
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dir) {
  if (!init()) return false;
  Description description;
  if (!readDescription(d, file_.empty() ? "effect" : file_.c_str(), description)) return false;
  applyDescription(description);
  attachPicture(d, dir);
  return true;
}

void ParticleSystem::applyDescription(const Description& d) {
  setTotalParticles(d.maxParticles);
  duration_ = d.duration;
  emissionRate_ = d.emissionRate;
  mode_ = d.mode;
  positionType_ = d.positionType;
  blend_ = d.blend;
  cfg_ = d.emitter;
}

bool ParticleSystem::readDescription(const ValueMap& d, const char* what, Description& out) {
  Emitter& e = out.emitter;
  const float wanted = num(d, "maxParticles");
  if (!(wanted >= 1)) {
    SPROUT_LOGW("particle", "%s: no particles (maxParticles %g)", what, wanted);
    return false;
  }
  int maxParticles = kMaxParticles;
  if (wanted > kMaxParticles)
    SPROUT_LOGW("particle", "%s: maxParticles %g; at most %d are kept", what, wanted, kMaxParticles);
  else
    maxParticles = static_cast<int>(wanted);
  out.maxParticles = maxParticles;
  out.duration = num(d, "duration", DURATION_INFINITY);
  e.life_ = std::max(0.f, num(d, "particleLifespan"));
  e.lifeVar_ = num(d, "particleLifespanVariance");
  out.emissionRate =
      e.life_ > 0 ? static_cast<float>(maxParticles) / e.life_ : static_cast<float>(maxParticles);
  e.angle_ = num(d, "angle");
  e.angleVar_ = num(d, "angleVariance");
  out.mode = whole(d, "emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
  e.speed_ = num(d, "speed");
  e.speedVar_ = num(d, "speedVariance");
  e.gravity_ = Vec2(num(d, "gravityx"), num(d, "gravityy"));
  e.radialAccel_ = num(d, "radialAcceleration");
  e.radialAccelVar_ = num(d, "radialAccelVariance", num(d, "radialAccelerationVariance"));
  e.tangentialAccel_ = num(d, "tangentialAcceleration");
  e.tangentialAccelVar_ =
      num(d, "tangentialAccelVariance", num(d, "tangentialAccelerationVariance"));
  e.posVar_ = Vec2(num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey"));
  e.startColor_ = color(d, "startColor");
  e.startColorVar_ = color(d, "startColorVariance");
  e.endColor_ = color(d, "finishColor");
  e.endColorVar_ = color(d, "finishColorVariance");
  e.startSize_ = num(d, "startParticleSize");
  e.startSizeVar_ = num(d, "startParticleSizeVariance");
  e.endSize_ = num(d, "finishParticleSize");
  e.endSizeVar_ = num(d, "finishParticleSizeVariance");
  e.startSpin_ = num(d, "rotationStart");
  e.startSpinVar_ = num(d, "rotationStartVariance");
  e.endSpin_ = num(d, "rotationEnd");
  e.endSpinVar_ = num(d, "rotationEndVariance");
  e.startRadius_ = num(d, "maxRadius");
  e.startRadiusVar_ = num(d, "maxRadiusVariance");
  e.endRadius_ = num(d, "minRadius");
  e.endRadiusVar_ = num(d, "minRadiusVariance");
  e.rotatePerSecond_ = num(d, "rotatePerSecond");
  e.rotatePerSecondVar_ = num(d, "rotatePerSecondVariance");
  int pt = whole(d, "positionType");
  out.positionType = pt == 2   ? PositionType::GROUPED
                     : pt == 1 ? PositionType::RELATIVE
                               : PositionType::FREE;
  out.blend = whole(d, "blendFuncDestination", 771) == 1 ? BlendMode::Additive : BlendMode::Normal;

  return true;
}

void ParticleSystem::attachPicture(const ValueMap& d, const std::string& dir) {
  const char* what = file_.empty() ? "effect" : file_.c_str();
  // The picture: next to the list, else by its own name, else the embedded image.
  std::string texName;
  auto it = d.find("textureFileName");
  if (it != d.end()) texName = it->second.asString();
  Texture2D* tex = nullptr;
  if (!texName.empty() && !FileUtils::isAbsolutePath(texName)) {
    std::string beside = dir.empty() ? texName : FileUtils::joinRelative(dir, texName);
    if (!beside.empty() && FileUtils::getInstance().isFileExist(beside))
      tex = TextureCache::getInstance()->addImage(beside);
    else if (FileUtils::getInstance().isFileExist(texName))
      tex = TextureCache::getInstance()->addImage(texName);
  }
  if (!tex) {
    auto data = d.find("textureImageData");
    if (data != d.end() && !data->second.asString().empty()) {
      std::string bytes;
      std::string key = "(embedded) " + (file_.empty() ? texName : file_);
      tex = TextureCache::getInstance()->getTextureForKey(key);
      if (!tex && decodeBase64(data->second.asString(), bytes)) {
        bytes = maybeInflate(bytes);
        std::string err;
        if (SDL_Surface* s = decodeImageMemory(bytes.data(), bytes.size(), &err)) {
          tex = Texture2D::createWithSurface(s, key);
          TextureCache::getInstance()->addTexture(key, tex);
        }
      }
    }
  }
  if (!tex) {
    if (!texName.empty())
      TextureCache::getInstance()->reportMissing(
          dir.empty() ? texName : FileUtils::joinRelative(dir, texName),
          std::string("picture of ") + what);
    tex = fallbackDot();
  }
  texture_ = tex;
  if (texture_) setContentSize(texture_->getContentSize());
}

namespace {
// The xorshift32 step below is linear over bits, so `count` steps at once are one 32 × 32 bit
// matrix: applied as four tables of 256 (a byte of the state each).
struct DrawSkip {
  uint32_t table[4][256];
};

uint32_t xorshift(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

const DrawSkip& drawSkip(int count) {
  static DrawSkip* made[32] = {};
  DrawSkip*& skip = made[count & 31];
  if (!skip) {
    skip = new DrawSkip();
    for (int b = 0; b < 4; ++b)
      for (uint32_t v = 0; v < 256; ++v) {
        uint32_t x = v << (8 * b);
        for (int i = 0; i < count; ++i) x = xorshift(x);
        skip->table[b][v] = x;
      }
  }
  return *skip;
}
}  // namespace

uint32_t ParticleSystem::skipDraws(uint32_t state, int count) {
  const DrawSkip& s = drawSkip(count);
  return s.table[0][state & 255] ^ s.table[1][(state >> 8) & 255] ^
         s.table[2][(state >> 16) & 255] ^ s.table[3][state >> 24];
}

float ParticleSystem::random11() {
  const uint32_t x = rng_ = xorshift(rng_);
  return static_cast<float>(x) / 2147483647.5f - 1.f;
}

Vec2 ParticleSystem::emitterWorldOrigin() const { return getNodeToWorldTransform().apply(Vec2()); }

void ParticleSystem::emitOne() {
  const float life = std::max(0.f, cfg_.life_ + cfg_.lifeVar_ * random11());
  if (!drawn_) {
    // Nothing draws it: only its life is kept, but the generator moves on just as far (the
    // draws of its place, colours, size, spin, angle and flight), so the effect's sequence
    // stays the same whoever watches.
    rng_ = skipDraws(rng_, 2 + 4 + 4 + 1 + (cfg_.endSize_ == -1 ? 0 : 1) + 2 + 1 + 3);
    longestLife_ = lives_.empty() ? life : std::max(longestLife_, life);
    lives_.push_back({life, static_cast<uint32_t>(frameDts_.size())});
    return;
  }
  Particle p;
  p.timeToLive = life;
  p.pos = Vec2(cfg_.posVar_.x * random11(), cfg_.posVar_.y * random11());
  p.startPos = positionType_ == PositionType::FREE ? emitterWorldOrigin() : Vec2();
  Color4F start(clamp01(cfg_.startColor_.r + cfg_.startColorVar_.r * random11()),
                clamp01(cfg_.startColor_.g + cfg_.startColorVar_.g * random11()),
                clamp01(cfg_.startColor_.b + cfg_.startColorVar_.b * random11()),
                clamp01(cfg_.startColor_.a + cfg_.startColorVar_.a * random11()));
  Color4F end(clamp01(cfg_.endColor_.r + cfg_.endColorVar_.r * random11()),
              clamp01(cfg_.endColor_.g + cfg_.endColorVar_.g * random11()),
              clamp01(cfg_.endColor_.b + cfg_.endColorVar_.b * random11()),
              clamp01(cfg_.endColor_.a + cfg_.endColorVar_.a * random11()));
  p.color = start;
  const float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
  p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                         (end.a - start.a) / ttl);
  float startSize = std::max(0.f, cfg_.startSize_ + cfg_.startSizeVar_ * random11());
  p.size = startSize;
  if (cfg_.endSize_ == -1) {
    p.deltaSize = 0;
  } else {
    float endSize = std::max(0.f, cfg_.endSize_ + cfg_.endSizeVar_ * random11());
    p.deltaSize = (endSize - startSize) / ttl;
  }
  float startSpin = cfg_.startSpin_ + cfg_.startSpinVar_ * random11();
  float endSpin = cfg_.endSpin_ + cfg_.endSpinVar_ * random11();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) / ttl;
  float a = degreesToRadians(cfg_.angle_ + cfg_.angleVar_ * random11());
  if (mode_ == Mode::GRAVITY) {
    float speed = cfg_.speed_ + cfg_.speedVar_ * random11();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = cfg_.radialAccel_ + cfg_.radialAccelVar_ * random11();
    p.tangentialAccel = cfg_.tangentialAccel_ + cfg_.tangentialAccelVar_ * random11();
  } else {
    float startRadius = cfg_.startRadius_ + cfg_.startRadiusVar_ * random11();
    float endRadius = cfg_.endRadius_ + cfg_.endRadiusVar_ * random11();
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / ttl;
    p.angle = a;
    p.degreesPerSecond =
        degreesToRadians(cfg_.rotatePerSecond_ + cfg_.rotatePerSecondVar_ * random11());
  }
  particles_.push_back(p);
}

void ParticleSystem::stopSystem() {
  catchUp();
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  catchUp();  // the frames before count for the generator
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
  lives_.clear();
  frameDts_.clear();
}

void ParticleSystem::update(float dt) {
  if (dt < 0) dt = 0;
  if (!drawn_ && !autoRemove_) {
    pending_.push_back(dt);
    // A bound on what is noted: a long-lived effect is worked out now and then anyway.
    if (pending_.size() >= 4096) catchUp();
    return;
  }
  catchUp();
  advance(dt);
}

void ParticleSystem::catchUp() {
  if (pending_.empty()) return;
  std::vector<float> frames;
  frames.swap(pending_);
  for (float dt : frames) advance(dt);
}

void ParticleSystem::countLives() {
  if (frameDts_.empty()) return;
  const float* dts = frameDts_.data();
  const uint32_t frames = static_cast<uint32_t>(frameDts_.size());
  size_t kept = 0;
  for (Life& l : lives_) {
    float left = l.left;
    bool dead = false;
    for (uint32_t k = l.from; k < frames; ++k) {
      left -= dts[k];
      if (left <= 0) {
        dead = true;
        break;
      }
    }
    if (!dead) lives_[kept++] = {left, 0};
  }
  lives_.resize(kept);
  frameDts_.clear();
}

void ParticleSystem::advance(float dt) {
  if (active_ && emissionRate_ > 0) {
    const float rate = 1.0f / emissionRate_;
    if (roomForOne()) emitCounter_ += dt;
    while (emitCounter_ > 0 && emitCounter_ >= rate && roomForOne()) {
      emitOne();
      emitCounter_ -= rate;
    }
    if (!roomForOne()) emitCounter_ = 0;
    elapsed_ += dt;
    if (duration_ != DURATION_INFINITY && elapsed_ >= duration_ - 1e-6f) stopSystem();
  }
  // Lives only, for a system nothing draws: the frame is noted for the lives (see lives_).
  if (!lives_.empty()) {
    longestLife_ -= dt;
    if (!(longestLife_ > 0)) {
      lives_.clear();  // the longest has run out: so have all the others
      frameDts_.clear();
    } else {
      frameDts_.push_back(dt);
      if (frameDts_.size() >= 4096) countLives();  // a long-lived effect, now and then
    }
  }
  bool died = false;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      died = true;
      continue;
    }
    if (mode_ == Mode::GRAVITY) {
      Vec2 radial = p.pos.getNormalized();
      Vec2 tangential(-radial.y, radial.x);
      radial *= p.radialAccel;
      tangential *= p.tangentialAccel;
      Vec2 accel = radial + tangential + cfg_.gravity_;
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
  }
  // The dead go; the others keep the order they were emitted in.
  if (died)
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0; }),
                     particles_.end());
  // (Lives are taken out together when the longest runs out: none left is none alive.)
  if (!active_ && (drawn_ ? particles_.empty() : lives_.empty()) && autoRemove_ && getParent()) {
    autoRemove_ = false;  // once
    removedItself_ = true;
    Ptr<Node> keep(this);
    removeFromParent();
  }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  if (particles_.empty()) return;
  Texture2D* tex = texture_.get();
  const Vec2 origin = world.apply(Vec2());
  const float worldScale = std::sqrt(std::fabs(world.a * world.d - world.b * world.c));
  const Color3B tint = getDisplayedColor();
  const float op = opacity / 255.f;
  verts_.clear();
  indices_.clear();
  auto flush = [&] {
    if (!indices_.empty())
      renderer.drawTriangles(tex, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                             static_cast<int>(indices_.size()), blend_);
    verts_.clear();
    indices_.clear();
  };
  for (const Particle& p : particles_) {
    Vec2 c = world.apply(p.pos);
    if (positionType_ == PositionType::FREE) c += p.startPos - origin;
    const float half = p.size * worldScale / 2;
    if (half <= 0) continue;
    const float rad = degreesToRadians(p.rotation);
    const float cr = std::cos(rad), sr = std::sin(rad);
    auto to8 = [](float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); };
    const uint8_t r = to8(p.color.r * tint.r / 255.f), g = to8(p.color.g * tint.g / 255.f),
                  b = to8(p.color.b * tint.b / 255.f), a = to8(p.color.a * op);
    const float cx[4] = {-half, half, -half, half};
    const float cy[4] = {-half, -half, half, half};
    const float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
    const uint16_t base = static_cast<uint16_t>(verts_.size());
    for (int k = 0; k < 4; ++k) {
      Vertex vx;
      // Clockwise turn, as every angle in the game.
      vx.x = c.x + cx[k] * cr + cy[k] * sr;
      vx.y = c.y - cx[k] * sr + cy[k] * cr;
      vx.r = r;
      vx.g = g;
      vx.b = b;
      vx.a = a;
      vx.u = u[k];
      vx.v = v[k];
      verts_.push_back(vx);
    }
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    for (uint16_t k : idx) indices_.push_back(static_cast<uint16_t>(base + k));
    if (verts_.size() >= 65000) flush();
  }
  flush();
}

std::string ParticleSystem::describe() const {
  return Node::describe() + " particles=" + std::to_string(getParticleCount()) + " file=\"" +
         file_ + "\"" + (active_ ? "" : " (stopped)");
}

}  // namespace engine

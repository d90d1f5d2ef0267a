/*
 * Reads character descriptions (JSON lists of named movements made of picture names), registers
 * them with their sprite sheets, and plays them frame by frame. ArmatureDataManager stores each
 * parsed description under its name; Armature::init copies it and shares the copy with its
 * ArmatureAnimation, so a description must be registered before the armature is created. On each
 * frame update Armature::update passes the time to the animation, which picks the picture and
 * reports start, loop and end to a callback. nextEventIn tells the fast clock how long that can go
 * on unseen, so it must agree with ArmatureAnimation::update on when a movement ends.
 */
#include "engine/scene/armature.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/runtime/running_time.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"

namespace engine {

// When two movements share a name the first one is found; the second can be reached only by index.
int ArmatureData::indexOf(const std::string& movement) const {
  for (size_t i = 0; i < movements.size(); ++i)
    if (movements[i].name == movement) return static_cast<int>(i);
  return -1;
}

// Everything is collected in a local object and moved to out at the very end, so a refused
// description leaves out as it was. The reason goes to error when one is given.
bool parseArmatureJson(const std::string& text, ArmatureData& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  rapidjson::Document doc;
  // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
  // call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
  if (doc.HasParseError())
    return fail(std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError()));
  if (!doc.IsObject()) return fail("the top level is not an object");
  ArmatureData d;
  if (doc.HasMember("name") && doc["name"].IsString()) d.name = doc["name"].GetString();
  if (doc.HasMember("sheets")) {
    if (!doc["sheets"].IsArray()) return fail("\"sheets\" is not an array");
    // Entries that are not strings are skipped here, whereas a frame that is not a string refuses
    // the whole description.
    for (auto& s : doc["sheets"].GetArray())
      if (s.IsString()) d.sheets.push_back(s.GetString());
  }
  // An absent key counts as success and leaves the defaults; a key that is present must hold
  // exactly two numbers.
  auto pair = [&](const char* key, float& a, float& b) {
    if (!doc.HasMember(key)) return true;
    const auto& v = doc[key];
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    a = v[0].GetFloat();
    b = v[1].GetFloat();
    // A number too large for a float can become infinity, which would spoil every later size
    // calculation.
    return std::isfinite(a) && std::isfinite(b);
  };
  // Zero is allowed: registerFile then takes the size from a frame.
  if (!pair("size", d.size.width, d.size.height) || d.size.width < 0 || d.size.height < 0)
    return fail("\"size\" must be [w, h]");
  if (!pair("anchor", d.anchor.x, d.anchor.y)) return fail("\"anchor\" must be [x, y]");
  if (!doc.HasMember("animations") || !doc["animations"].IsArray())
    return fail("no \"animations\" array");
  for (auto& a : doc["animations"].GetArray()) {
    if (!a.IsObject()) return fail("an animation is not an object");
    MovementData m;
    if (a.HasMember("name") && a["name"].IsString()) m.name = a["name"].GetString();
    if (a.HasMember("fps") && a["fps"].IsNumber()) m.fps = a["fps"].GetFloat();
    // Playback divides by fps. Written as a negation, the test refuses NaN as well as zero and
    // negative rates.
    if (!(m.fps > 0) || !std::isfinite(m.fps))
      return fail("animation \"" + m.name + "\": fps must be positive");
    if (a.HasMember("loop") && a["loop"].IsBool()) m.loop = a["loop"].GetBool();
    // At least one frame is required: playback relies on a pass longer than zero and on a valid
    // last index.
    if (!a.HasMember("frames") || !a["frames"].IsArray() || a["frames"].Empty())
      return fail("animation \"" + m.name + "\" has no frames");
    for (auto& f : a["frames"].GetArray()) {
      if (!f.IsString()) return fail("animation \"" + m.name + "\": a frame is not a name");
      m.frames.push_back(f.GetString());
    }
    d.movements.push_back(std::move(m));
  }
  out = std::move(d);
  return true;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
  static ArmatureDataManager instance;
  return &instance;
}

namespace {
// Only the last extension goes: "chars/hero.v2.json" gives "hero.v2".
std::string stemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}
}  // namespace

// The optional plist and image name one extra sheet besides those in the description. The optional
// map gives textures already loaded, by sheet path. An unreadable or refused description returns
// false before the earlier registration is touched.
bool ArmatureDataManager::registerFile(const std::string& exportJson, const std::string& imagePath,
                                       const std::string& plistPath,
                                       std::map<std::string, Texture2D*>* loaded) {
  bool ok = false;
  std::string text = FileUtils::getInstance().getStringFromFile(exportJson, &ok);
  if (!ok) {
    SPROUT_LOGW("armature", "description %s not found", exportJson.c_str());
    return false;
  }
  auto data = std::make_shared<ArmatureData>();
  std::string why;
  if (!parseArmatureJson(text, *data, &why)) {
    SPROUT_LOGW("armature", "%s refused: %s", exportJson.c_str(), why.c_str());
    return false;
  }
  if (data->name.empty()) data->name = stemOf(exportJson);
  // The file is kept with the data so that removeArmatureFileInfo can tell whether the name still
  // belongs to that file.
  data->file = exportJson;
  // Registering a description again replaces the old one. Its sheets go first: taken away
  // after the new registration they would take the frames just added with them.
  removeArmatureFileInfo(exportJson);
  const std::string dir = FileUtils::directoryOf(exportJson);
  std::vector<std::string> sheets;
  if (!plistPath.empty()) {
    if (!imagePath.empty())
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    else
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath);
    sheets.push_back(plistPath);
  }
  for (auto& sheet : data->sheets) {
    std::string path = dir.empty() ? sheet : FileUtils::joinRelative(dir, sheet);
    // The sheet passed as plistPath was added above, so listing it in the description too does not
    // add it twice.
    if (path.empty() || path == plistPath) continue;
    Texture2D* tex = nullptr;
    if (loaded) {
      auto it = loaded->find(path);
      if (it != loaded->end()) tex = it->second;
    }
    if (tex)
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path, tex);
    else
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
    sheets.push_back(path);
  }
  // From here on the list holds the paths given to the frame cache instead of the names in the
  // description; removal needs exactly these.
  data->sheets = sheets;
  // The size of the first frame when the description gives none.
  if (data->size.width <= 0 || data->size.height <= 0) {
    // This works only after the sheets are in the frame cache. The first movement whose opening
    // frame is found there decides; if none is, the size stays unset and setDisplayFrame fills it
    // in for each armature.
    for (auto& m : data->movements) {
      if (m.frames.empty()) continue;
      if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(m.frames[0])) {
        data->size = f->getOriginalSize();
        break;
      }
    }
  }
  nameOfFile_[exportJson] = data->name;
  // Names are shared by all files: a second file with the same name takes over the entry, and the
  // first file's name mapping stays behind.
  data_[data->name] = data;
  return true;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& exportJson) {
  return registerFile(exportJson, "", "", nullptr);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath,
                                              const std::string& plistPath,
                                              const std::string& exportJson) {
  return registerFile(exportJson, imagePath, plistPath, nullptr);
}

// The description is parsed twice, here for its sheets and again in registerFile, which does the
// real work and logs any refusal. The done callback runs after the attempt, whether or not it
// succeeded.
void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& exportJson,
                                                   std::function<void(float)> done) {
  // Read the sheets' names now, load their pictures in the background, register at the end.
  bool ok = false;
  std::string text = FileUtils::getInstance().getStringFromFile(exportJson, &ok);
  ArmatureData probe;
  std::vector<std::string> pictures;
  std::vector<std::string> plists;
  // An unreadable description leaves the picture list empty and goes down the short path below, so
  // the caller still gets its answer.
  if (ok && parseArmatureJson(text, probe, nullptr)) {
    const std::string dir = FileUtils::directoryOf(exportJson);
    for (auto& sheet : probe.sheets) {
      std::string plist = dir.empty() ? sheet : FileUtils::joinRelative(dir, sheet);
      if (plist.empty()) continue;
      ValueMap dict = FileUtils::getInstance().getValueMapFromFile(plist);
      std::string pic = dict["metadata"]["textureFileName"].asString();
      std::string pdir = FileUtils::directoryOf(plist);
      // A picture name is taken relative to its plist. A missing or absolute one becomes an empty
      // string.
      if (!pic.empty() && !FileUtils::isAbsolutePath(pic))
        pic = pdir.empty() ? pic : FileUtils::joinRelative(pdir, pic);
      else
        pic.clear();
      // Both lists grow together, even for an empty picture name, so that pictures[i] belongs to
      // plists[i].
      plists.push_back(plist);
      pictures.push_back(pic);
    }
  }
  auto loaded = std::make_shared<std::map<std::string, Texture2D*>>();
  // The map holds bare pointers; these references keep the textures alive until finish has
  // registered the sheets.
  auto keep = std::make_shared<std::vector<Ptr<Texture2D>>>();
  // The count is set in full before the first request, so an early answer cannot finish the job
  // too soon. It is a plain number, so the answers must all arrive on one thread.
  auto remaining = std::make_shared<size_t>(pictures.size());
  auto finish = [this, exportJson, done, loaded, keep]() {
    registerFile(exportJson, "", "", loaded.get());
    if (done) done(1.f);
  };
  if (pictures.empty()) {
    // Nothing to wait for: still answer from the frame step, like every async request.
    TextureCache::getInstance()->addImageAsync("", [finish](Texture2D*) { finish(); });
    return;
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::string plist = plists[i];
    TextureCache::getInstance()->addImageAsync(pictures[i], [=](Texture2D* t) {
      // A picture that failed is left out of the map but still counted below; registerFile then
      // adds its sheet without a ready texture.
      if (t) {
        (*loaded)[plist] = t;
        keep->push_back(t);
      }
      if (--*remaining == 0) finish();
    });
  }
}

// Removing a file that is not registered does nothing. Armatures already created play on with
// their own copy of the data.
void ArmatureDataManager::removeArmatureFileInfo(const std::string& exportJson) {
  auto it = nameOfFile_.find(exportJson);
  if (it == nameOfFile_.end()) return;
  auto d = data_.find(it->second);
  // If another file has since taken over the name, its data and sheets stay and only this file's
  // mapping is dropped.
  if (d != data_.end() && d->second->file == exportJson) {
    for (auto& sheet : d->second->sheets)
      SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    data_.erase(d);
  }
  nameOfFile_.erase(it);
}

// The pointer is good only until the name is registered again or removed, which is why
// Armature::init copies what it points to.
const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
  auto it = data_.find(name);
  return it == data_.end() ? nullptr : it->second.get();
}

// --- ArmatureAnimation ---------------------------------------------------------------------

int ArmatureAnimation::getMovementCount() const {
  return data_ ? static_cast<int>(data_->movements.size()) : 0;
}

// An unknown name is logged and leaves the current movement running.
void ArmatureAnimation::play(const std::string& name, int loop) {
  int index = data_ ? data_->indexOf(name) : -1;
  if (index < 0) {
    SPROUT_LOGW("armature", "%s has no movement \"%s\"",
                armature_ ? armature_->getArmatureName().c_str() : "?", name.c_str());
    return;
  }
  playWithIndex(index, loop);
}

void ArmatureAnimation::playWithIndex(int index, int loop) {
  if (!data_ || index < 0 || index >= getMovementCount()) {
    SPROUT_LOGW("armature", "%s has no movement %d (it has %d)",
                armature_ ? armature_->getArmatureName().c_str() : "?", index, getMovementCount());
    return;
  }
  const MovementData& m = data_->movements[index];
  index_ = index;
  current_ = m.name;
  // A negative loop takes the movement's own setting, 0 plays it once and any positive value
  // repeats it without end; it is not a number of passes.
  loop_ = loop < 0 ? m.loop : loop > 0;
  playing_ = true;
  paused_ = false;
  complete_ = false;
  // START is reported by the next update and not from here, so a callback set right after this
  // call still gets it.
  startPending_ = true;
  elapsed_ = 0;
  // Lets a running update notice that a callback began another movement, even the same one again.
  ++playSerial_;
  // Without this reset showFrame(0) would return early when the previous movement also stood on
  // frame 0, and the old picture would stay.
  frame_ = -1;
  showFrame(0);
}

// The picture and the movement's name stay as they are, and no event is sent.
void ArmatureAnimation::stop() {
  playing_ = false;
  paused_ = false;
  startPending_ = false;
}

void ArmatureAnimation::pause() {
  if (playing_) paused_ = true;
}
void ArmatureAnimation::resume() { paused_ = false; }

// Does nothing for an index out of range or the frame already shown, so the picture is looked up
// by name only when it changes.
void ArmatureAnimation::showFrame(int frame) {
  if (!data_ || index_ < 0) return;
  const MovementData& m = data_->movements[index_];
  if (frame < 0 || frame >= static_cast<int>(m.frames.size()) || frame == frame_) return;
  frame_ = frame;
  if (armature_) armature_->setDisplayFrame(m.frames[frame]);
}

// Says nothing once the armature is gone: its destructor clears armature_.
void ArmatureAnimation::emit(MovementEventType type) {
  if (callback_ && armature_) {
    MovementCallback cb = callback_;  // the callback may replace itself
    cb(armature_, type, current_);
  }
}

// At 10 fps four frames last 0.4 s. With elapsed_ at 0.35, a dt of 0.1 and speed 1 reach 0.45: a
// looping movement reports one pass and goes on from 0.05 at frame 0, any other shows frame 3 and
// completes.
void ArmatureAnimation::update(float dt) {
  // Cleared before the early return, so the flag lasts from the update that ended the movement to
  // the next one, even when nothing plays.
  justStopped_ = false;
  if (!playing_ || paused_ || !data_ || index_ < 0) return;
  // A callback may destroy the armature and with it the usual reference to this object, whose
  // members are still read after the callback returns.
  Ptr<ArmatureAnimation> keep(this);
  const unsigned serial = playSerial_;
  if (startPending_) {
    startPending_ = false;
    emit(MovementEventType::START);
    if (serial != playSerial_ || !playing_) return;  // the callback started or stopped something
  }
  const MovementData& m = data_->movements[index_];
  const double frameTime = 1.0 / m.fps;
  const double total = frameTime * static_cast<double>(m.frames.size());
  elapsed_ += static_cast<double>(dt) * speed_;
  // The tolerance ends the movement in the frame meant for it when the summed steps fall just
  // short of the total.
  if (elapsed_ + 1e-9 >= total) {
    if (!loop_) {
      showFrame(static_cast<int>(m.frames.size()) - 1);
      // The state is final before COMPLETE goes out, so a callback that plays another movement is
      // not overwritten afterwards.
      playing_ = false;
      complete_ = true;
      justStopped_ = true;
      emit(MovementEventType::COMPLETE);
      return;
    }
    // One event per pass; a long frame can finish several.
    int passes = 0;
    // The cap limits how many LOOP_COMPLETE events one update can send.
    while (elapsed_ + 1e-9 >= total && passes < 1000) {
      elapsed_ -= total;
      ++passes;
    }
    // More passes than that in one frame (an absurd frame rate): keep only the phase.
    if (elapsed_ + 1e-9 >= total) elapsed_ = std::fmod(elapsed_, total);
    // The tolerance above can leave elapsed_ slightly below zero after the subtraction; the
    // negated test also catches NaN.
    if (!(elapsed_ >= 0)) elapsed_ = 0;
    for (int i = 0; i < passes; ++i) {
      emit(MovementEventType::LOOP_COMPLETE);
      // A callback that started or stopped something ends this update: the remaining passes and
      // the frame index below belong to the old movement.
      if (serial != playSerial_ || !playing_) return;
    }
  }
  // The frame index as a double first: a frame rate from a file can make it as large as any
  // double, and converting such a value to int is undefined.
  const double at = elapsed_ / frameTime + 1e-9;
  const double last = static_cast<double>(m.frames.size()) - 1;
  // At 10 fps an elapsed time of 0.25 gives 2.5 and so frame 2. A negative or NaN position shows
  // frame 0.
  showFrame(static_cast<int>(at >= 0 ? std::min(at, last) : 0.0));
}

// Gives the running time until the next update that others could notice: 0 for the very next one,
// kNoEvent for none. The end of a movement that does not loop counts even without a callback,
// since others may be waiting to restart the character.
double ArmatureAnimation::nextEventIn() const {
  // Stopped in the last call: whoever restarts a stopped character (a refresh that runs
  // after this update, or before it in the next frame) must see it in the next frame.
  if (justStopped_) return 0;
  if (!playing_ || paused_ || !data_ || index_ < 0) return kNoEvent;
  if (startPending_ && callback_) return 0;  // the next update says the movement started
  if (loop_ && !callback_) return kNoEvent;  // a loop's passes are seen only by a callback
  // Time that stands still or runs backwards does not reach the end.
  if (!(speed_ > 0)) return kNoEvent;
  const MovementData& m = data_->movements[index_];
  // This length is in movement time; dividing by speed_ below turns what is left of it into
  // running time.
  const double total = static_cast<double>(m.frames.size()) / m.fps;
  // Running time until the movement ends (or the pass loops). Frames add up as floats, a
  // little longer than the running time, so the answer is made early by a margin.
  const double left = (total - 1e-9 - elapsed_) / speed_;
  if (!(left > 0)) return 0;
  // For 0.4 s in all, 0.1 s elapsed and speed 2, left is 0.15 and the answer about 0.149975. The
  // margin grows with the wait because the rounding error does too.
  const double early = left - (1e-5 + 1e-4 * left);
  return early > 0 ? early : 0;
}

// --- Armature ------------------------------------------------------------------------------

Armature::Armature() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }
Armature::~Armature() {
  // Someone else may still hold the animation, so its pointer back here must not dangle.
  if (animation_) animation_->armature_ = nullptr;
}

Armature* Armature::create(const std::string& name) {
  return finishCreate(new Armature(), [&](Armature* a) { return a->init(name); });
}

bool Armature::init(const std::string& name) {
  if (!Node::init()) return false;
  name_ = name;
  setName(name);
  auto* anim = new ArmatureAnimation();
  anim->armature_ = this;
  animation_ = anim;
  // Gives up the creator's reference; animation_ holds its own by now, so the order of these two
  // lines matters.
  anim->release();
  // This sprite is not added as a child: draw positions, colours and draws it by hand.
  display_ = Sprite::create();
  auto* mgr = ArmatureDataManager::getInstance();
  if (const ArmatureData* d = mgr->getArmatureData(name)) {
    // Keep the data alive even if the description is unloaded while we play.
    ArmatureData copy = *d;
    data_ = std::make_shared<const ArmatureData>(std::move(copy));
    // Both objects use one copy, so movement indexes mean the same in each.
    animation_->data_ = data_;
    setAnchorPoint(data_->anchor);
    // Set before the first picture: setDisplayFrame takes the picture's size only while none is
    // known.
    setContentSize(data_->size);
    if (!data_->movements.empty() && !data_->movements[0].frames.empty())
      setDisplayFrame(data_->movements[0].frames[0]);
  } else {
    // One warning for each name in the whole run, however many armatures ask for it.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
      SPROUT_LOGW("armature", "no armature \"%s\" registered; showing a placeholder", name.c_str());
    setContentSize(Size(Sprite::kPlaceholderSize, Sprite::kPlaceholderSize));
  }
  scheduleFrameUpdate();
  return true;
}

// The update is requested again on entering the scene. An owner has one per-frame update in the
// scheduler, so this does not make the animation run twice as fast.
void Armature::onEnter() {
  Node::onEnter();
  scheduleFrameUpdate();
}

// The animation changes nothing but the armature's own picture between the frames in which
// it starts, loops (with a callback) or ends, so frames in between may be skipped.
void Armature::scheduleFrameUpdate() {
  scheduleUpdate(UpdateKind::SelfContained,
                 [this] { return animation_ ? animation_->nextEventIn() : kNoEvent; });
}

void Armature::setDisplayFrame(const std::string& frameName) {
  display_->setSpriteFrame(frameName);
  // The size is filled in once and then kept, so pictures of different sizes do not change the
  // armature's box from frame to frame.
  if (getContentSize().width <= 0 || getContentSize().height <= 0)
    setContentSize(display_->getContentSize());
}

const std::string& Armature::getDisplayFrameName() const { return display_->getTextureName(); }

void Armature::update(float dt) {
  if (animation_) animation_->update(dt);
}

void Armature::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  const Size cs = getContentSize();
  // Without data the box is drawn as a placeholder under the requested name; registering the
  // description later does not change an armature already created.
  if (!data_) {
    Sprite::drawPlaceholder(renderer, world, Rect(Vec2(), cs), name_, opacity);
    return;
  }
  if (display_->getTextureName().empty()) return;
  const Size ds = display_->getContentSize();
  // Centres the picture in the armature's box: a 60 by 40 picture in a 100 by 80 box moves by (20,
  // 20). A picture larger than the box gets a negative offset and sticks out evenly on both sides.
  AffineTransform local =
      AffineTransform::makeTranslate((cs.width - ds.width) / 2, (cs.height - ds.height) / 2);
  // The sprite is outside the node tree and inherits no colour, so the armature's is handed over
  // before each draw.
  display_->setColor(getDisplayedColor());
  display_->draw(renderer, local.concat(world), opacity);
}

std::string Armature::describe() const {
  return Node::describe() + " armature=\"" + name_ + "\" movement=\"" +
         animation_->getCurrentMovementID() + "\"" + (data_ ? "" : " (placeholder)");
}

}  // namespace engine

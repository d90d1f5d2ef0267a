/*
 * Turns the window's events into lines of a replay script, counting time in frames. onEvent
 * compares an event's frame with accounted_, the number of frames the script has used up so far,
 * writes a wait for the gap and then the command. A press stays in heldDown_ until the next event
 * shows whether it was half of a tap, so it must be flushed before anything later is written.
 * Effects reach sounds_ through the audio wrapper, and the End event closes the script with checks
 * of board, store and sounds, after which further events are ignored.
 */
#include "desktop/session_recorder.h"

#include <jansson.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "game/board/board_state.h"
#include "game/board/kernel_game.h"

namespace {

const char* const kTag = "record";

// The window's audio, passed on, with every effect noted for the recording's last check.
class NotingAudio : public engine::AudioBackend {
 public:
  // Owns the real backend but only refers to the effects list, so the recorder that holds the list
  // must outlive this object.
  NotingAudio(std::unique_ptr<engine::AudioBackend> real, std::vector<std::string>& effects)
      : real_(std::move(real)), effects_(effects) {}
  void preloadBackgroundMusic(const std::string& f) override { real_->preloadBackgroundMusic(f); }
  void playBackgroundMusic(const std::string& f, bool loop) override {
    real_->playBackgroundMusic(f, loop);
  }
  void stopBackgroundMusic() override { real_->stopBackgroundMusic(); }
  void pauseBackgroundMusic() override { real_->pauseBackgroundMusic(); }
  void resumeBackgroundMusic() override { real_->resumeBackgroundMusic(); }
  bool isBackgroundMusicPlaying() const override { return real_->isBackgroundMusicPlaying(); }
  void preloadEffect(const std::string& f) override { real_->preloadEffect(f); }
  unsigned playEffect(const std::string& f, bool loop) override {
    // Noted before the call and whatever it returns, so the list holds the requests in play order,
    // repeats included.
    effects_.push_back(f);
    return real_->playEffect(f, loop);
  }
  void stopEffect(unsigned id) override { real_->stopEffect(id); }
  void stopAllEffects() override { real_->stopAllEffects(); }
  void unloadEffect(const std::string& f) override { real_->unloadEffect(f); }
  void setBackgroundMusicVolume(float v) override { real_->setBackgroundMusicVolume(v); }
  void setEffectsVolume(float v) override { real_->setEffectsVolume(v); }

 private:
  std::unique_ptr<engine::AudioBackend> real_;
  std::vector<std::string>& effects_;
};

// A word for a script line: as it is, or quoted when it holds blanks, quotes or "#".
std::string word(const std::string& text) {
  // An empty text is not plain: it becomes a pair of quotes, since otherwise the word would vanish
  // from the line.
  bool plain = !text.empty();
  for (char c : text)
    if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\') plain = false;
  if (plain) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string dumpCompact(json_t* value) {
  // JSON_ENCODE_ANY lets a bare number or string through, which jansson otherwise refuses to dump.
  // The caller keeps its reference to value; the returned buffer has to be freed here.
  char* text = json_dumps(value, JSON_COMPACT | JSON_ENCODE_ANY | JSON_PRESERVE_ORDER);
  std::string out = text ? text : "null";
  std::free(text);
  return out;
}

// Returns a new reference, which the caller must hand on or release.
json_t* toJansson(const engine::Value& v) {
  switch (v.type()) {
    case engine::Value::Type::Bool:
      return json_boolean(v.asBool());
    case engine::Value::Type::Int:
      return json_integer(v.asInt64());
    case engine::Value::Type::Float:
      return json_real(v.asDouble());
    case engine::Value::Type::String: {
      const std::string s = v.asString();
      // jansson returns null for text that is not valid UTF-8; a JSON null then takes its place,
      // so the key still appears.
      json_t* j = json_stringn(s.data(), s.size());
      return j ? j : json_null();
    }
    default:
      return json_null();
  }
}

}  // namespace

std::string SessionRecorder::pointText(const engine::Vec2& p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", p.x, p.y);
  return text;
}

// With frames of 1/60 s, one frame is 16.67 ms and is written 0.016, which rounds up to one frame
// again; 0.017 would be 1.02 frames and replay as two. The 1e-6 keeps a product that lands just
// under a whole millisecond from losing it.
std::string SessionRecorder::framesText(unsigned long frames, double frameSeconds) {
  // Down to the millisecond: drive waits whole frames, rounding up, so this gives exactly
  // these frames back.
  const double ms = std::floor(static_cast<double>(frames) * frameSeconds * 1000.0 + 1e-6);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
  // The three decimals put a point in the text, so stripping zeros stops there: 10.000 becomes 10
  // and not 1.
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::unique_ptr<SessionRecorder> SessionRecorder::open(const engine::DesktopOptions& o,
                                                       const JavaSim::Options& sim,
                                                       std::string& error) {
  FILE* file = std::fopen(o.record.c_str(), "w");
  if (!file) {
    error = "cannot write " + o.record + ": " + std::strerror(errno);
    return nullptr;
  }
  // From here the recorder owns the file, and its destructor closes it.
  std::unique_ptr<SessionRecorder> r(new SessionRecorder(file));
  r->line("# A Sprout session recorded by the desktop runner; replay it with");
  r->line("#   sprout-cli drive --script " + word(o.record));
  r->line("# seed " + std::to_string(static_cast<long long>(o.seed)));
  r->line("# now " + engine::formatCalendarTime(o.now));
  if (o.level > 0) r->line("# level " + std::to_string(o.level));
  for (const auto& choice : JavaSim::choicesOf(sim))
    r->line("# sim " + choice.first + " " + word(choice.second));
  // The store is read at this moment, so open has to run before the session changes a key.
  for (const auto& kv : engine::SettingsStore::getInstance().allKeys()) {
    const engine::Value& v = kv.second;
    std::string value;
    if (v.type() == engine::Value::Type::Bool)
      value = v.asBool() ? "true" : "false";
    else if (v.type() == engine::Value::Type::Int)
      value = std::to_string(v.asInt64());
    else
      value = v.asString();
    r->line("# store " + word(kv.first) + " " + word(value));
  }
  return r;
}

SessionRecorder::~SessionRecorder() {
  // Without an End event a press may still be held back; it is written here so that the script
  // does not lose it.
  if (!ended_) flushHeldDown();
  std::fclose(file_);
}

void SessionRecorder::line(const std::string& text) {
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void SessionRecorder::waitBefore(unsigned long frame) {
  // The next command falls in frame accounted_ + 1 anyway, so only a larger gap needs a wait. With
  // accounted_ 1 and frame 5, frames 2, 3 and 4 are waited through and accounted_ becomes 4; the
  // caller then adds the frames its command takes.
  if (frame > accounted_ + 1) {
    const double dt = engine::Director::getInstance()->getAnimationInterval();
    line("wait " + framesText(frame - 1 - accounted_, dt));
  }
  accounted_ = frame - 1;
}

void SessionRecorder::flushHeldDown() {
  if (!holdingDown_) return;
  holdingDown_ = false;
  waitBefore(heldDown_.frame);
  line("touch down " + pointText(heldDown_.point));
  accounted_ = heldDown_.frame;
}

std::unique_ptr<engine::AudioBackend> SessionRecorder::wrapAudio(
    std::unique_ptr<engine::AudioBackend> real) {
  return std::make_unique<NotingAudio>(std::move(real), sounds_);
}

void SessionRecorder::onEvent(const engine::DesktopEvent& e) {
  using Kind = engine::DesktopEvent::Kind;
  if (ended_) return;
  if (holdingDown_) {
    // A press released one frame later where it began is a tap.
    if (e.kind == Kind::TouchUp && e.frame == heldDown_.frame + 1 &&
        pointText(e.point) == pointText(heldDown_.point)) {
      // A press in frame 5 and a release in frame 6 give one tap line covering both, so accounted_
      // ends at 6. The points are compared as written, so a drift that two decimals do not show
      // still counts as a tap.
      holdingDown_ = false;
      waitBefore(heldDown_.frame);
      line("tap " + pointText(e.point));
      accounted_ = e.frame;
      return;
    }
    // The press was not a tap after all, and it has to go out before this event to keep the script
    // in order. A key that is ignored below causes this too.
    flushHeldDown();
  }
  switch (e.kind) {
    case Kind::TouchDown:
      // accounted_ is left alone here; the wait is worked out later from the frame kept in
      // heldDown_.
      holdingDown_ = true;
      heldDown_ = e;
      return;
    case Kind::TouchMove:
    case Kind::TouchUp:
      waitBefore(e.frame);
      line(std::string(e.kind == Kind::TouchMove ? "touch move " : "touch up ") +
           pointText(e.point));
      accounted_ = e.frame;
      return;
    case Kind::Key:
      // The game knows the Back key (and the menu key); other keys go nowhere in a replay,
      // and the frames they went out in are waited through.
      if (e.key != engine::KeyCode::Back && e.key != engine::KeyCode::Menu) return;
      waitBefore(e.frame);
      line(e.key == engine::KeyCode::Back ? "key back" : "key menu");
      accounted_ = e.frame;
      return;
    case Kind::Background:
      // Passing frame + 1 waits through the event's own frame too: with accounted_ 7 and an event
      // in frame 10, three frames are waited and accounted_ becomes 10.
      waitBefore(e.frame + 1);
      line("background");
      return;
    case Kind::Foreground:
      // The time away is clock seconds and not frames, so it is written as it came and left out of
      // accounted_.
      if (e.away != "0.000") line("wait " + e.away);
      line("foreground");
      accounted_ = e.frame + 1;  // the foreground's own frame
      return;
    case Kind::End:
      waitBefore(e.frame + 1);
      writeEnd();
      return;
  }
}

void SessionRecorder::writeEnd() {
  // Also tells the destructor that no press is left to flush.
  ended_ = true;
  line("# The session ended here. What the game showed then, checked when it is replayed:");
  if (KernelGame::MyKernelGame) {
    json_error_t err;
    // A failed parse gives null, which json_is_object turns down and json_decref accepts, so the
    // board checks are then simply left out.
    json_t* board = json_loads(board_state::toJson(false).c_str(), 0, &err);
    if (json_is_object(board)) {
      line("board");
      for (const char* member : {"level", "score", "moves", "stars", "cells"})
        if (json_t* v = json_object_get(board, member))
          line(std::string("expect ") + member + " == " + word(dumpCompact(v)));
    }
    json_decref(board);
  }
  json_t* store = json_object();
  // json_object_set_new takes over the new reference, so only store itself needs releasing.
  for (const auto& kv : engine::SettingsStore::getInstance().allKeys())
    json_object_set_new(store, kv.first.c_str(), toJansson(kv.second));
  line("store list");
  line("expect values == " + word(dumpCompact(store)));
  json_decref(store);
  json_t* sounds = json_array();
  for (const std::string& s : sounds_) {
    json_t* j = json_stringn(s.data(), s.size());
    json_array_append_new(sounds, j ? j : json_null());
  }
  line("sounds");
  line("expect sounds == " + word(dumpCompact(sounds)));
  json_decref(sounds);
  SPROUT_LOGI(kTag, "session recorded (%zu sounds)", sounds_.size());
}

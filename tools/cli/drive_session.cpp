/*
 * Plays a script's commands against the running game in virtual time and gives one JSON result per
 * command. start() builds the world in order: temporary folder, settings store, harness, simulated
 * Java side, touch observer, then the app. run() splits a command into words and hands them to a
 * handler, which fills `out` and returns an empty string or the reason it failed; both end up in
 * the Line. That result is also kept in last_, where a later expect looks. Touch commands learn
 * who took the touch through hit_, which the observer fills only while watching_ is set.
 */
#include "tools/cli/drive_session.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>

#include "engine/audio/recording_audio.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/board_state.h"
#include "game/board/kernel_game.h"
#include "game/platform/ndk_helper.h"
#include "tools/bot/touch_play.h"
#include "tools/cli/cli.h"
#include "tools/cli/play_moves.h"

namespace drive {
namespace {

const char* kTag = "drive";
constexpr double kReadyLimit = 30.0;  // how long a move waits for the board to take it

// ---- The temporary folder, removed also when the program is stopped --------------------
// The files a run leaves in it: the store with its journal files and the analytics.
const char* const kTempFiles[] = {"settings.db", "settings.db-wal", "settings.db-shm",
                                  "settings.db-journal", "analytics.jsonl"};
// Room for one path with its terminator. makeTempFolder refuses a folder whose paths might not
// fit, so none is cut short.
constexpr size_t kPathMax = 4096;
// Fixed storage, filled in advance, because a signal handler may not allocate memory or build
// strings. There is a row for each of the five files and a sixth for the folder.
char g_tempPaths[sizeof(kTempFiles) / sizeof(kTempFiles[0]) + 1][kPathMax];  // files, then dir
// Tells the signal handler that the paths are complete. This is the type the language lets a
// handler share with the code it interrupts.
volatile sig_atomic_t g_tempSet = 0;

// Works from the prepared paths alone, as it runs inside a signal handler. rmdir removes only an
// empty folder, so a new kind of file written there must also be listed in kTempFiles, or the
// folder stays behind after a stop.
void removeTempFiles() {
  if (!g_tempSet) return;
  const size_t files = sizeof(kTempFiles) / sizeof(kTempFiles[0]);
  for (size_t i = 0; i < files; ++i) unlink(g_tempPaths[i]);  // async-signal-safe
  rmdir(g_tempPaths[files]);
}

// Puts the default action back and raises the signal again, so the process still ends by that
// signal and its parent can tell a stop from an ordinary exit. The files go first because nothing
// runs after that.
void onStopSignal(int sig) {
  removeTempFiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

// In $TMPDIR (or /tmp), as temporary files go.
bool makeTempFolder(std::string& dir) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sprout-drive-XXXXXX";
  // The 32 spare bytes cover the longest file name: "/settings.db-journal" is 20 characters, 21
  // with the terminator. mkdtemp replaces the six X in place, so the length checked here is also
  // the final one.
  if (pattern.size() + 32 >= kPathMax) return false;
  // mkdtemp writes the chosen name into its argument, so it needs a writable copy that ends in a
  // zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  if (!made) return false;
  dir = made;
  const size_t files = sizeof(kTempFiles) / sizeof(kTempFiles[0]);
  for (size_t i = 0; i < files; ++i)
    std::snprintf(g_tempPaths[i], kPathMax, "%s/%s", made, kTempFiles[i]);
  std::snprintf(g_tempPaths[files], kPathMax, "%s", made);
  // Set only after all the paths are written, and before the handlers are installed, so a signal
  // cannot find half a list.
  g_tempSet = 1;
  signal(SIGINT, onStopSignal);
  signal(SIGTERM, onStopSignal);
  return true;
}

// Does nothing when no folder was made. Unlike the signal path it removes whatever the folder
// holds, listed or not. The destructor calls it, hence the error_code form, which reports a failed
// removal without throwing.
void dropTempFolder(const std::string& dir) {
  if (dir.empty()) return;
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  g_tempSet = 0;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// ---- Small readers ------------------------------------------------------------------------
bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno only on failure, so an old value must be cleared first. Then "1e999" fails
  // by errno, "12x" because the end is not the terminator, and "nan" or "inf" by isfinite. `out`
  // is written only on success, which lets callers keep their default in it.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Both words must be numbers, and `out` changes only then. cmdTap relies on the false answer to go
// on and read its words as a picture.
bool parsePoint(const std::string& x, const std::string& y, engine::Vec2& out) {
  double px = 0, py = 0;
  if (!parseNumber(x, px) || !parseNumber(y, py)) return false;
  out = engine::Vec2(static_cast<float>(px), static_cast<float>(py));
  return true;
}

// Virtual seconds to the millisecond.
json_t* seconds(double t) {
  // Rounding to whole milliseconds hides the noise of summed frame times: 2.0004 becomes 2000 ms
  // and prints as the integer 2, while 1.2346 becomes 1235 ms and prints as 1.235.
  const double ms = std::round(t * 1000.0);
  if (std::fmod(ms, 1000.0) == 0) return json_integer(static_cast<json_int_t>(ms / 1000.0));
  return json_real(ms / 1000.0);
}

json_t* point(const engine::Vec2& p) {
  json_t* a = json_array();
  json_array_append_new(a, jsonNumber(p.x));
  json_array_append_new(a, jsonNumber(p.y));
  return a;
}

// Copies every member of `from` into `to` (after what is there).
void merge(json_t* to, json_t* from) {
  // json_object_set takes a reference of its own, so the caller still has to release `from`. A key
  // that `to` already has gets the new value.
  const char* key;
  json_t* value;
  json_object_foreach(from, key, value) json_object_set(to, key, value);
}

// ---- expect ------------------------------------------------------------------------------
// A member path: "score", "hit.picture", "nodes[0].x", "nodes.0.x", "$.messages.length".
bool lookUp(json_t* root, const std::string& path, json_t*& out, std::string& error) {
  // First cuts the path into parts, then follows them down from root. "nodes[0].x" gives "nodes"
  // at the bracket, "0" from inside it and "x" at the end; the dot after the bracket finds cur
  // empty and adds nothing. An empty path or "$" leaves no parts and so names the whole result.
  // False means the path cannot be read; a member that is merely absent gives true with a null
  // `out`.
  std::vector<std::string> parts;
  std::string p = path;
  if (p.compare(0, 2, "$.") == 0) p.erase(0, 2);
  if (p == "$") p.clear();
  std::string cur;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '.') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else if (c == '[') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
      const size_t close = p.find(']', i);
      if (close == std::string::npos) {
        error = "an unclosed [ in " + path;
        return false;
      }
      parts.push_back(p.substr(i + 1, close - i - 1));
      // Jumps to the closing bracket; the loop's own step then moves past it.
      i = close;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  json_t* at = root;
  for (const std::string& part : parts) {
    if (json_is_object(at)) {
      json_t* next = json_object_get(at, part.c_str());
      // A real member called "length" comes before the count, so an object can still have one of
      // its own.
      if (!next && part == "length") {
        out = json_integer(static_cast<json_int_t>(json_object_size(at)));
        return true;
      }
      at = next;
    } else if (json_is_array(at)) {
      if (part == "length") {
        out = json_integer(static_cast<json_int_t>(json_array_size(at)));
        return true;
      }
      int index = 0;
      // A word that is no number is an error in an array, since it cannot name an element. A
      // negative or too large index counts as absent instead.
      if (!cli::parseInt(part, index)) {
        error = "\"" + part + "\" is not an index of an array";
        return false;
      }
      at = index >= 0 ? json_array_get(at, static_cast<size_t>(index)) : nullptr;
    } else if (json_is_string(at) && part == "length") {
      // The length of a string is in UTF-8 bytes, so "é" counts as 2.
      out = json_integer(static_cast<json_int_t>(json_string_length(at)));
      return true;
    } else {
      at = nullptr;
    }
    if (!at) {
      out = nullptr;
      return true;
    }
  }
  // The caller owns what it gets in every case: the lengths above are new values, and here an
  // extra reference is taken on a value that still belongs to root.
  out = json_incref(at);
  return true;
}

bool numeric(const json_t* v, double& out) {
  if (!json_is_number(v)) return false;
  out = json_number_value(v);
  return true;
}

// json_equal holds an integer and a real to be different, so two numbers are compared by value
// first: 2 equals 2.0. This covers only the two values themselves; numbers nested inside arrays or
// objects are compared strictly.
bool sameValue(const json_t* a, const json_t* b) {
  double x = 0, y = 0;
  if (numeric(a, x) && numeric(b, y)) return x == y;
  return json_equal(a, b) != 0;
}

}  // namespace

// ---- Line ---------------------------------------------------------------------------------

Line::Line(Line&& o) noexcept : json(o.json), ok(o.ok), expectFailed(o.expectFailed), stop(o.stop) {
  // The reference has moved here, so the source must forget it, or both destructors would release
  // it. A moved-from Line prints as {}.
  o.json = nullptr;
}
Line& Line::operator=(Line&& o) noexcept {
  // Without this test, assigning a Line to itself would release its JSON and then go on using it.
  if (this != &o) {
    json_decref(json);
    json = o.json;
    ok = o.ok;
    expectFailed = o.expectFailed;
    stop = o.stop;
    o.json = nullptr;
  }
  return *this;
}
Line::~Line() { json_decref(json); }

std::string Line::text() const {
  // Members print in the order they were set, which keeps n and cmd in front. Twelve significant
  // digits drop binary noise, so 0.1 + 0.2 prints as 0.3, yet leave room for a full day in
  // milliseconds (86399.999 has eight).
  char* s = json ? json_dumps(json, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(12))
                 : nullptr;
  std::string out = s ? s : "{}";
  // json_dumps hands over memory from malloc, and it returns null on failure, which free accepts.
  std::free(s);
  return out;
}

// ---- Session ------------------------------------------------------------------------------

Session::Session() = default;

Session::~Session() {
  if (started_) {
    // The observer captured this Session, so it has to go before the members it uses, and before
    // the app's shutdown code runs.
    engine::Director::getInstance()->getEventDispatcher()->setTouchObserver(nullptr);
    // What the app saves as it is torn down goes to a store of the player's own; a temporary
    // one is removed right after, so it is not written for nothing.
    if (!temporaryStore_) app_->applicationWillTerminate();
  }
  // The helper lets go of the Java side before sim_, which plays that part, is destroyed.
  NDKHelper::setJavaSide(nullptr);
  sim_.reset();
  renderer_.reset();
  harness_.reset();
  app_.reset();
  json_decref(last_);
  json_decref(hit_);
  // The store closes only once the app is gone, and before its folder is removed, since a
  // temporary store has its files in there.
  engine::SettingsStore::getInstance().close();
  dropTempFolder(tempDir_);
}

// Zero until start() has made the harness, so it can be asked at any moment.
double Session::time() const { return harness_ ? harness_->time() : 0; }

// On false the Session is only partly built and must not be given commands. Nothing is undone
// here: the destructor copes with each stage, and started_ tells it whether there is an observer
// and an app to take down.
bool Session::start(const Options& options, std::string& error) {
  if (!makeTempFolder(tempDir_)) {
    error = "cannot make a temporary folder";
    return false;
  }
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  temporaryStore_ = options.storeFile.empty();
  if (options.storeFile.empty()) {
    if (!store.openScratch(tempDir_ + "/settings.db")) {
      error = "cannot make a temporary settings store";
      return false;
    }
    // Only the temporary store is filled from the options. The type follows the text as in
    // cmdStore: true and false become booleans, what parseInt accepts an integer, the rest a
    // string. This happens before the app exists, so the launch already sees the values.
    for (const auto& kv : options.storeValues) {
      int number = 0;
      if (kv.second == "true" || kv.second == "false")
        store.setBoolForKey(kv.first, kv.second == "true");
      else if (cli::parseInt(kv.second, number))
        store.setIntegerForKey(kv.first, number);
      else
        store.setStringForKey(kv.first, kv.second);
    }
  } else if (!cli::openStore(options.storeFile, false, error)) {
    return false;
  }
  if (!options.dataDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.dataDir, ec)) {
      error = "--data " + options.dataDir + " is not a folder";
      return false;
    }
    engine::FileUtils::getInstance().addResourceRootFront(options.dataDir);
  }

  engine::Harness::Options h;
  h.clockStart = options.nowGiven ? options.now : engine::FakeClock::kDefaultStart;
  harness_ = std::make_unique<engine::Harness>(h);
  harness_->setFastClock(!options.everyFrame);
  if (options.seedGiven) harness_->clock().setSeed(options.seed);

  // A copy, because the options are const. Any analytics path given by the caller is replaced, so
  // that the file lies in the temporary folder and goes with it.
  JavaSim::Options sim = options.sim;
  sim.analyticsPath = tempDir_ + "/analytics.jsonl";
  // Installed before the app is made, so requests sent during the launch already meet the
  // simulated side.
  sim_ = JavaSim::install(sim);

  engine::Director::getInstance()->getEventDispatcher()->setTouchObserver(
      [this](const engine::EventListenerTouchOneByOne& l, const engine::Vec2& p, bool claimed) {
        // The node that took the touch: the first listener that claimed it, or the first one
        // that may act on any touch (the board's own, which answers "not mine" and still
        // acts). A menu's part is its item under the finger.
        if (!watching_ || hit_ || !(claimed || !l.claimsAt)) return;
        engine::Node* owner = l.getOwner();
        if (auto* menu = dynamic_cast<engine::Menu*>(owner))
          if (engine::MenuItem* item = menu->itemAt(p)) owner = item;
        // Filling hit_ also ends the watch for this touch: the test above turns away the listeners
        // that come later. The description is made now, before the game can react and change or
        // remove the node.
        hit_ = describe(owner);
        // A button shows its pressed picture from the moment it took the touch; the picture
        // the finger came down on is the one it showed before.
        std::string before;
        if (auto* button = dynamic_cast<engine::Button*>(owner)) {
          if (button->isHighlighted()) before = button->getNormalFile();
        } else if (auto* item = dynamic_cast<engine::MenuItemSprite*>(owner)) {
          if (item->isSelected() && item->getNormalImage())
            before = item->getNormalImage()->getShownPicture();
        }
        if (!before.empty()) json_object_set_new(hit_, "picture", jsonText(before));
      });

  app_ = std::make_unique<AppDelegate>();
  // A level of 0 or less leaves the app to start in its usual way.
  if (options.level > 0) app_->setStartLevel(options.level);
  // Set before the launch, because from here on the destructor has an observer to clear and an app
  // to end.
  started_ = true;
  harness_->launch(*app_);
  // Sounds of the launch itself count, so the first "sounds" command reports them too.
  collectSounds();
  return true;
}

// Moves the backend's records into the session's own lists and clears them there, so no sound is
// counted twice. Records of other kinds, neither an effect nor music starting, are dropped.
void Session::collectSounds() {
  engine::RecordingAudioBackend& audio = harness_->audio();
  for (const engine::AudioRecord& r : audio.records()) {
    if (r.kind == engine::AudioEvent::PlayEffect) sounds_.push_back(r.file);
    if (r.kind == engine::AudioEvent::PlayMusic) music_.push_back(r.file);
  }
  audio.clear();
}

double Session::remaining() const { return kMaxSeconds - time(); }

// A quote has a meaning only where a word starts: a"b c" gives the two words a"b and c". Inside
// quotes a backslash escapes just a quote or another backslash and is otherwise kept, so "a\n"
// holds a backslash and an n. A pair of quotes with nothing between them gives an empty word.
bool Session::split(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word.push_back(line[i++]);
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word.push_back(c);
        }
      }
      if (!closed) {
        error = "a quote is not closed";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        word.push_back(line[i++]);
    }
    words.push_back(word);
  }
  return true;
}

// Always gives a Line with n, cmd, ok and t, whether or not the command could be read. The caller
// should end the script when `stop` is set.
Line Session::run(const std::string& command, int n) {
  Line line;
  line.json = json_object();
  json_object_set_new(line.json, "n", json_integer(n));
  json_object_set_new(line.json, "cmd", jsonText(command));
  json_t* out = json_object();
  std::string reason;
  std::vector<std::string> words;
  bool failedExpect = false;
  // Failed and unreadable commands count too. The command that reaches the limit still runs; the
  // one after it is refused.
  if (++commands_ > kMaxCommands) {
    reason = "the script has run its " + std::to_string(kMaxCommands) + " commands; it ends here";
    line.stop = true;
  } else if (time() >= kMaxSeconds) {
    reason = "the script has used its 24 h of virtual time; it ends here";
    line.stop = true;
  } else if (!split(command, words, reason)) {
    // reason set
  } else if (words.empty()) {
    reason = "an empty command";
  } else {
    // split() stores at least one word for anything but blanks, and the empty case was handled
    // above, so words[0] exists.
    const std::string& name = words[0];
    const Args a(words.begin() + 1, words.end());
    if (name == "wait")
      reason = cmdWait(a, out, line.stop);
    else if (name == "idle")
      reason = cmdIdle(a, out);
    else if (name == "tap")
      reason = cmdTap(a, out);
    else if (name == "tap-text")
      reason = cmdTapText(a, out);
    else if (name == "drag")
      reason = cmdDrag(a, out);
    else if (name == "touch")
      reason = cmdTouch(a, out);
    else if (name == "swap" || touch_play::itemByName(name) >= 0)
      reason = cmdMove(name, a, out);
    else if (name == "key")
      reason = cmdKey(a, out);
    else if (name == "scene")
      reason = cmdScene(a, out);
    else if (name == "tree")
      reason = cmdTree(a, out);
    else if (name == "text")
      reason = cmdText(a, out);
    else if (name == "find")
      reason = cmdFind(a, out);
    else if (name == "board")
      reason = cmdBoard(a, out);
    else if (name == "store")
      reason = cmdStore(a, out);
    else if (name == "clock")
      reason = cmdClock(a, out);
    else if (name == "sim")
      reason = cmdSim(a, out);
    else if (name == "sent")
      reason = cmdSent(a, out);
    else if (name == "sounds")
      reason = cmdSounds(a, out);
    else if (name == "background")
      reason = cmdBackground(a, out);
    else if (name == "foreground")
      reason = cmdForeground(a, out);
    else if (name == "shot")
      reason = cmdShot(a, out);
    else if (name == "expect")
      reason = cmdExpect(a, out, failedExpect);
    else
      reason = "unknown command \"" + name + "\" (sprout-cli drive --help lists them)";
  }
  collectSounds();
  // Two ways to fail are kept apart: a reason means the command could not do its work, while
  // failedExpect means that it ran and its comparison was false.
  line.ok = reason.empty() && !failedExpect;
  line.expectFailed = failedExpect;
  json_object_set_new(line.json, "ok", json_boolean(line.ok));
  if (!reason.empty()) json_object_set_new(line.json, "reason", jsonText(reason));
  // Merged even after a failure, so a tap that hit nothing still shows "hit": null beside its
  // reason. The values get references of their own, so `out` can be released next.
  merge(line.json, out);
  json_decref(out);
  json_object_set_new(line.json, "t", seconds(time()));
  // An expect leaves last_ alone, so several in a row test the same result. Failed commands do
  // replace it, and so does a line without words.
  if (words.empty() || words[0] != "expect") {
    json_decref(last_);
    last_ = json_incref(line.json);
  }
  return line;
}

// ---- Time ---------------------------------------------------------------------------------

std::string Session::cmdWait(const Args& a, json_t*, bool& stop) {
  double s = 0;
  if (a.size() != 1 || !parseNumber(a[0], s) || s < 0) return "usage: wait SECONDS";
  // A wait of exactly what is left is allowed and uses up the script's time; the next command is
  // then refused by run().
  if (s > remaining()) {
    stop = true;
    return "waiting " + a[0] + " s would pass the script's 24 h of virtual time; it ends here";
  }
  // In the background the game's loop stands still but the world's clock goes on.
  if (background_) harness_->clock().advance(s);
  harness_->advance(s);
  return "";
}

std::string Session::cmdIdle(const Args& a, json_t* out) {
  double s = 30;
  if (a.size() > 1 || (a.size() == 1 && (!parseNumber(a[0], s) || s < 0)))
    return "usage: idle [SECONDS]";
  // Not getting idle is no failure: the command succeeds with "idle": false and it is for the
  // script to test that. The limit is cut to the time left, so idle cannot overrun the script.
  const bool idle = harness_->runUntilIdle(std::min(s, remaining()));
  json_object_set_new(out, "idle", json_boolean(idle));
  if (!idle) {
    // What keeps it busy, without the addresses of the objects (they differ run to run).
    static const std::regex address("0x[0-9a-fA-F]+");
    json_object_set_new(out, "pending",
                        jsonText(std::regex_replace(harness_->nextEvent(), address, "0x…")));
  }
  return "";
}

// ---- Touches ------------------------------------------------------------------------------

void Session::touchDown(const engine::Vec2& p) {
  // Forgets the last touch and watches only while this one begins. The moves and releases that
  // follow, and the touches cmdMove makes, therefore never fill hit_.
  json_decref(hit_);
  hit_ = nullptr;
  watching_ = true;
  harness_->touchDown(p);
  watching_ = false;
}

// Hands the reference over to the caller and clears hit_. When nothing took the touch the answer
// is a JSON null, not a null pointer, so it can go straight into a result.
json_t* Session::takeHit() {
  json_t* h = hit_ ? hit_ : json_null();
  hit_ = nullptr;
  return h;
}

// The hit describes the moment the finger came down. The release may set off a button's action and
// replace the scene, but by then the description is plain JSON and no longer needs the node.
json_t* Session::touchAndRelease(const engine::Vec2& p, const engine::Vec2& up) {
  touchDown(p);
  json_t* hit = takeHit();
  harness_->touchUp(up);
  return hit;
}

// N counts only the nodes a touch can reach, topmost first: if four show the picture and just the
// second and fourth are reachable, N = 2 taps the fourth. The entries in `found` belong to the
// caller's view, which must live through this call. No time may pass between the two views, as
// each candidate is looked up again by its node.
std::string Session::tapFirstReachable(const std::vector<const NodeInfo*>& found, int n,
                                       const std::string& what, json_t* out) {
  if (found.empty()) return "no node shows " + what;
  const engine::Size screen = harness_->director().getVisibleSize();
  SceneView view(harness_->scene());
  std::vector<engine::Vec2> targets;
  for (const NodeInfo* info : found) {
    // The view the candidates came from is the one being looked at now.
    if (info->onScreen(screen) && view.reaches(*view.info(info->node), info->centre()))
      targets.push_back(info->centre());
  }
  if (targets.empty())
    return std::to_string(found.size()) + " node(s) show " + what +
           " but a touch reaches none of them (hidden, transparent, off the screen or covered)";
  if (n > static_cast<int>(targets.size()))
    return "only " + std::to_string(targets.size()) + " node(s) showing " + what +
           " can be reached by a touch, not " + std::to_string(n);
  const engine::Vec2 p = targets[static_cast<size_t>(n - 1)];
  json_t* hit = touchAndRelease(p, p);
  // Tested before the next call, which takes over the reference to hit.
  const bool took = !json_is_null(hit);
  json_object_set_new(out, "hit", hit);
  json_object_set_new(out, "at", point(p));
  return took ? "" : "nothing took the touch";
}

std::string Session::cmdTap(const Args& a, json_t* out) {
  engine::Vec2 p;
  // Two numbers are a point; anything else is tried as a picture. So "tap 400 640" touches a
  // place, while "tap play.png 2" fails as a point and taps the second reachable node with that
  // picture.
  if (a.size() == 2 && parsePoint(a[0], a[1], p)) {
    json_t* hit = touchAndRelease(p, p);
    const bool took = !json_is_null(hit);
    json_object_set_new(out, "hit", hit);
    return took ? "" : "nothing took the touch at " + a[0] + " " + a[1];
  }
  int n = 1;
  if (a.empty() || a.size() > 2 || (a.size() == 2 && (!cli::parseInt(a[1], n) || n < 1)))
    return "usage: tap X Y | tap PICTURE [N]";
  SceneView view(harness_->scene());
  return tapFirstReachable(view.showing(a[0]), n, "\"" + a[0] + "\"", out);
}

std::string Session::cmdTapText(const Args& a, json_t* out) {
  int n = 1;
  if (a.empty() || a.size() > 2 || (a.size() == 2 && (!cli::parseInt(a[1], n) || n < 1)))
    return "usage: tap-text TEXT [N]";
  SceneView view(harness_->scene());
  return tapFirstReachable(view.labelled(a[0]), n, "the text \"" + a[0] + "\"", out);
}

std::string Session::cmdDrag(const Args& a, json_t* out) {
  engine::Vec2 from, to;
  double s = 0.1;
  if ((a.size() != 4 && a.size() != 5) || !parsePoint(a[0], a[1], from) ||
      !parsePoint(a[2], a[3], to) || (a.size() == 5 && (!parseNumber(a[4], s) || s < 0)))
    return "usage: drag X1 Y1 X2 Y2 [SECONDS]";
  if (s > 600) return "a drag lasts at most 600 s";
  // One move for each frame, and at least one, so a drag of 0 s still gets to its end. With frames
  // of 1/60 s the default 0.1 s makes 6 moves.
  const int steps = std::max(1, static_cast<int>(std::lround(s / harness_->frameSeconds())));
  touchDown(from);
  json_t* hit = takeHit();
  // Starts at 1 because the finger is already at `from`. The last fraction is steps/steps = 1, so
  // the finger is at `to` before it is lifted there.
  for (int i = 1; i <= steps; ++i) harness_->touchMove(from.lerp(to, float(i) / float(steps)));
  harness_->touchUp(to);
  const bool took = !json_is_null(hit);
  json_object_set_new(out, "hit", hit);
  return took ? "" : "nothing took the touch";
}

std::string Session::cmdTouch(const Args& a, json_t* out) {
  engine::Vec2 p;
  if (a.size() != 3 || (a[0] != "down" && a[0] != "move" && a[0] != "up") ||
      !parsePoint(a[1], a[2], p))
    return "usage: touch down|move|up X Y";
  // Only the start of a touch decides who takes it, so only "down" reports a hit. The finger stays
  // down between commands; a "wait" before the "up" makes a long press.
  if (a[0] == "down") {
    touchDown(p);
    json_t* hit = takeHit();
    const bool took = !json_is_null(hit);
    json_object_set_new(out, "hit", hit);
    return took ? "" : "nothing took the touch";
  }
  if (a[0] == "move")
    harness_->touchMove(p);
  else
    harness_->touchUp(p);
  return "";
}

std::string Session::cmdMove(const std::string& name, const Args& a, json_t* out) {
  play_moves::Move move;
  std::string error;
  // Builds the text parseMove reads: "hammer 3,4" for an item, but just "3,4,d" for a swap. A swap
  // with a wrong number of words becomes an empty text, which ends in the usage message.
  std::string text = name;
  for (const std::string& w : a) text += " " + w;
  if (name == "swap") text = a.size() == 1 ? a[0] : std::string();
  if (!play_moves::parseMove(text, move, error))
    return name == "swap" ? "usage: swap ROW,COLUMN,DIRECTION (a direction of wasd)"
                          : "usage: " + name + " ROW,COLUMN";
  if (!KernelGame::MyKernelGame || !GameScene::mySelf) return "no level is being played";
  if (!KernelGame::isInsideBoard(move.row, move.col))
    return "row " + std::to_string(move.row) + ", column " + std::to_string(move.col) +
           " is outside the " + std::to_string(KernelGame::Row_InMap) + " x " +
           std::to_string(KernelGame::Col_InMap) + " board";
  // The longest possible wait and the longest settling must both fit before anything starts, so a
  // move is not begun close to the end of the script's time.
  if (remaining() < kReadyLimit + play_moves::kRestLimit)
    return "a move may take up to " + std::to_string(int(kReadyLimit + play_moves::kRestLimit)) +
           " s, more than the script's 24 h have left";
  // As play does before its first move: the level's start-up (the target overlay, a lesson's
  // backdrop) is over and the board takes a move. A level that is over takes none: the
  // finger swipes at once, as it would.
  const bool playing = KernelGame::MyKernelGame->phase() == KernelGame::LevelPhase::Playing;
  if (playing && !harness_->advanceUntil(touch_play::readyForMove, kReadyLimit))
    SPROUT_LOGW(kTag, "the board does not take a move after %.0f s; moving anyway", kReadyLimit);
  // Takes in what was played while waiting for the board, so that the sounds from soundsBefore
  // onwards are those of the move.
  collectSounds();
  const size_t soundsBefore = sounds_.size();
  const play_moves::Outcome outcome = play_moves::play(*harness_, move);
  collectSounds();
  // A copy: the sounds also stay in sounds_, and a later "sounds" command lists them again.
  const std::vector<std::string> moveSounds(sounds_.begin() + static_cast<long>(soundsBefore),
                                            sounds_.end());
  json_t* members = play_moves::result(++moves_, move, outcome, moveSounds);
  merge(out, members);
  json_decref(members);
  return "";
}

std::string Session::cmdKey(const Args& a, json_t*) {
  if (a.size() != 1 || (a[0] != "back" && a[0] != "menu")) return "usage: key back";
  harness_->pressKey(a[0] == "back" ? engine::KeyCode::Back : engine::KeyCode::Menu);
  return "";
}

// ---- Looking ------------------------------------------------------------------------------

std::string Session::cmdScene(const Args& a, json_t* out) {
  if (!a.empty()) return "usage: scene";
  engine::Scene* scene = harness_->scene();
  // The scene's own name (the hub's), else its class, else the class of the layer a plain
  // engine scene was made for (GameScene, LoadingScene).
  std::string name = "none";
  if (scene) {
    name = scene->getName().empty() ? className(scene) : scene->getName();
    if (name == "Scene" || name.find("::") != std::string::npos)
      for (const auto& child : scene->getChildren()) {
        const std::string c = className(child.get());
        if (c.find("::") == std::string::npos && c != "Layer" && c != "LayerColor") {
          name = c;
          break;
        }
      }
  }
  json_object_set_new(out, "scene", jsonText(name));
  // The level is given only while the game scene is running; that its object exists is not enough.
  if (GameScene::mySelf && KernelGame::MyKernelGame && GameScene::mySelf->isRunning())
    json_object_set_new(out, "level", json_integer(KernelGame::curr_Level));
  json_t* dialogs = json_array();
  if (scene)
    for (const std::string& d : SceneView(scene).dialogs())
      json_array_append_new(dialogs, jsonText(d));
  json_object_set_new(out, "dialogs", dialogs);
  json_object_set_new(out, "changing", json_boolean(harness_->director().isTransitioning()));
  return "";
}

std::string Session::cmdTree(const Args& a, json_t* out) {
  if (a.size() > 1) return "usage: tree [SELECTOR]  (quote a selector with blanks)";
  engine::Scene* scene = harness_->scene();
  if (!scene) return "no scene is running";
  SceneView view(scene);
  const NodeInfo* from = view.info(scene);
  if (a.size() == 1) {
    std::string error;
    // select() succeeds with a null `from` when the selector is well formed but matches nothing,
    // so the two cases get different messages.
    if (!view.select(a[0], from, error)) return error;
    if (!from) return "no node matches \"" + a[0] + "\"";
  }
  json_object_set_new(out, "tree", view.tree(*from));
  return "";
}

std::string Session::cmdText(const Args& a, json_t* out) {
  if (!a.empty()) return "usage: text";
  json_t* list = json_array();
  if (engine::Scene* scene = harness_->scene())
    for (const std::string& t : SceneView(scene).texts()) json_array_append_new(list, jsonText(t));
  json_object_set_new(out, "text", list);
  return "";
}

std::string Session::cmdFind(const Args& a, json_t* out) {
  if (a.size() != 1) return "usage: find PICTURE";
  json_t* nodes = json_array();
  if (engine::Scene* scene = harness_->scene()) {
    SceneView view(scene);
    for (const NodeInfo* n : view.showing(a[0])) json_array_append_new(nodes, view.place(*n));
  }
  const bool any = json_array_size(nodes) > 0;
  // The list is set even when empty, so an expect on nodes.length works after a failed find.
  json_object_set_new(out, "nodes", nodes);
  return any ? "" : "no node shows \"" + a[0] + "\"";
}

std::string Session::cmdBoard(const Args& a, json_t* out) {
  if (!a.empty()) return "usage: board";
  if (!KernelGame::MyKernelGame || !GameScene::mySelf) return "no level is being played";
  json_error_t err;
  // Read back from text so that its members can be merged into the result itself; a script then
  // writes "score" and not a path through an extra level.
  json_t* state = json_loads(board_state::toJson(false).c_str(), 0, &err);
  // Also covers text that does not parse: json_loads then gives null, which the type test turns
  // down and json_decref ignores.
  if (!json_is_object(state)) {
    json_decref(state);
    return "the board cannot be read";
  }
  merge(out, state);
  json_decref(state);
  return "";
}

// ---- The store, the clock and the Java side ----------------------------------------------

std::string Session::cmdStore(const Args& a, json_t* out) {
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  if (a.size() == 1 && a[0] == "list") {
    json_error_t err;
    json_t* values =
        json_loads(cli::toJson(engine::Value(store.allKeys())).c_str(), JSON_DECODE_ANY, &err);
    json_object_set_new(out, "values", values ? values : json_object());
    return "";
  }
  if (a.size() == 2 && a[0] == "get") {
    // Looks in the full map because the key's type is not known here; the value prints with the
    // type it was stored with. A missing key is no failure and gives null.
    const engine::ValueMap all = store.allKeys();
    auto it = all.find(a[1]);
    json_t* value = json_null();
    if (it != all.end()) {
      json_error_t err;
      // Without JSON_DECODE_ANY json_loads accepts only an object or an array at the top, and a
      // stored value may be a bare number or string.
      value = json_loads(cli::toJson(it->second).c_str(), JSON_DECODE_ANY, &err);
      if (!value) value = json_null();
    }
    json_object_set_new(out, "value", value);
    return "";
  }
  if (a.size() == 3 && a[0] == "set") {
    const std::string& key = a[1];
    const std::string& text = a[2];
    if (key.empty()) return "the key must not be empty";
    int number = 0;
    json_t* value = nullptr;
    if (text == "true" || text == "false") {
      store.setBoolForKey(key, text == "true");
      value = json_boolean(text == "true");
    } else if (cli::parseInt(text, number)) {
      store.setIntegerForKey(key, number);
      value = json_integer(number);
    } else {
      store.setStringForKey(key, text);
      value = jsonText(text);
    }
    json_object_set_new(out, "value", value);
    return "";
  }
  return "usage: store get KEY | store set KEY VALUE | store list";
}

std::string Session::cmdClock(const Args& a, json_t* out) {
  if (a.size() != 1)
    return "usage: clock \"YYYY-MM-DD hh:mm:ss\" | clock +SECONDS | clock -SECONDS";
  engine::FakeClock& clock = harness_->clock();
  std::time_t at = 0;
  double by = 0;
  // A date sets the clock outright; a signed number moves it, so "clock +86400" goes one day on. A
  // number without a sign is refused. The shift may be up to 100 years of 365 days, 3,153,600,000
  // s, which is more than a 32-bit int holds, hence the arithmetic in double.
  if (engine::parseCalendarTime(a[0], at)) {
    clock.setNow(at);
  } else if ((a[0][0] == '+' || a[0][0] == '-') && parseNumber(a[0], by) &&
             std::fabs(by) <= 100.0 * 365 * 86400) {
    clock.setNow(clock.now() + static_cast<std::time_t>(std::llround(by)));
  } else {
    return "usage: clock \"YYYY-MM-DD hh:mm:ss\" (a real date and time) | clock +SECONDS | "
           "clock -SECONDS";
  }
  json_object_set_new(out, "now", jsonText(engine::formatCalendarTime(clock.now())));
  return "";
}

std::string Session::cmdSim(const Args& a, json_t*) {
  // The usage text comes from JavaSim's own list of choices, so a choice added there shows up
  // here.
  std::string usage = "usage:";
  for (const std::string& s : JavaSim::choiceSynopses()) usage += " sim " + s + " |";
  usage.pop_back();
  if (a.empty() || a.size() > 2) return usage;
  if (!sim_->choose(a[0], a.size() == 2 ? a[1] : "")) return usage;
  return "";
}

std::string Session::cmdSent(const Args& a, json_t* out) {
  if (!a.empty()) return "usage: sent";
  json_t* list = json_array();
  for (const std::string& text : sim_->takeSent()) {
    json_error_t err;
    json_t* message = json_loads(text.c_str(), 0, &err);
    // A message that is not JSON is passed on as a string, so nothing the game sent is lost from
    // the list.
    json_array_append_new(list, message ? message : jsonText(text));
  }
  json_object_set_new(out, "messages", list);
  return "";
}

std::string Session::cmdSounds(const Args& a, json_t* out) {
  if (!a.empty()) return "usage: sounds";
  json_t* list = json_array();
  for (const std::string& s : sounds_) json_array_append_new(list, jsonText(s));
  json_t* music = json_array();
  for (const std::string& s : music_) json_array_append_new(music, jsonText(s));
  // Cleared once copied, so each call reports only what has been played since the one before.
  sounds_.clear();
  music_.clear();
  json_object_set_new(out, "sounds", list);
  json_object_set_new(out, "music", music);
  return "";
}

std::string Session::cmdBackground(const Args& a, json_t*) {
  if (!a.empty()) return "usage: background";
  if (background_) return "the app is in the background already";
  // As the desktop window does on minimising: a finger on the screen is let go first.
  harness_->director().getEventDispatcher()->cancelAllTouches();
  harness_->enterBackground(*app_);
  background_ = true;
  return "";
}

std::string Session::cmdForeground(const Args& a, json_t*) {
  if (!a.empty()) return "usage: foreground";
  if (!background_) return "the app is not in the background";
  background_ = false;
  harness_->enterForeground(*app_);
  return "";
}

std::string Session::cmdShot(const Args& a, json_t* out) {
  if (a.size() != 1 || a[0].empty()) return "usage: shot FILE";
  engine::Director& director = harness_->director();
  // Made at the first shot and kept for later ones, so scripts without a shot need no renderer.
  // Its size is the frame size at that moment.
  if (!renderer_) {
    const engine::Size frame = director.getFrameSize();
    renderer_ = engine::SdlRenderer::createOffscreen(static_cast<int>(frame.width),
                                                     static_cast<int>(frame.height));
    if (!renderer_) return "cannot draw off-screen";
  }
  director.setRenderer(renderer_.get());
  director.drawNow();
  const bool saved = renderer_->saveScreenshot(a[0]);
  // The director has the renderer only for this one drawing. It is taken away before the result is
  // looked at, so a failed save does not leave it attached.
  director.setRenderer(nullptr);
  if (!saved) return "cannot write " + a[0];
  json_object_set_new(out, "file", jsonText(a[0]));
  return "";
}

std::string Session::cmdExpect(const Args& a, json_t* out, bool& failed) {
  static const char* const kOps[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};
  if (a.size() != 3) return "usage: expect PATH OP VALUE (OP one of == != < <= > >= contains)";
  const std::string& op = a[1];
  bool known = false;
  for (const char* k : kOps) known = known || op == k;
  if (!known) return "\"" + op + "\" is not one of == != < <= > >= contains";
  if (!last_) return "there is no result to look at yet";
  json_error_t err;
  // The value is read as JSON first: 5 is a number, true a boolean, while play.png does not parse
  // and becomes a string. Quotes around a word are already gone after split(), so the text "5" has
  // to be written as "\"5\"".
  json_t* want = json_loads(a[2].c_str(), JSON_DECODE_ANY, &err);
  if (!want) want = jsonText(a[2]);  // a bare word is a string
  json_t* have = nullptr;
  std::string error;
  if (!lookUp(last_, a[0], have, error)) {
    json_decref(want);
    return error;
  }
  bool holds = false;
  double x = 0, y = 0;
  if (!have) {
    // An absent member passes only "!=", and only against something other than null. That makes
    // "level != null" a test that the member is there.
    holds = op == "!=" && !json_is_null(want);
  } else if (op == "==") {
    holds = sameValue(have, want);
  } else if (op == "!=") {
    holds = !sameValue(have, want);
  } else if (op == "contains") {
    // Depends on what is searched: part of a text in a string, an equal element in an array, a
    // member's name in an object. Other pairs leave holds false.
    if (json_is_string(have) && json_is_string(want)) {
      holds =
          std::string(json_string_value(have)).find(json_string_value(want)) != std::string::npos;
    } else if (json_is_array(have)) {
      size_t i;
      json_t* item;
      json_array_foreach(have, i, item) holds = holds || sameValue(item, want);
    } else if (json_is_object(have) && json_is_string(want)) {
      holds = json_object_get(have, json_string_value(want)) != nullptr;
    }
  } else if (numeric(have, x) && numeric(want, y)) {
    holds = op == "<" ? x < y : op == "<=" ? x <= y : op == ">" ? x > y : x >= y;
  } else if (json_is_string(have) && json_is_string(want)) {
    const int c = std::strcmp(json_string_value(have), json_string_value(want));
    // Strings are ordered byte by byte, so "10" comes before "9"; only real numbers compare by
    // size. A number against a string reaches neither branch and fails whichever way it is
    // compared.
    holds = op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
  }
  // Hands over the reference lookUp() gave, so `have` is not released here, unlike `want`.
  json_object_set_new(out, "value", have ? have : json_null());
  json_decref(want);
  if (!holds) {
    // A false comparison goes out through the flag, not as a reason, which is how run() tells it
    // from an expect that could not be read.
    failed = true;
    json_object_set_new(out, "expected", jsonText(op + " " + a[2]));
  }
  return "";
}

// ---- Help ---------------------------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& Session::commandHelp() {
  // Built at the first call and shared by later ones. run() does not read this table, so a new
  // command needs both a branch there and an entry here.
  static const std::vector<std::pair<std::string, std::string>> help = {
      {"wait S", "advances virtual time by S seconds (in the background the clock moves on too)"},
      {"idle [S]",
       "runs until nothing is pending (no action, timer, fade, async load or Java answer), at "
       "most S seconds (30)  -> \"idle\""},
      {"tap X Y",
       "a touch began and ended at design coordinates (800 x 1280, origin bottom "
       "left)  -> \"hit\": the node that took it"},
      {"tap PICTURE [N]",
       "taps the centre of the N-th (1st) visible node showing this picture file or atlas frame "
       "that a touch there reaches, topmost first  -> \"hit\", \"at\""},
      {"tap-text TEXT [N]",
       "taps the visible label (a button's title too) with this text  -> "
       "\"hit\", \"at\""},
      {"drag X1 Y1 X2 Y2 [S]", "a finger drag over S seconds (0.1)  -> \"hit\""},
      {"touch down|move|up X Y", "one part of a touch, one frame each (recordings use them)"},
      {"swap R,C,D",
       "a board swap as sprout-cli play plays it (D of wasd), after the board takes moves  -> "
       "the members play prints for a move"},
      {"hammer|wand|jar|torch R,C",
       "taps the item's bar icon, then the cell; refused when it is locked or out of stock  -> "
       "as swap, with \"item\" and \"reason\""},
      {"key back", "the Back key (pressed and released in one frame)"},
      {"scene",
       "-> \"scene\": the running scene's class, \"level\" in a level, \"dialogs\": the "
       "open dialog layers, topmost first, \"changing\": a scene change under way"},
      {"tree [SELECTOR]",
       "the scene graph, or the subtree of the first node the selector finds (KEY=VALUE terms of "
       "class, name, tag, picture, text; or a bare class, name or picture)  -> \"tree\": "
       "{class, name, tag, z, x, y, w, h, visible, opacity, picture, text, touchable, children}"},
      {"text", "-> \"text\": every visible label's text, top to bottom, left to right"},
      {"find PICTURE",
       "-> \"nodes\": [{x, y, w, h, visible, touchable, reachable}], topmost first"},
      {"board", "in a level  -> the members sprout-cli show prints"},
      {"store get KEY", "-> \"value\" in the live settings store (null when absent)"},
      {"store set KEY VALUE", "writes an int, true/false or a text  -> \"value\""},
      {"store list", "-> \"values\": every key of the store with its value"},
      {"clock \"YYYY-MM-DD hh:mm:ss\" | clock +S | clock -S",
       "moves the fake local clock, forward or back  -> \"now\""},
      {"sim video ok|none|skip | sim purchase ok|fail|cancel|never|twice | sim delay S | "
       "sim silent [on|off]",
       "changes the simulated Java side's answers to the requests that follow (silent: it never "
       "answers)"},
      {"sent", "-> \"messages\": what the game sent to the Java side since the last sent"},
      {"sounds",
       "-> \"sounds\": the sound files played since the last sounds, \"music\": the "
       "music started"},
      {"background | foreground", "the app goes to the background / comes back"},
      {"shot FILE", "writes a PNG of the frame  -> \"file\""},
      {"expect PATH OP VALUE",
       "fails the script (exit 1) unless the last result's member compares true; PATH like "
       "score, hit.picture, nodes[0].x, messages.length; OP one of == != < <= > >= contains; "
       "VALUE JSON or a bare word  -> \"value\""},
  };
  return help;
}

}  // namespace drive

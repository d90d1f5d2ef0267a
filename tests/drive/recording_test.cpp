// Recorded sessions: the desktop window's fixed steps and paced input (with SDL's dummy video
// driver, no display needed), the fixed clock, and the recorder's script. The whole way, real
// mouse events under Xvfb to a replay with sprout-cli drive, is tools/record/record_replay.py.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/session_recorder.h"
#include "engine/io/settings_store.h"
#include "engine/render/desktop_runner.h"
#include "engine/runtime/application.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/scene.h"
#include "tests/sdl_input.h"

namespace {

using engine::DesktopEvent;
using Kind = engine::DesktopEvent::Kind;

using sdl_input::pushKey;
using sdl_input::pushMouse;

// Pushes a burst of input at 0.1 s, all of it before the next frame, and notes the frames
// in which the game hears it.
class BurstApp : public engine::Application {
 public:
  // Both listeners log each callback with the total frame count at that moment, so the test can
  // compare not just the order of inputs but the exact frame each one was heard in.
  bool applicationDidFinishLaunching() override {
    engine::Director* d = engine::Director::getInstance();
    d->setDesignResolution(800, 1280);
    engine::Scene* s = engine::Scene::create();
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this, d](engine::Touch*, engine::Event*) {
      heard.push_back("down " + std::to_string(d->getTotalFrames()));
      // Returning true claims the touch; the moves and the release that the test expects come only
      // to a listener that has claimed it.
      return true;
    };
    touch->onTouchMoved = [this, d](engine::Touch* t, engine::Event*) {
      heard.push_back("move " + std::to_string(d->getTotalFrames()) + " " +
                      std::to_string(t->getLocation().x));
    };
    touch->onTouchEnded = [this, d](engine::Touch*, engine::Event*) {
      heard.push_back("up " + std::to_string(d->getTotalFrames()));
    };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this, d](engine::KeyCode, engine::Event*) {
      heard.push_back("key down " + std::to_string(d->getTotalFrames()));
    };
    keys->onKeyReleased = [this, d](engine::KeyCode, engine::Event*) {
      heard.push_back("key up " + std::to_string(d->getTotalFrames()));
    };
    d->getEventDispatcher()->addListener(touch, s);
    d->getEventDispatcher()->addListener(keys, s);
    s->scheduleOnce(
        [this, d](float) {
          // The queue is filled from inside a frame, so nothing pushed here can be heard before
          // the next one. The test counts its expected frames from this number.
          burstFrame = d->getTotalFrames();
          pushMouse(SDL_MOUSEBUTTONDOWN, 225, 360);
          pushMouse(SDL_MOUSEMOTION, 226, 360);
          pushMouse(SDL_MOUSEMOTION, 227, 360);  // two moves in one frame: the last counts
          pushMouse(SDL_MOUSEBUTTONUP, 227, 360);
          // Escape stands for the phone's Back key: the session's callback reports it as
          // KeyCode::Back.
          pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
          pushKey(SDL_KEYUP, SDLK_ESCAPE);
        },
        0.1f, "burst");
    d->runWithScene(s);
    // The clock is read at launch and again at termination, so the test can tell how far it moved
    // over the whole run.
    startClock = engine::Clock::get().now();
    startSeed = engine::Clock::get().seedTime();
    startFields = engine::Clock::get().localTime(startClock);
    return true;
  }
  void applicationWillTerminate() override {
    endClock = engine::Clock::get().now();
    endSeed = engine::Clock::get().seedTime();
  }
  std::vector<std::string> heard;
  unsigned long burstFrame = 0;
  std::time_t startClock = 0, endClock = 0, startSeed = 0, endSeed = 0;
  std::tm startFields{};
};

// Runs a whole session and checks it from two sides: what the game's listeners heard, and what the
// onEvent callback was told. Both must name the same frames, since a recording is only replayable
// if its frame numbers are those the game saw.
TEST(RecordedSession, TheWindowDeliversOneInputAFrameAndTellsTheRecorder) {
  // Set before the run because SDL picks its drivers when it initialises; the final 1 overrides
  // any value already in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  BurstApp app;
  std::vector<DesktopEvent> events;
  engine::DesktopOptions o;
  o.after = 0.6;
  // The options are filled by hand here, so the "given" flags that parseDesktopArgs would set
  // along with the values must be set too.
  o.fixedClock = o.seedGiven = o.nowGiven = true;
  o.seed = 4242;
  ASSERT_TRUE(engine::parseCalendarTime("2025-02-03 04:05:06", o.now));
  o.onEvent = [&events](const DesktopEvent& e) { events.push_back(e); };
  ASSERT_EQ(engine::runDesktop(app, o), 0);

  // One input is let through per frame: down on f, move on f + 1, up on f + 2, key on f + 3. The
  // window's x is scaled by 400 / 225, so the last move, 227, arrives as 403.56; the dropped one
  // at 226 would have given 401.78.
  const unsigned long f = app.burstFrame + 1;  // the first frame after the burst
  const std::vector<std::string> expected = {
      "down " + std::to_string(f),
      "move " + std::to_string(f + 1) + " " + std::to_string(403.56f),  // to 1/100 of a unit
      "up " + std::to_string(f + 2),
      "key down " + std::to_string(f + 3),
      "key up " + std::to_string(f + 3),  // pressed and released in one frame
  };
  ASSERT_GE(app.heard.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(app.heard[i], expected[i]) << i;

  // Six pushed events become four: the two moves merge into one, and the key's press and release
  // are told as a single Key event.
  ASSERT_EQ(events.size(), 5u);  // four inputs and the end
  const Kind kinds[] = {Kind::TouchDown, Kind::TouchMove, Kind::TouchUp, Kind::Key, Kind::End};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].frame, f + i) << i;
  EXPECT_EQ(events[0].point.x, 400.0f);
  EXPECT_EQ(events[1].point.x, 403.56f);  // to 1/100 of a unit
  EXPECT_EQ(events[3].key, engine::KeyCode::Back);
  EXPECT_EQ(events[4].frame, 36u);  // 0.6 s of frames

  // The fixed clock: the given date read at UTC offset 0, moving with the frames; the seed
  // moves on with it from its own start.
  EXPECT_EQ(app.startFields.tm_year, 125);
  EXPECT_EQ(app.startFields.tm_hour, 4);
  EXPECT_EQ(app.startFields.tm_min, 5);
  EXPECT_EQ(app.startSeed, 4242);
  EXPECT_EQ(app.endClock - app.startClock, 0);  // 0.6 s: not a whole second yet
  EXPECT_EQ(app.endSeed, 4242);
}

TEST(RecordedSession, FixedSessionFlagsAreReadAndCheckedAndFillTheirDefaults) {
  engine::DesktopOptions o;
  std::string error;
  // Covers both spellings of a flag, the value as the next argument and the value after an equals
  // sign.
  ASSERT_TRUE(engine::parseDesktopArgs(
      {"--seed", "12", "--now=2024-03-04 05:06:07", "--record", "/tmp/x.txt"}, o, error))
      << error;
  EXPECT_TRUE(o.seedGiven && o.nowGiven);
  EXPECT_EQ(o.seed, 12);
  EXPECT_EQ(engine::formatCalendarTime(o.now), "2024-03-04 05:06:07");
  EXPECT_EQ(o.record, "/tmp/x.txt");
  // Rejected in turn: a seed that is no number, a day that February lacks even in a leap year,
  // text that is no date, a missing value and an empty one. Each gets fresh options, so no case
  // can lean on an earlier one.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--seed", "x"},
                                             {"--now", "2024-02-30 00:00:00"},
                                             {"--now", "yesterday"},
                                             {"--record"},
                                             {"--record="}}) {
    engine::DesktopOptions x;
    std::string why;
    EXPECT_FALSE(engine::parseDesktopArgs(bad, x, why)) << bad[0];
  }
}

TEST(RecordedSession, AWaitOfWholeFramesGivesTheSameFramesBack) {
  // drive turns "wait S" into ceil(S / frame) frames (less a hair): the recording's
  // millisecond text must give every count of frames back exactly.
  const double dt = 1.0 / 60;
  // 200000 frames are about 55 minutes of play.
  for (unsigned long frames = 1; frames <= 200000; ++frames) {
    const double s = std::strtod(SessionRecorder::framesText(frames, dt).c_str(), nullptr);
    // The text has to be cut to milliseconds, not rounded. One frame is 16.67 ms: "0.016" gives
    // 0.96 frames, which ceil brings back to 1, while "0.017" would give 1.02 and so 2. The hair
    // taken off keeps a whole count such as 60 from becoming 61 through floating-point error.
    const double back = std::ceil(s / dt - 1e-6);
    ASSERT_EQ(back, static_cast<double>(frames)) << frames;
  }
  EXPECT_EQ(SessionRecorder::framesText(60, dt), "1");
  EXPECT_EQ(SessionRecorder::framesText(1, dt), "0.016");
}

// Returns the lines without their newlines; a file that can't be opened gives an empty list.
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(RecordedSession, TheRecordingIsADriveScriptOfTheInputsAndTheFramesBetween) {
  // The process id keeps test processes running side by side out of each other's directory.
  const std::string dir = ::testing::TempDir() + "/recorder_" + std::to_string(getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  ASSERT_TRUE(store.open(dir + "/settings.db"));
  // One integer and one string with a space, so that the recording shows both kinds and the
  // quoting of the second.
  store.setIntegerForKey("maxlevel", 7);
  store.setStringForKey("note", "two words");
  engine::Director::getInstance();  // the frame interval, 1/60 s

  engine::DesktopOptions o;
  o.record = dir + "/session.txt";
  o.seed = 99;
  ASSERT_TRUE(engine::parseCalendarTime("2024-06-01 10:00:00", o.now));
  o.level = 3;
  JavaSim::Options sim;
  // Only the video outcome is changed; the other "# sim" lines expected below come from the
  // defaults.
  sim.video = JavaSim::VideoOutcome::NoneAvailable;
  std::string error;
  auto recorder = SessionRecorder::open(o, sim, error);
  ASSERT_TRUE(recorder) << error;
  // Feeds the recorder directly, without a window, so the frame numbers can be chosen freely. The
  // away text holds the seconds spent in the background and is used only by Foreground.
  auto event = [&](Kind kind, unsigned long frame, float x = 0, float y = 0,
                   engine::KeyCode key = engine::KeyCode::None, const std::string& away = "") {
    DesktopEvent e;
    e.kind = kind;
    e.frame = frame;
    e.point = engine::Vec2(x, y);
    e.key = key;
    e.away = away;
    recorder->onEvent(e);
  };
  // A wait covers the frames between two inputs, as each input uses up its own. After the tap on
  // 61 and 62, a touch on 70 leaves frames 63 to 69: 7 / 60 s, cut to 0.116. Background uses none,
  // so the wait before it runs from 82 to 90, 9 frames or 0.15; End likewise counts its own, 93 to
  // 100, giving 0.133.
  event(Kind::TouchDown, 61, 100, 200);
  event(Kind::TouchUp, 62, 100, 200);  // a tap
  event(Kind::TouchDown, 70, 10.5f, 20.25f);
  event(Kind::TouchMove, 71, 30, 20.25f);
  event(Kind::TouchUp, 74, 30, 20.25f);
  event(Kind::Key, 80, 0, 0, engine::KeyCode::Other);  // no key the game knows: not written
  event(Kind::Key, 81, 0, 0, engine::KeyCode::Back);
  event(Kind::Background, 90);
  event(Kind::Foreground, 90, 0, 0, engine::KeyCode::None, "12.345");
  event(Kind::TouchDown, 92, 1, 1);  // right after the foreground's own frame: no wait
  event(Kind::End, 100);
  // The recorder is destroyed before the file is read, so that nothing it still holds is missing
  // from the lines.
  recorder.reset();

  const std::vector<std::string> lines = linesOf(o.record);
  // Gives the index of the first line equal to the text, or -1, so the header checks below ask for
  // presence and not for order.
  auto at = [&lines](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  };
  for (const char* head : {"# seed 99", "# now 2024-06-01 10:00:00", "# level 3",
                           "# sim video none", "# sim purchase ok", "# sim delay 1.5",
                           "# sim silent off", "# store maxlevel 7", "# store note \"two words\""})
    EXPECT_GE(at(head), 0) << head;
  const int first = at("wait 0.983");  // frames 2..60: the launch ran frame 1
  // Must stop the test here: with -1 the slice below would start before the vector.
  ASSERT_GE(first, 0);
  // 18 is the length of the expected list; an event added above that writes lines changes both.
  const std::vector<std::string> body(lines.begin() + first, lines.begin() + first + 18);
  const std::vector<std::string> expected = {
      "wait 0.983",
      "tap 100.00 200.00",
      "wait 0.116",
      "touch down 10.50 20.25",
      "touch move 30.00 20.25",
      "wait 0.033",
      "touch up 30.00 20.25",
      "wait 0.1",
      "key back",
      "wait 0.15",
      "background",
      "wait 12.345",
      "foreground",
      "touch down 1.00 1.00",
      "wait 0.133",
      "# The session ended here. What the game showed then, checked when it is replayed:",
      "store list",
      "expect values == \"{\\\"maxlevel\\\":7,\\\"note\\\":\\\"two words\\\"}\""};
  EXPECT_EQ(body, expected);
  // The end-state checks finish with the sounds, and this test plays none.
  EXPECT_EQ(lines.back(), "expect sounds == []");
  // The store is a shared instance, so it is closed before its directory is removed and isn't left
  // open for later tests.
  store.close();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

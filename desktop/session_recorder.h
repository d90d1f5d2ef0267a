#pragma once
// The desktop runner's --record FILE: the session written as a sprout-cli drive script, so
// that `sprout-cli drive --script FILE` replays it to the same boards, score, store and
// sounds. A recording is a bug report a designer can attach.
//
// The file starts with what the session started from, as head comments drive reads: "# seed
// S", "# now YYYY-MM-DD hh:mm:ss", "# level N" (with --level), "# sim NAME VALUE" for every
// choice of the simulated Java side, and "# store KEY VALUE" for every key the settings store
// held at the start. Then every input the window gave the game, as it went out frame by
// frame: "wait S" for the frames between (to the millisecond, which drive turns back into
// exactly those frames), "tap X Y" for a press released in the next frame where it began,
// "touch down|move|up X Y" for the rest of a finger's way, "key back", and "background" /
// "foreground" around the time the window was away ("wait S" in between: the seconds the
// clock moved on). Each line is written as it happens, so a session that dies still leaves
// its way there. When the session ends, the recording closes with what the game showed then
// as checks: the board (score, moves, cells) in a level, the whole store and the sounds
// played, each as "expect" lines, so a replay that goes another way fails.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desktop/java_sim.h"
#include "engine/render/desktop_runner.h"

namespace engine {
class AudioBackend;
}

class SessionRecorder {
 public:
  // Opens the file and writes the head. Null (with the reason) when the file cannot be
  // written.
  static std::unique_ptr<SessionRecorder> open(const engine::DesktopOptions& options,
                                               const JavaSim::Options& sim, std::string& error);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // The runner's events (DesktopOptions::onEvent).
  void onEvent(const engine::DesktopEvent& event);
  // The window's audio with the effects noted (DesktopOptions::wrapAudio).
  std::unique_ptr<engine::AudioBackend> wrapAudio(std::unique_ptr<engine::AudioBackend> real);

  // A point as the script writes it (two decimals), and frames as the seconds "wait" takes.
  static std::string pointText(const engine::Vec2& p);
  static std::string framesText(unsigned long frames, double frameSeconds);

 private:
  explicit SessionRecorder(FILE* file) : file_(file) {}
  void line(const std::string& text);
  // Waits so that the next command's first frame is `frame`.
  void waitBefore(unsigned long frame);
  void flushHeldDown();
  void writeEnd();

  FILE* file_;
  unsigned long accounted_ = 1;  // frames the script has run so far (the launch ran one)
  bool holdingDown_ = false;     // a press not written yet: it may turn out to be a tap
  engine::DesktopEvent heldDown_;
  std::vector<std::string> sounds_;
  bool ended_ = false;
};

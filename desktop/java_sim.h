#pragma once
// The simulated Java side for the desktop runner: it answers the game's requests the way the
// app's Java side does on a phone, so every dialog can be played end to end without one.
//
//   videos        "Reward" (is a video there?) and "Video" (play it) are answered after
//                 answerDelay seconds of game time: available, watched, result code 1
//   purchases     "Buy" succeeds with the product number asked for, unless told otherwise
//                 (fails, is cancelled, is never answered, or is answered twice)
//   interstitials "Interstitial" is noted in the log; nothing is shown
//   rate / exit   "ADmeng" "RATE" / "EXIT" are noted, and "EXIT" calls onExitRequest
//   analytics     every "userActions" event is appended as one JSON line to
//                 "analytics.jsonl" in the user's data folder (FileUtils::writableDir())
//
// Answers are delivered through the Director's scheduler as one-shot timers, never inside
// the send, and enter the game through CPPNativeCallHandler like a real Java answer. What
// an answer says is decided when the request arrives, so a change of the choices applies to
// the requests that follow it.
//
// Choices, from the environment or the runner's flags (flag wins), or changed while running
// with choose() (sprout-cli drive's "sim" command):
//   SPROUT_SIM_VIDEO=ok|none|skip      --sim-video=...     none: no video is available
//                                                           (and one asked for anyway is
//                                                           not shown); skip: the player
//                                                           closes each video early
//   SPROUT_SIM_PURCHASE=ok|fail|cancel|never|twice
//                                      --sim-purchase=...  fail answers 0, cancel answers 2,
//                                                           never leaves purchases unanswered,
//                                                           twice answers each success twice
//   SPROUT_SIM_DELAY=SECONDS           --sim-delay=...     answer delay (default 1.5)
//   SPROUT_SIM_SILENT=on|off           --sim-silent[=on|off]  on: nothing is ever answered
//                                                           (a Java side that hangs)
// The choices are one table (kChoices in java_sim.cpp): a new outcome is a value of its
// enumeration, a row of words, and its case where the answer is made.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/platform/ndk_helper.h"

class JavaSim : public JavaSide, public std::enable_shared_from_this<JavaSim> {
 public:
  enum class VideoOutcome { Watched, NoneAvailable, Skipped };
  enum class PurchaseOutcome { Succeed, Fail, Cancel, Never, Twice };

  struct Options {
    VideoOutcome video = VideoOutcome::Watched;
    PurchaseOutcome purchase = PurchaseOutcome::Succeed;
    double answerDelay = 1.5;   // seconds of game time
    bool silent = false;        // true: requests are noted and never answered
    std::string analyticsPath;  // empty: FileUtils::writableDir() + "/analytics.jsonl"
  };

  // Result codes the simulation answers with (1 is success; any other value is a failure).
  static constexpr int kPurchaseFailed = 0;
  static constexpr int kPurchaseCancelled = 2;

  // Defaults overridden by SPROUT_SIM_* variables (bad values are logged and ignored).
  static Options optionsFromEnvironment();
  // Applies one runner argument of the form --sim-NAME=VALUE. Returns false when the
  // argument is not one of ours; a bad value is logged, ignored, and still consumed.
  static bool applyFlag(const std::string& arg, Options& options);
  // Whether a --sim-* argument is one the runner may be given: a known choice with a value it
  // takes ("--sim-delay=2", "--sim-silent"); false with the reason ("--sim-delay=-5", an
  // unknown "--sim-colour=red", "--sim-video" without a value).
  static bool checkFlag(const std::string& arg, std::string& error);
  // For the runner: the environment's choices, then every --sim-* flag of args (which are
  // removed from args, so the runner sees only its own).
  static Options optionsFromArgs(std::vector<std::string>& args);
  // Usage lines for the runner's --help.
  static const char* usage();
  // One choice by name and value ("video" "none", "delay" "2", "silent" "on"; an empty value
  // is what the bare flag means, where there is one: "silent" alone is "on"); false, with
  // options untouched, when the name or the value is not understood.
  static bool applyChoice(const std::string& name, const std::string& value, Options& options);
  // The choices' names with the values each takes ("video ok|none|skip", ...), in order.
  static std::vector<std::string> choiceSynopses();
  // Every choice of `options` as a name and the value that gives it back through
  // applyChoice ({"video", "none"}, {"delay", "1.5"}, ...), in order.
  static std::vector<std::pair<std::string, std::string>> choicesOf(const Options& options);

  // Changes one choice for the requests from now on; false (nothing changed) when it is not
  // understood.
  bool choose(const std::string& name, const std::string& value);

  // Creates a simulation and makes it the bridge's Java side.
  static std::shared_ptr<JavaSim> install(const Options& options);

  explicit JavaSim(const Options& options);
  ~JavaSim() override;

  bool RecieveCppMessage(const std::string& json) override;

  // Called for an "ADmeng" "EXIT" request (the runner may close the window).
  std::function<void()> onExitRequest;

  // What the simulation did, one line per request ("video Video_Coin -> 1 in 1.5s", ...).
  const std::vector<std::string>& journal() const { return journal_; }
  const Options& options() const { return options_; }
  std::string analyticsPath() const;
  size_t pendingAnswers() const { return pending_; }
  // Every message the game sent, as received, since the last call (at most kSentKept of the
  // latest are kept); hands them over and forgets them.
  static constexpr size_t kSentKept = 10000;
  std::vector<std::string> takeSent();

 private:
  void answerLater(const std::string& text, const std::string& what);
  void appendAnalytics(const std::string& eventcode, const std::string& info);
  void note(const std::string& line);

  Options options_;
  std::vector<std::string> journal_;
  std::vector<std::string> sent_;
  unsigned long nextAnswer_ = 0;
  size_t pending_ = 0;
};

// sprout-cli drive: runs the whole application headless, as the phone starts it, and drives it
// with a script of one command a line, the way a player (or a UI test) does: tap what is on
// screen, wait, read the labels, dump the scene tree, swap on the board, move the clock, choose
// what the simulated Java side answers. Every command prints one JSON line; see
// drive_session.h and `sprout-cli drive --help`.
//
//   sprout-cli drive [--level N] [--store FILE] [--data DIR] [--seed S]
//                    [--now "YYYY-MM-DD hh:mm:ss"] [--sim-video ok|none|skip]
//                    [--sim-purchase ok|fail|cancel|never|twice] [--sim-delay S] [--sim-silent]
//                    [--every-frame] --script FILE|-
//
// "#" starts a comment. Comment lines at the head of a script may set what the command line
// does not: "# seed S", "# now YYYY-MM-DD hh:mm:ss", "# level N", "# sim NAME VALUE" and
// "# store KEY VALUE" (written into the fresh store before the launch); the desktop runner's
// --record writes a session in this form, so `drive --script FILE` replays it.
//
// Exit: 0 when every command was done and every expect held; 1 when an expect failed; 2 when a
// command could not be done (it prints "ok": false with a reason and the script goes on), the
// script's bounds were reached, or the options are wrong.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/java_sim.h"
#include "engine/runtime/clock.h"
#include "game/board/check_point_scene.h"
#include "tools/cli/cli.h"
#include "tools/cli/drive_session.h"

namespace {

constexpr const char* kSynopsis =
    "drive [--level N] [--store FILE] [--data DIR] [--seed S] [--now \"YYYY-MM-DD hh:mm:ss\"] "
    "[--sim-video ok|none|skip] [--sim-purchase ok|fail|cancel|never|twice] [--sim-delay S] "
    "[--sim-silent] [--every-frame] --script FILE|-";

void printHelp() {
  std::printf("usage: sprout-cli %s\n\n", kSynopsis);
  std::printf(
      "Launches the game as the phone does (its first scene; --level N enters that level once\n"
      "loading is done) in the headless harness on the fast clock (--every-frame: every 1/60 s\n"
      "frame), with the desktop's simulated Java side, and runs the script's commands, one a\n"
      "line (\"#\" starts a comment). Each prints one JSON line:\n"
      "  {\"n\": line, \"cmd\": ..., \"ok\": true|false, \"reason\" (when not ok), ...its "
      "result...,\n"
      "   \"t\": virtual seconds since launch}\n"
      "The store is a fresh temporary one unless --store names one. Head comments \"# seed S\",\n"
      "\"# now ...\", \"# level N\", \"# sim NAME VALUE\", \"# store KEY VALUE\" set what the\n"
      "command line leaves open (a recording of the desktop runner starts with them). --seed\n"
      "chooses the boards (the random seed at launch; it moves on with the virtual seconds), "
      "--now\n"
      "the fake local clock the lives and rewards read. A script runs at most 24 h of virtual\n"
      "time and 100000 commands. Exit 0, 1 when an expect failed, 2 when a command could not be\n"
      "done.\n\ncommands:\n");
  for (const auto& c : drive::Session::commandHelp())
    std::printf("  %s\n      %s\n", c.first.c_str(), c.second.c_str());
}

struct ScriptLine {
  int number;
  std::string command;  // without its comment, trimmed
};

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The line without its comment: a "#" outside quotes ends it.
std::string stripComment(const std::string& line, std::string* comment) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '\\' && i + 1 < line.size()) {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      if (comment) *comment = trim(line.substr(i + 1));
      return trim(line.substr(0, i));
    }
  }
  return trim(line);
}

// What the head comments of a script ask for.
struct Head {
  std::map<std::string, std::string> values;  // seed, now, level
  std::vector<std::pair<std::string, std::string>> sims;
  std::vector<std::pair<std::string, std::string>> store;
};

// One head comment; false (with the reason) for a directive that cannot be read. Comments
// that are not directives are fine.
bool readHead(const std::string& comment, int number, Head& head, std::string& error) {
  std::vector<std::string> words;
  std::string why;
  if (!drive::Session::split(comment, words, why) || words.empty()) return true;
  const std::string& key = words[0];
  auto bad = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": \"# " + comment + "\": " + what;
    return false;
  };
  if (key == "seed" || key == "level") {
    if (words.size() != 2) return bad("wants one value");
    head.values[key] = words[1];
  } else if (key == "now") {
    std::string text;
    for (size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
    head.values[key] = text;
  } else if (key == "sim") {
    if (words.size() < 2 || words.size() > 3) return bad("wants sim NAME [VALUE]");
    head.sims.emplace_back(words[1], words.size() == 3 ? words[2] : "");
  } else if (key == "store") {
    if (words.size() != 3) return bad("wants store KEY VALUE");
    head.store.emplace_back(words[1], words[2]);
  }
  return true;
}

// Reads the head comments and the commands. With `toFirstCommand` it stops after the first
// command, so that the rest of a script coming from stdin runs as it arrives (a tester typing,
// or a program that reads each answer before it sends the next command).
bool readScript(std::istream& in, std::vector<ScriptLine>& lines, Head& head, std::string& error,
                int& number, bool toFirstCommand = false) {
  std::string raw;
  bool inHead = true;
  while ((!toFirstCommand || lines.empty()) && std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string comment;
    const std::string command = stripComment(raw, &comment);
    if (command.empty()) {
      if (inHead && !comment.empty() && !readHead(comment, number, head, error)) return false;
      continue;
    }
    inHead = false;
    lines.push_back({number, command});
  }
  return true;
}

}  // namespace

SPROUT_CLI_COMMAND(runDrive, "drive",
                   std::string(kSynopsis) +
                       "   drive the whole app with a script (--help lists the commands)") {
  if (cli::takeFlag(args, "help")) {
    printHelp();
    return 0;
  }
  drive::Options options;
  std::string error, levelText, seedText, nowText, scriptFile;
  bool missing = false;
  if (!cli::takeStorePath(args, options.storeFile, error)) return cli::fail("drive: " + error);
  options.everyFrame = cli::takeFlag(args, "every-frame");
  const bool haveLevel = cli::takeOption(args, "level", levelText, &missing);
  const bool haveSeed = cli::takeOption(args, "seed", seedText, &missing);
  const bool haveNow = cli::takeOption(args, "now", nowText, &missing);
  cli::takeOption(args, "data", options.dataDir, &missing);
  const bool haveScript = cli::takeOption(args, "script", scriptFile, &missing);
  std::map<std::string, std::string> simChoices;
  for (const std::string& synopsis : JavaSim::choiceSynopses()) {
    const std::string name = synopsis.substr(0, synopsis.find(' '));
    std::string value;
    if (name == "silent" && cli::takeFlag(args, "sim-silent")) simChoices[name] = "on";
    if (cli::takeOption(args, "sim-" + name, value, &missing)) simChoices[name] = value;
  }
  if (missing) return cli::fail("drive: an option is missing its value");
  if (!args.empty()) return cli::fail("drive: unexpected argument \"" + args.front() + "\"");
  if (!haveScript || scriptFile.empty()) return cli::fail("drive: --script FILE|- is required");

  std::vector<ScriptLine> lines;
  Head head;
  int number = 0;
  const bool fromStdin = scriptFile == "-";
  if (fromStdin) {
    if (!readScript(std::cin, lines, head, error, number, true))
      return cli::fail("drive: " + error);
  } else {
    std::ifstream in(scriptFile);
    if (!in) return cli::fail("drive: cannot read the script " + scriptFile);
    if (!readScript(in, lines, head, error, number))
      return cli::fail("drive: " + scriptFile + " " + error);
  }
  // The command line wins over the script's head.
  auto pick = [&](bool given, const std::string& fromArgs, const char* key, std::string& out) {
    if (given) {
      out = fromArgs;
      return true;
    }
    auto it = head.values.find(key);
    if (it == head.values.end()) return false;
    out = it->second;
    return true;
  };
  std::string text;
  if (pick(haveLevel, levelText, "level", text) &&
      (!cli::parseInt(text, options.level) || options.level < 1 ||
       options.level > CheckPointScene::kLevelCount))
    return cli::fail("drive: the level must be a level number 1.." +
                     std::to_string(CheckPointScene::kLevelCount) + ", not \"" + text + "\"");
  if (pick(haveSeed, seedText, "seed", text)) {
    int seed = 0;
    if (!cli::parseInt(text, seed)) return cli::fail("drive: the seed must be an integer");
    options.seedGiven = true;
    options.seed = seed;
  }
  if (pick(haveNow, nowText, "now", text)) {
    if (!engine::parseCalendarTime(text, options.now))
      return cli::fail("drive: the clock wants a real local time \"YYYY-MM-DD hh:mm:ss\", not \"" +
                       text + "\"");
    options.nowGiven = true;
  }
  for (const auto& s : head.sims)
    if (!simChoices.count(s.first) && !JavaSim::applyChoice(s.first, s.second, options.sim))
      return cli::fail("drive: the script's \"# sim " + s.first + " " + s.second +
                       "\" is not understood");
  for (const auto& s : simChoices)
    if (!JavaSim::applyChoice(s.first, s.second, options.sim))
      return cli::fail("drive: --sim-" + s.first + " " + s.second + " is not understood");
  options.storeValues = head.store;

  drive::Session session;
  if (!session.start(options, error)) return cli::fail("drive: " + error);
  bool undone = false, expectFailed = false;
  std::string raw;
  for (size_t i = 0;; ++i) {
    if (i == lines.size()) {
      // stdin: the next command once it has come (comments and blank lines print nothing)
      if (!fromStdin) break;
      std::string command;
      while (command.empty() && std::getline(std::cin, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        command = stripComment(raw, nullptr);
      }
      if (command.empty()) break;
      lines.push_back({number, command});
    }
    const ScriptLine& l = lines[i];
    const drive::Line line = session.run(l.command, l.number);
    const std::string out = line.text();
    std::fputs(out.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (line.expectFailed)
      expectFailed = true;
    else if (!line.ok)
      undone = true;
    if (line.stop) break;
  }
  return undone ? 2 : expectFailed ? 1 : 0;
}

// The desktop program's command line: a flag the game or the simulated Java side cannot use
// stops it with the usage text and status 2, naming the flag, before anything starts.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

// Starts the built desktop program headless as a child process and judges it by its exit status
// and by what it wrote to stdout and stderr. runProgram puts together the arguments and the
// environment, waits for the child and returns an Outcome, which the tests compare with a refusal,
// a good run or a line of statistics. Both tests make a temporary folder that holds the program's
// data and the two output files, so the runs within one test must follow one another.
extern char** environ;

namespace {

struct Outcome {
  // Stays -1 when the program could not be started, which matches neither the 2 of a refusal nor
  // the 0 of a good run.
  int code = -1;
  std::string err;
  std::string out;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome runProgram(const std::vector<std::string>& flags, const std::string& dir) {
  std::vector<std::string> args = {SPROUT_DESKTOP_PROGRAM, "--headless", "--after", "0.2"};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not grow or change between here and
  // the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own data folder: the run writes no player's progress.
  std::vector<std::string> env = {"SPROUT_DATA_DIR=" + dir, "SPROUT_LOG=quiet"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // SPROUT_ variables of the calling shell are dropped, so they neither steer the run nor stand
    // beside the two set above.
    if (entry.rfind("SPROUT_", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errPath = dir + "/stderr", outPath = dir + "/stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With files instead of pipes the child cannot block on a full pipe while the parent sits in
  // waitpid. O_TRUNC clears what an earlier run in the same folder left.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  Outcome r;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus the signal's number: signal 11 reads as 139, so a
  // crash does not pass for a refusal's 2.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = readFile(errPath);
  r.out = readFile(outPath);
  return r;
}

}  // namespace

TEST(DesktopFlags, LevelsOutsideTheCatalogueAndBadSimulationChoicesAreRefused) {
  test_support::TempDir dir("sprout-desktop");
  const struct {
    std::vector<std::string> flags;
    const char* says;  // part of the first line
  } refused[] = {
      {{"--level", "121"}, "--level 121: there is no such level"},
      {{"--level=9999"}, "--level 9999"},
      {{"--level", "0"}, "--level wants a level number, not \"0\""},
      {{"--level", "-1"}, "not \"-1\""},
      {{"--sim-delay=-5"}, "--sim-delay wants SECONDS, not \"-5\""},
      {{"--sim-delay=nan"}, "not \"nan\""},
      {{"--sim-delay=1e9"}, "not \"1e9\""},
      {{"--sim-video=bogus"}, "--sim-video wants ok|none|skip, not \"bogus\""},
      {{"--sim-purchase="}, "--sim-purchase wants ok|fail|cancel"},
      {{"--sim-video"}, "--sim-video needs a value"},
      {{"--sim-colour=red"}, "unknown flag --sim-colour=red"},
  };
  for (const auto& c : refused) {
    const Outcome r = runProgram(c.flags, dir.path());
    EXPECT_EQ(r.code, 2) << c.flags[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.flags[0] << ": " << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
  // What it takes it runs with.
  const Outcome good = runProgram(
      {"--level", "120", "--sim-delay=0.5", "--sim-video=none", "--sim-silent"}, dir.path());
  EXPECT_EQ(good.code, 0) << good.err;
}

TEST(DesktopFlags, StatsEndWithOneLineOfFrameTimesAndPeakMemory) {
  test_support::TempDir dir("sprout-desktop");
  const Outcome r = runProgram({"--stats"}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  // 0.2 s of frames of 1/60 s: twelve of them at least, each drawn and timed.
  int frames = 0;
  double median = -1, p95 = -1, p99 = -1, rss = -1;
  // sscanf stops at the first mismatch, so a count of 5 means the wording held up to the last
  // number.
  ASSERT_EQ(std::sscanf(r.out.c_str(),
                        "stats: %d frames, frame time median %lf ms, 95th %lf ms, 99th %lf ms; "
                        "peak RSS %lf MiB",
                        &frames, &median, &p95, &p99, &rss),
            5)
      << r.out;
  EXPECT_GE(frames, 12);
  EXPECT_GE(median, 0);
  EXPECT_LE(median, p95);
  EXPECT_LE(p95, p99);
  EXPECT_GT(rss, 1);
  // One line, nothing else on stdout.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

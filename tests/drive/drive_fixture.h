#pragma once
// Runs the built sprout-cli (its path comes from the build) in a folder of the test's own and
// reads its JSON lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/emulator.h"

extern char** environ;

namespace drive_test {

struct JsonDeleter {
  void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonDeleter>;

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  int code = -1;
  std::string out, err;
  std::vector<Json> lines;  // stdout, one JSON object a line
  // The line of a script's line number (null when there is none).
  json_t* line(int n) const {
    for (const Json& l : lines)
      if (json_integer_value(json_object_get(l.get(), "n")) == n) return l.get();
    return nullptr;
  }
};

inline json_t* member(json_t* object, const char* name) { return json_object_get(object, name); }
inline bool okOf(json_t* line) { return json_is_true(json_object_get(line, "ok")); }
inline std::string textOf(json_t* value) {
  return json_is_string(value) ? json_string_value(value) : std::string();
}

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sprout-drive-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
    return path(name);
  }

  // Starts sprout-cli with the arguments and `env` changes ("NAME=value"); stdout and stderr
  // go to files of the test's folder. The pid, or -1 (a failure is recorded).
  pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argStore = test_emulator::argv(SPROUT_CLI);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      bool replaced = false;
      for (const auto& change : env) replaced |= nameOf(change) == nameOf(*e);
      if (!replaced) envStore.emplace_back(*e);
    }
    for (const auto& change : env) envStore.push_back(change);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, path("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << SPROUT_CLI << " (is it built?)";
      return -1;
    }
    return pid;
  }

  Result finish(pid_t pid) {
    Result r;
    if (pid < 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(path("stdout"));
    r.err = slurp(path("stderr"));
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] != '{') continue;  // --help and the like
      json_error_t error;
      json_t* j = json_loads(line.c_str(), 0, &error);
      EXPECT_NE(j, nullptr) << "not JSON: " << line;
      if (j) r.lines.emplace_back(j);
    }
    return r;
  }

  Result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return finish(spawn(args, env));
  }

  // sprout-cli drive with the script file at `scriptPath` (and more options before it).
  Result driveFile(const std::string& scriptPath, std::vector<std::string> options = {}) {
    options.insert(options.begin(), "drive");
    options.push_back("--script");
    options.push_back(scriptPath);
    return run(options);
  }

  // sprout-cli drive with the script (and more options).
  Result drive(const std::string& script, std::vector<std::string> options = {}) {
    return driveFile(write("script.txt", script), std::move(options));
  }

  std::string dir_;
};

}  // namespace drive_test

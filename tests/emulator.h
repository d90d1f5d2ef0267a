// Starting a program built with the tests (sprout-cli). In a cross build (tools/cross/arm64.sh)
// the test programs run under an emulator, and so must the programs they start: the machine
// running the tests cannot execute them by itself. SPROUT_TEST_EMULATOR names the emulator
// there and is empty in a native build.
#pragma once

#include <string>
#include <vector>

#ifndef SPROUT_TEST_EMULATOR
#define SPROUT_TEST_EMULATOR ""
#endif

namespace test_emulator {

// The shell command that runs `program`.
inline std::string command(const std::string& program) {
  const std::string emulator = SPROUT_TEST_EMULATOR;
  return emulator.empty() ? program : emulator + " " + program;
}

// The argument vector that runs `program`: the emulator first when there is one.
inline std::vector<std::string> argv(const std::string& program) {
  const std::string emulator = SPROUT_TEST_EMULATOR;
  if (emulator.empty()) return {program};
  return {emulator, program};
}

}  // namespace test_emulator

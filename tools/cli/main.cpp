// sprout-cli: runs one registered subcommand (see cli.h).
#include <cstdio>
#include <string>

#include "tools/cli/cli.h"

namespace {

void printUsage(FILE* out) {
  std::fprintf(out, "usage: sprout-cli COMMAND [ARGS...]\n\ncommands:\n");
  for (const cli::Command* command : cli::allCommands())
    std::fprintf(out, "  %s\n", command->usage.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is the program, so a count below 2 means no command was given: usage goes to stderr
  // with status 2, while a requested help prints to stdout and returns 0.
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(stdout);
    return 0;
  }
  const cli::Command* command = cli::findCommand(name);
  if (!command) {
    printUsage(stderr);
    return cli::fail("unknown command \"" + name + "\"");
  }
  // Only the words after the command name are passed on; with argc 2 the range is empty.
  cli::Args args(argv + 2, argv + argc);
  return command->run(args);
}

#pragma once
// sprout-cli's subcommand table.
//
// Each subcommand lives in a file of its own under tools/cli/ and registers itself at start-up:
//
//   SPROUT_CLI_COMMAND(runShow, "show", "show LEVEL [--out FILE]   draw a level to a PNG") {
//     ...            // args holds everything after the subcommand's name
//     return 0;
//   }
//
// Exit codes: 0 success, 2 bad usage or bad input (the message goes to stderr through
// cli::fail). A command may use other codes for results of its own and says so in its usage.
#include <functional>
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;
using Handler = std::function<int(Args& args)>;

struct Command {
  std::string name;
  std::string usage;  // one line: synopsis and a short description
  Handler run;
};

// Adds a command to the table; returns true so it can initialise a static. A second command
// of the same name is refused with a message on stderr.
bool registerCommand(Command command);

// The command of that name, or null.
const Command* findCommand(const std::string& name);

// Every command, sorted by name.
std::vector<const Command*> allCommands();

// Prints "sprout-cli: MESSAGE" to stderr and returns 2, the exit code of usage and input errors.
int fail(const std::string& message);

// Removes "--name VALUE" (or "--name=VALUE") from args and stores VALUE. Returns false when the
// option is absent. A trailing "--name" without a value sets *missingValue (when given).
bool takeOption(Args& args, const std::string& name, std::string& value,
                bool* missingValue = nullptr);

// Removes a bare flag "--name"; true when it was present.
bool takeFlag(Args& args, const std::string& name);

// Parses a whole decimal int (optional sign, no trailing text, in range).
bool parseInt(const std::string& text, int& out);

}  // namespace cli

#define SPROUT_CLI_COMMAND(fn, name, usage)                                          \
  static int fn(::cli::Args& args);                                                  \
  static const bool fn##_registered_ = ::cli::registerCommand({name, usage, &fn});   \
  static int fn(::cli::Args& args)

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
#include <utility>
#include <vector>

#include "engine/core/value.h"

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

// Removes "--store FILE" from args into path ("" when absent). False (with the reason) when
// the option is there without a FILE.
bool takeStorePath(Args& args, std::string& path, std::string& error);

// Points the settings store at path, or leaves it on the desktop game's own store when path
// is "". With mustExist a missing file is an error rather than a new empty store.
bool openStore(const std::string& path, bool mustExist, std::string& error);

// Every key of the store file at path, for commands that only look: read from a private copy
// (SettingsStore::readFile), so the file is never created, repaired or moved aside. False
// with the reason for a damaged or unopenable file, and for a missing one unless
// missingIsEmpty (nothing saved yet).
bool readStoreFile(const std::string& path, engine::ValueMap& keys, std::string& error,
                   bool missingIsEmpty = false);

// JSON text of a value (maps become objects with sorted keys), and of an object whose
// members keep the given order. Indented by two spaces, no trailing newline.
std::string toJson(const engine::Value& value);
std::string toJsonObject(const std::vector<std::pair<std::string, engine::Value>>& members);

}  // namespace cli

#define SPROUT_CLI_COMMAND(fn, name, usage)                                        \
  static int fn(::cli::Args& args);                                                \
  static const bool fn##_registered_ = ::cli::registerCommand({name, usage, &fn}); \
  static int fn(::cli::Args& args)

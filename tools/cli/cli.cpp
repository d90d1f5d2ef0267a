#include "tools/cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace cli {
namespace {

// Function-local so registrations from other files' static initialisers always find it built.
std::map<std::string, Command>& table() {
  static std::map<std::string, Command> commands;
  return commands;
}

}  // namespace

bool registerCommand(Command command) {
  auto& commands = table();
  if (commands.count(command.name)) {
    std::fprintf(stderr, "sprout-cli: command \"%s\" registered twice; keeping the first\n",
                 command.name.c_str());
    return true;
  }
  std::string name = command.name;
  commands.emplace(std::move(name), std::move(command));
  return true;
}

const Command* findCommand(const std::string& name) {
  auto& commands = table();
  auto it = commands.find(name);
  return it == commands.end() ? nullptr : &it->second;
}

std::vector<const Command*> allCommands() {
  std::vector<const Command*> out;
  for (const auto& entry : table()) out.push_back(&entry.second);
  return out;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "sprout-cli: %s\n", message.c_str());
  return 2;
}

bool takeOption(Args& args, const std::string& name, std::string& value, bool* missingValue) {
  const std::string flag = "--" + name;
  const std::string prefix = flag + "=";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      if (i + 1 >= args.size()) {
        if (missingValue) *missingValue = true;
        args.erase(args.begin() + static_cast<long>(i));
        return false;
      }
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
    if (args[i].compare(0, prefix.size(), prefix) == 0) {
      value = args[i].substr(prefix.size());
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool takeFlag(Args& args, const std::string& name) {
  auto it = std::find(args.begin(), args.end(), "--" + name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

bool parseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (errno != 0 || end == begin || *end != '\0') return false;
  if (v < INT_MIN || v > INT_MAX) return false;
  // strtoll accepts leading blanks; a value on the command line should not.
  if (text[0] == ' ' || text[0] == '\t') return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace cli

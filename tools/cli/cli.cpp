/*
 * Keeps the table that maps a subcommand's name to its handler, and gives the handlers shared help
 * with arguments, settings stores and JSON output. Registration fills the table during static
 * initialisation, and lookups then hand out pointers into it. The argument helpers remove what
 * they recognise from args, so whatever is left at the end is something the command did not
 * expect. Store helpers report failure through a bool and an error text, which the caller can pass
 * to fail for the exit code.
 */
#include "tools/cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <jansson.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/io/settings_store.h"

namespace cli {
namespace {

// Function-local so registrations from other files' static initialisers always find it built.
std::map<std::string, Command>& table() {
  // Map nodes do not move when others are added, so the Command pointers handed out below stay
  // valid; iteration is in name order.
  static std::map<std::string, Command> commands;
  return commands;
}

}  // namespace

bool registerCommand(Command command) {
  auto& commands = table();
  if (commands.count(command.name)) {
    std::fprintf(stderr, "sprout-cli: command \"%s\" registered twice; keeping the first\n",
                 command.name.c_str());
    // True even for a duplicate: the result only initialises a static, and the first entry stays
    // in place.
    return true;
  }
  // The key is copied out first, so that it does not depend on command once that has been moved
  // from.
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
  // A message may quote what a file held: it is printed as log lines are (engine/core/log.h).
  std::fprintf(stderr, "sprout-cli: %s\n", engine::escapeForLog(message).c_str());
  return 2;
}

// Takes the first occurrence only; a repeated option stays in args for the caller's check on
// leftovers. missingValue is set but never cleared, so one flag can gather the outcome of several
// calls.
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
    // "--name=" counts as given, with an empty value, and returns true.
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

// out is written only on success, so a caller's default survives bad text.
bool parseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  // For "12x" end stops at the x, so the text is refused; for "12" it reaches the terminator.
  if (errno != 0 || end == begin || *end != '\0') return false;
  if (v < INT_MIN || v > INT_MAX) return false;
  // strtoll accepts leading blanks; a value on the command line should not.
  if (text[0] == ' ' || text[0] == '\t') return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace cli

// ---- store selection and JSON ------------------------------------------------------------

namespace cli {

bool takeStorePath(Args& args, std::string& path, std::string& error) {
  path.clear();
  bool missingValue = false;
  const bool given = takeOption(args, "store", path, &missingValue);
  // Catches both a trailing "--store" and an empty "--store=", since an empty path means the
  // default store to openStore.
  if (missingValue || (given && path.empty())) {
    error = "--store needs a FILE";
    return false;
  }
  return true;
}

bool openStore(const std::string& path, bool mustExist, std::string& error) {
  if (path.empty()) return true;  // the game's own store, opened on first use
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    error = "not a store file: " + path;
    return false;
  }
  // Checked before open, which would otherwise start a new empty store there.
  if (mustExist && !exists) {
    error = "no store at " + path;
    return false;
  }
  if (!engine::SettingsStore::getInstance().open(path)) {
    error = "cannot open the store at " + path;
    return false;
  }
  return true;
}

bool readStoreFile(const std::string& path, engine::ValueMap& keys, std::string& error,
                   bool missingIsEmpty) {
  using State = engine::SettingsStore::FileState;
  std::string why;
  switch (engine::SettingsStore::readFile(path, keys, &why)) {
    case State::Read:
      return true;
    case State::Missing:
      if (missingIsEmpty) return true;
      error = "no store at " + path;
      return false;
    case State::Damaged:
      error = "the store at " + path + " is damaged (" + why + "); it was left as it is";
      return false;
    // Leaves the switch for the shared message below.
    case State::CannotOpen:
      break;
  }
  error = "the store at " + path + " cannot be opened (" + why + ")";
  return false;
}

namespace {

// Returns a new reference that the caller must release or hand on; nested values are converted by
// recursion.
json_t* toJansson(const engine::Value& value) {
  using Type = engine::Value::Type;
  switch (value.type()) {
    case Type::Null:
      return json_null();
    case Type::Bool:
      return json_boolean(value.asBool());
    case Type::Int:
      return json_integer(value.asInt64());
    case Type::Float:
      return json_real(value.asDouble());
    case Type::String: {
      const std::string text = value.asString();
      // The explicit length keeps text after an embedded zero byte.
      json_t* s = json_stringn(text.data(), text.size());
      return s ? s : json_null();  // not UTF-8: nothing a caller could read back
    }
    case Type::Vector: {
      json_t* array = json_array();
      // The _new calls take over the item's reference, so nothing is released here.
      for (const auto& item : value.asVector()) json_array_append_new(array, toJansson(item));
      return array;
    }
    case Type::Map: {
      json_t* object = json_object();
      for (const auto& entry : value.asMap())
        json_object_set_new(object, entry.first.c_str(), toJansson(entry.second));
      return object;
    }
  }
  return json_null();
}

// Consumes the caller's reference to json.
std::string dump(json_t* json) {
  // JSON_ENCODE_ANY allows a bare number or string at the top level. Nine significant digits are
  // enough to tell any two floats apart.
  char* text = json_dumps(json, JSON_INDENT(2) | JSON_ENCODE_ANY | JSON_REAL_PRECISION(9));
  std::string out = text ? text : "null";
  std::free(text);
  json_decref(json);
  return out;
}

}  // namespace

std::string toJson(const engine::Value& value) { return dump(toJansson(value)); }

// A name given twice yields one member holding the later value.
std::string toJsonObject(const std::vector<std::pair<std::string, engine::Value>>& members) {
  json_t* object = json_object();
  for (const auto& member : members)
    json_object_set_new(object, member.first.c_str(), toJansson(member.second));
  return dump(object);
}

}  // namespace cli

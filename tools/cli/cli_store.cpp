// sprout-cli store: look at and edit the player's saved progress.
//   sprout-cli store [--store FILE] list          every key and value, as a JSON object
//   sprout-cli store [--store FILE] get KEY       one value as JSON
//   sprout-cli store [--store FILE] set KEY VALUE an int, or a bool for "true"/"false"
// Without --store it works on the desktop game's own store. set creates a store when FILE
// does not exist yet; list and get only look: they read a private copy of the file, so they
// never create, repair or move aside a store, and a damaged or unopenable one is reported on
// stderr with exit status 2 and left exactly as it was (the game itself salvages what it can
// when it next opens it).
#include <cstdio>

#include "engine/io/settings_store.h"
#include "tools/cli/cli.h"

namespace {

constexpr const char* kUsage =
    "usage: sprout-cli store [--store FILE] list | get KEY | set KEY VALUE";

// The keys of the store at path (the game's own one when empty, which may not exist yet).
bool readKeys(const std::string& given, engine::ValueMap& keys, int& status) {
  const std::string path = given.empty() ? engine::SettingsStore::getInstance().path() : given;
  std::string error;
  if (cli::readStoreFile(path, keys, error, given.empty())) return true;
  status = cli::fail(error);
  return false;
}

int storeList(const std::string& path, const cli::Args& args) {
  if (!args.empty()) return cli::fail("store list takes no arguments");
  engine::ValueMap keys;
  int status = 0;
  if (!readKeys(path, keys, status)) return status;
  std::printf("%s\n", cli::toJson(engine::Value(keys)).c_str());
  return 0;
}

int storeGet(const std::string& path, const cli::Args& args) {
  if (args.size() != 1) return cli::fail("usage: sprout-cli store [--store FILE] get KEY");
  engine::ValueMap all;
  int status = 0;
  if (!readKeys(path, all, status)) return status;
  auto it = all.find(args[0]);
  if (it == all.end()) return cli::fail("no key \"" + args[0] + "\" in the store");
  std::printf("%s\n", cli::toJson(it->second).c_str());
  return 0;
}

int storeSet(const cli::Args& args) {
  if (args.size() != 2) return cli::fail("usage: sprout-cli store [--store FILE] set KEY VALUE");
  const std::string& key = args[0];
  const std::string& text = args[1];
  if (key.empty()) return cli::fail("the key must not be empty");
  auto& store = engine::SettingsStore::getInstance();
  int number = 0;
  if (text == "true" || text == "false") {
    store.setBoolForKey(key, text == "true");
  } else if (cli::parseInt(text, number)) {
    store.setIntegerForKey(key, number);
  } else {
    return cli::fail("VALUE must be a 32-bit integer, \"true\" or \"false\", not \"" + text + "\"");
  }
  store.flush();
  return 0;
}

}  // namespace

SPROUT_CLI_COMMAND(
    runStore, "store",
    "store [--store FILE] list | get KEY | set KEY VALUE   read or edit saved progress") {
  std::string path, error;
  if (!cli::takeStorePath(args, path, error)) return cli::fail(error);
  if (args.empty()) return cli::fail(kUsage);
  const std::string action = args[0];
  const cli::Args rest(args.begin() + 1, args.end());
  if (action != "list" && action != "get" && action != "set")
    return cli::fail("unknown store action \"" + action + "\"; " + kUsage);
  if (action == "list") return storeList(path, rest);
  if (action == "get") return storeGet(path, rest);
  if (!cli::openStore(path, false, error)) return cli::fail(error);
  return storeSet(rest);
}

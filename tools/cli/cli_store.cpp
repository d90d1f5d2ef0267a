// sprout-cli store: look at and edit the player's saved progress.
//   sprout-cli store [--store FILE] list          every key and value, as a JSON object
//   sprout-cli store [--store FILE] get KEY       one value as JSON
//   sprout-cli store [--store FILE] set KEY VALUE an int, or a bool for "true"/"false"
// Without --store it works on the desktop game's own store. list and get never create a
// store; set creates one when FILE does not exist yet.
#include <cstdio>

#include "engine/io/settings_store.h"
#include "tools/cli/cli.h"

namespace {

constexpr const char* kUsage =
    "usage: sprout-cli store [--store FILE] list | get KEY | set KEY VALUE";

int storeList(const cli::Args& args) {
  if (!args.empty()) return cli::fail("store list takes no arguments");
  engine::Value all(engine::SettingsStore::getInstance().allKeys());
  std::printf("%s\n", cli::toJson(all).c_str());
  return 0;
}

int storeGet(const cli::Args& args) {
  if (args.size() != 1) return cli::fail("usage: sprout-cli store [--store FILE] get KEY");
  const engine::ValueMap all = engine::SettingsStore::getInstance().allKeys();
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
  if (!cli::openStore(path, action != "set", error)) return cli::fail(error);
  if (action == "list") return storeList(rest);
  if (action == "get") return storeGet(rest);
  return storeSet(rest);
}

// sprout-cli show: loads a level exactly as the game does (the real game scene in the
// headless harness) and prints the board.
//
//   sprout-cli show --level N [--seed S] [--data DIR] [--store FILE] [--text]
//                   [--png FILE [--after SECONDS]] [--boosters catalyst,bomb,cross]
//
// --seed S sets the platform clock to S before the game scene is created (the scene seeds
// the board's random generator from the clock), so one seed always gives one board.
// --data DIR puts a folder in front of the asset roots: a designer's "maps/level<N>.tmx"
// and "target.plist" there are used instead of the shipped ones. --store FILE reads the
// player's settings (gold, switches) from that store instead of the game's own, from a
// private copy: the file is never written, and a missing one is a player with no progress
// yet. --png FILE
// also draws the scene off-screen (800 x 1280) after SECONDS (default 0.5) and writes it.
// --boosters starts the level as if those boosters had been chosen in the level start dialog;
// the JSON then ends with "boosters", the cell each one landed on (the text grid shows them
// as their piece codes: 7 and 8 last digits for bombs and crosses, 9 the catalyst).
#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/board_state.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "tools/cli/cli.h"
#include "tools/cli/play_moves.h"

SPROUT_CLI_COMMAND(
    runShow, "show",
    "show --level N [--seed S] [--data DIR] [--store FILE] [--text] [--png FILE "
    "[--after S]] [--boosters catalyst,bomb,cross]   print a level's starting board") {
  std::string levelText, seedText, dataDir, storeFile, pngFile, afterText, boostersText, error;
  bool missing = false;
  const bool text = cli::takeFlag(args, "text");
  if (!cli::takeOption(args, "level", levelText, &missing))
    return cli::fail("show: --level N is required");
  cli::takeOption(args, "seed", seedText, &missing);
  cli::takeOption(args, "data", dataDir, &missing);
  cli::takeOption(args, "store", storeFile, &missing);
  cli::takeOption(args, "png", pngFile, &missing);
  cli::takeOption(args, "after", afterText, &missing);
  const bool haveBoosters = cli::takeOption(args, "boosters", boostersText, &missing);
  if (missing) return cli::fail("show: an option is missing its value");
  if (!args.empty()) return cli::fail("show: unexpected argument \"" + args.front() + "\"");
  int level = 0;
  if (!cli::parseInt(levelText, level) || level < 1 || level > CheckPointScene::kLevelCount)
    return cli::fail("show: --level must be a level number 1.." +
                     std::to_string(CheckPointScene::kLevelCount));
  int seed = 0;
  if (!seedText.empty() && !cli::parseInt(seedText, seed))
    return cli::fail("show: --seed must be an integer");
  if (haveBoosters && !play_moves::chooseBoosters(boostersText, error))
    return cli::fail("show: --boosters " + error);

  if (!dataDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec))
      return cli::fail("show: --data " + dataDir + " is not a folder");
    engine::FileUtils::getInstance().addResourceRootFront(dataDir);
  }
  if (!storeFile.empty()) {
    // The player's progress as it is (none yet when there is no file), kept in memory:
    // showing a board writes nothing back.
    engine::ValueMap keys;
    if (!cli::readStoreFile(storeFile, keys, error, true)) return cli::fail("show: " + error);
    engine::SettingsStore::getInstance().openInMemory(keys);
  }
  double after = 0.5;
  if (!afterText.empty()) {
    char* end = nullptr;
    after = std::strtod(afterText.c_str(), &end);
    if (end == afterText.c_str() || *end || !(after >= 0 && after <= 600))
      return cli::fail("show: --after must be a number of seconds 0..600");
  }
  engine::Harness harness;
  std::unique_ptr<engine::SdlRenderer> renderer;
  if (!pngFile.empty()) {
    renderer = engine::SdlRenderer::createOffscreen(800, 1280);
    if (!renderer) return cli::fail("show: cannot draw off-screen");
    harness.director().setRenderer(renderer.get());
  }
  if (!seedText.empty()) harness.clock().setNow(static_cast<std::time_t>(seed));
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();

  if (!CheckPointScene::getLevel(level))
    return cli::fail(
        "show: level " + std::to_string(level) + " has no usable entry in " +
        engine::FileUtils::getInstance().fullPathForFilename(CheckPointScene::kCatalogueFile) +
        " (see the log line above)");
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  if (!scene)
    return cli::fail("show: level " + std::to_string(level) +
                     " cannot be loaded (see the log line above)");
  harness.runScene(scene);
  if (renderer) {
    harness.advance(after);
    const bool saved = renderer->saveScreenshot(pngFile);
    harness.director().setRenderer(nullptr);
    if (!saved) return cli::fail("show: cannot write " + pngFile);
  }
  std::string out = text ? board_state::toText() : board_state::toJson(false);
  if (!text && haveBoosters) {
    json_error_t err;
    json_t* root = json_loads(out.c_str(), 0, &err);
    if (json_is_object(root)) {
      json_object_set_new(root, "boosters", play_moves::boosterCells());
      if (char* dumped = json_dumps(root, JSON_COMPACT | JSON_PRESERVE_ORDER)) {
        out = dumped;
        std::free(dumped);
      }
    }
    json_decref(root);
  }
  std::fputs(out.c_str(), stdout);
  if (!text) std::fputc('\n', stdout);
  return 0;
}

// sprout-cli play: plays swaps on a level through the game's own touch handlers (the real
// game scene in the headless harness) and prints the board after each.
//
//   sprout-cli play --level N [--seed S] [--data DIR] [--store FILE] [--every-frame]
//                   [--boosters catalyst,bomb,cross] --moves "r,c,d;hammer r,c;..."
//
// Each swap is a row and column of the board (row 0 at the bottom) and a direction of
// "wasd" (w up, a left, s down, d right). It is played as a finger would: a touch begins on
// the cell's centre, moves 40 units in the direction over four frames (a vertical drag
// drifts 2 units sideways, as a real finger does: a move event without any horizontal
// offset is ignored by the board), and ends. An item move "hammer r,c" (or wand, jar, torch)
// taps the item's bar icon and then the cell; it is refused, without a touch, when the item
// is locked on the level or out of stock. Virtual time then runs until the board is at
// rest: touches are allowed again, or the out-of-moves offer is open, or after a win the
// bonus and the final explosion are over (the celebration opens); at most 600 s.
//
// Before the first move virtual time runs until the level's start-up overlays are gone and
// touches are allowed (at most 30 s). A newcomer guide is played through as a player would:
// before the first move and after each one, every panel's continue button
// ("btn/contitnue.png"), the thief's introduction (a tap on its panel) and a tip board's play
// button ("btn/play_01.png") are tapped, one tap each, until the guide waits for a move (or for
// its item: an item move uses it); the printed board is the one after those taps. Output: one JSON object per line per move, with the
// members of `show` followed by "move" (its index from 1), "item" (for an item move),
// "accepted" (false when the swap was refused or swung back, or the item was not spent),
// "reason" (why an item was refused), "sounds" (the sound files played for this move, in
// order), "reshuffled" (the board was reshuffled after this move), "cascades" (the move's
// cascade count) and "state", the level's phase: "playing", "out_of_moves" (the offer is
// open), "won" (the win is decided; the bonus runs), "celebrating" or "ended"; see
// play_moves.h. --boosters starts the level as if those boosters had been chosen in the level
// start dialog; the first line then also has "boosters": the cell each one landed on.
//
// --seed, --data as for show. The settings store is a fresh temporary one, removed at the
// end, unless --store FILE names one (a player's progress, e.g. guides already seen).
// Virtual time runs on the harness's fast clock, which skips the frames in which nothing can
// be seen and plays the same game; --every-frame steps every 1/60 s frame instead.
#include <jansson.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/board_state.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "tools/bot/touch_play.h"
#include "tools/cli/cli.h"
#include "tools/cli/play_moves.h"
#include "tools/cli/temp_folder.h"

namespace {

constexpr double kStartupLimit = 30.0;  // seconds of virtual time

// A folder of its own for the settings store, removed with this object (or on Ctrl-C).
class TempStore {
 public:
  bool create() {
    return folder_.create("sprout-play") &&
           engine::SettingsStore::getInstance().open(folder_.dir() + "/settings.db");
  }
  ~TempStore() {
    if (!folder_.dir().empty()) engine::SettingsStore::getInstance().close();
  }

 private:
  cli::TempFolder folder_;
};

}  // namespace

SPROUT_CLI_COMMAND(
    runPlay, "play",
    "play --level N [--seed S] [--data DIR] [--store FILE] [--every-frame] [--boosters "
    "catalyst,bomb,cross] --moves \"r,c,d;hammer r,c;...\"   play swaps and items "
    "through the touch handlers") {
  std::string levelText, seedText, dataDir, movesText, storeFile, boostersText, error;
  bool missing = false;
  if (cli::takeFlag(args, "help")) {
    std::printf(
        "usage: sprout-cli play --level N [--seed S] [--data DIR] [--store FILE] [--every-frame]\n"
        "                       [--boosters catalyst,bomb,cross] --moves \"r,c,d;hammer r,c;...\"\n\n"
        "Plays moves on a level through the game scene's own touch handlers, one JSON line per\n"
        "move. A swap is a row and column (row 0 at the bottom) and a direction of wasd (w up, a\n"
        "left, s down, d right), dragged 40 units from the cell's centre as a finger would; an\n"
        "item move \"hammer r,c\" (or wand, jar, torch) taps the item's bar icon, then the cell.\n"
        "After each move virtual time runs until the board is at rest. Each line holds the board\n"
        "(as show prints it), \"move\", \"item\", \"accepted\", \"reason\", \"sounds\", "
        "\"reshuffled\",\n"
        "\"cascades\" and \"state\" (playing, out_of_moves, won, celebrating, ended).\n\n"
        "Newcomer guides are played as a player would: before the first move and after each one\n"
        "every continue button of a guide's panel (\"btn/contitnue.png\"), the thief's "
        "introduction\n"
        "(a tap on its panel) and a tip board's play button (\"btn/play_01.png\") are tapped, one\n"
        "tap each, until the guide waits for a move; during a guide step only the move it shows\n"
        "is accepted (an item tip's item move on the cell its hands point at).\n\n"
        "--seed S      seeds the game (default: the harness clock)\n"
        "--data DIR    a folder of maps and catalogue in front of the shipped ones\n"
        "--store FILE  the progress to play with, e.g. guides already seen (default: a fresh "
        "one)\n"
        "--boosters    start as if these boosters had been chosen before the level\n"
        "--every-frame step every 1/60 s frame instead of the fast clock (same game)\n");
    return 0;
  }
  if (!cli::takeStorePath(args, storeFile, error)) return cli::fail("play: " + error);
  const bool everyFrame = cli::takeFlag(args, "every-frame");
  if (!cli::takeOption(args, "level", levelText, &missing) && !missing)
    return cli::fail("play: --level N is required");
  cli::takeOption(args, "seed", seedText, &missing);
  cli::takeOption(args, "data", dataDir, &missing);
  const bool haveBoosters = cli::takeOption(args, "boosters", boostersText, &missing);
  const bool haveMoves = cli::takeOption(args, "moves", movesText, &missing);
  if (missing) return cli::fail("play: an option is missing its value");
  if (!haveMoves) return cli::fail("play: --moves \"r,c,d;...\" is required");
  if (!args.empty()) return cli::fail("play: unexpected argument \"" + args.front() + "\"");
  int level = 0;
  if (!cli::parseInt(levelText, level) || level < 1 || level > CheckPointScene::kLevelCount)
    return cli::fail("play: --level must be a level number 1.." +
                     std::to_string(CheckPointScene::kLevelCount));
  int seed = 0;
  if (!seedText.empty() && !cli::parseInt(seedText, seed))
    return cli::fail("play: --seed must be an integer");
  std::vector<play_moves::Move> moves;
  if (!play_moves::parseMoves(movesText, moves, error)) return cli::fail("play: " + error);
  if (haveBoosters && !play_moves::chooseBoosters(boostersText, error))
    return cli::fail("play: --boosters " + error);

  if (!dataDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec))
      return cli::fail("play: --data " + dataDir + " is not a folder");
    engine::FileUtils::getInstance().addResourceRootFront(dataDir);
  }
  TempStore tempStore;
  if (storeFile.empty()) {
    if (!tempStore.create()) return cli::fail("play: cannot make a temporary settings store");
  } else if (!cli::openStore(storeFile, false, error)) {
    return cli::fail("play: " + error);
  }

  engine::Harness harness;
  harness.setFastClock(!everyFrame);
  if (!seedText.empty()) harness.clock().setNow(static_cast<std::time_t>(seed));
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
  if (!CheckPointScene::getLevel(level))
    return cli::fail(
        "play: level " + std::to_string(level) + " has no usable entry in " +
        engine::FileUtils::getInstance().fullPathForFilename(CheckPointScene::kCatalogueFile) +
        " (see the log line above)");
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  if (!scene)
    return cli::fail("play: level " + std::to_string(level) +
                     " cannot be loaded (see the log line above)");
  harness.runScene(scene);
  if (!KernelGame::MyKernelGame)
    return cli::fail("play: level " + std::to_string(level) + " has no board");
  for (size_t i = 0; i < moves.size(); ++i) {
    if (!KernelGame::isInsideBoard(moves[i].row, moves[i].col))
      return cli::fail("play: move " + std::to_string(i + 1) + " names row " +
                       std::to_string(moves[i].row) + ", column " + std::to_string(moves[i].col) +
                       ", outside the " + std::to_string(KernelGame::Row_InMap) + " x " +
                       std::to_string(KernelGame::Col_InMap) + " board");
  }

  // The target overlay stays up for delayTime seconds; the guides start when it has gone.
  // The wait for the overlay is a wait of a given length (the fast clock checks a condition
  // only in the frames in which something happens), then the wait for touches.
  harness.advance(KernelGame::delayTime);
  if (!harness.advanceUntil(touch_play::atRest, kStartupLimit - KernelGame::delayTime))
    SPROUT_LOGW(
        "play",
        "level %d: touches are still locked %.0f s after the start; playing the moves anyway",
        level, kStartupLimit);
  // A newcomer guide's panels are tapped through as a player would, before the first move
  // and after each one.
  touch_play::tapThroughGuide(harness, false);

  engine::RecordingAudioBackend& audio = harness.audio();
  audio.clear();
  json_t* boosters = haveBoosters ? play_moves::boosterCells() : nullptr;
  for (size_t i = 0; i < moves.size(); ++i) {
    const play_moves::Outcome outcome = play_moves::play(harness, moves[i]);
    std::vector<std::string> sounds;
    for (const engine::AudioRecord& r : audio.records())
      if (r.kind == engine::AudioEvent::PlayEffect) sounds.push_back(r.file);
    audio.clear();
    touch_play::tapThroughGuide(harness, false);
    audio.clear();  // the guide's taps are not the move's
    json_t* line = play_moves::result(static_cast<int>(i + 1), moves[i], outcome, sounds);
    if (boosters) {
      json_object_set_new(line, "boosters", boosters);
      boosters = nullptr;
    }
    char* text = json_dumps(line, JSON_COMPACT | JSON_PRESERVE_ORDER);
    json_decref(line);
    std::fputs(text ? text : "{}", stdout);
    std::free(text);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  json_decref(boosters);
  return 0;
}

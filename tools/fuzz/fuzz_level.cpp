// ci-runs: 300
//
// A level as the game loads and plays it. The input is read as a recipe rather than as file
// text, so every run gets past the XML: a catalogue entry (type, thief, target, moves, kind
// weights, stars; now and then a field that is not a number at all) and a small tile map (up
// to 9 x 9 cells, sometimes just beyond the 20 x 20 limit, with objects of every range of
// the code table on cells, now and then off the grid or outside the map). Both are written
// as the designer's files, read through CheckPointScene and the game scene's start-up
// (KernelGame::initMap and everything after it), and then up to six swaps from the input are
// played through the touch handlers, each followed by the wait for the board to come to rest.
//
// Replay an input with SPROUT_FUZZ_SHOW=1 set to see the level and the swaps it became.
//
// Whatever the recipe, the game refuses the level with a log line or runs it, and nothing
// crashes, leaks or trips a sanitizer; a board with weights a designer would write (see
// balancedWeights) comes to rest within ten minutes of virtual time after each swap (a board
// that never rests locks the player out).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/io/settings_store.h"
#include "engine/testing/fake_clock.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "tools/bot/touch_play.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

constexpr int kCell = 78;
// Seconds of virtual time after a swap: the longest rest there is, a win with 999 moves left
// (0.15 s a move), and then some.
constexpr double kRestLimit = 600.0;

// A number as the catalogue writes it, or now and then text that is not one.
std::string numberText(FuzzedDataProvider& in, int lo, int hi) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
      return in.ConsumeRandomLengthString(8);
    case 1:
      return std::to_string(in.ConsumeIntegral<int>());
    default:
      return std::to_string(in.ConsumeIntegralInRange(lo, hi));
  }
}

template <class T>
T pick(FuzzedDataProvider& in, const std::vector<T>& values) {
  return values[in.ConsumeIntegralInRange<size_t>(0, values.size() - 1)];
}

std::string colonList(FuzzedDataProvider& in, int count, const std::vector<int>& choices) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ":";
    out += std::to_string(pick(in, choices) +
                          (in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 9)));
  }
  return out;
}

// Kind weights a designer would write for a playable level: four to six kinds of 10..20 (and
// now and then kinds held back behind the ice, the chains or a shape on top of them). With
// three kinds, or one kind far ahead of the others, the random refill keeps lining up for
// minutes on end however the rules are followed (see tools/fuzz/README.md), so only these
// are held to the rule that a board comes to rest.
std::string balancedWeights(FuzzedDataProvider& in) {
  std::vector<int> w(6, 0);
  const int kinds = in.ConsumeIntegralInRange(4, 6);
  for (int k = 0; k < kinds; ++k) w[k] = in.ConsumeIntegralInRange(10, 20);
  for (int k = kinds; k < 6; ++k)
    if (in.ConsumeBool()) w[k] = in.ConsumeIntegralInRange(1, 3) * 100 + in.ConsumeIntegralInRange(5, 20);
  for (int k = 5; k > 0; --k) std::swap(w[k], w[in.ConsumeIntegralInRange(0, k)]);
  std::string out;
  for (int k = 0; k < 6; ++k) out += (k ? ":" : "") + std::to_string(w[k]);
  return out;
}

engine::ValueMap entryFrom(FuzzedDataProvider& in, bool balanced) {
  static const std::vector<int> collectCodes = {0,  1,  2,  3,  4,  5,  6,  16, 26, 36,
                                                46, 56, 60, 65, 70, 71, 80, 86, 90, 100};
  static const std::vector<int> shapeCodes = {10, 17, 20, 27, 30, 37, 40, 47, 50, 57};
  static const std::vector<int> weights = {0, 0, 10, 20, 30, 100, 110, 120, 200, 210, 300, 310};
  engine::ValueMap e;
  const bool collect = in.ConsumeIntegralInRange(0, 3) != 0;
  e["type"] = collect ? std::string("1") : numberText(in, 2, 3);
  e["witch"] = in.ConsumeBool() ? std::string("true") : std::string("false");
  const int n = in.ConsumeIntegralInRange(0, 4);
  e["conditionnumber"] = in.ConsumeIntegralInRange(0, 7) ? std::to_string(n) : numberText(in, -2, 40);
  std::string condition;
  for (int i = 0; i < n; ++i) {
    if (collect) {
      if (i) condition += ",";
      condition += std::to_string(pick(in, collectCodes)) +
                   ":" + std::to_string(in.ConsumeIntegralInRange(0, 30));
    } else {
      if (i) condition += ":";
      condition += std::to_string(pick(in, shapeCodes) +
                                  in.ConsumeIntegralInRange(0, 5));
    }
  }
  e["condition"] = condition;
  // Mostly what levels have, so the runs stay quick; now and then anything.
  e["move"] = in.ConsumeIntegralInRange(0, 3) ? std::to_string(in.ConsumeIntegralInRange(1, 40))
                                              : numberText(in, -3, 1003);
  e["show"] = balanced ? balancedWeights(in) : colonList(in, in.ConsumeIntegralInRange(1, 7), weights);
  e["star"] = numberText(in, 0, 5000) + ":" + numberText(in, 0, 9000) + ":" +
              numberText(in, 0, 20000);
  return e;
}

// A tile map of rows x cols 78-unit cells with one empty layer and the objects of "obj".
std::string mapFrom(FuzzedDataProvider& in, int rows, int cols) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" "
      "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
      std::to_string(cols) + "\" height=\"" + std::to_string(rows) +
      "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
      " <tileset firstgid=\"1\" name=\"cells\" tilewidth=\"78\" tileheight=\"78\" "
      "tilecount=\"1\" columns=\"1\"><image source=\"cell.png\" width=\"78\" "
      "height=\"78\"/></tileset>\n";
  s += " <layer id=\"1\" name=\"board\" width=\"" + std::to_string(cols) + "\" height=\"" +
       std::to_string(rows) + "\"><data encoding=\"csv\">";
  for (int i = 0; i < rows * cols; ++i) s += i ? ",0" : "0";
  s += "</data></layer>\n <objectgroup id=\"2\" name=\"obj\">\n";
  const int objects = in.ConsumeIntegralInRange(0, 48);
  for (int i = 0; i < objects; ++i) {
    int code = 0;
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0:
        code = in.ConsumeIntegralInRange(-2, 0);  // holes
        break;
      case 1:
      case 2:
        code = in.ConsumeIntegralInRange(60, 99);  // stones, ice, chains, covers
        break;
      case 3:
        code = in.ConsumeIntegralInRange(100, 189);  // nothing, guide markers
        break;
      case 4:
        code = in.ConsumeIntegral<int>();
        break;
      default:
        code = in.ConsumeIntegralInRange(0, 5) * 10 + in.ConsumeIntegralInRange(1, 9);
        break;
    }
    const int row = in.ConsumeIntegralInRange(-1, rows);
    const int col = in.ConsumeIntegralInRange(-1, cols);
    // Mostly a tile object on its cell as Tiled writes it; sometimes anywhere near it.
    const bool onGrid = in.ConsumeIntegralInRange(0, 7) != 0;
    const double x = col * kCell + (onGrid ? 0 : in.ConsumeIntegralInRange(-100, 100));
    const double y = (rows - row) * kCell + (onGrid ? 0 : in.ConsumeIntegralInRange(-100, 100));
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "  <object id=\"%d\" name=\"%d\" gid=\"1\" x=\"%g\" y=\"%g\" width=\"78\" "
                  "height=\"78\"/>\n",
                  i + 1, code, x, y);
    s += buf;
  }
  s += " </objectgroup>\n</map>\n";
  return s;
}

void setUp() {
  fuzz::quiet();
  const std::string root = fuzz::scratch() + "/level";
  std::filesystem::create_directories(root + "/maps");
  // The generated art and the shipped level files stay; this run's level 1 comes first.
  engine::FileUtils::getInstance().addResourceRootFront(root);
  engine::SettingsStore::getInstance().openInMemory({});
  engine::Harness& h = fuzz::harness();
  h.setFastClock(true);
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setUp();
    return true;
  }();
  (void)ready;
  FuzzedDataProvider in(data, size);
  const std::string root = fuzz::scratch() + "/level";
  const bool tooBig = in.ConsumeIntegralInRange(0, 31) == 0;
  const int rows = tooBig ? 21 : in.ConsumeIntegralInRange(1, 9);
  const int cols = tooBig ? in.ConsumeIntegralInRange(1, 21) : in.ConsumeIntegralInRange(1, 9);
  const bool balanced = in.ConsumeIntegralInRange(0, 7) != 0;
  engine::ValueMap catalogue;
  catalogue["1"] = entryFrom(in, balanced);
  const std::string plist = engine::writePlist(engine::Value(catalogue));
  const std::string tmx = mapFrom(in, rows, cols);
  fuzz::writeFile(root + "/target.plist", plist);
  fuzz::writeFile(root + "/maps/level1.tmx", tmx);
  CheckPointScene::releaseLevels();
  // Replaying one input with SPROUT_FUZZ_SHOW=1 prints the level it was turned into.
  static const bool show = std::getenv("SPROUT_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "%s\n%s\n", plist.c_str(), tmx.c_str());

  engine::Harness& h = fuzz::harness();
  const std::time_t seed = static_cast<std::time_t>(in.ConsumeIntegralInRange(1, 1 << 30));
  if (show) std::fprintf(stderr, "seed %ld\n", static_cast<long>(seed));
  h.clock().setNow(seed);
  KernelGame::curr_Level = 1;
  fuzz::Stage stage;
  engine::Scene* scene = GameScene::createScene();
  if (!scene) return 0;  // refused, with a log line
  h.runScene(scene);
  h.advanceUntil(touch_play::readyForMove, 30);
  const int swaps = in.ConsumeIntegralInRange(0, 6);
  static const char kDirections[] = {'w', 'a', 's', 'd'};
  for (int i = 0; i < swaps && KernelGame::MyKernelGame; ++i) {
    if (!touch_play::readyForMove()) break;
    const int row = in.ConsumeIntegralInRange(0, KernelGame::Row_InMap - 1);
    const int col = in.ConsumeIntegralInRange(0, KernelGame::Col_InMap - 1);
    const char direction = in.PickValueInArray(kDirections);
    if (show) std::fprintf(stderr, "swap %d: row %d, column %d, %c\n", i + 1, row, col, direction);
    touch_play::dragCell(h, row, col, direction);
    if (!balanced) {
      // Any weights at all: whatever happens must not crash; the wait is cut short.
      if (!h.advanceUntil(touch_play::atRest, 20)) break;
      continue;
    }
    if (!h.advanceUntil(touch_play::atRest, kRestLimit)) {
      std::fprintf(stderr, "fuzz_level: the board is not at rest %g s after swap %d\n",
                   kRestLimit, i + 1);
      std::abort();
    }
  }
  return 0;
}

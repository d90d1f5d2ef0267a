/*
 * Turns move and booster text into values, plays moves on the live board through simulated
 * touches, and builds the JSON that reports them. Text is cut by split and trim, and parseMoves
 * hands each entry to parseMove, whose Move goes to play; the resulting Outcome then goes to
 * result. The link between these steps is the global KernelGame::MyKernelGame, which play and
 * result read directly, so result has to be called before another move changes the board. Booster
 * choices are static KernelGame flags.
 */
#include "tools/cli/play_moves.h"

#include <cctype>
#include <cstdlib>

#include "engine/audio/recording_audio.h"
#include "engine/core/log.h"
#include "engine/testing/harness.h"
#include "game/board/board_state.h"
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "tools/bot/touch_play.h"
#include "tools/cli/cli.h"

namespace play_moves {
namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Gives one part more than there are separators, empty ones included: "a;" gives "a" and "", and
// empty text gives a single empty part. The callers rely on this to notice missing pieces.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

// Checks only the form; the numbers are not compared with the board's size here.
bool parseCell(const std::string& text, int& row, int& col) {
  const std::vector<std::string> parts = split(text, ',');
  return parts.size() == 2 && cli::parseInt(trim(parts[0]), row) &&
         cli::parseInt(trim(parts[1]), col);
}

bool parseMove(const std::string& text, Move& out, std::string& error) {
  const std::string entry = trim(text);
  Move m;
  size_t space = 0;
  while (space < entry.size() && !std::isspace(static_cast<unsigned char>(entry[space]))) ++space;
  const std::string first = entry.substr(0, space);
  // A leading letter selects the item form. "hammer 3,4" splits into "hammer" and " 3,4", and
  // parseCell trims the blank; "3,4,d" starts with a digit and falls through to the swap form.
  if (!first.empty() && std::isalpha(static_cast<unsigned char>(first[0]))) {
    m.item = touch_play::itemByName(first);
    if (m.item < 0 || !parseCell(entry.substr(space), m.row, m.col)) {
      error = "\"" + entry + "\" is not ITEM ROW,COLUMN with an item of hammer, wand, jar, torch";
      return false;
    }
    out = m;
    return true;
  }
  const std::vector<std::string> parts = split(entry, ',');
  const std::string d = parts.size() == 3 ? trim(parts[2]) : std::string();
  // The order of the tests matters: the part count guards parts[0] and parts[1], and the length of
  // d guards d[0].
  if (parts.size() != 3 || !cli::parseInt(trim(parts[0]), m.row) ||
      !cli::parseInt(trim(parts[1]), m.col) || d.size() != 1 ||
      std::string("wasd").find(d[0]) == std::string::npos) {
    error = "\"" + entry + "\" is not ROW,COLUMN,DIRECTION with a direction of wasd";
    return false;
  }
  m.direction = d[0];
  out = m;
  return true;
}

bool parseMoves(const std::string& text, std::vector<Move>& moves, std::string& error) {
  const std::vector<std::string> entries = split(text, ';');
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string entry = trim(entries[i]);
    // "3,4,d;" splits into the move and an empty last part, which is dropped here. Empty text (i
    // is 0) or an empty entry in the middle still reaches parseMove and is an error.
    if (entry.empty() && i + 1 == entries.size() && i > 0) break;  // the final ";"
    Move m;
    std::string why;
    if (!parseMove(entry, m, why)) {
      error = "move " + std::to_string(i + 1) + " " + why;
      return false;
    }
    // Moves are appended as they parse, so after a failure the vector still holds those before the
    // bad entry.
    moves.push_back(m);
  }
  return true;
}

Outcome play(engine::Harness& harness, const Move& move) {
  Outcome out;
  if (move.item >= 0) {
    const touch_play::ItemUse use =
        touch_play::useItem(harness, move.item, move.row, move.col, kRestLimit);
    out.accepted = use.accepted;
    out.reason = use.reason;
    return out;
  }
  // Swaps that went ahead so far on the live board (0 once the level's scene has gone).
  auto swapsAccepted = [] {
    return KernelGame::MyKernelGame ? KernelGame::MyKernelGame->m_swapsAccepted : 0;
  };
  // Read before the drag, because a swap counts as accepted only if the counter has risen once the
  // board has settled.
  const int before = swapsAccepted();
  touch_play::dragCell(harness, move.row, move.col, move.direction);
  // Running out of time only logs a warning; the outcome is still worked out from the counter.
  if (!harness.advanceUntil(touch_play::atRest, kRestLimit))
    SPROUT_LOGW("play", "the board is not at rest %.0f s after the move", kRestLimit);
  out.accepted = swapsAccepted() > before;
  return out;
}

json_t* result(int index, const Move& move, const Outcome& outcome,
               const std::vector<std::string>& sounds) {
  json_error_t err;
  json_t* root = json_loads(board_state::toJson(false).c_str(), JSON_DECODE_ANY, &err);
  // Covers both a failed parse (null, which json_decref accepts) and a value that is not an
  // object; the members below then go into an empty object.
  if (!json_is_object(root)) {
    json_decref(root);
    root = json_object();
  }
  json_object_set_new(root, "move", json_integer(index));
  if (move.item >= 0)
    json_object_set_new(root, "item", json_string(touch_play::kItemNames[move.item]));
  json_object_set_new(root, "accepted", json_boolean(outcome.accepted));
  if (!outcome.reason.empty() && !outcome.accepted)
    json_object_set_new(root, "reason", json_string(outcome.reason.c_str()));
  json_t* list = json_array();
  for (const std::string& s : sounds) json_array_append_new(list, json_string(s.c_str()));
  json_object_set_new(root, "sounds", list);
  const KernelGame* board = KernelGame::MyKernelGame;
  const bool accepted = outcome.accepted;
  // A move that was not accepted reports false and 0 here, whatever the board's members still
  // hold.
  json_object_set_new(root, "reshuffled",
                      json_boolean(accepted && board && board->m_reshuffledThisMove));
  json_object_set_new(root, "cascades",
                      json_integer(accepted && board ? board->m_cascadeCount : 0));
  json_object_set_new(root, "state", json_string(board ? board->levelStateName() : "playing"));
  return root;
}

bool chooseBoosters(const std::string& text, std::string& error) {
  bool catalyst = false, bomb = false, cross = false;
  for (const std::string& part : split(text, ',')) {
    const std::string name = trim(part);
    if (name == "catalyst") {
      catalyst = true;
    } else if (name == "bomb") {
      bomb = true;
    } else if (name == "cross") {
      cross = true;
    } else {
      error = "\"" + name + "\" is not a booster (catalyst, bomb, cross)";
      return false;
    }
  }
  // Assigned only after every name is checked, so a bad name changes nothing. All three are
  // written: "catalyst,cross" also clears the bomb flag.
  KernelGame::Buy_CatalystPrower = catalyst;
  KernelGame::Buy_BombPrower = bomb;
  KernelGame::Buy_CrossPrower = cross;
  return true;
}

json_t* boosterCells() {
  json_t* out = json_array();
  for (int row = 0; row < KernelGame::Row_InMap; ++row) {
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      const PepperBox* p = KernelGame::getPepperItem(row, col);
      if (!p || !p->isTools()) continue;
      // The catalyst flag is tested first, then the bomb flag; a tool piece with neither is listed
      // as "cross".
      const char* name = p->m_catalystFlag ? "catalyst" : p->m_bombFlag ? "bomb" : "cross";
      json_array_append_new(out,
                            json_pack("{s:s,s:i,s:i}", "booster", name, "row", row, "col", col));
    }
  }
  return out;
}

}  // namespace play_moves

/*
 * Turns the level in play into text, either as a JSON tree built with jansson or as lines
 * formatted through small fixed buffers. Both functions read the KernelGame statics directly and
 * ask getPepperItem and getObstacleItem about each cell, so the result describes whatever those
 * statics hold at the moment of the call. Nothing is cached between calls.
 */
#include "game/board/board_state.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>

#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

namespace board_state {

namespace {
// Reads n values, so the source must hold at least that many. The caller owns the returned array;
// toJson passes it straight to json_object_set_new, which takes that reference over.
json_t* intArray(const int* values, int n) {
  json_t* a = json_array();
  for (int i = 0; i < n; ++i) json_array_append_new(a, json_integer(values[i]));
  return a;
}
}  // namespace

std::string toJson(bool pretty) {
  using K = KernelGame;
  // Root ends up owning the whole tree, because the "_new" calls take over the reference they are
  // given. That is why one json_decref at the end releases everything, and why no child may be
  // released separately.
  json_t* root = json_object();
  json_object_set_new(root, "level", json_integer(K::curr_Level));
  json_object_set_new(root, "rows", json_integer(K::Row_InMap));
  json_object_set_new(root, "cols", json_integer(K::Col_InMap));
  json_object_set_new(root, "moves", json_integer(K::Game_Moves));
  json_object_set_new(root, "score", json_integer(K::Game_Score));
  json_object_set_new(root, "stars", json_integer(K::GetStarNumber));
  json_object_set_new(root, "thief", json_boolean(K::Witch_show));
  json_object_set_new(root, "star_thresholds", intArray(K::Star_Score, 3));
  // Probabity_type is a pointer and may be null; six zeros then keep "weights" at its fixed
  // length.
  static const int kNoWeights[6] = {0, 0, 0, 0, 0, 0};
  json_object_set_new(root, "weights",
                      intArray(K::Probabity_type ? K::Probabity_type : kNoWeights, 6));
  json_object_set_new(root, "target_type", json_integer(K::Target_Type));
  json_t* collect = json_array();
  for (const CollectPair& p : K::MycollectTag) {
    json_t* pair = json_array();
    json_array_append_new(pair, json_integer(p.code));
    json_array_append_new(pair, json_integer(p.count));
    json_array_append_new(collect, pair);
  }
  json_object_set_new(root, "collect", collect);
  json_t* shapes = json_array();
  for (int s : K::FormTargetTag) json_array_append_new(shapes, json_integer(s));
  json_object_set_new(root, "shapes", shapes);
  json_object_set_new(root, "shapes_done", json_integer(K::CompletePos));
  json_t* cells = json_array();
  for (int r = 0; r < K::Row_InMap; ++r) {
    for (int c = 0; c < K::Col_InMap; ++c) {
      json_t* cell = json_object();
      json_object_set_new(cell, "row", json_integer(r));
      json_object_set_new(cell, "col", json_integer(c));
      // Piece and obstacle are looked up independently because one cell can hold both, such as a
      // vegetable under ice. Without a piece the grade is written as 0, while the code becomes
      // null.
      PepperBox* p = K::getPepperItem(r, c);
      ObstacleBox* o = K::getObstacleItem(r, c);
      json_object_set_new(cell, "piece", p ? json_integer(p->m_code) : json_null());
      json_object_set_new(cell, "grade", json_integer(p ? p->m_grade : 0));
      json_object_set_new(cell, "obstacle", o ? json_integer(o->m_type) : json_null());
      json_array_append_new(cells, cell);
    }
  }
  json_object_set_new(root, "cells", cells);
  // Preserving the order writes the keys as they were set above. json_dumps returns null on
  // failure, which becomes "{}"; otherwise the text is a heap block that must be freed here, and
  // free accepts null too.
  char* text = json_dumps(root, (pretty ? JSON_INDENT(2) : JSON_COMPACT) | JSON_PRESERVE_ORDER);
  std::string out = text ? text : "{}";
  std::free(text);
  json_decref(root);
  return out;
}

std::string toText() {
  using K = KernelGame;
  std::string out;
  char line[256];
  std::snprintf(
      line, sizeof line, "level %d  %d x %d  moves %d  score %d  stars %d/3 (%d %d %d)%s\n",
      K::curr_Level, K::Row_InMap, K::Col_InMap, K::Game_Moves, K::Game_Score, K::GetStarNumber,
      K::Star_Score[0], K::Star_Score[1], K::Star_Score[2], K::Witch_show ? "  thief" : "");
  out += line;
  // Type 1 lists collect code and remaining count; every other type lists shape codes and how many
  // are done.
  if (K::Target_Type == 1) {
    out += "collect";
    for (const CollectPair& p : K::MycollectTag) {
      std::snprintf(line, sizeof line, "  %d x%d", p.code, p.count);
      out += line;
    }
  } else {
    out += "shapes";
    for (int s : K::FormTargetTag) {
      std::snprintf(line, sizeof line, "  %d", s);
      out += line;
    }
    std::snprintf(line, sizeof line, "  (%d done)", K::CompletePos);
    out += line;
  }
  out += "\n";
  for (int r = K::Row_InMap - 1; r >= 0; --r) {
    // The row label takes four characters and each cell below seven, so columns line up while
    // codes and types have at most two digits: code 23 under obstacle 76 prints as " 23/76 ".
    std::snprintf(line, sizeof line, "%2d |", r);
    out += line;
    for (int c = 0; c < K::Col_InMap; ++c) {
      PepperBox* p = K::getPepperItem(r, c);
      ObstacleBox* o = K::getObstacleItem(r, c);
      char cell[16];
      // Types of 0 and below are holes. They are tested first, so a hole prints as one even if a
      // piece is found there.
      if (o && o->m_type <= 0) {
        std::snprintf(cell, sizeof cell, " ####  ");
      } else if (o) {
        if (p)
          std::snprintf(cell, sizeof cell, " %02d/%-2d ", p->m_code, o->m_type);
        else
          std::snprintf(cell, sizeof cell, " --/%-2d ", o->m_type);
      } else if (p) {
        std::snprintf(cell, sizeof cell, " %02d    ", p->m_code);
      } else {
        std::snprintf(cell, sizeof cell, " --    ");
      }
      out += cell;
    }
    out += "\n";
  }
  // Four blanks match the width of the row label, and each column number is padded to the seven
  // characters of a cell.
  out += "    ";
  for (int c = 0; c < K::Col_InMap; ++c) {
    std::snprintf(line, sizeof line, "  %-2d   ", c);
    out += line;
  }
  out += "\n";
  return out;
}

}  // namespace board_state

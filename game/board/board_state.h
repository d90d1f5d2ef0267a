#pragma once
// A dump of the level in play: the board statics and every cell, as JSON or as a readable
// grid. Used by sprout-cli's show, play and bot commands and by tests.
//
// JSON: {"level", "rows", "cols", "moves", "score", "stars", "thief", "star_thresholds" [3],
// "weights" [6], "target_type", "collect" [[collect code, remaining], ...], "shapes" [codes],
// "shapes_done", "cells": [{"row", "col", "piece": code or null, "grade", "obstacle": type
// or null}, ...]} with the cells row 0 (the bottom row) first, then by column.
#include <string>

namespace board_state {

// The state as one JSON object (compact, or indented when pretty is set).
std::string toJson(bool pretty = false);

// The board as a grid, top row first as on screen, with a header of the level's account.
// Each cell shows its piece code ("--" for none) and, after a slash, its obstacle type;
// holes show as "####".
std::string toText();

}  // namespace board_state

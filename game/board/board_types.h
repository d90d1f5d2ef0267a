#pragma once
// Small value types shared by the board's pieces and rules.

// A (row, column) pair: a cell of the board, or a step of a queued fall (row change,
// column change).
struct BoardCell {
  int row = 0;
  int col = 0;
  bool operator==(const BoardCell& o) const { return row == o.row && col == o.col; }
  bool operator!=(const BoardCell& o) const { return !(*this == o); }
};

// One entry of a collect target: what it counts (collect code) and how many remain.
struct CollectPair {
  int code = 0;
  int count = 0;
  bool operator==(const CollectPair& o) const { return code == o.code && count == o.count; }
};

#pragma once
// YouAreSoCool: the celebration that follows the end-of-level bonus of a won level.
//
// A panel "TARGET_bg.png" rises to the centre, a strip with "level complete.png" and "you
// are so cool.png" slides across it, the words "win/endGameWord.png" drop in with a rainbow
// behind them, and the celebration sound plays. After 1.5 s the music stops and the won
// dialog (InterFaceEndGame) opens on the board with the victory sound, or first the rate
// dialog (CommentDialog) after a win on level 10, 15, 20 … while the player has not rated
// the game ("comment"); then the celebration removes itself.
//
// The board calls setLevel right after create; the values are read when the 1.5 s are up.
#include "engine/scene/layer.h"

class YouAreSoCool : public engine::Layer {
 public:
  static constexpr float kHandOverSeconds = 1.5f;

  static YouAreSoCool* create();
  bool init() override;
  void setLevel(int level, int score, int stars);

  // Whether a win on this level shows the rate dialog first (level 10 or more, a multiple of
  // 5, and "comment" still false).
  static bool asksForRating(int level);

  int m_level = 0;
  int m_score = 0;
  int m_stars = 0;

 private:
  void handOver();
};

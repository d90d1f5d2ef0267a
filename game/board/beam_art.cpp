/*
 * Builds the short-lived sprites of the row and column effects on a host node. showRow and
 * showColumn each send two opposite beams through showBeam, which adds the end flash with
 * playOnce, and finish with the ring from showCircle. No state is kept between calls: each sprite
 * belongs to the host and its own action sequence removes it.
 */
#include "game/board/beam_art.h"

#include "engine/action/actions.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"

namespace beam_art {
namespace {

// One beam from the centre along (dRow, dCol), with its flash at the last cell.
void showBeam(engine::Node* host, const CellCentre& cellCentre, const Centre& centre, int dRow,
              int dCol, float degrees, int length, int z, int edgeZ) {
  if (engine::Sprite* beam = board_art::makeSprite("null.png")) {
    beam->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    beam->setPosition(centre.at);
    beam->setRotation(degrees);
    // Length 3 gives a scale of 0.35; length 0 still gives 0.05, so a beam blocked at once shows
    // as a stub.
    beam->setScaleY((length + 0.5f) / 10.f);
    host->addChild(beam, z);
    beam->runAction(
        engine::Sequence::create({board_art::frameAnimation("Line_Eff%d.png", 1, 6, 0.08f, 1),
                                  engine::RemoveSelf::create()}));
  }
  // A beam of length 0 ends on the centre itself and gets no flash. From column 4, a left beam of
  // length 3 flashes at column 1.
  if (length > 0)
    playOnce(host, cellCentre(centre.row + dRow * length, centre.col + dCol * length),
             "Edge_Eff%d.png", 1, 3, 0.1f, 2, edgeZ);
}

}  // namespace

engine::Sprite* playOnce(engine::Node* host, const engine::Vec2& at, const char* pattern, int first,
                         int last, float perFrame, unsigned loops, int z) {
  if (!host) return nullptr;
  engine::Sprite* s = board_art::makeSprite("null.png");
  if (!s) return nullptr;
  s->setPosition(at);
  host->addChild(s, z);
  // loops must be at least 1: for 0 frameAnimation returns an endless action, and the removal
  // after it would never be reached.
  s->runAction(
      engine::Sequence::create({board_art::frameAnimation(pattern, first, last, perFrame, loops),
                                engine::RemoveSelf::create()}));
  return s;
}

void showRow(engine::Node* host, const CellCentre& cellCentre, const Centre& centre, int left,
             int right, const Depths& z) {
  if (!host) return;
  showBeam(host, cellCentre, centre, 0, -1, -90.f, left, z.leftBeam, z.edge);
  showBeam(host, cellCentre, centre, 0, 1, 90.f, right, z.beam, z.edge);
  showCircle(host, centre.at, z.circle);
}

void showColumn(engine::Node* host, const CellCentre& cellCentre, const Centre& centre, int down,
                int up, const Depths& z) {
  if (!host) return;
  // Rows count upwards, so the beam pointing down steps by -1.
  showBeam(host, cellCentre, centre, -1, 0, 180.f, down, z.beam, z.edge);
  showBeam(host, cellCentre, centre, 1, 0, 0.f, up, z.beam, z.edge);
  showCircle(host, centre.at, z.circle);
}

void showCircle(engine::Node* host, const engine::Vec2& at, int z) {
  playOnce(host, at, "Circle_Eff%d.png", 1, 6, 0.1f, 1, z);
}

}  // namespace beam_art

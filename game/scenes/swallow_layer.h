#pragma once
// SwallowLayer: the full-screen modal backdrop shared by the board, the hub and the dialogs.
//
// A black layer (alpha 160) over the whole visible area whose touch listener claims every
// touch that begins anywhere, so nothing drawn below it reacts. Callers add it at a high
// z-order, may change its opacity (a reshuffle uses a fully transparent one), and remove it
// when their animation ends; the listener goes with it.
//
// What shows over the backdrop goes beside it, as a sibling drawn above (or a child of a
// plain layer that holds both), not into it: opacity cascades to children, so anything added
// to the layer itself would be drawn at the backdrop's alpha.
#include "engine/scene/layer.h"

class SwallowLayer : public engine::LayerColor {
 public:
  static constexpr unsigned char kAlpha = 160;

  static SwallowLayer* create();
  bool init() override;
};

// The SDL back end starts a frame from the kept picture of the calls that did not change: the
// pixels must be exactly those of drawing every call, whatever changes from frame to frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/texture.h"
#include "media_test_support.h"

using namespace engine;

namespace {

// A picture with a gradient and a transparent corner, so blending and sampling show.
Ptr<Texture2D> picture(int w, int h, uint8_t tint) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = tint;
      p[3] = (x < w / 4 && y < h / 4) ? 0 : static_cast<uint8_t>(128 + x % 128);
    }
  return Ptr<Texture2D>(Texture2D::createWithSurface(s, "picture"));
}

std::vector<uint8_t> pixelsOf(SdlRenderer& r) {
  SDL_Surface* s = r.readPixels();
  EXPECT_NE(s, nullptr);
  std::vector<uint8_t> out;
  if (!s) return out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    out.insert(out.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

// The same scene for each renderer (a texture belongs to the renderer that shows it).
struct World {
  Ptr<Node> root = Node::create();
  Sprite* back = Sprite::createWithTexture(picture(200, 320, 40).get());
  LayerColor* shade = LayerColor::create(Color4B(0, 0, 80, 120), 120, 90);
  Sprite* still = Sprite::createWithTexture(picture(50, 40, 200).get());
  Sprite* mover = Sprite::createWithTexture(picture(30, 30, 120).get());
  World() {
    back->setAnchorPoint(Vec2(0, 0));
    root->addChild(back, 0);
    shade->setPosition(30, 40);
    root->addChild(shade, 1);
    still->setPosition(100, 200);
    root->addChild(still, 2);
    root->addChild(mover, 3);
  }
};

TEST(ReuseUnchanged, EveryFrameIsExactlyWhatDrawingEverythingGives) {
  media_test::useMediaFixtures();
  AutoreleasePool::Scope pool;
  // Drawn with the kept picture, and drawn in full (the reference), frame after frame.
  std::unique_ptr<SdlRenderer> renderers[2] = {SdlRenderer::createOffscreen(150, 240),
                                               SdlRenderer::createOffscreen(150, 240)};
  ASSERT_TRUE(renderers[0] && renderers[1]);
  SdlRenderer& kept = *renderers[0];
  renderers[1]->setReuseUnchanged(false);
  for (auto& r : renderers) r->setViewport(0, 0, 200, 320, 150, 240);
  auto worlds = std::make_unique<World[]>(2);

  // What changes before each frame: the mover always; now and then what lies under it.
  using Change = std::function<void(World&)>;
  const Change none = [](World&) {};
  const std::vector<Change> changes = {
      none,
      none,
      none,
      [](World& w) { w.shade->setOpacity(200); },  // under the mover: the kept picture is stale
      none,
      none,
      [](World& w) { w.still->setVisible(false); },  // fewer calls than the kept picture had
      none,
      none,
      [](World& w) { w.still->setVisible(true); },
      none,
      [](World& w) { w.back->setColor(Color3B(200, 255, 255)); },  // the very first call
      none,
      none,
      [](World& w) { w.mover->setVisible(false); },  // the whole frame as the last one
      none,
      none,
      [](World& w) {
        w.mover->setVisible(true);
        w.still->setTexture(picture(50, 40, 10).get());  // a new picture in the kept calls
      },
      none,
      none,
  };
  int reusedFrames = 0;
  for (size_t f = 0; f < changes.size(); ++f) {
    std::vector<uint8_t> shown[2];
    for (int i = 0; i < 2; ++i) {
      World& w = worlds[i];
      SdlRenderer& r = *renderers[i];
      changes[f](w);
      w.mover->setPosition(20.f + 7 * f, 60.f + 11 * f);
      Renderer::setCurrent(&r);
      r.beginFrame(10, 20, 30);
      w.root->visit(r, AffineTransform::IDENTITY, 255);
      shown[i] = pixelsOf(r);
      r.endFrame();
      Renderer::setCurrent(nullptr);
    }
    if (kept.reusedCalls() > 0) ++reusedFrames;
    ASSERT_EQ(shown[0].size(), shown[1].size());
    EXPECT_TRUE(shown[0] == shown[1]) << "frame " << f << " differs from drawing everything";
  }
  // The kept picture was used again after each change (else this compared drawing with
  // drawing).
  EXPECT_GE(reusedFrames, 5);
  worlds.reset();
}

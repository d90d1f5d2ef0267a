// Texture cache, sprite frames and sprites.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/render/headless_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"
#include "engine/testing/harness.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {

// Follows pictures from file to sprite: through the shared texture cache, at once or as requests
// completed in a frame step, through atlas lists that name parts of one texture, and on to a
// renderer. The fixture selects the media files and keeps an autorelease pool open around each
// test, so objects can be made with no frame running; those that must outlive a drain are held in
// a Ptr. Tests of queued loads need a Harness, because only its steps deliver completions.
// Failures are checked twice, by the null or placeholder that comes back and by the captured log.
class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override { media_test::useMediaFixtures(); }
  AutoreleasePool::Scope pool_;  // sprites and frames made outside a frame
};

// Five requests, the third missing: five completions, once each, in request order.
void expectOrderedCompletions(Harness& h) {
  auto* cache = TextureCache::getInstance();
  const std::vector<std::string> names = {"sprite.png", "atlas.png", "nowhere.png", "spark.png",
                                          "ring.png"};
  std::vector<std::pair<int, bool>> seen;  // (request index, got a texture)
  // The index is captured by value because the callback runs after the loop has moved on; the
  // result list is shared by reference.
  for (int i = 0; i < 5; ++i)
    cache->addImageAsync(names[i],
                         [&seen, i](Texture2D* t) { seen.emplace_back(i, t != nullptr); });
  EXPECT_TRUE(seen.empty()) << "completions must wait for a frame step";
  // Frames in real time, as in the window (a worker decodes at its own pace).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The worker may need several frames, so this steps until all five have arrived, with a 10
  // second limit to end a hung load. The steady clock is not moved by changes of the system time.
  while (seen.size() < 5 && std::chrono::steady_clock::now() < deadline) {
    h.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(seen.size(), 5u);
  // Further steps after the last arrival would bring out a completion delivered twice.
  h.step(5);
  ASSERT_EQ(seen.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].first, i);
    // Index 2 is nowhere.png. Its failure arrives as a null texture in its own turn, neither
    // dropped nor holding back the requests behind it.
    EXPECT_EQ(seen[i].second, i != 2) << names[i];
  }
  EXPECT_EQ(cache->pendingCount(), 0u);
  EXPECT_NE(cache->getTextureForKey("atlas.png"), nullptr);
}

}  // namespace

TEST_F(TextureTest, AsyncLoadsCompleteInRequestOrderOnceEachInFrameStep) {
  Harness h;
  // Without the worker the loads run on the stepping thread, so this test does not depend on
  // thread timing.
  TextureCache::getInstance()->setUseWorkerThread(false);
  LogCapture log;
  expectOrderedCompletions(h);
  EXPECT_EQ(log.count("nowhere.png"), 1);
}

TEST_F(TextureTest, PicturesShownByARendererAreDecodedWhenFirstDrawn) {
  // Asked for ahead (a loading scene): each arrives in the next step, in request order, with
  // its size and no pixels yet; drawing it decodes it. Asked for and never drawn, a picture
  // holds no decoded pixels.
  Harness h;
  auto renderer = SdlRenderer::createOffscreen(64, 64);
  ASSERT_NE(renderer, nullptr);
  // The director gets a plain pointer while this test keeps ownership, so it has to be detached
  // again before the local renderer is destroyed.
  h.director().setRenderer(renderer.get());
  auto* cache = TextureCache::getInstance();
  cache->setUseWorkerThread(false);
  LogCapture log;
  // Index 0 gets drawn, 1 is missing, 2 is loaded but never drawn, and 3 repeats the name of 0.
  const std::vector<std::string> names = {"sprite.png", "nowhere.png", "spark.png",
                                          "sprite.png"};
  std::vector<std::pair<int, Texture2D*>> seen;
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    cache->addImageAsync(names[i], [&seen, i](Texture2D* t) { seen.emplace_back(i, t); });
  h.step();
  ASSERT_EQ(seen.size(), names.size());
  for (int i = 0; i < static_cast<int>(names.size()); ++i) EXPECT_EQ(seen[i].first, i);
  EXPECT_EQ(seen[1].second, nullptr);
  EXPECT_EQ(log.count("nowhere.png"), 1);
  EXPECT_EQ(seen[3].second, seen[0].second) << "one texture for the name asked twice";
  Texture2D* shown = seen[0].second;
  Texture2D* notShown = seen[2].second;
  ASSERT_TRUE(shown && notShown);
  EXPECT_GT(shown->width(), 0);
  EXPECT_GT(notShown->height(), 0);
  // The size is known although no pixels are held: decoding is put off until the first draw.
  EXPECT_EQ(shown->surface(), nullptr);
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(shown);
  sprite->setPosition(20, 20);
  scene->addChild(sprite);
  h.runScene(scene);  // steps a frame, drawn
  EXPECT_NE(shown->backendHandle(), nullptr) << "drawn: decoded and handed to the renderer";
  EXPECT_EQ(notShown->backendHandle(), nullptr);
  EXPECT_EQ(notShown->surface(), nullptr);
  // The renderer is declared after the harness and so destroyed before it; the director must not
  // keep the pointer until then.
  h.director().setRenderer(nullptr);
}

TEST_F(TextureTest, AsyncLoadsOnWorkerThreadKeepRequestOrder) {
  Harness h;
  TextureCache::getInstance()->setUseWorkerThread(true);
  // Decoding on another thread must not change the order: a picture that is ready early still
  // waits for those asked for before it.
  expectOrderedCompletions(h);
}

TEST_F(TextureTest, AsyncRequestOfCachedOrEmptyNameStillCompletesInOrder) {
  Harness h;
  auto* cache = TextureCache::getInstance();
  // Puts the picture in the cache first, so the later request for it could be answered at once. It
  // must still wait behind atlas.png, or 2 would come before 1.
  ASSERT_NE(cache->addImage("sprite.png"), nullptr);
  // Each completion adds its number, made negative when it got no texture; the empty name
  // therefore shows as -3.
  std::vector<int> order;
  cache->addImageAsync("atlas.png", [&](Texture2D* t) { order.push_back(t ? 1 : -1); });
  cache->addImageAsync("sprite.png", [&](Texture2D* t) { order.push_back(t ? 2 : -2); });
  cache->addImageAsync("", [&](Texture2D* t) { order.push_back(t ? 3 : -3); });
  // A completion that asks for more: the new request is delivered in a later step.
  cache->addImageAsync("spark.png", [&](Texture2D*) {
    order.push_back(4);
    cache->addImageAsync("ring.png", [&](Texture2D* t) { order.push_back(t ? 5 : -5); });
  });
  h.step(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, -3, 4}));
  h.step(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, -3, 4, 5}));
}

TEST_F(TextureTest, SyncLoadKnowsSizeAndHeadlessKeepsNoPixels) {
  auto* t = TextureCache::getInstance()->addImage("sprite.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 40);
  EXPECT_EQ(t->height(), 60);
  EXPECT_EQ(t->surface(), nullptr);
  // The same pointer again: the second call is answered from the cache.
  EXPECT_EQ(TextureCache::getInstance()->addImage("sprite.png"), t);
}

TEST_F(TextureTest, RemoveUnusedKeepsTexturesInUse) {
  auto* cache = TextureCache::getInstance();
  // The Ptr keeps the sprite alive through the drain, and the sprite keeps its texture in use.
  // Nothing holds the result of the next load except the cache.
  Ptr<Sprite> s = Sprite::create("sprite.png");
  cache->addImage("spark.png");
  // References still waiting in the pool could make spark.png count as used, so the drain has to
  // come before the removal.
  AutoreleasePool::drain();  // the end of the frame that loaded them
  cache->removeUnusedTextures();
  EXPECT_NE(cache->getTextureForKey("sprite.png"), nullptr);
  EXPECT_EQ(cache->getTextureForKey("spark.png"), nullptr);
}

TEST_F(TextureTest, MissingImageGivesPlaceholderAndOneLogLine) {
  LogCapture log;
  Ptr<Sprite> a = Sprite::create("missing/ghost.png");
  Ptr<Sprite> b = Sprite::create("missing/ghost.png");
  // This one looks for a frame of that name first, then ends in the same placeholder and adds no
  // second log line.
  Ptr<Sprite> c = Sprite::createWithSpriteFrameName("missing/ghost.png");
  ASSERT_TRUE(a && b && c);
  for (Sprite* s : {a.get(), b.get(), c.get()}) {
    EXPECT_TRUE(s->isPlaceholder());
    EXPECT_EQ(s->getTextureName(), "missing/ghost.png");
    EXPECT_EQ(s->getContentSize(), Size(Sprite::kPlaceholderSize, Sprite::kPlaceholderSize));
  }
  EXPECT_EQ(log.count("ghost.png"), 1) << "one line per missing name";
}

TEST_F(TextureTest, UndecodableImageIsAPlaceholderToo) {
  LogCapture log;
  Ptr<Sprite> s = Sprite::create("font.fnt");  // exists, but is not a picture
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isPlaceholder());
  // The file is found, so this line comes from the failed decoding.
  EXPECT_EQ(log.count("font.fnt"), 1);
}

TEST_F(TextureTest, AtlasFramesReadAllFormatsAndRefuseBadFrames) {
  auto* frames = SpriteFrameCache::getInstance();
  // Loaded before the log is captured, so the lines counted below come from the second list alone.
  ASSERT_TRUE(frames->addSpriteFramesWithFile("atlas.plist"));
  LogCapture log;
  ASSERT_TRUE(frames->addSpriteFramesWithFile("atlas_format0.plist"));
  EXPECT_EQ(log.count("broken.png"), 1);
  EXPECT_EQ(log.count("outside.png"), 1);
  EXPECT_EQ(frames->getSpriteFrameByName("broken.png"), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("outside.png"), nullptr);

  // The rect is the part kept in the atlas and the original is the size before trimming: bud.png
  // keeps 20x20 of 32x32. For the rotated root.png the rect still gives the upright 24x40.
  struct Case {
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
  } cases[] = {
      {"leaf.png", Rect(0, 0, 32, 48), false, Vec2(0, 0), Size(32, 48)},
      {"root.png", Rect(32, 0, 24, 40), true, Vec2(0, 0), Size(24, 40)},
      {"bud.png", Rect(80, 0, 20, 20), false, Vec2(-2, 3), Size(32, 32)},
      {"old_leaf.png", Rect(0, 0, 32, 48), false, Vec2(1, -1), Size(34, 50)},
  };
  for (auto& c : cases) {
    SpriteFrame* f = frames->getSpriteFrameByName(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->getRect(), c.rect) << c.name;
    EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
    EXPECT_EQ(f->getOffset(), c.offset) << c.name;
    EXPECT_EQ(f->getOriginalSize(), c.original) << c.name;
    ASSERT_NE(f->getTexture(), nullptr);
    EXPECT_EQ(f->getTexture()->name(), "atlas.png");
    Ptr<Sprite> s = Sprite::createWithSpriteFrameName(c.name);
    // A sprite takes the untrimmed size, so bud.png measures 32x32 and trimming does not change a
    // layout.
    EXPECT_EQ(s->getContentSize(), c.original) << c.name;
    EXPECT_EQ(s->getTextureName(), c.name);
    EXPECT_FALSE(s->isPlaceholder());
  }
  frames->removeSpriteFramesFromFile("atlas.plist");
  EXPECT_EQ(frames->getSpriteFrameByName("leaf.png"), nullptr);
  // Removal goes by list file: old_leaf.png came from the other list and stays, though both use
  // atlas.png.
  EXPECT_NE(frames->getSpriteFrameByName("old_leaf.png"), nullptr);
}

TEST_F(TextureTest, MalformedOrMissingFrameListIsRefusedWithALogLine) {
  LogCapture log;
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("no_such.plist"));
  EXPECT_FALSE(
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile("effect.plist"));  // no "frames"
  EXPECT_GE(log.count("no_such.plist"), 1);
  EXPECT_GE(log.count("effect.plist"), 1);
}

TEST_F(TextureTest, FrameNameFallsBackToFileOfThatName) {
  Ptr<Sprite> s = Sprite::createWithSpriteFrameName("sprite.png");
  EXPECT_FALSE(s->isPlaceholder());
  EXPECT_EQ(s->getContentSize(), Size(40, 60));
  EXPECT_EQ(s->getTextureName(), "sprite.png");
  // Changing the frame by name falls back to a file as well, and the sprite takes the new
  // picture's size, 40x60 to 16x16.
  s->setSpriteFrame("spark.png");
  EXPECT_EQ(s->getContentSize(), Size(16, 16));
  EXPECT_EQ(s->getTextureName(), "spark.png");
}

TEST_F(TextureTest, HeadlessDrawSubmitsQuadsAndCullsOffscreenSprites) {
  Harness h;
  HeadlessRenderer r;
  // View and design have the same size, so positions can be read as pixels.
  r.setViewport(0, 0, 800, 1280, 800, 1280);
  Scene* scene = Scene::create();
  Sprite* on = Sprite::create("sprite.png");
  on->setPosition(100, 100);
  Sprite* off = Sprite::create("sprite.png");
  // The picture is 40 wide, so at x -500 it lies wholly left of the view.
  off->setPosition(-500, 100);
  scene->addChild(on);
  scene->addChild(off);
  h.runScene(scene);
  r.beginFrame();
  scene->visit(r, AffineTransform::IDENTITY, 255);
  r.endFrame();
  // The submitted count includes culled quads: two sprites submitted, one of them culled.
  EXPECT_EQ(r.stats().submitted, 2);
  EXPECT_EQ(r.stats().culled, 1);
}

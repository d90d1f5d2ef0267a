// The SDL back end drawing into an off-screen surface: pixels where the tree says.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/render/image_loader.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/tile_map.h"
#include "media_test_support.h"

using namespace engine;

namespace {

// Draws small node trees into a 200 × 200 off-screen surface and compares single pixels with the
// places the tree should fill. The fixture makes its renderer current before any node exists, each
// test hangs nodes under the shared root, and render() runs one frame and returns a surface the
// test must free. Coordinates in the checks count from the bottom, as in the scene. One scene unit
// is one pixel, so expected edges follow directly from positions and sizes. The caption test works
// on strings alone and needs no renderer.
struct Rgba {
  int r, g, b, a;
};

// Turns a scene y into a surface row: in a 200-pixel surface, 0 is row 199 and 100 is row 99. The
// surface must have four bytes a pixel in the order r, g, b, a, and the point must lie inside it,
// as no bounds are checked.
Rgba pixelAt(SDL_Surface* s, int x, int yFromBottom) {
  int y = s->h - 1 - yFromBottom;
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media_test::useMediaFixtures();
    renderer_ = SdlRenderer::createOffscreen(200, 200);
    // A fatal failure here also keeps the test body from running, so the tests can use the
    // renderer without asking again.
    ASSERT_NE(renderer_, nullptr);
    renderer_->setViewport(0, 0, 200, 200, 200, 200);
    Renderer::setCurrent(renderer_.get());
    root_ = Node::create();
  }
  void TearDown() override {
    // The tree is let go while its renderer is still alive and current; only then is the current
    // renderer cleared, before the member that owns it is destroyed.
    root_ = nullptr;
    Renderer::setCurrent(nullptr);
  }
  // Draws the tree and hands back the frame (caller frees).
  SDL_Surface* render() {
    // The frame starts black, so a channel that reads 0 means that nothing drawn there added to
    // it.
    renderer_->beginFrame(0, 0, 0);
    root_->visit(*renderer_, AffineTransform::IDENTITY, 255);
    SDL_Surface* s = renderer_->readPixels();
    renderer_->endFrame();
    return s;
  }
  // Members are destroyed in reverse order: the pool first, then the root, and the renderer last.
  std::unique_ptr<SdlRenderer> renderer_;
  Ptr<Node> root_;
  // Nodes are made outside any frame; drained before the renderer goes.
  AutoreleasePool::Scope pool_;
};

}  // namespace

TEST_F(RenderTest, SpriteLandsAtItsAnchorWithFlipAndTint) {
  Sprite* s = Sprite::create("sprite.png");  // 40 x 60, dark band at the top
  s->setPosition(50, 100);
  root_->addChild(s);
  Sprite* flipped = Sprite::create("sprite.png");
  flipped->setPosition(150, 100);
  flipped->setFlippedY(true);
  flipped->setColor(Color3B(255, 0, 0));
  root_->addChild(flipped);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  // Left sprite spans x 30..70, y 70..130; the band is near y 125.
  Rgba inside = pixelAt(px, 50, 90);
  EXPECT_GT(inside.g, 120);
  EXPECT_LT(inside.r, 100);
  Rgba band = pixelAt(px, 50, 124);
  EXPECT_LT(band.g, 120);
  EXPECT_EQ(pixelAt(px, 20, 100).g, 0) << "outside the sprite";
  // Flipped: the band is at the bottom; the red tint removes green.
  Rgba flippedBand = pixelAt(px, 150, 76);
  // The tint multiplies each channel, so (255, 0, 0) keeps red and clears green; band and body are
  // therefore told apart by red here, not by green as on the left sprite.
  Rgba flippedBody = pixelAt(px, 150, 110);
  EXPECT_LT(flippedBand.r, flippedBody.r);
  EXPECT_EQ(flippedBody.g, 0);
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, RotationTurnsClockwiseAndScaleGrowsAroundTheAnchor) {
  Sprite* turned = Sprite::create("sprite.png");  // 40 x 60, dark band along its top edge
  turned->setPosition(100, 100);
  turned->setRotation(90);
  root_->addChild(turned);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  // A quarter turn clockwise: 60 wide, 40 high, the top edge now on the right.
  EXPECT_LT(pixelAt(px, 124, 100).g, 120) << "the band is on the right";
  EXPECT_GT(pixelAt(px, 76, 100).g, 120) << "the left end is body, not band";
  EXPECT_GT(pixelAt(px, 90, 100).g, 120);
  // The turned sprite spans x 70..130 and y 80..120. The point at y 125 would lie inside it
  // without the turn, when it reaches up to 130.
  EXPECT_EQ(pixelAt(px, 100, 125).g, 0) << "no taller than 40 after the turn";
  SDL_FreeSurface(px);

  turned->setRotation(0);
  turned->setScale(2);  // 80 x 120 around the centre: x 60..140, y 40..160
  px = render();
  ASSERT_NE(px, nullptr);
  // At scale 1 the sprite would start at x 80, so a lit pixel at 64 shows the growth, and a dark
  // one at 56 shows that it stops at 60.
  EXPECT_GT(pixelAt(px, 64, 60).g, 120);
  EXPECT_EQ(pixelAt(px, 56, 60).g, 0);
  EXPECT_LT(pixelAt(px, 100, 154).g, 120) << "the band scaled with it";
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, HigherZOrderDrawsOnTopWhateverTheInsertionOrder) {
  LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
  LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 100, 100);
  blue->setPosition(50, 50);
  root_->addChild(red, 2);
  root_->addChild(blue, 1);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  // Red covers 0..100 and blue 50..150 both ways, so 75 lies in both and 125 in blue alone. Red
  // was added first yet wins by its order 2 against 1.
  EXPECT_EQ(pixelAt(px, 75, 75).r, 255);
  EXPECT_EQ(pixelAt(px, 75, 75).b, 0);
  EXPECT_EQ(pixelAt(px, 125, 125).b, 255);
  SDL_FreeSurface(px);
  // The order changes after the nodes were added, so the children must be sorted again for the
  // next frame.
  blue->setLocalZOrder(3);
  px = render();
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(pixelAt(px, 75, 75).b, 255);
  EXPECT_EQ(pixelAt(px, 75, 75).r, 0);
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, TileLayerDrawsEachTileInItsCellFromTheTopRow) {
  // A two-tile tileset, red then blue, 10 x 10 each, and a 3 x 2 map.
  const std::string dir = ::testing::TempDir() + "/sprout_tiles";
  // A sheet left by an earlier run must not stand in for the one written below.
  std::remove((dir + "/tiles.png").c_str());
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(sheet, nullptr);
  SDL_Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
  SDL_FillRect(sheet, &left, SDL_MapRGBA(sheet->format, 255, 0, 0, 255));
  SDL_FillRect(sheet, &right, SDL_MapRGBA(sheet->format, 0, 0, 255, 255));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(writePng(sheet, dir + "/tiles.png"));
  SDL_FreeSurface(sheet);
  std::ofstream(dir + "/tiles_map.tmx")
      << "<map orientation='orthogonal' width='3' height='2' tilewidth='10' tileheight='10'>"
         "<tileset firstgid='1' name='t' tilewidth='10' tileheight='10' columns='2'>"
         "<image source='tiles.png' width='20' height='10'/></tileset>"
         "<layer name='g' width='3' height='2'><data "
         "encoding='csv'>1,2,0,\n0,1,2</data></layer></map>";
  // The map and its picture are found through this extra root; the next test's SetUp sets the
  // roots anew.
  engine::FileUtils::getInstance().addResourceRootFront(dir);
  Ptr<TMXTiledMap> map = TMXTiledMap::create("tiles_map.tmx");
  ASSERT_TRUE(map);
  root_->addChild(map.get());
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  // The map is 30 × 20 pixels, so the top row "1,2,0" is read at y 15 and "0,1,2" at y 5. With
  // firstgid 1, id 1 is the red tile and 2 the blue one; id 0 leaves its cell empty and the
  // background black.
  struct Cell {
    int x, y;  // pixel, y from the bottom
    int r, b;
  } cells[] = {
      {5, 15, 255, 0}, {15, 15, 0, 255}, {25, 15, 0, 0},  // the file's first row is the top one
      {5, 5, 0, 0},    {15, 5, 255, 0},  {25, 5, 0, 255},
  };
  for (const Cell& c : cells) {
    Rgba p = pixelAt(px, c.x, c.y);
    EXPECT_EQ(p.r, c.r) << c.x << "," << c.y;
    EXPECT_EQ(p.b, c.b) << c.x << "," << c.y;
  }
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, RotatedAtlasFrameDrawsUpright) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("root.png");  // 24 x 40 blue
  s->setPosition(100, 100);
  root_->addChild(s);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  // Upright, the frame spans x 88..112 and y 80..120. Lying on its side it would swap these,
  // missing y 117 and covering x 116, so the two checks together tell the cases apart.
  EXPECT_GT(pixelAt(px, 100, 117).b, 150) << "tall, not wide";
  EXPECT_EQ(pixelAt(px, 116, 100).b, 0) << "no wider than 24";
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, TrimmedAtlasFrameDrawsAtItsOffsetInsideTheUntrimmedBox) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
  // "bud.png": 20 x 20 yellow, cut from x 4..24, y 3..23 (top-down) of a 32 x 32 picture.
  Sprite* s = Sprite::createWithSpriteFrameName("bud.png");
  s->setPosition(100,
                 100);  // the whole picture: 84..116 both ways; the yellow x 88..108, y 93..113
  root_->addChild(s);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  auto yellow = [&](int x, int y) {
    Rgba p = pixelAt(px, x, y);
    return p.r > 200 && p.g > 150 && p.b < 90;  // #fbc02d
  };
  // The points come in pairs, one pixel inside and one outside each edge. Left is 84 + 4 = 88 and
  // right 84 + 24 = 108; top is 116 − 3 = 113 and bottom 116 − 23 = 93, as the cut is measured
  // from the top. Ignoring the offset would centre the yellow at 90..110 and fail at 89.
  EXPECT_TRUE(yellow(89, 103));
  EXPECT_FALSE(yellow(87, 103));
  EXPECT_TRUE(yellow(107, 103));
  EXPECT_FALSE(yellow(109, 103));
  EXPECT_TRUE(yellow(98, 112));
  EXPECT_FALSE(yellow(98, 114));
  EXPECT_TRUE(yellow(98, 94));
  EXPECT_FALSE(yellow(98, 92));
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, PlaceholderDrawsAMagentaFrame) {
  Sprite* s = Sprite::create("not_there.png");
  s->setPosition(100, 100);  // box 60..140
  root_->addChild(s);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  Rgba edge = pixelAt(px, 61, 100);
  EXPECT_EQ(edge.r, 255);
  EXPECT_EQ(edge.g, 0);
  EXPECT_EQ(edge.b, 255);
  SDL_FreeSurface(px);
}

// A line holds at most 9 characters and breaks after the last separator that fits, not the first:
// "no_such_" stays whole because "picture." would overrun it. "btn/play_" fills all 9, and 20
// letters without a separator fall into 9, 9 and 2.
TEST(PlaceholderCaptionTest, LongNamesBreakAfterSeparatorsIntoShortLines) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"a.png", "a.png"},
      {"no_such_picture.png", "no_such_\npicture.\npng"},
      {"btn/play_01.png", "btn/play_\n01.png"},
      {"Trabcula.png", "Trabcula.\npng"},
      {"abcdefghijklmnopqrst", "abcdefghi\njklmnopqr\nst"},  // no separator: cut at the line length
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Sprite::placeholderCaption(c.name), c.want) << c.name;
  for (const Case& c : cases) {
    std::string out = Sprite::placeholderCaption(c.name);
    size_t start = 0;
    // The loop ends from inside, so the last line, which has no newline after it, is measured too;
    // an empty caption counts as one line of length 0.
    for (size_t nl = out.find('\n');; nl = out.find('\n', start)) {
      EXPECT_LE((nl == std::string::npos ? out.size() : nl) - start, 9u) << c.name;
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
}

TEST_F(RenderTest, OpacityCascadesAndLayerColorFills) {
  LayerColor* bg = LayerColor::create(Color4B(0, 0, 255, 255), 200, 200);
  root_->addChild(bg, -1);
  Node* group = Node::create();
  group->setOpacity(128);
  root_->addChild(group);
  LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
  group->addChild(red);
  SDL_Surface* px = render();
  ASSERT_NE(px, nullptr);
  Rgba mixed = pixelAt(px, 25, 25);
  // The group's 128 reaches its child: red gives 255 × 128 / 255 = 128 and the blue beneath keeps
  // 255 × 127 / 255 = 127. The margin of 6 allows for rounding in the blend.
  EXPECT_NEAR(mixed.r, 128, 6);
  EXPECT_NEAR(mixed.b, 127, 6);
  EXPECT_EQ(pixelAt(px, 100, 100).b, 255);
  SDL_FreeSurface(px);
}

TEST_F(RenderTest, ScreenshotWritesThePngOfTheFrame) {
  LayerColor* bg = LayerColor::create(Color4B(10, 200, 30, 255), 200, 200);
  root_->addChild(bg);
  std::string path = ::testing::TempDir() + "/sprout_shot.png";
  std::remove(path.c_str());
  bool done = false, ok = false;
  // Two flags tell a callback that never ran from one that reported failure. It must have run by
  // the time the frame is finished.
  renderer_->requestScreenshot(path, [&](bool r) {
    done = true;
    ok = r;
  });
  SDL_Surface* px = render();
  SDL_FreeSurface(px);
  ASSERT_TRUE(done);
  EXPECT_TRUE(ok);
  SDL_Surface* back = decodeImageFile(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, 200);
  Rgba p = pixelAt(back, 10, 10);
  EXPECT_EQ(p.g, 200);
  SDL_FreeSurface(back);

  // An unwritable path is a failure, not a success.
  bool failedOk = true;
  renderer_->requestScreenshot("/nonexistent-dir/shot.png", [&](bool r) { failedOk = r; });
  SDL_FreeSurface(render());
  EXPECT_FALSE(failedOk);
}

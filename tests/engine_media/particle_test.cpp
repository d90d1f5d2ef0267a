// Particle effects.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/io/plist.h"
#include "engine/render/headless_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {
// Runs particle effects on a stepped clock and checks how many particles live, when an effect
// ends, what a bad effect file gives and where the particles fly. Most of the timed tests put an
// effect into a running scene, step the harness and read the count or watch a weak pointer go
// null. Comparisons between two effects rest on equal seeds and equal steps. Tests of file
// contents build the dictionary in memory instead, and the last test reads real pixels from an
// off-screen renderer.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { media_test::useMediaFixtures(); }
};
}  // namespace

TEST_F(ParticleTest, FinishedEffectRemovesItselfAfterDurationAndLastParticle) {
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  // The weak pointer goes null when the effect is destroyed, which is how the test sees the
  // removal without keeping the node alive.
  WeakPtr<ParticleSystem> fx = ParticleSystem::create("effect.plist");  // 0.5 s, lives 0.3 ± 0.1
  ASSERT_TRUE(fx);
  EXPECT_FLOAT_EQ(fx->getDuration(), 0.5f);
  // 30 particles over a mean life of 0.3 s make 100 births a second.
  EXPECT_FLOAT_EQ(fx->getEmissionRate(), 30 / 0.3f);
  EXPECT_EQ(fx->getBlendMode(), BlendMode::Additive);
  fx->setAutoRemoveOnFinish(true);
  scene->addChild(fx.get());
  const double start = h.time();
  h.advance(0.3);
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->isActive());
  EXPECT_GT(fx->getParticleCount(), 0);
  // The pointer is tested before it is used, since the effect may be gone by the time the
  // condition is asked again.
  ASSERT_TRUE(h.advanceUntil([&] { return !fx || !fx->isActive(); }, 2.0));
  const double stopped = h.time() - start;
  EXPECT_NEAR(stopped, 0.5, 0.05);
  ASSERT_TRUE(h.advanceUntil([&] { return !fx; }, 2.0)) << "the node must go away";
  const double gone = h.time() - start;
  EXPECT_GT(gone, 0.5);
  // A particle born at the very end, 0.5 s, lives 0.3 + 0.1 = 0.4 s at most, so the node is gone
  // by 0.9 s; 0.05 s is left for whole frames.
  EXPECT_LE(gone, 0.5 + 0.4 + 0.05);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// An endless effect nothing draws and nothing removes is worked out only when asked about:
// asked every frame or only at the end, it comes out the same, and it ends on the same frame.
TEST_F(ParticleTest, AnEffectAskedAboutLateComesOutAsOneAskedEveryFrame) {
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  ParticleSystem* watched = ParticleSystem::create("fountain.plist");
  ParticleSystem* left = ParticleSystem::create("fountain.plist");
  ASSERT_TRUE(watched && left);
  // Without a common seed the two would draw different lives and their counts could not be
  // compared.
  watched->setRandomSeed(77);
  left->setRandomSeed(77);
  scene->addChild(watched);
  scene->addChild(left);
  std::vector<int> counts;
  for (int frame = 0; frame < 150; ++frame) {
    h.step();
    counts.push_back(watched->getParticleCount());
  }
  // This is the first question put to the second effect, after 150 frames; it must arrive at the
  // count the first one reached frame by frame.
  EXPECT_EQ(left->getParticleCount(), counts.back());
  EXPECT_GT(counts.back(), 0);
  // Once auto-removal is on, the raw pointers may dangle after any step, so the loop below looks
  // only at these.
  WeakPtr<ParticleSystem> a(watched), b(left);
  for (ParticleSystem* fx : {watched, left}) {
    fx->stopSystem();
    fx->setAutoRemoveOnFinish(true);
  }
  int frames = 0;
  // The loop runs while either is left, so one that ends early is caught by the comparison; the
  // limit of 600 turns an effect that never ends into a failure instead of a hang.
  while ((a || b) && frames < 600) {
    h.step();
    ++frames;
    EXPECT_EQ(bool(a), bool(b)) << "frame " << frames << " after the stop";
  }
  EXPECT_FALSE(a || b);
}

// An effect nothing draws keeps only its particles' lives, and counts them down only when
// their number matters; one that is drawn works every particle out each frame. With the same
// seed the two have the same number of particles in every frame (at the cap of particles too,
// and when the cap is lowered under them) and remove themselves in the same frame.
TEST_F(ParticleTest, AnEffectNothingDrawsLivesAndEndsAsADrawnOne) {
  for (const char* file : {"effect.plist", "fountain.plist"}) {
    SCOPED_TRACE(file);
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    std::unique_ptr<SdlRenderer> screen = SdlRenderer::createOffscreen(64, 64);
    ASSERT_TRUE(screen);
    // The two effects differ only in the renderer that is current while they are created: this one
    // for the first, none for the second.
    Renderer::setCurrent(screen.get());
    WeakPtr<ParticleSystem> drawn = ParticleSystem::create(file);
    Renderer::setCurrent(nullptr);
    WeakPtr<ParticleSystem> bare = ParticleSystem::create(file);
    ASSERT_TRUE(drawn && bare);
    for (ParticleSystem* fx : {drawn.get(), bare.get()}) {
      fx->setRandomSeed(4242);
      fx->setAutoRemoveOnFinish(true);
      scene->addChild(fx);
    }
    int most = 0;
    for (int frame = 0; frame < 600 && (drawn || bare); ++frame) {
      // The cap is lowered while particles are alive, and the stop comes 50 frames later, so the
      // counts are compared before the cut, under the new cap and while the last particles die
      // out.
      if (frame == 40 && drawn && bare) {
        for (ParticleSystem* fx : {drawn.get(), bare.get()}) fx->setTotalParticles(12);
      }
      if (frame == 90 && drawn && bare) {
        for (ParticleSystem* fx : {drawn.get(), bare.get()}) fx->stopSystem();
      }
      h.step();
      ASSERT_EQ(bool(drawn), bool(bare)) << "frame " << frame;
      // The two pointers were just found to agree, so if one is gone both are, and the counts
      // below are read from live effects.
      if (!drawn) break;
      ASSERT_EQ(drawn->getParticleCount(), bare->getParticleCount()) << "frame " << frame;
      most = std::max(most, bare->getParticleCount());
    }
    EXPECT_FALSE(drawn || bare) << "the effects did not end";
    EXPECT_GE(most, 12) << "the cap of particles was never reached";
  }
}

TEST_F(ParticleTest, WithoutAutoRemoveAStoppedEffectStays) {
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  ParticleSystem* fx = ParticleSystem::create("fountain.plist");  // endless
  ASSERT_NE(fx, nullptr);
  scene->addChild(fx);
  h.advance(1.0);
  EXPECT_TRUE(fx->isActive());
  int running = fx->getParticleCount();
  EXPECT_GT(running, 10);
  EXPECT_LE(running, fx->getTotalParticles());
  // Stopping ends the births only; the living particles run out by themselves, and 2 s are enough
  // for the count to reach 0. The node stays in the scene and can be started again by the reset
  // below.
  fx->stopSystem();
  h.advance(2.0);
  EXPECT_EQ(fx->getParticleCount(), 0);
  EXPECT_EQ(fx->getParent(), scene);
  fx->resetSystem();
  h.advance(0.2);
  EXPECT_TRUE(fx->isActive());
  EXPECT_GT(fx->getParticleCount(), 0);
}

TEST_F(ParticleTest, EffectsLeaveTheGamesRandomSequenceAlone) {
  srand48(1234);
  // lrand48 has one state for the whole process. The first three numbers are noted, the seed is
  // set again, and the effect then runs: one draw by the engine from that state would shift the
  // sequence compared at the end.
  long expected[3] = {lrand48(), lrand48(), lrand48()};
  srand48(1234);
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  scene->addChild(ParticleSystem::create("fountain.plist"));
  HeadlessRenderer r;
  for (int i = 0; i < 30; ++i) {
    h.step();
    // Drawing is part of the test as well as stepping, since either could take random numbers.
    scene->visit(r, AffineTransform::IDENTITY, 255);
  }
  for (long e : expected) EXPECT_EQ(lrand48(), e);
}

TEST_F(ParticleTest, MissingOrEmptyEffectFileIsRefusedWithALogLine) {
  LogCapture log;
  EXPECT_EQ(ParticleSystem::create("particle/none.plist"), nullptr);
  EXPECT_EQ(ParticleSystem::create("atlas.plist"), nullptr);  // a plist, but no particles
  EXPECT_GE(log.count("particle/none.plist"), 1);
  EXPECT_GE(log.count("atlas.plist"), 1);
}

// Counts and kinds are numbers in the file: one beyond int was converted as it stood
// (undefined, caught by the sanitizers). Too many particles are cut to the most an effect
// keeps, with a log line; a kind beyond int is the default kind.
TEST_F(ParticleTest, CountsAndKindsBeyondWhatAnEffectTakesAreBounded) {
  ValueMap d;
  d["maxParticles"] = 5.5e12;
  d["particleLifespan"] = 0.5;
  d["emitterType"] = 3e20;
  d["positionType"] = -4e20;
  // Numbers may also come as text, so the bound has to hold after parsing too.
  d["blendFuncDestination"] = std::string("1e30");
  LogCapture log;
  Ptr<ParticleSystem> fx = ParticleSystem::createWithDictionary(d);
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->getTotalParticles(), ParticleSystem::kMaxParticles);
  EXPECT_EQ(log.count("maxParticles"), 1);
  EXPECT_EQ(fx->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
  // Zero, negative and non-finite counts leave nothing to emit, so creation gives null rather than
  // an empty effect.
  for (const char* none : {"0", "-1", "nan", "inf"}) {
    ValueMap n;
    n["maxParticles"] = std::string(none);
    EXPECT_EQ(ParticleSystem::createWithDictionary(n), nullptr) << none;
  }
}

TEST_F(ParticleTest, MissingPictureFallsBackToADot) {
  ValueMap d;
  d["maxParticles"] = 5;
  d["particleLifespan"] = 1.0;
  d["textureFileName"] = "gone.png";
  LogCapture log;
  Ptr<ParticleSystem> fx = ParticleSystem::createWithDictionary(d);
  ASSERT_TRUE(fx);
  EXPECT_NE(fx->getTexture(), nullptr);
  EXPECT_EQ(log.count("gone.png"), 1);
}

TEST_F(ParticleTest, EmbeddedPictureIsUnpackedWhenTheFileIsMissing) {
  bool ok = false;
  std::vector<uint8_t> png = FileUtils::getInstance().getDataFromFile("spark.png", &ok);
  ASSERT_TRUE(ok);
  // compressBound gives the worst-case size; compress then overwrites packedSize with the real
  // one, and the resize below cuts the unused tail off before the data is encoded.
  uLongf packedSize = compressBound(static_cast<uLong>(png.size()));
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, png.data(),
                     static_cast<uLong>(png.size())),
            Z_OK);
  packed.resize(packedSize);
  ValueMap d;
  d["maxParticles"] = 5;
  d["particleLifespan"] = 1.0;
  d["textureFileName"] = "not_shipped.png";
  d["textureImageData"] = encodeBase64(packed);
  Ptr<ParticleSystem> fx = ParticleSystem::createWithDictionary(d);
  ASSERT_TRUE(fx);
  ASSERT_NE(fx->getTexture(), nullptr);
  EXPECT_EQ(fx->getTexture()->width(), 16);
  EXPECT_EQ(fx->getTexture()->height(), 16);
}

// Where the particles are: drawn off-screen, the lit pixels above and below the emitter.
TEST_F(ParticleTest, ParticlesFlyAlongTheirAngleAndFallWithGravity) {
  // In the first two cases only speed moves the particles, in the last two only gravity. After 0.3
  // s at speed 300 the oldest is 300 × 0.3 = 90 from the emitter, still inside the 200-pixel view.
  struct Case {
    const char* what;
    float angle, speed, gravityY;
    bool up;
  } cases[] = {{"angle 90 is up", 90, 300, 0, true},
               {"angle 270 is down", 270, 300, 0, false},
               {"negative gravity pulls down", 0, 0, -3000, false},
               {"positive gravity pulls up", 0, 0, 3000, true}};
  for (const Case& c : cases) {
    Harness h;
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(200, 200);
    ASSERT_NE(r, nullptr);
    r->setViewport(0, 0, 200, 200, 200, 200);
    Renderer::setCurrent(r.get());
    ValueMap d;
    d["maxParticles"] = Value(40);
    // Longer than the 0.3 s the test runs, so no particle has died when the picture is taken.
    d["particleLifespan"] = Value(0.5);
    d["angle"] = Value(c.angle);
    d["speed"] = Value(c.speed);
    d["gravityx"] = Value(0);
    d["gravityy"] = Value(c.gravityY);
    d["startParticleSize"] = Value(6);
    d["finishParticleSize"] = Value(6);
    for (const char* k :
         {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorRed",
          "finishColorGreen", "finishColorBlue", "finishColorAlpha"})
      d[k] = Value(1.0);
    d["textureFileName"] = Value("spark.png");
    Scene* scene = Scene::create();
    h.runScene(scene);
    ParticleSystem* fx = ParticleSystem::createWithDictionary(d);
    ASSERT_NE(fx, nullptr) << c.what;
    fx->setPosition(100, 100);
    scene->addChild(fx);
    h.advance(0.3);
    r->beginFrame(0, 0, 0);
    scene->visit(*r, AffineTransform::IDENTITY, 255);
    SDL_Surface* px = r->readPixels();
    r->endFrame();
    ASSERT_NE(px, nullptr);
    int above = 0, below = 0;
    for (int y = 0; y < px->h; ++y)
      for (int x = 0; x < px->w; ++x) {
        const uint8_t* p = static_cast<uint8_t*>(px->pixels) + y * px->pitch + x * 4;
        if (p[0] + p[1] + p[2] < 60) continue;
        // Surface rows run from the top while the scene's y runs up: row 0 of 200 becomes 199.
        // Rows 90 to 110 count for neither side, because a newborn particle of size 6 covers both
        // sides of the emitter at 100.
        int fromBottom = px->h - 1 - y;
        if (fromBottom > 110) ++above;
        if (fromBottom < 90) ++below;
      }
    SDL_FreeSurface(px);
    // The renderer is destroyed at the end of this pass, so it must no longer be the current one.
    Renderer::setCurrent(nullptr);
    EXPECT_GT(c.up ? above : below, 20) << c.what;
    EXPECT_EQ(c.up ? below : above, 0) << c.what;
  }
}

// The generated assets read back through the engine's own readers, with the names and the
// contents the game relies on: atlas frames, bitmap-font glyphs, particle durations,
// armature movements (by index and by name) and the layout nodes the dialogs look up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/sdl_audio.h"
#include "engine/core/log.h"
#include "engine/io/bmfont.h"
#include "engine/io/file_utils.h"
#include "engine/scene/armature.h"
#include "engine/scene/layout_loader.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/sprite_frame_cache.h"

namespace {

// Sets up what all the tests here share: file lookup pointed at the asset folders, and a log sink
// that collects warnings. Every test but the bitmap-font one ends by requiring that list to be
// empty, so an asset that loads but makes a reader complain still fails.
class GeneratedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& fu = engine::FileUtils::getInstance();
    fu.setResourceRoots({SPROUT_GENERATED_ASSETS, SPROUT_AUTHORED_ASSETS});
    // The same folders in the same order as the app delegate's launch test expects, so a bare name
    // such as "Scorefont4.fnt" is looked up here as it is in the game.
    fu.setSearchPaths({"maps", "font", "sound", "bg", "daily", "star", "LevelScene", "Effect",
                       "image", "frame", "Label"});
    // setLogSink hands back the sink it replaces, which is kept for TearDown. While this one is
    // installed, lines below Warn are dropped rather than passed on.
    previous_ = engine::setLogSink(
        [this](engine::LogLevel level, const std::string& tag, const std::string& m) {
          if (level >= engine::LogLevel::Warn) warnings_.push_back(tag + ": " + m);
        });
  }
  // The lambda holds a pointer to this fixture, so it must be taken out before the fixture is
  // destroyed. GoogleTest runs TearDown after a failed ASSERT too.
  void TearDown() override { engine::setLogSink(previous_); }

  std::vector<std::string> warnings_;
  engine::LogSink previous_;
  engine::AutoreleasePool::Scope pool_;  // what the readers made outside any frame
};

TEST_F(GeneratedAssets, AtlasesHoldTheFramesTheGameAsksFor) {
  struct Case {
    const char* plist;
    std::vector<std::string> frames;
  } cases[] = {
      {"plist/PepperBox.plist",
       {"pepper1.png", "pepper32.png", "pepper56.png", "pepper17.png", "pepper58.png",
        "pepper9.png", "null.png", "obstacle68.png", "obstacle67_1.png", "obstacle66_1.png",
        "obstacle77.png", "obstacle86.png", "Moteor3.png", "tool3_1.png", "tool4_2.png",
        "Form_7.png", "Form_44.png", "huan_coll.png", "Color_Jewel11.png"}},
      {"plist/Eff.plist",
       {"bo_13.png", "bomb_eff5.png", "Moteor_Eff5.png", "stone_eff25.png", "Line_Eff6.png",
        "huo_eff_4.png", "pepper_star6.png", "chen_9.png"}},
      {"plist/daily_reward.plist",
       {"daily_jingbi.png", "daily_chuizi.png", "daily_pingzi.png", "daily_shengming.png",
        "daily_mofaban.png", "daily_huoba.png"}},
      {"plist/star_reward.plist",
       {"StarRewardSP_1.png", "StarRewardSP_10.png", "starRewardNewBG.png"}},
      {"plist/super_sell.plist", {"super_coin.png", "super_yaoping.png"}},
  };
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (const auto& c : cases) {
    // A sheet that does not load ends the test, while a missing frame below is only recorded, so
    // one run lists all the absent names.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(c.plist)) << c.plist;
    // The lookup takes the frame name alone, with no sheet, so a name has to identify its picture
    // across all the sheets loaded into the cache.
    for (const auto& f : c.frames)
      EXPECT_NE(cache->getSpriteFrameByName(f), nullptr) << c.plist << ": " << f;
  }
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(GeneratedAssets, BitmapFontsCoverWhatTheGamePrints) {
  const std::string printed =
      "0123456789+-/:&x.%* ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (const char* fnt : {"font/Scorefont3.fnt", "Scorefont4.fnt", "btn_font/lifeAndGold.fnt",
                          "btn_font/level.fnt", "btn/shop1.fnt", "btn/shop2.fnt", "font1.fnt"}) {
    engine::BMFontData data;
    std::string error;
    ASSERT_TRUE(engine::parseBMFontFile(fnt, data, &error)) << fnt << ": " << error;
    // Exactly one page is required, which also makes the pages[0] below valid.
    ASSERT_EQ(data.pages.size(), 1u) << fnt;
    // The page image is sought in the folder of the resolved .fnt file, not through the search
    // paths, so the two must lie side by side.
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(
        engine::FileUtils::directoryOf(engine::FileUtils::getInstance().fullPathForFilename(fnt)) +
        "/" + data.pages[0]))
        << fnt;
    for (char ch : printed) {
      // The cast keeps a character code from turning negative where char is signed.
      const engine::BMFontGlyph* g = data.glyph(static_cast<unsigned char>(ch));
      // Fatal, because the next line dereferences the glyph.
      ASSERT_NE(g, nullptr) << fnt << " lacks '" << ch << "'";
      // The space is in the printed set as well: it may have nothing to draw, but it must still
      // move the pen forward.
      EXPECT_GT(g->xAdvance, 0) << fnt << " '" << ch << "'";
    }
  }
}

TEST_F(GeneratedAssets, ParticlesFitTheirUse) {
  // One-shot bursts end within a second; the rising stars of a grade-5 vegetable and the
  // comet of a leftover move emit until they are removed.
  struct Case {
    const char* plist;
    // Both bounds are inclusive, in seconds. The pair -1, -1 admits only a duration of exactly -1,
    // the endless emitter, while 0.2 to 1.0 rejects -1, so a burst exported as endless fails.
    float minDuration, maxDuration;
  } cases[] = {{"particle/bianshen.plist", 0.2f, 1.0f},
               {"particle/shoujinengliang.plist", 0.2f, 1.0f},
               {"particle/xiaochuxingxing2.plist", 0.2f, 1.0f},
               {"particle/zhipianfei-bai.plist", 0.3f, 1.0f},
               {"particle/shangshengxingxing.plist", -1, -1},
               {"particle/explosion_1.plist", -1, -1}};
  for (const auto& c : cases) {
    engine::Ptr<engine::ParticleSystem> ps(engine::ParticleSystem::create(c.plist));
    ASSERT_NE(ps.get(), nullptr) << c.plist;
    EXPECT_GE(ps->getDuration(), c.minDuration) << c.plist;
    EXPECT_LE(ps->getDuration(), c.maxDuration) << c.plist;
    EXPECT_NE(ps->getTexture(), nullptr) << c.plist;
    EXPECT_GT(ps->getTotalParticles(), 0) << c.plist;
  }
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(GeneratedAssets, ArmaturesPlayWhatTheGameAsks) {
  struct Case {
    const char* file;
    const char* name;
    size_t atLeast;                   // movements played by index 0 .. atLeast − 1
    std::vector<std::string> byName;  // movements played by name
  } cases[] = {
      {"lajiao.ExportJson", "lajiao", 8, {"kufenduan1", "kufenduan2", "kufenduan3"}},
      {"huaijuese.ExportJson", "huaijuese", 4, {}},
      {"animation/chuizi/chuizi.ExportJson", "chuizi", 1, {}},
      {"animation/tuishou/tuishou.ExportJson", "tuishou", 1, {}},
      {"animation/NewAnimation/NewAnimation.ExportJson", "NewAnimation", 2, {}},
      {"animation/leveldh/leveldh.ExportJson", "leveldh", 1, {}},
  };
  auto* mgr = engine::ArmatureDataManager::getInstance();
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (const auto& c : cases) {
    ASSERT_TRUE(mgr->addArmatureFileInfo(c.file)) << c.file;
    const engine::ArmatureData* d = mgr->getArmatureData(c.name);
    ASSERT_NE(d, nullptr) << c.name;
    // With atLeast at 8, for example, indices 0 to 7 must exist. Extra movements are allowed.
    ASSERT_GE(d->movements.size(), c.atLeast) << c.name;
    // Goes through every movement in the file, including those beyond atLeast, and wants 4 to 10
    // frames in each.
    for (const auto& m : d->movements) {
      EXPECT_GE(m.frames.size(), 4u) << c.name << "/" << m.name;
      EXPECT_LE(m.frames.size(), 10u) << c.name << "/" << m.name;
      // This test loads no atlas of its own, so a movement's frames must be in the shared cache
      // once addArmatureFileInfo has read the file.
      for (const auto& f : m.frames) EXPECT_NE(cache->getSpriteFrameByName(f), nullptr) << f;
    }
    // Index 0 is a valid movement, so only a negative result counts as missing.
    for (const auto& n : c.byName) EXPECT_GE(d->indexOf(n), 0) << c.name << " lacks " << n;
  }
  // The out-of-moves sadness starts with movement 3, which is the one played by name.
  EXPECT_EQ(mgr->getArmatureData("lajiao")->indexOf("kufenduan1"), 3);
  // Index 3 is in range because the table demands at least 4 movements of huaijuese, and the
  // ASSERT in the loop would have ended the test otherwise.
  EXPECT_EQ(mgr->getArmatureData("huaijuese")->movements[3].loop, true);  // the dizzy loop
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(GeneratedAssets, LayoutsHoldTheNodesTheDialogsLookUp) {
  // Both atlases go in first, so their frames are in the cache before the layouts are built.
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plist/daily_reward.plist");
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plist/super_sell.plist");
  engine::Ptr<engine::Node> daily(engine::LayoutLoader::load("csb/DailyLayer.csb"));
  ASSERT_NE(daily.get(), nullptr);
  for (int d = 1; d <= 7; ++d) {
    engine::Node* cell =
        engine::LayoutLoader::seekByName(daily.get(), "daily_day" + std::to_string(d));
    ASSERT_NE(cell, nullptr) << d;
    // The search starts from the day's own cell, not the dialog's root, so each of the seven days
    // must hold its own node.
    EXPECT_NE(engine::LayoutLoader::seekByName(cell, "daily_hui"), nullptr) << d;
  }
  EXPECT_NE(engine::LayoutLoader::seekByName(daily.get(), "Button_1"), nullptr);
  engine::Ptr<engine::Node> sell(engine::LayoutLoader::load("csb/SuperSell.csb"));
  ASSERT_NE(sell.get(), nullptr);
  EXPECT_NE(engine::LayoutLoader::seekByName(sell.get(), "Button_1"), nullptr);
  EXPECT_NE(engine::LayoutLoader::seekByName(sell.get(), "Button_2"), nullptr);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

}  // namespace

// The sounds are MP3: each one must decode through the desktop's SDL_mixer back end (effects
// as chunks, the three loops as music), with no "cannot load" line.
TEST_F(GeneratedAssets, EverySoundDecodesThroughTheDesktopBackEnd) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The driver variable has to be set before this call, since SDL reads it when audio is opened.
  // The dummy driver needs no sound card.
  auto sdl = engine::SdlAudioBackend::create();
  if (!sdl) GTEST_SKIP() << "SDL has no dummy audio driver here";
  const std::vector<std::string> music = {"Game_bg.mp3", "Level_bg.mp3", "GameWin_Bg.mp3"};
  int effects = 0;
  // Lists the folder itself instead of a fixed set of names, so a newly generated MP3 is covered
  // without touching the test.
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(SPROUT_GENERATED_ASSETS) + "/sound")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".mp3") continue;
    if (std::find(music.begin(), music.end(), name) != music.end()) continue;
    EXPECT_NE(sdl->playEffect(name, false), 0u) << name;
    // SDL_mixer has a limited number of channels. Stopping each effect keeps the later ones from
    // failing for want of a free one.
    sdl->stopAllEffects();
    ++effects;
  }
  // Guards against an empty or half-filled folder, where the loop would pass having checked
  // little: at least 31 effects must have been tried.
  EXPECT_GT(effects, 30);
  for (const auto& m : music) {
    sdl->playBackgroundMusic(m, true);
    EXPECT_TRUE(sdl->isBackgroundMusicPlaying()) << m;
    // Stopped before the next track, so that a track still playing cannot answer for one that
    // failed to start.
    sdl->stopBackgroundMusic();
  }
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

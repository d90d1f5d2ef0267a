#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio.h"
#include "game/platform/audio_system.h"

namespace {

using engine::AudioEvent;

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    log_ = backend.get();
    engine::AudioEngine::setBackend(std::move(backend));
    AudioSystem::sound = true;
    AudioSystem::music = true;
  }

  // The files of every request of one kind, in order.
  std::vector<std::string> files(AudioEvent kind) const {
    std::vector<std::string> out;
    for (const auto& r : log_->records())
      if (r.kind == kind) out.push_back(r.file);
    return out;
  }

  engine::RecordingAudioBackend* log_ = nullptr;
};

struct EffectCase {
  void (*play)();
  const char* file;
};

// The whole catalogue of plain effects, written out independently of the code.
const EffectCase kEffects[] = {
    {AudioSystem::PlaySound_BtnClick, "Btn_click.mp3"},
    {AudioSystem::PlaySound_Swap, "Swap.mp3"},
    {AudioSystem::PlaySound_Match5Pepp, "MatchLevel5.mp3"},
    {AudioSystem::PlaySound_PepperLevelAdd, "PepperLevelAdd.mp3"},
    {AudioSystem::PlaySound_PepperBomb, "PepperBomb.mp3"},
    {AudioSystem::PlaySound_PowerEff, "PowerWff.mp3"},
    {AudioSystem::PlaySound_IceBroken, "iceBroken.mp3"},
    {AudioSystem::PlaySound_StoneBroken_True, "StoneBroken_True.mp3"},
    {AudioSystem::PlaySound_propHammer, "StoneBroken.mp3"},
    {AudioSystem::PlaySound_toubaoshi, "toubaoshi.mp3"},
    {AudioSystem::PlaySound_MoveWinAction, "MoveWinAction1.mp3"},
    {AudioSystem::PlaySound_EatNut, "eat.mp3"},
    {AudioSystem::PlaySound_Switch, "switch.mp3"},
    {AudioSystem::PlaySound_CollectTarget, "CollectTarget.mp3"},
    {AudioSystem::PlaySound_Fuhuo, "event_level_fail.mp3"},
    {AudioSystem::PlaySound_FormTargetChange, "FormTarget.mp3"},
    {AudioSystem::PlaySound_WitchStonePepper, "StealPepper.mp3"},
    {AudioSystem::PlaySound_WitchWake, "witch_dizziness.mp3"},
    {AudioSystem::PlaySound_PropBomb, "bomb.mp3"},
    {AudioSystem::PlaySound_PropMagicWand, "PorpMagicWand.mp3"},
    {AudioSystem::PlaySound_propCollect, "PropCollect.mp3"},
    {AudioSystem::PlaySound_InterFace, "interface.mp3"},
    {AudioSystem::PlaySound_PingStar, "pingStar.mp3"},
    {AudioSystem::PlaySound_LevelComplete, "LevelComplete.mp3"},
    {AudioSystem::PlaySound_AreYouSoCool, "YouAreSoCool.mp3"},
    {AudioSystem::PlaySound_Fail, "fail.mp3"},
    {AudioSystem::PlaySound_Victory, "Victory.mp3"},
    {AudioSystem::PlaySound_AddGold, "AddGold.mp3"},
};

TEST_F(AudioSystemTest, InitPreloadsMusicThenEffectsInOrderWhateverTheSwitches) {
  AudioSystem::sound = false;
  AudioSystem::music = false;
  AudioSystem::Init();
  const std::vector<std::string> music = {"Game_bg.mp3", "Level_bg.mp3", "GameWin_Bg.mp3"};
  const std::vector<std::string> effects = {
      "witch_dizziness.mp3",  "MoveWinAction1.mp3", "10Bomb_1.mp3",      "10Bomb_2.mp3",
      "10Bomb_3.mp3",         "10Bomb_4.mp3",       "Btn_click.mp3",     "CollectTarget.mp3",
      "FormTarget.mp3",       "Matchsuc.mp3",       "PepperBomb.mp3",    "PepperLevelAdd.mp3",
      "PowerWff.mp3",         "PropCollect.mp3",    "ShackleBroken.mp3", "StealPepper.mp3",
      "StoneBroken.mp3",      "Swap.mp3",           "Victory.mp3",       "eat.mp3",
      "event_level_fail.mp3", "switch.mp3",         "five_erase.mp3"};
  EXPECT_EQ(files(AudioEvent::PreloadMusic), music);
  EXPECT_EQ(files(AudioEvent::PreloadEffect), effects);
  // Music first: the three music preloads are the first three requests.
  ASSERT_GE(log_->records().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(log_->records()[i].kind, AudioEvent::PreloadMusic);
  EXPECT_EQ(log_->records().size(), music.size() + effects.size());
}

TEST_F(AudioSystemTest, EachEffectPlaysItsFileOnceWithoutLoop) {
  for (const EffectCase& c : kEffects) {
    log_->clear();
    c.play();
    ASSERT_EQ(log_->records().size(), 1u) << c.file;
    const auto& r = log_->records()[0];
    EXPECT_EQ(r.kind, AudioEvent::PlayEffect) << c.file;
    EXPECT_EQ(r.file, c.file);
    EXPECT_FALSE(r.loop) << c.file;
  }
}

TEST_F(AudioSystemTest, WithEffectsOffNoEffectPlaysButMusicStillRuns) {
  AudioSystem::sound = false;
  for (const EffectCase& c : kEffects) c.play();
  AudioSystem::PlaySound_10Bomb(8);
  AudioSystem::PlaySound_GamePraise(4);
  AudioSystem::PlaySound_MatchSUC();
  EXPECT_TRUE(log_->records().empty());

  AudioSystem::PlayMusic_Game();
  const auto& r = log_->records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, AudioEvent::StopMusic);
  EXPECT_EQ(r[1].kind, AudioEvent::PlayMusic);
  EXPECT_EQ(r[1].file, "Game_bg.mp3");
  EXPECT_TRUE(r[1].loop);
}

TEST_F(AudioSystemTest, MusicFunctionsStopThenLoopTheirTrack) {
  struct MusicCase {
    void (*play)();
    const char* file;
  };
  const MusicCase cases[] = {{AudioSystem::PlayMusic_Level, "Level_bg.mp3"},
                             {AudioSystem::PlayMusic_Game, "Game_bg.mp3"},
                             {AudioSystem::PlayMusci_GameWin, "GameWin_Bg.mp3"}};
  for (const MusicCase& c : cases) {
    log_->clear();
    c.play();
    ASSERT_EQ(log_->records().size(), 2u) << c.file;
    EXPECT_EQ(log_->records()[0].kind, AudioEvent::StopMusic);
    EXPECT_EQ(log_->records()[1].kind, AudioEvent::PlayMusic);
    EXPECT_EQ(log_->records()[1].file, c.file);
    EXPECT_TRUE(log_->records()[1].loop);
    EXPECT_EQ(log_->currentMusic(), c.file);
  }
  log_->clear();
  AudioSystem::StopPlayMusic();
  ASSERT_EQ(log_->records().size(), 1u);
  EXPECT_EQ(log_->records()[0].kind, AudioEvent::StopMusic);
}

TEST_F(AudioSystemTest, WithMusicOffTheGameMusicStopsTheMapMusicAndStartsNothing) {
  AudioSystem::PlayMusic_Level();
  ASSERT_TRUE(log_->isBackgroundMusicPlaying());
  AudioSystem::music = false;
  log_->clear();
  AudioSystem::PlayMusic_Game();
  ASSERT_EQ(log_->records().size(), 1u);
  EXPECT_EQ(log_->records()[0].kind, AudioEvent::StopMusic);
  EXPECT_FALSE(log_->isBackgroundMusicPlaying());
  EXPECT_EQ(log_->count(AudioEvent::PlayMusic), 0);
}

TEST_F(AudioSystemTest, BombChainPicksItsFileByChainLength) {
  struct Case {
    int n;
    const char* file;
  };
  const Case cases[] = {{INT_MIN, "10Bomb_1.mp3"},
                        {-3, "10Bomb_1.mp3"},
                        {0, "10Bomb_1.mp3"},
                        {1, "10Bomb_1.mp3"},
                        {6, "10Bomb_1.mp3"},
                        {7, "10Bomb_2.mp3"},
                        {8, "10Bomb_3.mp3"},
                        {9, "10Bomb_4.mp3"},
                        {10, "10Bomb_5.mp3"},
                        {405, "10Bomb_400.mp3"},
                        {INT_MAX, "10Bomb_2147483642.mp3"}};
  for (const Case& c : cases) {
    log_->clear();
    AudioSystem::PlaySound_10Bomb(c.n);
    ASSERT_EQ(log_->records().size(), 1u) << c.n;
    EXPECT_EQ(log_->records()[0].kind, AudioEvent::PlayEffect);
    EXPECT_EQ(log_->records()[0].file, c.file) << c.n;
  }
}

TEST_F(AudioSystemTest, PraisePlaysFromLevelTwoUp) {
  struct Case {
    int n;
    const char* file;  // "" for silence
  };
  const Case cases[] = {{INT_MIN, ""},
                        {-1, ""},
                        {0, ""},
                        {1, ""},
                        {2, "get_good.mp3"},
                        {3, "get_excellent.mp3"},
                        {4, "get_amazing.mp3"},
                        {7, "get_amazing.mp3"},
                        {INT_MAX, "get_amazing.mp3"}};
  for (const Case& c : cases) {
    log_->clear();
    AudioSystem::PlaySound_GamePraise(c.n);
    if (*c.file == '\0') {
      EXPECT_TRUE(log_->records().empty()) << c.n;
    } else {
      ASSERT_EQ(log_->records().size(), 1u) << c.n;
      EXPECT_EQ(log_->records()[0].file, c.file) << c.n;
    }
  }
}

TEST_F(AudioSystemTest, MatchSucIsSilentAlthoughItsFileIsPreloaded) {
  AudioSystem::Init();
  EXPECT_EQ(log_->count(AudioEvent::PreloadEffect, "Matchsuc.mp3"), 1);
  log_->clear();
  for (int i = 0; i < 5; ++i) AudioSystem::PlaySound_MatchSUC();
  EXPECT_TRUE(log_->records().empty());
}

}  // namespace

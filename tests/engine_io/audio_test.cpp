// The sound facade hands names to the back end exactly as the game gives them, so a test
// can assert "Swap.mp3 played once" on the recording back end.
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>

#include "engine/audio/recording_audio.h"

using engine::AudioEngine;
using engine::AudioEvent;
using engine::RecordingAudioBackend;

TEST(Audio, RecordingBackendLogsRequestsInOrderWithNamesAsGiven) {
  auto owned = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* rec = owned.get();
  AudioEngine::setBackend(std::move(owned));
  AudioEngine& audio = AudioEngine::getInstance();

  audio.preloadBackgroundMusic("Game_bg.mp3");
  audio.preloadEffect("Swap.mp3");
  audio.playBackgroundMusic("Game_bg.mp3", true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  unsigned a = audio.playEffect("Swap.mp3");
  unsigned b = audio.playEffect("sound/../Swap.mp3");  // not resolved, not refused: recorded as is
  audio.pauseBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.resumeBackgroundMusic();
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.stopAllEffects();

  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(rec->count(AudioEvent::PlayEffect, "Swap.mp3"), 1);
  EXPECT_EQ(rec->count(AudioEvent::PlayEffect), 2);
  EXPECT_EQ(rec->count(AudioEvent::PlayMusic, "Game_bg.mp3"), 1);
  const AudioEvent order[] = {AudioEvent::PreloadMusic, AudioEvent::PreloadEffect, AudioEvent::PlayMusic,
                              AudioEvent::PlayEffect,   AudioEvent::PlayEffect,    AudioEvent::PauseMusic,
                              AudioEvent::ResumeMusic,  AudioEvent::StopMusic,     AudioEvent::StopAllEffects};
  ASSERT_EQ(rec->records().size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(rec->records()[i].kind, order[i]) << i << ": " << engine::audioEventName(rec->records()[i].kind);
  EXPECT_TRUE(rec->records()[2].loop);
  EXPECT_EQ(rec->records()[4].file, "sound/../Swap.mp3");

  rec->clear();
  EXPECT_EQ(rec->count(AudioEvent::PlayEffect), 0);
}

TEST(Audio, VolumesAreClampedAndCarriedToANewBackend) {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.setBackgroundMusicVolume(1.7f);
  audio.setEffectsVolume(-2.f);
  EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.f);
  EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.f);
  audio.setBackgroundMusicVolume(0.5f);

  auto owned = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* rec = owned.get();
  AudioEngine::setBackend(std::move(owned));
  ASSERT_EQ(rec->records().size(), 2u);
  EXPECT_FLOAT_EQ(rec->records()[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(rec->records()[1].volume, 0.f);
}

TEST(Audio, SilentBackendIsTheDefaultAndNullRestoresIt) {
  AudioEngine& audio = AudioEngine::getInstance();
  EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&AudioEngine::backend()), nullptr);
  audio.playBackgroundMusic("Level_bg.mp3");
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  AudioEngine::setBackend(std::make_unique<RecordingAudioBackend>());
  AudioEngine::setBackend(nullptr);
  EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&AudioEngine::backend()), nullptr);
  EXPECT_NE(audio.playEffect("Swap.mp3"), 0u);
}

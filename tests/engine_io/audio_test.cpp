// The sound facade hands names to the back end exactly as the game gives them, so a test
// can assert "Swap.mp3 played once" on the recording back end.
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>

#include "engine/audio/recording_audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/io/file_utils.h"
#include "tests/engine_io/io_test_support.h"

using engine::AudioEngine;
using engine::AudioEvent;
using engine::RecordingAudioBackend;

// Exercises the sound facade with three back ends: one that records requests, the silent default
// and the SDL one. The facade is a single shared object that owns its back end, so a test takes a
// raw pointer to the recorder before handing it over and reads the log through that. The SDL back
// end is created and called directly, without the facade, on a sound file written for the test.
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
  // Names are compared as plain text, so this one adds to the total of 2 effects but not to the
  // count for "Swap.mp3".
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
  const AudioEvent order[] = {
      AudioEvent::PreloadMusic, AudioEvent::PreloadEffect, AudioEvent::PlayMusic,
      AudioEvent::PlayEffect,   AudioEvent::PlayEffect,    AudioEvent::PauseMusic,
      AudioEvent::ResumeMusic,  AudioEvent::StopMusic,     AudioEvent::StopAllEffects};
  // The nine entries are the whole log: asking whether music is playing leaves no record. ASSERT
  // stops the test on a wrong size, before the loop indexes past the end.
  ASSERT_EQ(rec->records().size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(rec->records()[i].kind, order[i])
        << i << ": " << engine::audioEventName(rec->records()[i].kind);
  EXPECT_TRUE(rec->records()[2].loop);
  EXPECT_EQ(rec->records()[4].file, "sound/../Swap.mp3");

  rec->clear();
  EXPECT_EQ(rec->count(AudioEvent::PlayEffect), 0);
}

// Volumes belong to the facade, so they outlive a change of back end. A new one is told the music
// volume first, then the effects volume: 0.5 as last set, and 0, the clamped form of -2.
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

// Even without sound, the silent back end remembers that music was started and gives effects a
// nonzero id, so callers see the same answers as with real playback.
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

// ---- the SDL_mixer back end, on SDL's dummy audio driver (no sound card needed) ---------

namespace {
// A tenth of a second of silence as 16-bit mono PCM.
std::string tinyWav() {
  // 4410 samples at 44100 Hz last 0.1 s; at 2 bytes each they take 8820 bytes.
  const uint32_t samples = 4410, dataBytes = samples * 2;
  std::string w;
  // WAV numbers are little-endian. Shifting out the low byte first gives that order on any host.
  auto u32 = [&w](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&w](uint16_t v) {
    w += static_cast<char>(v & 0xff);
    w += static_cast<char>(v >> 8);
  };
  w += "RIFF";
  // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36, plus the samples: 8856.
  u32(36 + dataBytes);
  w += "WAVEfmt ";
  u32(16);
  // Format 1 is uncompressed PCM; the next 1 is the number of channels.
  u16(1);
  u16(1);
  u32(44100);
  // Bytes per second: 44100 samples of 2 bytes. The 2 and 16 after it are bytes per sample frame
  // and bits per sample.
  u32(88200);
  u16(2);
  u16(16);
  w += "data";
  u32(dataBytes);
  w += std::string(dataBytes, '\0');
  return w;
}
}  // namespace

// The driver variable has to be set before the back end is created, since SDL reads it when it
// opens audio.
TEST(Audio, SdlBackendResolvesThroughFileUtilsAndSkipsMissingFiles) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  iotest::TempDir dir;
  iotest::writeText(dir.file("sound/Swap.wav"), tinyWav());
  auto& fu = engine::FileUtils::getInstance();
  fu.setResourceRoots({dir.path()});
  // With this path "Swap.wav" is found as sound/Swap.wav under the temporary root.
  fu.setSearchPaths({"sound"});

  auto sdl = engine::SdlAudioBackend::create();
  if (!sdl) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_NE(sdl->playEffect("Swap.wav", false), 0u);

  iotest::LogCatcher log;
  // An id of 0 means that nothing was played. Asking twice checks that a missing name is logged
  // only the first time: three requests for two names leave two lines.
  EXPECT_EQ(sdl->playEffect("Missing.mp3", false), 0u);
  EXPECT_EQ(sdl->playEffect("Missing.mp3", false), 0u);
  sdl->playBackgroundMusic("Missing_bg.mp3", true);
  EXPECT_FALSE(sdl->isBackgroundMusicPlaying());
  EXPECT_EQ(log.lines.size(), 2u) << "one line per missing name";
  sdl->stopAllEffects();
  sdl->unloadEffect("Swap.wav");
}

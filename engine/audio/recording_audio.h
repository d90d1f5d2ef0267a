#pragma once
// A back end for tests: an ordered log of every request, with the name as the game gave it.
//   auto rec = std::make_unique<RecordingAudioBackend>(); auto* log = rec.get();
//   AudioEngine::setBackend(std::move(rec));  ...  EXPECT_EQ(log->count(AudioEvent::PlayEffect, "Swap.mp3"), 1);
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

enum class AudioEvent {
  PreloadMusic,
  PlayMusic,
  StopMusic,
  PauseMusic,
  ResumeMusic,
  PreloadEffect,
  PlayEffect,
  StopEffect,
  StopAllEffects,
  UnloadEffect,
  MusicVolume,
  EffectsVolume
};

const char* audioEventName(AudioEvent kind);

struct AudioRecord {
  AudioEvent kind;
  std::string file;    // "" for requests without a file
  bool loop = false;   // PlayMusic / PlayEffect
  float volume = 0.f;  // MusicVolume / EffectsVolume
  unsigned id = 0;     // PlayEffect: the id returned; StopEffect: the id asked for
};

class RecordingAudioBackend : public AudioBackend {
 public:
  void preloadBackgroundMusic(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override;
  void preloadEffect(const std::string& file) override;
  unsigned playEffect(const std::string& file, bool loop) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void unloadEffect(const std::string& file) override;
  void setBackgroundMusicVolume(float volume) override;
  void setEffectsVolume(float volume) override;

  const std::vector<AudioRecord>& records() const { return records_; }
  // How many requests of this kind named this file ("" counts every request of the kind).
  int count(AudioEvent kind, const std::string& file = "") const;
  void clear() { records_.clear(); }
  // The track last asked to play ("" after stop).
  const std::string& currentMusic() const { return music_; }

 private:
  std::vector<AudioRecord> records_;
  std::string music_;
  bool playing_ = false;
  bool paused_ = false;
  unsigned lastId_ = 0;
};

}  // namespace engine

#pragma once
// The desktop back end on SDL_mixer. Names are resolved through FileUtils (the game's
// search paths include "sound"); a missing or unreadable file logs one line (once per name)
// and plays nothing. Loaded tracks and effects stay cached until unloadEffect or the end.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the audio device; nullptr (with a log line) when there is none.
  static std::unique_ptr<SdlAudioBackend> create();
  ~SdlAudioBackend() override;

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

  struct Impl;

 private:
  SdlAudioBackend();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

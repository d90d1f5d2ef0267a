#pragma once
// The game's sound facade: background music (one track at a time) and short effects.
//
// The facade resolves nothing: names go to the back end as given ("Swap.mp3"), so the
// recording back end used in tests logs exactly what the game asked for. Until a back end
// is set, a silent one is used; the desktop runner installs the SDL_mixer one when an audio
// device opens (createDefaultAudioBackend()).
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class AudioEngine {
 public:
  static AudioEngine& getInstance();

  // Replaces the back end (nullptr installs a silent one). Returns nothing; the old back
  // end is destroyed, which stops whatever it was playing.
  static void setBackend(std::unique_ptr<AudioBackend> backend);
  static AudioBackend& backend();

  void preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;

  void preloadEffect(const std::string& file);
  unsigned playEffect(const std::string& file, bool loop = false);
  void stopEffect(unsigned id);
  void stopAllEffects();
  void unloadEffect(const std::string& file);

  // Volumes are clamped to 0..1 and remembered across back end changes.
  void setBackgroundMusicVolume(float volume);
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setEffectsVolume(float volume);
  float getEffectsVolume() const { return effectsVolume_; }

 private:
  AudioEngine();
  std::unique_ptr<AudioBackend> backend_;
  float musicVolume_ = 1.f;
  float effectsVolume_ = 1.f;
};

// The SDL_mixer back end when an audio device can be opened, else a silent one.
std::unique_ptr<AudioBackend> createDefaultAudioBackend();

}  // namespace engine

#pragma once
// What the audio facade drives. Names arrive exactly as the game passed them; resolving
// them to files (or not) is the back end's business.
#include <string>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void preloadBackgroundMusic(const std::string& file) = 0;
  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;
  virtual void preloadEffect(const std::string& file) = 0;
  // Returns an id > 0 for a started effect, 0 when nothing plays.
  virtual unsigned playEffect(const std::string& file, bool loop) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void unloadEffect(const std::string& file) = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1
  virtual void setEffectsVolume(float volume) = 0;          // 0..1
};

// Plays nothing; keeps the music state so isBackgroundMusicPlaying answers sensibly.
class SilentAudioBackend : public AudioBackend {
 public:
  void preloadBackgroundMusic(const std::string&) override {}
  void playBackgroundMusic(const std::string&, bool) override {
    playing_ = true;
    paused_ = false;
  }
  void stopBackgroundMusic() override {
    playing_ = false;
    paused_ = false;
  }
  void pauseBackgroundMusic() override {
    if (playing_) paused_ = true;
  }
  void resumeBackgroundMusic() override { paused_ = false; }
  bool isBackgroundMusicPlaying() const override { return playing_ && !paused_; }
  void preloadEffect(const std::string&) override {}
  unsigned playEffect(const std::string&, bool) override { return ++lastId_; }
  void stopEffect(unsigned) override {}
  void stopAllEffects() override {}
  void unloadEffect(const std::string&) override {}
  void setBackgroundMusicVolume(float) override {}
  void setEffectsVolume(float) override {}

 private:
  bool playing_ = false;
  bool paused_ = false;
  unsigned lastId_ = 0;
};

}  // namespace engine

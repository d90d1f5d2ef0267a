/*
 * Routes every sound request of the game through one process-wide AudioEngine to whichever back
 * end is installed. The engine itself plays nothing: it forwards each call with the name
 * unchanged, and keeps just the two volumes, so that setBackend can apply them to a replacement. A
 * back end is present from construction on, which is why the forwarding methods dereference
 * backend_ without a check.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>

#include "engine/audio/sdl_audio.h"

namespace engine {

namespace {
float clamp01(float v) { return v != v ? 0.f : std::min(1.f, std::max(0.f, v)); }
}  // namespace

AudioEngine& AudioEngine::getInstance() {
  static AudioEngine instance;
  return instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  AudioEngine& self = getInstance();
  // A null argument turns into a silent back end, so backend_ stays non-null.
  self.backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  // Only volumes that were changed are handed on, so a fresh back end logs nothing extra.
  if (self.musicVolume_ != 1.f) self.backend_->setBackgroundMusicVolume(self.musicVolume_);
  if (self.effectsVolume_ != 1.f) self.backend_->setEffectsVolume(self.effectsVolume_);
}

AudioBackend& AudioEngine::backend() { return *getInstance().backend_; }

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
  backend_->preloadBackgroundMusic(file);
}
void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  backend_->playBackgroundMusic(file, loop);
}
void AudioEngine::stopBackgroundMusic() { backend_->stopBackgroundMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeBackgroundMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }
void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file); }
unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
  return backend_->playEffect(file, loop);
}
void AudioEngine::stopEffect(unsigned id) { backend_->stopEffect(id); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::unloadEffect(const std::string& file) { backend_->unloadEffect(file); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
  // Stored after clamping, so the getter and a later setBackend use the same value the back end
  // gets.
  musicVolume_ = clamp01(volume);
  backend_->setBackgroundMusicVolume(musicVolume_);
}

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clamp01(volume);
  backend_->setEffectsVolume(effectsVolume_);
}

// The result is not installed here; the caller hands it to setBackend.
std::unique_ptr<AudioBackend> createDefaultAudioBackend() {
  std::unique_ptr<AudioBackend> sdl = SdlAudioBackend::create();
  if (sdl) return sdl;
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine

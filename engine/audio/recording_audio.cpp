/*
 * Logs each audio request as one AudioRecord, in call order, and plays nothing. Alongside the log
 * it keeps a small model of the music state, so code that asks whether music is playing gets
 * consistent answers. Queries add no record, and clearing the log leaves the music state and the
 * id counter alone.
 */
#include "engine/audio/recording_audio.h"

namespace engine {

const char* audioEventName(AudioEvent kind) {
  switch (kind) {
    case AudioEvent::PreloadMusic:
      return "preloadMusic";
    case AudioEvent::PlayMusic:
      return "playMusic";
    case AudioEvent::StopMusic:
      return "stopMusic";
    case AudioEvent::PauseMusic:
      return "pauseMusic";
    case AudioEvent::ResumeMusic:
      return "resumeMusic";
    case AudioEvent::PreloadEffect:
      return "preloadEffect";
    case AudioEvent::PlayEffect:
      return "playEffect";
    case AudioEvent::StopEffect:
      return "stopEffect";
    case AudioEvent::StopAllEffects:
      return "stopAllEffects";
    case AudioEvent::UnloadEffect:
      return "unloadEffect";
    case AudioEvent::MusicVolume:
      return "musicVolume";
    case AudioEvent::EffectsVolume:
      return "effectsVolume";
  }
  // Reached only for a value outside the enum; the switch has no default.
  return "?";
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& file) {
  records_.push_back({AudioEvent::PreloadMusic, file});
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& file, bool loop) {
  // The fields left out of the braces keep their defaults, here volume 0 and id 0.
  records_.push_back({AudioEvent::PlayMusic, file, loop});
  music_ = file;
  playing_ = true;
  paused_ = false;
}

void RecordingAudioBackend::stopBackgroundMusic() {
  records_.push_back({AudioEvent::StopMusic, ""});
  music_.clear();
  playing_ = false;
  paused_ = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
  records_.push_back({AudioEvent::PauseMusic, ""});
  // The request is logged either way, but without a started track it must not leave a pause
  // behind.
  if (playing_) paused_ = true;
}

void RecordingAudioBackend::resumeBackgroundMusic() {
  records_.push_back({AudioEvent::ResumeMusic, ""});
  paused_ = false;
}

bool RecordingAudioBackend::isBackgroundMusicPlaying() const { return playing_ && !paused_; }

void RecordingAudioBackend::preloadEffect(const std::string& file) {
  records_.push_back({AudioEvent::PreloadEffect, file});
}

unsigned RecordingAudioBackend::playEffect(const std::string& file, bool loop) {
  AudioRecord r{AudioEvent::PlayEffect, file, loop};
  // Ids start at 1, because 0 means that nothing plays. They keep rising after clear(), so an id
  // from before it is not handed out again soon.
  r.id = ++lastId_;
  records_.push_back(r);
  return r.id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
  // The id is logged as asked for, even if no playEffect returned it.
  AudioRecord r{AudioEvent::StopEffect, ""};
  r.id = id;
  records_.push_back(r);
}

void RecordingAudioBackend::stopAllEffects() {
  records_.push_back({AudioEvent::StopAllEffects, ""});
}

void RecordingAudioBackend::unloadEffect(const std::string& file) {
  records_.push_back({AudioEvent::UnloadEffect, file});
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
  AudioRecord r{AudioEvent::MusicVolume, ""};
  // Logged as received. Through AudioEngine a request for 1.5 arrives as 1, since the clamping
  // happens there.
  r.volume = volume;
  records_.push_back(r);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
  AudioRecord r{AudioEvent::EffectsVolume, ""};
  r.volume = volume;
  records_.push_back(r);
}

// Scans the whole log. The file must match exactly, and an empty one matches every record of the
// kind.
int RecordingAudioBackend::count(AudioEvent kind, const std::string& file) const {
  int n = 0;
  for (const auto& r : records_)
    if (r.kind == kind && (file.empty() || r.file == file)) ++n;
  return n;
}

}  // namespace engine

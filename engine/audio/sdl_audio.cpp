/*
 * Plays music and effects through SDL_mixer. Names are resolved to paths, loaded on first use and
 * cached by the name the game gave, so a preload is simply a load whose result is ignored. Music
 * has a single stream guarded by a started flag, while effects share a fixed set of channels, each
 * remembering the id of the last effect started on it. An object exists only after create() has
 * opened the device, and its destructor releases everything in the opposite order.
 */
#include "engine/audio/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {
const char* kTag = "audio";
// Both the number of mixer channels allocated and the size of channelIds, so a channel number can
// index the table directly.
constexpr int kChannels = 32;
}  // namespace

struct SdlAudioBackend::Impl {
  std::map<std::string, Mix_Music*> music;
  std::map<std::string, Mix_Chunk*> chunks;
  std::set<std::string> reported;  // names already logged as missing
  // Indexed by channel. An entry stays after its effect has ended, until the next effect on that
  // channel overwrites it; 0 means never used.
  std::vector<unsigned> channelIds = std::vector<unsigned>(kChannels, 0);
  unsigned lastId = 0;
  bool musicActive = false;  // a track was started and not stopped

  // Failures are not cached: each call looks the name up again, but insert() reports true only the
  // first time, which limits the log to one line per name. Music and effects share that set.
  std::string resolve(const std::string& name) {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty() && reported.insert(name).second)
      SPROUT_LOGW(kTag, "sound '%s' not found; playing nothing", name.c_str());
    return full;
  }

  // Returns a pointer the cache owns, or null when the file is missing or unreadable; callers must
  // not free it.
  Mix_Music* loadMusic(const std::string& name) {
    auto it = music.find(name);
    if (it != music.end()) return it->second;
    std::string full = resolve(name);
    if (full.empty()) return nullptr;
    Mix_Music* m = Mix_LoadMUS(full.c_str());
    if (!m) {
      if (reported.insert(name).second)
        SPROUT_LOGW(kTag, "music '%s' cannot be read: %s", name.c_str(), Mix_GetError());
      return nullptr;
    }
    music[name] = m;
    return m;
  }

  Mix_Chunk* loadChunk(const std::string& name) {
    auto it = chunks.find(name);
    if (it != chunks.end()) return it->second;
    std::string full = resolve(name);
    if (full.empty()) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(full.c_str());
    if (!c) {
      if (reported.insert(name).second)
        SPROUT_LOGW(kTag, "effect '%s' cannot be read: %s", name.c_str(), Mix_GetError());
      return nullptr;
    }
    chunks[name] = c;
    return c;
  }
};

// Each failure path undoes just what was set up before it, so a null result leaves no audio
// subsystem reference behind.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::create() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SPROUT_LOGI(kTag, "no audio device (%s); sound is off", SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    SPROUT_LOGI(kTag, "audio device cannot be opened (%s); sound is off", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::SdlAudioBackend() : impl_(std::make_unique<Impl>()) {}

SdlAudioBackend::~SdlAudioBackend() {
  // Playback stops first, because the tracks and chunks freed next may still be in use. They in
  // turn must be freed before the mixer closes.
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& kv : impl_->music) Mix_FreeMusic(kv.second);
  for (auto& kv : impl_->chunks) Mix_FreeChunk(kv.second);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::preloadBackgroundMusic(const std::string& file) { impl_->loadMusic(file); }

void SdlAudioBackend::playBackgroundMusic(const std::string& file, bool loop) {
  // The old track stops even if the new one cannot be loaded; musicActive then stays false.
  Mix_HaltMusic();
  impl_->musicActive = false;
  Mix_Music* m = impl_->loadMusic(file);
  if (!m) return;
  // For music the count is the number of times to play, so 1 plays it once. For channels, as in
  // playEffect, it is the number of extra repeats, so once is 0. In both, -1 loops without end.
  if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
    SPROUT_LOGW(kTag, "music '%s' cannot be played: %s", file.c_str(), Mix_GetError());
    return;
  }
  impl_->musicActive = true;
}

void SdlAudioBackend::stopBackgroundMusic() {
  Mix_HaltMusic();
  impl_->musicActive = false;
}

void SdlAudioBackend::pauseBackgroundMusic() { Mix_PauseMusic(); }
void SdlAudioBackend::resumeBackgroundMusic() { Mix_ResumeMusic(); }

bool SdlAudioBackend::isBackgroundMusicPlaying() const {
  // The flag alone is not enough, as a track that does not loop ends by itself without clearing
  // it.
  return impl_->musicActive && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioBackend::preloadEffect(const std::string& file) { impl_->loadChunk(file); }

unsigned SdlAudioBackend::playEffect(const std::string& file, bool loop) {
  Mix_Chunk* c = impl_->loadChunk(file);
  if (!c) return 0;
  // Channel -1 asks for the first free one.
  int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return 0;  // every channel busy: the effect is dropped
  unsigned id = ++impl_->lastId;
  impl_->channelIds[static_cast<size_t>(channel)] = id;
  return id;
}

void SdlAudioBackend::stopEffect(unsigned id) {
  if (id == 0) return;
  // An old id is harmless: if its channel was reused the entry no longer matches, and if the
  // effect ended Mix_Playing is false.
  for (int ch = 0; ch < kChannels; ++ch)
    if (impl_->channelIds[static_cast<size_t>(ch)] == id && Mix_Playing(ch)) Mix_HaltChannel(ch);
}

void SdlAudioBackend::stopAllEffects() { Mix_HaltChannel(-1); }

void SdlAudioBackend::unloadEffect(const std::string& file) {
  auto it = impl_->chunks.find(file);
  if (it == impl_->chunks.end()) return;
  // A chunk must not be freed while a channel still plays it.
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
  Mix_FreeChunk(it->second);
  impl_->chunks.erase(it);
}

void SdlAudioBackend::setBackgroundMusicVolume(float volume) {
  // Adding 0.5 rounds to the nearest step of 0..128: 0.7 gives 89.6, then 90.1, stored as 90. The
  // volume must already lie in 0..1.
  Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudioBackend::setEffectsVolume(float volume) {
  // Channel -1 sets every allocated channel, including those now playing.
  Mix_Volume(-1, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

}  // namespace engine

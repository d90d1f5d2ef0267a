/*
 * Turns named sound requests into file names and passes them to the shared audio engine. Music
 * requests go through playMusic and effects through playEffect, and those two functions are where
 * the static switches are tested. Init only warms the engine's cache: the play functions do not
 * check that it has run. Two effects choose their file from a number, using helpers that return
 * the name without playing it.
 */
#include "game/platform/audio_system.h"

#include <cstdio>

#include "engine/audio/audio_engine.h"

// Read at the moment of each request, so a change affects later calls only and has no effect on
// what is already playing.
bool AudioSystem::sound = true;
bool AudioSystem::music = true;

namespace {

// These names are repeated as literals in the music functions below. Rename a track in both
// places, or Init preloads a file that is no longer played.
const char* const kPreloadMusic[] = {"Game_bg.mp3", "Level_bg.mp3", "GameWin_Bg.mp3"};

// The effects every level needs at once; the rest load on first play.
const char* const kPreloadEffects[] = {
    "witch_dizziness.mp3",  "MoveWinAction1.mp3", "10Bomb_1.mp3",      "10Bomb_2.mp3",
    "10Bomb_3.mp3",         "10Bomb_4.mp3",       "Btn_click.mp3",     "CollectTarget.mp3",
    "FormTarget.mp3",       "Matchsuc.mp3",       "PepperBomb.mp3",    "PepperLevelAdd.mp3",
    "PowerWff.mp3",         "PropCollect.mp3",    "ShackleBroken.mp3", "StealPepper.mp3",
    "StoneBroken.mp3",      "Swap.mp3",           "Victory.mp3",       "eat.mp3",
    "event_level_fail.mp3", "switch.mp3",         "five_erase.mp3"};

}  // namespace

void AudioSystem::Init() {
  auto& audio = engine::AudioEngine::getInstance();
  for (const char* file : kPreloadMusic) audio.preloadBackgroundMusic(file);
  for (const char* file : kPreloadEffects) audio.preloadEffect(file);
}

void AudioSystem::playMusic(const char* file) {
  auto& audio = engine::AudioEngine::getInstance();
  // Stopping comes before the switch is tested, so a request made with music off still ends the
  // previous track.
  audio.stopBackgroundMusic();  // the track stays loaded
  // A request skipped here is not remembered. After music is switched back on, a music function
  // must be called again before anything plays.
  if (music) audio.playBackgroundMusic(file, true);
}

void AudioSystem::playEffect(const char* file) {
  // A muted effect is dropped, not queued.
  if (!sound) return;
  engine::AudioEngine::getInstance().playEffect(file, false);
}

void AudioSystem::PlayMusic_Level() { playMusic("Level_bg.mp3"); }
void AudioSystem::PlayMusic_Game() { playMusic("Game_bg.mp3"); }
void AudioSystem::PlayMusci_GameWin() { playMusic("GameWin_Bg.mp3"); }
// Ignores the music switch. Clearing the switch does not silence a running track, so this call is
// what does.
void AudioSystem::StopPlayMusic() { engine::AudioEngine::getInstance().stopBackgroundMusic(); }

void AudioSystem::PlaySound_BtnClick() { playEffect("Btn_click.mp3"); }
void AudioSystem::PlaySound_Swap() { playEffect("Swap.mp3"); }
void AudioSystem::PlaySound_MatchSUC() {}
void AudioSystem::PlaySound_Match5Pepp() { playEffect("MatchLevel5.mp3"); }
void AudioSystem::PlaySound_PepperLevelAdd() { playEffect("PepperLevelAdd.mp3"); }
void AudioSystem::PlaySound_PepperBomb() { playEffect("PepperBomb.mp3"); }
void AudioSystem::PlaySound_PowerEff() { playEffect("PowerWff.mp3"); }
void AudioSystem::PlaySound_IceBroken() { playEffect("iceBroken.mp3"); }
void AudioSystem::PlaySound_StoneBroken_True() { playEffect("StoneBroken_True.mp3"); }
void AudioSystem::PlaySound_propHammer() { playEffect("StoneBroken.mp3"); }
void AudioSystem::PlaySound_toubaoshi() { playEffect("toubaoshi.mp3"); }
void AudioSystem::PlaySound_MoveWinAction() { playEffect("MoveWinAction1.mp3"); }
void AudioSystem::PlaySound_EatNut() { playEffect("eat.mp3"); }
void AudioSystem::PlaySound_Switch() { playEffect("switch.mp3"); }
void AudioSystem::PlaySound_CollectTarget() { playEffect("CollectTarget.mp3"); }
void AudioSystem::PlaySound_Fuhuo() { playEffect("event_level_fail.mp3"); }
void AudioSystem::PlaySound_FormTargetChange() { playEffect("FormTarget.mp3"); }
void AudioSystem::PlaySound_WitchStonePepper() { playEffect("StealPepper.mp3"); }
void AudioSystem::PlaySound_WitchWake() { playEffect("witch_dizziness.mp3"); }
void AudioSystem::PlaySound_PropBomb() { playEffect("bomb.mp3"); }
void AudioSystem::PlaySound_PropMagicWand() { playEffect("PorpMagicWand.mp3"); }
void AudioSystem::PlaySound_propCollect() { playEffect("PropCollect.mp3"); }
void AudioSystem::PlaySound_InterFace() { playEffect("interface.mp3"); }
void AudioSystem::PlaySound_PingStar() { playEffect("pingStar.mp3"); }
void AudioSystem::PlaySound_LevelComplete() { playEffect("LevelComplete.mp3"); }
void AudioSystem::PlaySound_AreYouSoCool() { playEffect("YouAreSoCool.mp3"); }
void AudioSystem::PlaySound_Fail() { playEffect("fail.mp3"); }
void AudioSystem::PlaySound_Victory() { playEffect("Victory.mp3"); }
void AudioSystem::PlaySound_AddGold() { playEffect("AddGold.mp3"); }

// Chains up to six bombs share the first sound; longer chains climb through the numbered
// files. n - 5 is computed only for n >= 7, so it cannot overflow, and the name is formatted
// with its length bounded (the longest, "10Bomb_2147483642.mp3", is 21 characters). Numbers
// past the shipped files are asked for as they are; a missing file is the audio engine's
// to report.
std::string AudioSystem::bombChainFile(int n) {
  // Also catches zero and negative counts. The numbering has no gap: 6 gives file 1, 7 gives 7 - 5
  // = 2, and 9 gives 4, the highest number Init preloads.
  if (n <= 6) return "10Bomb_1.mp3";
  char name[32];
  int length = std::snprintf(name, sizeof name, "10Bomb_%d.mp3", n - 5);
  // snprintf returns the length the full name needs without its terminator, so a result of 32 or
  // more means the name was cut short. A negative result means formatting failed.
  if (length < 0 || length >= static_cast<int>(sizeof name)) return "10Bomb_1.mp3";
  return std::string(name, static_cast<size_t>(length));
}

std::string AudioSystem::praiseFile(int n) {
  if (n <= 1) return "";
  if (n == 2) return "get_good.mp3";
  if (n == 3) return "get_excellent.mp3";
  return "get_amazing.mp3";
}

// The temporary string lives until the full call ends, so the pointer is valid only during
// playEffect.
void AudioSystem::PlaySound_10Bomb(int n) { playEffect(bombChainFile(n).c_str()); }

void AudioSystem::PlaySound_GamePraise(int n) {
  std::string file = praiseFile(n);
  // Keeps the "no praise" result from reaching the engine as a file name.
  if (!file.empty()) playEffect(file.c_str());
}

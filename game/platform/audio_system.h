#pragma once
// The sound catalogue: the one place that knows the game's sound and music files.
//
// Everything else plays sound by calling a function here by name and never names a file.
// The two switches mirror the settings "sound" and "music": the loading scene sets them from
// the store after Init(), and the music/sound buttons of the game scene and the hub flip
// them (and store them). Music functions stop the current track and start theirs only while
// music is on; effect functions play once, and only while sound is on. Turning effects off
// does not stop an effect already playing.
#include <string>

class AudioSystem {
 public:
  static bool sound;  // effects are played
  static bool music;  // music is played

  // Preloads the three music tracks and the common effects (regardless of the switches).
  static void Init();

  // Music: stop, then loop the track if music is on.
  static void PlayMusic_Level();    // level map and hub
  static void PlayMusic_Game();     // game scene
  static void PlayMusci_GameWin();  // a level is won (the name is historical)
  static void StopPlayMusic();      // only stops

  // Effects.
  static void PlaySound_BtnClick();
  static void PlaySound_Swap();
  static void PlaySound_MatchSUC();  // deliberately silent, although its file is preloaded
  static void PlaySound_Match5Pepp();
  static void PlaySound_PepperLevelAdd();
  static void PlaySound_PepperBomb();
  static void PlaySound_PowerEff();
  static void PlaySound_IceBroken();
  static void PlaySound_StoneBroken_True();
  static void PlaySound_propHammer();
  static void PlaySound_toubaoshi();
  static void PlaySound_MoveWinAction();
  static void PlaySound_EatNut();
  static void PlaySound_Switch();
  static void PlaySound_CollectTarget();
  static void PlaySound_Fuhuo();
  static void PlaySound_FormTargetChange();
  static void PlaySound_WitchStonePepper();
  static void PlaySound_WitchWake();
  static void PlaySound_PropBomb();
  static void PlaySound_PropMagicWand();
  static void PlaySound_propCollect();
  static void PlaySound_InterFace();
  static void PlaySound_PingStar();
  static void PlaySound_LevelComplete();
  static void PlaySound_AreYouSoCool();
  static void PlaySound_Fail();
  static void PlaySound_Victory();
  static void PlaySound_AddGold();

  // n is the bomb-chain counter plus one: "10Bomb_1.mp3" up to 6, then "10Bomb_<n-5>.mp3".
  static void PlaySound_10Bomb(int n);
  // 2 good, 3 excellent, 4 and more amazing; 1 or less plays nothing.
  static void PlaySound_GamePraise(int n);

  // The file PlaySound_10Bomb(n) asks for (exposed for tests and tools).
  static std::string bombChainFile(int n);
  // The file PlaySound_GamePraise(n) asks for, "" for none.
  static std::string praiseFile(int n);

 private:
  static void playMusic(const char* file);
  static void playEffect(const char* file);
};

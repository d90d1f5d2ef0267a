/*
 * Warms the caches behind a still picture, then hands over to a level or the hub. init writes the
 * launch settings, queues the asynchronous loads and registers the armatures; after that the
 * completions drive everything. Texture and atlas completions both end in countOne, which calls
 * goOn when loadedCount reaches loadTarget, and goOn chooses between the requested level, level 1
 * and the hub. Atlas completions have to arrive in request order, because atlasIndex alone pairs a
 * picture with its frame list.
 */
#include "game/app/loading_scene.h"

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "loading";
}  // namespace

const char LoadingScene::pngChar[kAtlasCount][30] = {
    "plist/PepperBox.png", "plist/Eff.png", "plist/star_reward.png", "plist/daily_reward.png",
    "plist/super_sell.png"};
// Entry i must be the frame list of picture i in pngChar: reordering one table alone would
// register frames on the wrong picture. An entry holds at most 29 characters plus its terminator.
const char LoadingScene::plistChar[kAtlasCount][30] = {
    "plist/PepperBox.plist", "plist/Eff.plist", "plist/star_reward.plist",
    "plist/daily_reward.plist", "plist/super_sell.plist"};

// kTextureCount fixes the array size and also feeds loadTarget. A list with too few entries still
// compiles and leaves null names at its end, so the constant and the list must change together.
const char* const LoadingScene::kTextures[kTextureCount] = {
    "LevelScene/LevelScene_Bg6.jpg",
    "LevelScene/LevelScene_bgGray5_1.jpg",
    "LevelScene/LevelScene_bgGray5_2.png",
    "LevelScene/LevelScene_Bg1.jpg",
    "LevelScene/LevelScene_Bg2.jpg",
    "LevelScene/LevelScene_Bg3.jpg",
    "LevelScene/LevelScene_Bg4.jpg",
    "LevelScene/LevelScene_Bg5.jpg",
    "LevelScene/LevelScene_bgGray1_2.png",
    "LevelScene/LevelScene_bgGray2_2.png",
    "LevelScene/LevelScene_bgGray3_2.png",
    "LevelScene/LevelScene_bgGray4_2.png",
    "LevelScene/LevelScene_bgGray2_1.jpg",
    "LevelScene/LevelScene_bgGray3_1.jpg",
    "LevelScene/LevelScene_bgGray4_1.jpg",
    "bg/Gmae_Bg1.jpg",
    "bg/mengban1_1.png",
    "win/rewardTimeWord.png",
    "frame_shu.png",
    "frame_wang.png",
    "btn/Move_guangdian.png",
    "btn/xx_1.png",
    "btn/xx_2.png",
    "btn/xx_3.png",
    "btn/xx_4.png",
    "btn/xx_5.png",
    "btn/xx_6.png",
    "btn_font/WHT_videoguang.png",
    "btn_font/WHT_VideogoldBtu.png",
    "btn_font/WHT_VideoLifeBtu.png",
    "btn_font/WHT_videoBtn.png",
    "btn_font/WHT_videospr.png",
    "image/btn_role01.png",
    "btn_font/loading.png",
    "btn/guideBG.png",
    "btn/video_load_fail.png",
    "btn/BG01.png",
};

const char* const LoadingScene::kArmatures[kArmatureCount][3] = {
    {"lajiao0.png", "lajiao0.plist", "lajiao.ExportJson"},
    {"huaijuese0.png", "huaijuese0.plist", "huaijuese.ExportJson"},
    {"animation/chuizi/chuizi0.png", "animation/chuizi/chuizi0.plist",
     "animation/chuizi/chuizi.ExportJson"},
    {"animation/tuishou/tuishou0.png", "animation/tuishou/tuishou0.plist",
     "animation/tuishou/tuishou.ExportJson"},
    {"animation/NewAnimation/NewAnimation0.png", "animation/NewAnimation/NewAnimation0.plist",
     "animation/NewAnimation/NewAnimation.ExportJson"},
    {"animation/leveldh/leveldh0.png", "animation/leveldh/leveldh0.plist",
     "animation/leveldh/leveldh.ExportJson"},
};

engine::Scene* LoadingScene::createScene(int startLevel) {
  engine::Scene* scene = engine::Scene::create();
  scene->setName("LoadingScene");
  LoadingScene* layer = engine::makeAutoreleased<LoadingScene>();
  if (!layer) return scene;  // nothing to load with; the scene stays empty
  // goOn reads this when the last load reports, so it has to be set before loading can finish.
  layer->m_startLevel = startLevel;
  scene->addChild(layer);
  return scene;
}

LoadingScene* LoadingScene::create() { return engine::makeAutoreleased<LoadingScene>(); }

bool LoadingScene::init() {
  if (!engine::Layer::init()) return false;
  // 1. the daily reward may open by itself once in this launch
  settings::write(settings::kShowDayLoad, true);
  // 2. a player who has not won level 1 yet counts as new
  if (settings::read(settings::kMaxLevel) < 2) {
    settings::write(settings::kIsNewUser, true);
    SDKUtil::addUserEvent("start_level", "0");
  }
  // 3. the picture, stretched over the window
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  engine::Sprite* picture = engine::Sprite::create("lets_fun.jpg");
  picture->setPosition(win.width / 2, win.height / 2);
  // The axes scale separately, so the picture fills the window without keeping its proportions: a
  // window of 1200 by 1280 gives 1.5 across and 1 upwards.
  picture->setScale(win.width / 800.f, win.height / 1280.f);
  addChild(picture);
  // 4. the sound catalogue and its switches
  AudioSystem::Init();
  AudioSystem::music = settings::read(settings::kMusic);
  AudioSystem::sound = settings::read(settings::kSound);
  // 5., 6. every load reports back exactly once, in the order asked; a completion that
  // comes after this layer is gone finds nothing to count
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  engine::WeakPtr<LoadingScene> self(this);
  for (const char* texture : kTextures)
    cache->addImageAsync(texture, [self](engine::Texture2D* t) {
      if (LoadingScene* layer = self.get()) layer->loadingCallBack(t);
    });
  // Only these completions advance atlasIndex, so texture completions may fall between them
  // without upsetting the pairing.
  for (const char* atlas : pngChar)
    cache->addImageAsync(atlas, [self](engine::Texture2D* t) {
      if (LoadingScene* layer = self.get()) layer->plistImageAsyncCallback(t);
    });
  // 7. the armatures, at once
  for (const auto& a : kArmatures)
    if (!engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(a[0], a[1], a[2]))
      SPROUT_LOGW(kTag, "armature %s cannot be registered", a[2]);
  // A failed armature is logged and no more: armatures are not part of loadTarget, so one neither
  // fails the layer nor holds up the count.
  return true;
}

// Counts without looking at the texture, so a load that failed still moves the scene on.
void LoadingScene::loadingCallBack(engine::Texture2D*) { countOne(); }

void LoadingScene::plistImageAsyncCallback(engine::Texture2D* texture) {
  // The bound keeps a surplus completion from reading past the end of plistChar.
  if (atlasIndex < kAtlasCount) {
    const char* plist = plistChar[atlasIndex];
    if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture))
      SPROUT_LOGW(kTag, "frame list %s cannot be read; its frames are missing", plist);
  }
  // Advances even when the frame list could not be read, so the next picture still meets its own
  // entry: after a failure at index 1, the next completion uses index 2.
  ++atlasIndex;
  countOne();
}

void LoadingScene::countOne() {
  ++loadedCount;
  // Equality is met by one completion, the 42nd with 37 textures and 5 atlases; a later one would
  // pass by.
  if (loadedCount == loadTarget) goOn();
}

void LoadingScene::goOn() {
  if (m_wentOn) return;
  m_wentOn = true;
  if (m_startLevel > 0) {
    // the desktop runner's --level N: that level, the first-launch flag left for later
    if (flow::enterLevel(m_startLevel)) return;
    SPROUT_LOGE(kTag, "level %d cannot be started; going to the hub", m_startLevel);
    flow::fadeToHub(kHubFadeSeconds);
    return;
  }
  if (settings::read(settings::kIsOneComeOn1Level)) {
    SDKUtil::addUserEvent("finish_level", "0");
    SDKUtil::addUserEvent("start_level", "1");
    // Cleared before the level is tried, so a failed entry leaves the flag off and falls through
    // to the hub below.
    settings::write(settings::kIsOneComeOn1Level, false);
    if (flow::enterLevel(1)) return;
    // a broken first level must not leave the player on the loading picture for ever
    SPROUT_LOGE(kTag, "level 1 cannot be started; going to the hub instead");
  }
  flow::fadeToHub(kHubFadeSeconds);
}

/*
 * Builds one scene of captioned sample items and starts it from the application's launch hook. The
 * hook sets the design resolution and search folders first, because building the scene reads the
 * visible size and loads pictures and fonts by relative names. Items are placed around the
 * horizontal centre, rows measured from the top edge and buttons from the bottom. Whatever moves
 * later is left to actions, timers and click listeners.
 */
#include "desktop/demo_scene.h"

#include <string>

#include "engine/action/actions.h"
#include "engine/io/file_utils.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"

using namespace engine;

namespace {

// A caption in the system font under a demo item.
void caption(Node* parent, const std::string& text, const Vec2& at) {
  // When no label can be created, the item just goes without its caption.
  if (Label* l = Label::createWithSystemFont(text, "", 22)) {
    l->setPosition(at);
    l->setTextColor(Color4B(230, 230, 230, 255));
    parent->addChild(l, 5);
  }
}

}  // namespace

Scene* createDemoScene() {
  Scene* scene = Scene::create();
  const Size vis = Director::getInstance()->getVisibleSize();
  const float cx = vis.width / 2;

  // Depth -10 keeps the backdrop behind the items, whatever the order they are added in.
  scene->addChild(LayerColor::create(Color4B(34, 48, 40, 255)), -10);

  if (Label* title = Label::createWithTTF("Sprout engine demo", "w9_BG.ttf", 44)) {
    title->setPosition(cx, vis.height - 70);
    title->setTextColor(Color4B(255, 236, 160, 255));
    scene->addChild(title);
  }

  // Row 1: a sprite from a file, one from an atlas frame, and a missing picture.
  Sprite* fromFile = Sprite::create("btn/help_mao.png");
  fromFile->setPosition(cx - 250, vis.height - 250);
  scene->addChild(fromFile);
  caption(scene, "sprite from a file", Vec2(cx - 250, vis.height - 370));

  // The frames must be in the cache before the next line looks one up by name.
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plist/PepperBox.plist");
  Sprite* fromAtlas = Sprite::createWithSpriteFrameName("pepper36.png");
  fromAtlas->setPosition(cx, vis.height - 250);
  // The resting scale equals the end of the pulse, so each 1.2 s round (1.4 to 1.55 and back)
  // joins the next without a jump.
  fromAtlas->setScale(1.4f);
  fromAtlas->runAction(RepeatForever::create(
      Sequence::create({ScaleTo::create(0.6f, 1.55f), ScaleTo::create(0.6f, 1.4f)})));
  scene->addChild(fromAtlas);
  caption(scene, "atlas frame", Vec2(cx, vis.height - 370));

  // Spelled at run time: the picture is missing on purpose.
  Sprite* missing = Sprite::create(std::string("no_such_picture") + ".png");
  missing->setPosition(cx + 250, vis.height - 250);
  scene->addChild(missing);
  caption(scene, "missing picture", Vec2(cx + 250, vis.height - 370));

  // Row 2: a bitmap label counting up, and a TrueType label.
  Label* counter = Label::createWithBMFont("btn_font/lifeAndGold.fnt", "0");
  counter->setPosition(cx - 200, vis.height - 470);
  counter->setScale(1.5f);
  scene->addChild(counter);
  // The count is shared with the timer's lambda, which runs long after this function has returned.
  // It is raised before use, so the label goes from 0 to 10, 20, 30, one step each 0.1 s.
  auto count = std::make_shared<int>(0);
  counter->schedule([counter, count](float) { counter->setString(std::to_string(++*count * 10)); },
                    0.1f, "count");
  caption(scene, "bitmap font", Vec2(cx - 200, vis.height - 540));

  Label* ttf = Label::createWithTTF("TrueType text\non two lines", "w9_BG.ttf", 30, Size::ZERO,
                                    TextHAlignment::CENTER);
  ttf->setPosition(cx + 200, vis.height - 470);
  scene->addChild(ttf);
  caption(scene, "TrueType font", Vec2(cx + 200, vis.height - 540));

  // Row 3: a reversed radial progress bar at 40 %, a particle effect, an armature.
  Sprite* ring = Sprite::create("Game_Progress1.png");
  ring->setPosition(cx - 250, vis.height - 700);
  scene->addChild(ring);
  ProgressTimer* progress = ProgressTimer::create(Sprite::create("Game_Progress2.png"));
  progress->setType(ProgressTimer::Type::RADIAL);
  progress->setReverseDirection(true);
  progress->setPercentage(40);
  progress->setPosition(ring->getPosition());
  scene->addChild(progress);
  caption(scene, "radial progress 40 %", Vec2(cx - 250, vis.height - 810));

  if (ParticleSystem* fx = ParticleSystem::create("particle/shangshengxingxing.plist")) {
    fx->setPosition(cx, vis.height - 700);
    scene->addChild(fx);
  }
  caption(scene, "particle effect", Vec2(cx, vis.height - 810));

  // The armature is created by name from this data, so the file is registered first.
  ArmatureDataManager::getInstance()->addArmatureFileInfo("lajiao.ExportJson");
  Armature* hero = Armature::create("lajiao");
  hero->setPosition(cx + 250, vis.height - 700);
  hero->setScale(0.85f);
  hero->getAnimation()->playWithIndex(0);
  scene->addChild(hero);
  caption(scene, "armature", Vec2(cx + 250, vis.height - 810));

  // Row 4: buttons. The image button bursts an effect that removes itself; the menu item
  // runs the progress bar round again.
  Button* burst = Button::create("btn/play_01.png", "btn/play_02.png");
  burst->setPosition(cx - 150, 260);
  // The effect starts 90 units above the button: with cx at 400 that is (250, 350). Depth 10 puts
  // it over the captions at 5, and its self-removal keeps repeated clicks from piling up finished
  // effects.
  burst->addClickEventListener([scene, burst](Ref*) {
    if (ParticleSystem* fx = ParticleSystem::create("particle/bianshen.plist")) {
      fx->setAutoRemoveOnFinish(true);
      fx->setPosition(burst->getPosition() + Vec2(0, 90));
      scene->addChild(fx, 10);
    }
  });
  scene->addChild(burst);
  caption(scene, "button: burst", Vec2(cx - 150, 180));

  auto* again =
      MenuItemImage::create("btn/contitnue.png", "btn/contitnue_01.png", [progress](Ref*) {
        // Ends a sweep still in progress, so quick clicks don't leave two actions writing the
        // percentage at once. The new sweep ends at 40, the value the bar was built with.
        progress->stopAllActions();
        progress->runAction(ProgressFromTo::create(1.0f, 0, 40));
      });
  Menu* menu = Menu::create({again});
  // With the menu at the origin, the item's position counts in scene coordinates and lines up with
  // its caption.
  menu->setPosition(Vec2::ZERO);
  again->setPosition(cx + 150, 260);
  scene->addChild(menu);
  caption(scene, "menu item: progress", Vec2(cx + 150, 180));
  return scene;
}

bool DemoApp::applicationDidFinishLaunching() {
  Director* d = Director::getInstance();
  d->setDesignResolution(800, 1280);
  d->setAnimationInterval(1.0 / 60);
  // The game's own search folders, so the demo finds the generated art by the same names.
  FileUtils::getInstance().setSearchPaths({"maps", "font", "sound", "bg", "daily", "star",
                                           "LevelScene", "Effect", "image", "frame", "Label"});
  d->runWithScene(createDemoScene());
  return true;
}

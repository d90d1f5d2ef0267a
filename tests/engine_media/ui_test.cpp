// Menus, buttons and layouts, driven by touches through the harness.
#include <gtest/gtest.h>

#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/layout_loader.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {

// Drives menus and buttons with harness touches and checks the node trees built from layout text.
// The fixture runs an empty scene with a counting listener beneath everything, so a test can tell
// a touch swallowed by a widget from one that went through. Widgets are added to the running
// scene, and touches then reach them through the event dispatcher. The layout tests build trees
// without touching them and look nodes up by name, including in damaged or extremely nested input.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media_test::useMediaFixtures();
    scene_ = Scene::create();
    h_.runScene(scene_);
    // A listener under everything that counts the touches reaching it.
    auto* under = EventListenerTouchOneByOne::create();
    under->onTouchBegan = [this](Touch*, Event*) {
      ++below_;
      return true;
    };
    Node* floor = Node::create();
    // The listener is tied to this node, and z-order -100 puts it under the widgets, which get
    // each touch first.
    scene_->addChild(floor, -100);
    Director::getInstance()->getEventDispatcher()->addListener(under, floor);
  }
  Harness h_;
  Scene* scene_ = nullptr;
  int below_ = 0;
};

}  // namespace

TEST_F(UiTest, MenuItemShowsPressedImageAndFiresOnReleaseInside) {
  int clicks = 0;
  auto* item = MenuItemImage::create("button_normal.png", "button_pressed.png",
                                     "button_disabled.png", [&](Ref*) { ++clicks; });
  ASSERT_NE(item, nullptr);
  Menu* menu = Menu::create({item});
  // With the menu at the origin, item positions are also scene positions, so the touch points can
  // be read directly.
  menu->setPosition(Vec2::ZERO);
  item->setPosition(200, 300);  // 120 x 48: x 140..260, y 276..324
  scene_->addChild(menu);
  EXPECT_EQ(item->getContentSize(), Size(120, 48));

  h_.touchDown(Vec2(200, 300));
  EXPECT_TRUE(item->isSelected());
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  // Pressing only swaps the pictures; the callback waits for the release.
  EXPECT_EQ(clicks, 0);
  // Five points off the place pressed but still inside the item, so it counts as a click.
  h_.touchUp(Vec2(205, 305));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(item->isSelected());
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  EXPECT_EQ(below_, 0) << "a touch on an item is swallowed";

  // Slid off before release: no callback.
  h_.touchDown(Vec2(200, 300));
  h_.touchMove(Vec2(500, 700));
  EXPECT_FALSE(item->isSelected());
  h_.touchUp(Vec2(500, 700));
  EXPECT_EQ(clicks, 1);

  // A touch beside the items passes through.
  h_.tap(Vec2(600, 900));
  // The first touch to get this far: the one that slid off was still owned by the menu until its
  // release.
  EXPECT_EQ(below_, 1);

  // Disabled: shows its disabled picture, does nothing.
  item->setEnabled(false);
  EXPECT_TRUE(item->getDisabledImage()->isVisible());
  h_.tap(Vec2(200, 300));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SwitchButtonSwapsItsImages) {
  auto* item = MenuItemImage::create("button_normal.png", "button_pressed.png");
  item->setNormalImage("button_pressed.png");
  item->setSelectedImage("button_normal.png");
  auto* normal = dynamic_cast<Sprite*>(item->getNormalImage());
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->getTextureName(), "button_pressed.png");
  // The item was made without a disabled picture, so it has two children. Four would mean that the
  // replaced pictures had stayed.
  EXPECT_EQ(item->getChildrenCount(), 2u) << "replaced pictures leave the item";
}

TEST_F(UiTest, CallbackMayRemoveTheMenu) {
  // Declared before the item because the callback captures it by reference and sees the value
  // assigned later.
  Menu* menu = nullptr;
  auto* item =
      MenuItemImage::create("button_normal.png", "", [&](Ref*) { menu->removeFromParent(); });
  menu = Menu::create({item});
  menu->setPosition(Vec2(400, 640));
  scene_->addChild(menu);
  // Only the scene owned the menu: once its own callback has removed it, it is freed, and the
  // touch that was still being handled by it must not touch it again.
  WeakPtr<Menu> alive(menu);
  // The item sits at the menu's own position, so this tap hits it and runs the callback that frees
  // the menu.
  h_.tap(Vec2(400, 640));
  EXPECT_TRUE(alive.expired());
  // The one child left is the fixture's listener node.
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
  // More frames, so that anything still queued for the freed menu would show itself here.
  h_.step(2);
}

TEST_F(UiTest, ButtonClicksOnlyWhenEnabledAndTouchable) {
  int clicks = 0;
  std::vector<Button::TouchEventType> events;
  Button* b = Button::create("button_normal.png", "button_pressed.png", "button_disabled.png");
  b->setPosition(400, 400);
  b->addClickEventListener([&](Ref*) { ++clicks; });
  b->addTouchEventListener([&](Ref*, Button::TouchEventType t) { events.push_back(t); });
  scene_->addChild(b);
  h_.touchDown(Vec2(410, 410));
  EXPECT_TRUE(b->isHighlighted());
  h_.touchUp(Vec2(410, 410));
  EXPECT_EQ(clicks, 1);
  // Press and release at the same point give these two events with no move between them.
  EXPECT_EQ(events, (std::vector<Button::TouchEventType>{Button::TouchEventType::BEGAN,
                                                         Button::TouchEventType::ENDED}));
  EXPECT_EQ(below_, 0);

  // The two switches are tried one at a time, touch first and then enabled. Each tap must pass
  // through, which brings the count below to 2.
  b->setTouchEnabled(false);
  h_.tap(Vec2(400, 400));
  b->setTouchEnabled(true);
  b->setEnabled(false);
  h_.tap(Vec2(400, 400));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(below_, 2) << "a button that takes no touches lets them through";
  b->setEnabled(true);
  // Without swallowing, one tap does both: the button clicks and the listener below counts it.
  b->setSwallowTouches(false);
  h_.tap(Vec2(400, 400));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(below_, 3);
}

TEST_F(UiTest, ButtonTitleFollowsText) {
  Button* b = Button::create("button_normal.png");
  // The label is made only when the first text is set, so callers have to expect null before that.
  EXPECT_EQ(b->getTitleLabel(), nullptr);
  b->setTitleText("Play");
  ASSERT_NE(b->getTitleLabel(), nullptr);
  EXPECT_EQ(b->getTitleLabel()->getString(), "Play");
  // The middle of the 120x48 button picture.
  EXPECT_EQ(b->getTitleLabel()->getPosition(), Vec2(60, 24));
}

TEST_F(UiTest, LayoutBuildsTheTreeWithNamesAndTypes) {
  // Covers nesting, each kind of node the test looks up, and one unknown type, "Wobbler".
  const char* json = R"({
    "root": {"type": "Layer", "name": "DailyLayer", "children": [
      {"type": "Sprite", "name": "bg", "image": "sprite.png", "position": [400, 640], "scale": 2, "zorder": -1},
      {"type": "Node", "name": "daily_day1", "tag": 7, "position": [100, 200], "children": [
        {"type": "ImageView", "name": "daily_hui", "image": "spark.png", "visible": false, "opacity": 128}]},
      {"type": "Button", "name": "Button_1", "normal": "button_normal.png", "pressed": "button_pressed.png",
       "position": [400, 100], "text": "Watch"},
      {"type": "TextBMFont", "name": "count", "font": "font.fnt", "text": "123", "anchor": [0, 0]},
      {"type": "LayerColor", "name": "dim", "color": [0, 0, 0, 180], "size": [800, 1280]},
      {"type": "Wobbler", "name": "odd"}
    ]}})";
  LogCapture log;
  Ptr<Node> root = LayoutLoader::loadFromString(json, "test.csb");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getName(), "DailyLayer");
  // The search includes the node it starts from.
  EXPECT_EQ(LayoutLoader::seekByName(root, "DailyLayer"), root.get());
  auto* bg = dynamic_cast<Sprite*>(LayoutLoader::seekByName(root, "bg"));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getTextureName(), "sprite.png");
  EXPECT_EQ(bg->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(bg->getScale(), 2);
  Node* day = root->findChildByName("daily_day1");
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->getTag(), 7);
  // Started from the inner node, which shows that the image was attached to it and not to the
  // root.
  Node* hui = LayoutLoader::seekByName(day, "daily_hui");
  ASSERT_NE(hui, nullptr);
  EXPECT_FALSE(hui->isVisible());
  EXPECT_EQ(hui->getOpacity(), 128);
  auto* button = dynamic_cast<Button*>(LayoutLoader::seekByName(root, "Button_1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getTitleText(), "Watch");
  auto* count = dynamic_cast<Label*>(LayoutLoader::seekByName(root, "count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getContentSize(), Size(36, 24));
  auto* dim = dynamic_cast<LayerColor*>(LayoutLoader::seekByName(root, "dim"));
  ASSERT_NE(dim, nullptr);
  // The fourth colour component becomes the node's opacity.
  EXPECT_EQ(dim->getOpacity(), 180);
  // An unknown type still gives a node with its name, so code that looks it up works; the type is
  // logged once.
  EXPECT_NE(LayoutLoader::seekByName(root, "odd"), nullptr);
  EXPECT_EQ(log.count("Wobbler"), 1);
  EXPECT_EQ(LayoutLoader::seekByName(root, "absent"), nullptr);
}

TEST_F(UiTest, BrokenOrMissingLayoutIsRefused) {
  LogCapture log;
  // Text that breaks off in the middle. The second argument names the source in log lines; no such
  // file is read.
  EXPECT_EQ(LayoutLoader::loadFromString("{\"type\": \"Node\", ", "cut.csb"), nullptr);
  // Valid JSON, but a layout has to be an object at the top.
  EXPECT_EQ(LayoutLoader::loadFromString("[1, 2]", "array.csb"), nullptr);
  EXPECT_EQ(LayoutLoader::load("csb/Nothing.csb"), nullptr);
  EXPECT_GE(log.count("cut.csb"), 1);
  EXPECT_GE(log.count("array.csb"), 1);
  EXPECT_GE(log.count("csb/Nothing.csb"), 1);
  // Deep nesting is neither a stack overflow in the reader nor in the builder.
  const int depth = 100000;
  // Nests 100000 arrays inside "children". They strain the reader, while the builder finds a
  // single child that is no node.
  std::string arrays = "{\"type\": \"Node\", \"children\": " + std::string(depth, '[') +
                       std::string(depth, ']') + "}";
  // The useless child is passed over and the outer node is still returned.
  EXPECT_NE(LayoutLoader::loadFromString(arrays, "deep.csb"), nullptr);
  // Here the nesting is made of real nodes, each the only child of the one before, so the builder
  // has to cope with the depth as well.
  std::string nodes;
  for (int i = 0; i < depth; ++i) nodes += "{\"children\": [";
  nodes += "{}";
  for (int i = 0; i < depth; ++i) nodes += "]}";
  Ptr<Node> deepNodes = LayoutLoader::loadFromString(nodes, "nested.csb");
  // Nesting beyond the limit is logged as too deep, and the caller still gets the root.
  ASSERT_TRUE(deepNodes);
  EXPECT_GE(log.count("too deep"), 1);
  // Bad fields are reported but the node is still built.
  Ptr<Node> n = LayoutLoader::loadFromString(
      R"({"type": "Node", "position": "here", "children": [7]})", "bad.csb");
  ASSERT_TRUE(n);
  // The unreadable position leaves the default in place.
  EXPECT_EQ(n->getPosition(), Vec2::ZERO);
}

// The help pages: their build, paging with next and back, closing, and the layer over the
// game scene (touches swallowed, the Back key, the item demonstration before a level).
#include <gtest/gtest.h>

#include "engine/render/headless_renderer.h"
#include "engine/scene/menu.h"
#include "game/board/interface_target.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/tutorial/help.h"
#include "tests/board_items/items_fixture.h"
#include "tests/tutorial/demo_fixture.h"

using demo_test::DemoHost;
using items_test::ItemBoard;

namespace {
// Returns the texture name of the button's normal image, or an empty string when that image is not
// a sprite, so a wrong kind of image shows up as a failed comparison rather than a crash.
std::string imageOf(engine::MenuItemImage* item) {
  auto* s = dynamic_cast<engine::Sprite*>(item->getNormalImage());
  return s ? s->getTextureName() : "";
}

// A node's position is in its parent's space, so the conversion goes through the parent. The node
// must therefore have one. The result is what tap() is given, and it follows the pages as they
// turn.
engine::Vec2 worldOf(engine::Node* n) {
  return n->getParent()->convertToWorldSpace(n->getPosition());
}

// Asked of the director on each call rather than stored, because the last test here changes the
// frame size in mid-test.
float width() { return engine::Director::getInstance()->getVisibleSize().width; }

// Looks at direct children only. A null result is how the tests below tell that the layer has been
// closed.
Help* helpOn(engine::Node* parent) {
  for (const auto& child : parent->getChildren())
    if (auto* h = dynamic_cast<Help*>(child.get())) return h;
  return nullptr;
}

// The close button of a page.
engine::MenuItem* closeOf(engine::Sprite* page) {
  // Takes the first item of the first menu found among the page's children, which relies on the
  // close button being that item.
  for (const auto& child : page->getChildren())
    if (auto* menu = dynamic_cast<engine::Menu*>(child.get()))
      return dynamic_cast<engine::MenuItem*>(menu->getChildren().at(0).get());
  return nullptr;
}
}  // namespace

// Builds the layer once and checks it piece by piece: first its own backdrop, then each page's
// children sorted by texture name, then the two paging buttons in world space.
TEST(Help, BuildsSixPagesOneWindowApartWithTheirArt) {
  DemoHost host;
  Help* help = Help::create();
  ASSERT_NE(help, nullptr);
  host.layer()->addChild(help);
  // A black backdrop at alpha 150 under fully opaque pages.
  struct Backdrop : engine::HeadlessRenderer {
    // Keeps only the colour of each fill, since the backdrop's size is covered by the content size
    // check below.
    void fillRect(const engine::Rect&, const engine::AffineTransform&,
                  const engine::Color4B& c) override {
      colors.push_back(c);
    }
    std::vector<engine::Color4B> colors;
  } backdrop;
  // Calls draw directly with the layer's own transform and opacity, so the fills recorded are
  // those this one call makes.
  help->draw(backdrop, help->getNodeToWorldTransform(), help->getDisplayedOpacity());
  // Stops the test here if nothing was filled, since colors[0] is read next.
  ASSERT_EQ(backdrop.colors.size(), 1u);
  EXPECT_EQ(backdrop.colors[0].a, 150);
  EXPECT_EQ(engine::Color3B(backdrop.colors[0].r, backdrop.colors[0].g, backdrop.colors[0].b),
            engine::Color3B(0, 0, 0));
  EXPECT_EQ(help->getContentSize(), engine::Director::getInstance()->getVisibleSize());
  EXPECT_EQ(help->page(1)->getDisplayedOpacity(), 255);
  EXPECT_EQ(help->m_pageNumber, 1);
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const char* pictures[] = {"help/pipei2.png",  "help/chengzhang2.png", "help/hanglie2.png",
                            "help/baoshi2.png", "help/lian52.png",      "help/zuzhou2.png"};
  const char* titles[] = {"pipei1.png",  "chengzhang1.png", "hanglie1.png",
                          "baoshi1.png", "lian51.png",      "zuzhou1.png"};
  for (int p = 1; p <= 6; ++p) {
    engine::Sprite* page = help->page(p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTag(), p);
    EXPECT_EQ(page->getTextureName(), "help/bg.png");
    // Page 1 sits at the screen's centre and each later page one window further right: page 3 is
    // at 2.5 window widths.
    EXPECT_EQ(page->getPosition(), engine::Vec2(vs.width / 2 + (p - 1) * vs.width, vs.height / 2));
    const engine::Size ps = page->getContentSize();
    std::vector<std::string> dots;
    std::string picture, title;
    // Children are told apart by texture name, and the close button's menu is passed over because
    // it is not a sprite. Dots are collected in child order, so that order must be left to right.
    for (const auto& child : page->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (!s) continue;
      const std::string name = s->getTextureName();
      // A prefix test, so that both the lit dot (dian01) and the unlit ones (dian02) are counted.
      if (name.rfind("help/dian", 0) == 0) {
        dots.push_back(name);
        EXPECT_EQ(s->getPositionY(), 50);
        // The dot has already been added, so size() is its number from 1: the first lies 125 left
        // of the page's middle (-175 + 50) and the sixth 125 right of it (-175 + 300), which
        // centres the row.
        EXPECT_EQ(s->getPositionX(), ps.width / 2 - 175 + 50 * static_cast<float>(dots.size()));
      } else if (name == pictures[p - 1]) {
        picture = name;
        EXPECT_EQ(s->getPosition(), engine::Vec2(ps.width / 2, ps.height / 2));
      } else if (name == "btn/level complete-BG.png") {
        EXPECT_EQ(s->getPosition(), engine::Vec2(ps.width / 2, ps.height));
        // The title picture must be the banner's only child, because it is read as child 0 below.
        ASSERT_EQ(s->getChildrenCount(), 1u);
        auto* t = dynamic_cast<engine::Sprite*>(s->getChildren()[0].get());
        title = t->getTextureName();
        EXPECT_EQ(t->getPosition(),
                  engine::Vec2(s->getContentSize().width / 2, s->getContentSize().height / 2 + 30));
      }
    }
    EXPECT_EQ(picture, pictures[p - 1]);
    EXPECT_EQ(title, titles[p - 1]);
    // Exactly six dots, checked before they are indexed. The loop after it wants just the dot with
    // the page's own number lit: on page 3 that is dots[2].
    ASSERT_EQ(dots.size(), 6u);
    for (int i = 1; i <= 6; ++i)
      EXPECT_EQ(dots[i - 1], i == p ? "help/dian01.png" : "help/dian02.png") << p << "," << i;
    engine::MenuItem* close = closeOf(page);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getPosition(), engine::Vec2(ps.width - 20, ps.height - 10));
  }
  // The buttons belong to the layer and not to a page, so their place is checked in world space,
  // 50 units in from either side of the screen.
  EXPECT_EQ(worldOf(help->m_backItem), engine::Vec2(50, vs.height / 2));
  EXPECT_EQ(help->m_backItem->getParent()->getLocalZOrder(), Help::kZBackButton);
  EXPECT_EQ(worldOf(help->m_nextItem), engine::Vec2(vs.width - 50, vs.height / 2));
}

// Drives the real buttons with taps and compares the whole state after each one with a table
// indexed by the number of taps, first forwards and then backwards.
TEST(Help, NextAndBackPageThroughWithTheRightButtons) {
  struct State {
    int page;
    const char* back;
    bool backOn;
    const char* next;
    bool nextOn;
  };
  // After 0..6 taps on next (the sixth finds it disabled).
  const State afterNext[] = {
      {1, "help/helpback02.png", false, "help/next01.png", true},
      {2, "help/helpback01.png", true, "help/next01.png", true},
      {3, "help/helpback01.png", true, "help/next01.png", true},
      {4, "help/helpback01.png", true, "help/next01.png", true},
      {5, "help/helpback01.png", true, "help/next01.png", true},
      {6, "help/helpback01.png", true, "help/next02.png", false},
      {6, "help/helpback01.png", true, "help/next02.png", false},
  };
  DemoHost host;
  Help* help = Help::create();
  host.layer()->addChild(help);
  const float w = width();
  // Checks the page number, both buttons' pictures and enabled flags, and where all six pages
  // stand. With page 3 shown, page 1 is at -1.5 widths, page 3 at 0.5 and page 6 at 3.5.
  auto expectState = [&](const State& s, const std::string& when) {
    EXPECT_EQ(help->m_pageNumber, s.page) << when;
    EXPECT_EQ(imageOf(help->m_backItem), s.back) << when;
    EXPECT_EQ(help->m_backItem->isEnabled(), s.backOn) << when;
    EXPECT_EQ(imageOf(help->m_nextItem), s.next) << when;
    EXPECT_EQ(help->m_nextItem->isEnabled(), s.nextOn) << when;
    for (int p = 1; p <= 6; ++p)
      EXPECT_FLOAT_EQ(help->page(p)->getPositionX(), w / 2 + (p - s.page) * w)
          << when << " page " << p;
  };
  host.h().tap(worldOf(help->m_backItem));  // disabled on page 1
  expectState(afterNext[0], "back on page 1");
  for (int taps = 1; taps <= 6; ++taps) {
    host.h().tap(worldOf(help->m_nextItem));
    expectState(afterNext[taps], std::to_string(taps) + " taps on next");
  }
  // Back five times: the mirror image, and every page where it started.
  for (int taps = 1; taps <= 5; ++taps) {
    host.h().tap(worldOf(help->m_backItem));
    // The table read backwards: one tap back from page 6 gives page 5, which is entry 4, and the
    // fifth tap gives entry 0.
    expectState(afterNext[5 - taps], std::to_string(taps) + " taps on back");
  }
  host.h().tap(worldOf(help->m_backItem));
  expectState(afterNext[0], "back on page 1 again");
  // Five taps on next and five on back turned a page and clicked. The three taps on a disabled
  // button (two on back, one on next) made no sound.
  EXPECT_EQ(host.h().audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3"), 10);
}

// Opens the layer through the flow call and checks the name, tag and order it is given there, then
// closes it from a page other than the first.
TEST(Help, ThePagesCloseButtonRemovesTheLayer) {
  DemoHost host;
  engine::Node* shown = flow::openHelp(host.layer(), flow::place::kHelp);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getName(), "Help");
  EXPECT_EQ(shown->getTag(), 10005);
  EXPECT_EQ(shown->getLocalZOrder(), 100);
  Help* help = helpOn(host.layer());
  ASSERT_EQ(help, shown);
  host.h().tap(worldOf(help->m_nextItem));
  // The close button of the page on screen (page 2) closes it; a second tap finds nothing.
  const engine::Vec2 close = worldOf(closeOf(help->page(2)));
  // The position was worked out while the layer was still there and after the page had turned, so
  // it is page 2's button as seen on the screen.
  host.h().tap(close);
  EXPECT_EQ(helpOn(host.layer()), nullptr);
  host.h().tap(close);
  // One click for next and one for the first tap on close. The second tap there adds none.
  EXPECT_EQ(host.h().audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3"), 2);
}

// Tries the same swap twice, under the open help layer and again after it has closed. The second
// try proves the move was playable, so the first can only have failed because the layer took the
// touch.
TEST(Help, OverTheGameSceneItTakesEveryTouchAndTheBackKeyOnlyTogglesTheBar) {
  ItemBoard b;
  // The 1 at the end of the middle row, swapped with the 11 below it, turns the bottom row into 1
  // 1 1. That is the swap both drags below make.
  ASSERT_TRUE(b.load({"21 31 41",  //
                      "41 21 1",   //
                      "1 1 11"}));
  b.h().advance(3.5);  // the target overlay has gone
  GameScene* scene = b.scene();
  // The counter is static, so the test compares it with this starting value and not with a fixed
  // number.
  const int moves = KernelGame::Game_Moves;
  // The help button is reached through the settings bar, which has to be open before the tap
  // below.
  scene->menuSettingCallBack(nullptr);
  b.h().advance(0.3);
  b.h().tap(worldOf(scene->m_helpItem));
  Help* help = helpOn(scene);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->getLocalZOrder(), GameScene::kZHelp);

  // A swap drawn on the board reaches nothing below the layer.
  b.h().drag(KernelGame::getPoint(1, 2), KernelGame::getPoint(0, 2) + engine::Vec2(2, 0));
  // Twice the time the played swap gets at the end of the test, so a move that slipped through
  // would have been counted by now.
  b.h().advance(1.0);
  EXPECT_EQ(KernelGame::Game_Moves, moves);
  EXPECT_EQ(b.code(1, 2), 1);
  EXPECT_TRUE(scene->m_settingOpen);

  // Back toggles the bar under the layer; the pages stay and still turn.
  b.h().pressBack();
  EXPECT_FALSE(scene->m_settingOpen);
  b.h().pressBack();
  EXPECT_TRUE(scene->m_settingOpen);
  // Compared by pointer: the same layer has to survive both presses, not a new one opened in its
  // place.
  EXPECT_EQ(helpOn(scene), help);
  b.h().tap(worldOf(help->m_nextItem));
  EXPECT_EQ(help->m_pageNumber, 2);
  // Returns to page 1, because the close button tapped next is that page's and it would otherwise
  // be a window's width off the screen.
  b.h().tap(worldOf(help->m_backItem));

  // Closed, and the bar closed with Back, the same swap is played.
  b.h().tap(worldOf(closeOf(help->page(1))));
  EXPECT_EQ(helpOn(scene), nullptr);
  // The second Back press above left the bar open, so it takes one more to close it before the
  // board is played.
  b.h().pressBack();
  b.h().advance(0.3);
  EXPECT_FALSE(scene->m_settingOpen);
  b.h().drag(KernelGame::getPoint(1, 2), KernelGame::getPoint(0, 2) + engine::Vec2(2, 0));
  b.h().advance(0.5);
  EXPECT_EQ(KernelGame::Game_Moves, moves - 1);
}

// Calls the button's callback directly instead of tapping, so what is tested is the callback's own
// refusal after MasjingAction and not whether a touch gets to the button.
TEST(Help, TheHelpButtonDoesNothingOnceTheMenuIsOff) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"21 31 41", "41 21 1", "1 1 11"}));
  GameScene::MasjingAction();
  b.scene()->menuFacebookCallback(nullptr);
  EXPECT_EQ(helpOn(b.scene()), nullptr);
}

// Loads the same board twice with only the stored kMaxLevel changed. With 9 the demonstration
// plays before the overlay's panel appears; with 10 the panel is there at once.
TEST(ItemDemonstrationBeforeALevel, PlaysOverTheTargetOverlayWithoutTouchingTheBoard) {
  for (int maxLevel : {9, 10}) {
    ItemBoard b;
    // The shipped miniature boards, behind the test's own level.
    engine::FileUtils::getInstance().setResourceRoots(
        {b.fixture().root(), SPROUT_AUTHORED_ASSETS, SPROUT_GENERATED_ASSETS});
    // Has to be written before load, because the overlay with its demonstration already exists
    // when load returns.
    settings::write(settings::kMaxLevel, maxLevel);
    ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "31 21 1 11"}, 9));
    // Every cell's code in row and column order, read again the same way at the end to show that
    // the demonstration left the real board alone.
    std::vector<int> board;
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) board.push_back(b.code(r, c));
    InterFaceTarget* overlay = nullptr;
    for (const auto& child : b.scene()->getChildren())
      if (auto* t = dynamic_cast<InterFaceTarget*>(child.get())) overlay = t;
    ASSERT_NE(overlay, nullptr);
    auto* demo = dynamic_cast<ShopPropGifLayer*>(overlay->getChildByName("ShopPropGifLayer"));
    // No demonstration on this run, so nothing is left to time and the loop ends here.
    if (maxLevel == 10) {
      EXPECT_EQ(demo, nullptr);
      EXPECT_NE(overlay->panel(), nullptr);
      continue;
    }
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->number(), 5);
    EXPECT_EQ(demo->getLocalZOrder(), InterFaceTarget::kZDemonstration);
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(demo->getPosition(), engine::Vec2(vs.width / 2, vs.height / 2));
    // Holds a reference, so the layer can still be asked for its parent after it has removed
    // itself.
    engine::Ptr<ShopPropGifLayer> watch(demo);
    // Demonstration 5 stays for 2.8 s, so at 2.5 s it is still up and the panel is still held
    // back. By 3.0 s the two have changed places.
    b.h().advance(2.5);
    EXPECT_EQ(demo->getParent(), overlay);
    EXPECT_EQ(overlay->panel(), nullptr);
    b.h().advance(0.5);  // 3.0 s
    EXPECT_EQ(demo->getParent(), nullptr);
    EXPECT_NE(overlay->panel(), nullptr);
    std::vector<int> after;
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) after.push_back(b.code(r, c));
    EXPECT_EQ(after, board);
  }
}

// A 9:19.5 phone shows 591 of the 800 design units across: each page shrinks to the screen,
// so the page shown is whole with its close button and none of the next one shows.
TEST(Help, OnATallPhoneThePageShownIsWholeAndAlone) {
  DemoHost host;
  // Set before the layer is created, so that the pages are built for the narrow window.
  engine::Director::getInstance()->setFrameSize(1080, 2340);
  // Makes sure the window really is narrower than usual, as the checks below would prove little on
  // a wide one.
  ASSERT_LT(width(), 600);
  Help* help = Help::create();
  ASSERT_NE(help, nullptr);
  host.layer()->addChild(help);
  for (int p = 1; p <= 6; ++p) {
    // Adds the page number to the message of whichever check fails inside the loop.
    SCOPED_TRACE(p);
    auto* page = dynamic_cast<engine::Sprite*>(help->getChildByTag(p));
    ASSERT_NE(page, nullptr);
    // Both edges are converted from the page's own space, so any scaling of the page is included.
    const float left = page->convertToWorldSpace(engine::Vec2(0, 0)).x;
    const float right = page->convertToWorldSpace(engine::Vec2(page->getContentSize().width, 0)).x;
    const float home = (p - 1) * width();  // where this page's screen starts
    EXPECT_GE(left, home) << "the page reaches into the one before";
    // No page has been turned, so page p must fit its own window: with a width of 591, page 2 has
    // to lie between 591 and 1182.
    EXPECT_LE(right, home + width()) << "the page reaches into the one after";
    engine::MenuItem* close = closeOf(page);
    ASSERT_NE(close, nullptr);
    EXPECT_LE(worldOf(close).x, home + width()) << "its close button is off the screen";
  }
}

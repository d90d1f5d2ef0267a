/*
 * Builds every help page up front as a horizontal strip of sprites and turns pages by sliding the
 * whole strip. The next and back handlers change m_pageNumber, bring both arrows in line with it
 * and then shift the strip by one window width. Nothing recomputes a position from the page
 * number, so these three must change together. Closing removes the layer with everything on it.
 */
#include "game/tutorial/help.h"

#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/scenes/fit_width.h"

namespace {
struct PageArt {
  const char* picture;
  const char* title;
};
// Row p - 1 belongs to page p. If Help::kPages grows without new rows here, the extra rows hold
// null names, which init would pass on to Sprite::create.
const PageArt kPageArt[Help::kPages] = {
    {"help/pipei2.png", "pipei1.png"},     {"help/chengzhang2.png", "chengzhang1.png"},
    {"help/hanglie2.png", "hanglie1.png"}, {"help/baoshi2.png", "baoshi1.png"},
    {"help/lian52.png", "lian51.png"},     {"help/zuzhou2.png", "zuzhou1.png"},
};
}  // namespace

Help* Help::create() { return engine::makeAutoreleased<Help>(); }

bool Help::init() {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size window = director->getVisibleSize();
  // 1. the backdrop, which takes every touch so nothing below reacts
  if (!initWithColor(engine::Color4B(0, 0, 0, 255), window.width, window.height)) return false;
  setPosition(director->getVisibleOrigin());
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  // Returning true claims the touch; without that the swallowing set above would not apply to it.
  touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  touches->onTouchMoved = [](engine::Touch*, engine::Event*) {};
  touches->onTouchEnded = [](engine::Touch*, engine::Event*) {};
  director->getEventDispatcher()->addListener(touches, this);
  // 2.
  m_pageNumber = 1;
  // 3. the pages
  for (int p = 1; p <= kPages; ++p) {
    engine::Sprite* sheet = engine::Sprite::create("help/bg.png");
    // Page 1 starts centred and the others wait to its right: in a window 720 wide the centres are
    // at 360, 1080, 1800 and so on.
    sheet->setPosition(window.width / 2 + (p - 1) * window.width, window.height / 2);
    scenes::fitToVisibleWidth(sheet);  // on a tall phone: one page, its close button, at a time
    // The tag is the page number, which is how page() finds the sheet again.
    addChild(sheet, 0, p);
    const engine::Size ps = sheet->getContentSize();
    const PageArt& art = kPageArt[p - 1];
    engine::Sprite* picture = engine::Sprite::create(art.picture);
    picture->setPosition(ps.width / 2, ps.height / 2);
    sheet->addChild(picture);
    engine::Sprite* header = engine::Sprite::create("btn/level complete-BG.png");
    // Centred on the sheet's top edge, so half of the header stands above the sheet. Like
    // everything placed on the sheet, it is positioned in the sheet's own unscaled size and
    // follows its scaling.
    header->setPosition(ps.width / 2, ps.height);
    sheet->addChild(header);
    const engine::Size hs = header->getContentSize();
    engine::Sprite* title = engine::Sprite::create(art.title);
    title->setPosition(hs.width / 2, hs.height / 2 + 30);
    header->addChild(title);
    for (int i = 1; i <= kPages; ++i) {
      engine::Sprite* dot = engine::Sprite::create(i == p ? "help/dian01.png" : "help/dian02.png");
      // The offsets run from -125 for dot 1 to +125 for dot 6, so the row is centred. The 175 fits
      // six dots 50 apart; another page count needs 25 * (kPages + 1).
      dot->setPosition(ps.width / 2 - 175 + 50 * i, 50);
      sheet->addChild(dot);
    }
    engine::MenuItemImage* close = engine::MenuItemImage::create(
        "btn/cancel01.png", "btn/cancel01.png", [this](engine::Ref* s) { menuCloseCallBack(s); });
    close->setPosition(ps.width - 20, ps.height - 10);
    engine::Menu* closeMenu = engine::Menu::create({close});
    closeMenu->setPosition(0, 0);
    sheet->addChild(closeMenu);
  }
  // 4. back and next at mid-height
  m_backItem = engine::MenuItemImage::create("help/helpback02.png", "",
                                             [this](engine::Ref* s) { menuBackCallBack(s); });
  // Matches m_pageNumber 1: there is no earlier page yet. menuNextCallBack enables it again.
  m_backItem->setEnabled(false);
  m_backItem->setPosition(50, window.height / 2);
  engine::Menu* backMenu = engine::Menu::create({m_backItem});
  backMenu->setPosition(0, 0);
  addChild(backMenu, kZBackButton);
  m_nextItem = engine::MenuItemImage::create("help/next01.png", "",
                                             [this](engine::Ref* s) { menuNextCallBack(s); });
  m_nextItem->setPosition(window.width - 50, window.height / 2);
  engine::Menu* nextMenu = engine::Menu::create({m_nextItem});
  nextMenu->setPosition(0, 0);
  addChild(nextMenu);
  return true;
}

// The product is formed as an int before the division, so it neither overflows 8 bits nor rounds
// to zero. Full opacity gives 255 * 150 / 255 = 150, and 128 gives 75.
void Help::draw(engine::Renderer& renderer, const engine::AffineTransform& world, uint8_t opacity) {
  engine::LayerColor::draw(renderer, world, static_cast<uint8_t>(opacity * kAlpha / 255));
}

engine::Sprite* Help::page(int p) const {
  // The range check keeps other tags from being looked up as pages.
  return p >= 1 && p <= kPages ? dynamic_cast<engine::Sprite*>(getChildByTag(p)) : nullptr;
}

// Shifts each page relative to where it stands, at once and without animation. With 720 as the
// width and page 2 showing, pages 1, 2 and 3 are at -360, 360 and 1080.
void Help::movePages(float dx) {
  for (int p = 1; p <= kPages; ++p)
    if (engine::Sprite* sheet = page(p)) sheet->setPositionX(sheet->getPositionX() + dx);
}

void Help::menuNextCallBack(engine::Ref*) {
  // The button is disabled on the last page; a stray call there changes nothing either.
  if (m_pageNumber >= kPages) return;
  AudioSystem::PlaySound_BtnClick();
  ++m_pageNumber;
  // Done on every step forward, though it only matters when leaving page 1; after any step forward
  // there is a page to go back to.
  m_backItem->setEnabled(true);
  m_backItem->setNormalImage("help/helpback01.png");
  if (m_pageNumber == kPages) {
    m_nextItem->setNormalImage("help/next02.png");
    m_nextItem->setEnabled(false);
  }
  // Negative, so the strip moves left and the page on the right comes in. The distance has to
  // equal the spacing used in init, or the pages drift off centre.
  movePages(-engine::Director::getInstance()->getVisibleSize().width);
}

void Help::menuBackCallBack(engine::Ref*) {
  // Keeps the number from falling below 1 even if the call does not come from the enabled button.
  if (m_pageNumber <= 1) return;
  AudioSystem::PlaySound_BtnClick();
  --m_pageNumber;
  // The mirror of the next handler: a step back always leaves a later page, so next becomes usable
  // again.
  m_nextItem->setEnabled(true);
  m_nextItem->setNormalImage("help/next01.png");
  if (m_pageNumber == 1) {
    m_backItem->setNormalImage("help/helpback02.png");
    m_backItem->setEnabled(false);
  }
  movePages(engine::Director::getInstance()->getVisibleSize().width);
}

void Help::menuCloseCallBack(engine::Ref*) {
  AudioSystem::PlaySound_BtnClick();
  engine::Ptr<Help> self(this);  // the close button's menu lives inside this layer
  removeFromParent();
}

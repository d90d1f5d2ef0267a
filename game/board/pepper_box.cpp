/*
 * Builds vegetable pieces, draws their random kinds, and changes their grade, booster role and
 * place on screen. The piece code drives the picture: creation, upgrades and booster conversion
 * all go through one function that turns the code into a frame name. A fall has two stages: the
 * refill queues steps in the path while it rearranges the board arrays, then calls move to play
 * them and empty the queue. Random kinds depend on static level data in KernelGame; without its
 * table each kind is equally likely.
 */
#include "game/board/pepper_box.h"

#include <cstdlib>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"

namespace {
const char* kTag = "pepper";
}

PepperBox* PepperBox::create(int code, int grade, int row, int col) {
  return engine::makeAutoreleased<PepperBox>(code, grade, row, col);
}

PepperBox* PepperBox::create(PepperBox* other) {
  if (!other) return nullptr;
  return create(other->m_code, other->m_grade, other->m_row, other->m_col);
}

bool PepperBox::initWithCode(int code, int grade, int row, int col) {
  if (!setFrameForCode(code)) return false;
  m_code = code;
  m_grade = grade;
  m_row = row;
  m_col = col;
  return true;
}

bool PepperBox::init(int code, int grade, int row, int col) {
  return initWithCode(code, grade, row, col);
}

bool PepperBox::setFrameForCode(int code) {
  const std::string name = board_art::format("pepper%d.png", code);
  // A new sprite has no frame yet and needs the full init, whose result can fail the creation;
  // later calls swap the frame and report true.
  if (getSpriteFrame() == nullptr) return initWithSpriteFrameName(name);
  setSpriteFrame(name);
  return true;
}

// The last two digits are the weight and the hundreds digit picks the condition that holds the
// kind back: 230 gives 30, or 0 while HaveIronObs() is true. From 400 up nothing is held back.
int PepperBox::kindWeight(int kind) {
  if (kind < 0 || kind > 5 || !KernelGame::Probabity_type) return 0;
  const int p = KernelGame::Probabity_type[kind];
  if (p <= 0) return 0;
  if (p >= 100 && p <= 199 && KernelGame::HaveIceObs()) return 0;
  if (p >= 200 && p <= 299 && KernelGame::HaveIronObs()) return 0;
  if (p >= 300 && p <= 399 && KernelGame::HaveColorTarget()) return 0;
  return p % 100;
}

int PepperBox::randomKind() {
  int cumulative[6];
  int total = 0;
  for (int i = 0; i < 6; ++i) {
    total += kindWeight(i);
    cumulative[i] = total;
  }
  if (total <= 0) {
    // No kind has a chance (every weight is a multiple of 100, or held back): drawing
    // "mod 0" would crash. Fall back to the kinds the catalogue names at all, by their
    // weights without hold-backs, or evenly among them, or evenly among all six; so
    // 0:0:0:0:0:100 gives kind 5 only and the board can always be filled.
    static bool reported = false;
    if (!reported) {
      SPROUT_LOGW(
          kTag,
          "level %d: the kind weights give no vegetable a chance; drawing among the kinds named",
          KernelGame::curr_Level);
      reported = true;
    }
    auto fallback = [&cumulative, &total](auto weightOf) {
      total = 0;
      for (int i = 0; i < 6; ++i) {
        const int p = KernelGame::Probabity_type ? KernelGame::Probabity_type[i] : 0;
        total += weightOf(p);
        cumulative[i] = total;
      }
    };
    fallback([](int p) { return p > 0 ? p % 100 : 0; });
    if (total <= 0) fallback([](int p) { return p > 0 ? 1 : 0; });
    if (total <= 0) fallback([](int) { return 1; });
  }
  // Weights 20, 0, 30, 0, 0, 50 give the sums 20, 20, 50, 50, 50, 100. A draw of 20 fails the
  // strict test against the first two and picks kind 2, so a kind of weight 0 is not drawn.
  const long r = lrand48() % total;
  for (int i = 0; i < 6; ++i)
    if (r < cumulative[i]) return i;
  return 5;
}

PepperBox* PepperBox::createRandomBox(int row, int col) {
  const int kind = randomKind();
  return create(kind * 10 + 1, 1, row, col);
}

void PepperBox::SetPepperToToolsWithType(int code) {
  m_code = code;
  // Code 37 becomes a bomb of kind 3. Its flag makes ResetPeppType_WithLevel return at once, so
  // the grade stays 0.
  m_grade = 0;
  const int digit = code % 10;
  if (digit == 7) m_bombFlag = true;
  if (digit == 8) m_crossFlag = true;
  if (digit == 9) m_catalystFlag = true;
  setFrameForCode(code);
}

void PepperBox::addGradeSixLook() {
  const engine::Size size = getContentSize();
  const engine::Vec2 centre(size.width / 2, size.height / 2);
  if (engine::Sprite* fire = board_art::makeSprite("null.png")) {
    fire->setPosition(centre);
    addChild(fire, 1);
    fire->runAction(board_art::frameAnimation("huo_eff_%d.png", 1, 4, 0.1f, 0));
  }
  if (engine::Sprite* glow = board_art::makeSprite(board_art::format("pepperEff_%d.png", kind()))) {
    glow->setPosition(centre);
    addChild(glow, 2);
  }
  if (engine::Sprite* stars = board_art::makeSprite("null.png")) {
    stars->setPosition(centre);
    addChild(stars, 3);
    stars->runAction(board_art::frameAnimation("pepper_star%d.png", 1, 6, 0.1f, 0));
  }
}

void PepperBox::addGradeFiveLook() {
  board_art::ParticleOptions rising;  // behind the vegetable, for as long as it stays grade 5
  rising.scale = 1.5f;
  rising.z = -1;
  rising.autoRemove = false;
  board_art::addParticle(this, "particle/shangshengxingxing.plist", engine::Vec2(35, 0), rising);
  auto* squash = engine::Sequence::create(
      {engine::ScaleTo::create(0.4f, 0.97f, 1.03f), engine::ScaleTo::create(0.4f, 1.03f, 0.97f)});
  auto* wobble = engine::Sequence::create({engine::Repeat::create(squash, 3),
                                           engine::ScaleTo::create(0.3f, 1.0f),
                                           engine::DelayTime::create(0.6f)});
  runAction(engine::RepeatForever::create(wobble));
}

// Clamps the grade to 1..6, then rebuilds the code from the unchanged kind: code 34 raised to
// grade 8 becomes 36.
void PepperBox::ResetPeppType_WithLevel(int grade) {
  if (isTools()) return;
  AudioSystem::PlaySound_PepperLevelAdd();
  m_grade = grade;
  if (grade <= 0) m_grade = 1;
  if (grade > 5) {
    m_grade = 6;
    addGradeSixLook();
  }
  if (grade == 5) addGradeFiveLook();
  m_code = kind() * 10 + m_grade;
  setFrameForCode(m_code);
  board_art::ParticleOptions change;
  change.scale = 1.5f;
  change.z = -1;
  board_art::addParticle(this, "particle/bianshen.plist", engine::Vec2(40, 30), change);
  runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.15f, 1.0f)}));
}

void PepperBox::AddToolTipEff() { board_art::addCellHighlight(this, kTipEffTag); }

// Each step takes 10 percent less time than the one before, so the fall speeds up: two steps take
// 0.117 and 0.1053 seconds and the call returns about 0.372. With an empty path, done is not
// called.
float PepperBox::move(std::function<void()> done) {
  if (m_path.empty()) return 0;
  std::vector<engine::FiniteTimeAction*> steps;
  steps.reserve(m_path.size() + 3);
  float d = 0.13f;
  float total = 0;
  for (const BoardCell& step : m_path) {
    d *= 0.9f;
    // A step holds its row first while the vector takes x first, so {-1, 0} moves the piece 78
    // down.
    steps.push_back(engine::MoveBy::create(d, engine::Vec2(step.col * 78.f, step.row * 78.f)));
    total += d;
  }
  // The landing squash varies by piece: r = 5 scales it to 1.05 by 0.90. The next step undoes the
  // 5 units down, so the piece ends on its cell.
  const float r = static_cast<float>(lrand48() % 10);
  steps.push_back(
      engine::Spawn::create({engine::MoveBy::create(0.1f, engine::Vec2(0, -5)),
                             engine::ScaleTo::create(0.1f, 1 + r / 100, 0.85f + r / 100)}));
  steps.push_back(engine::Spawn::create(
      {engine::MoveBy::create(0.08f, engine::Vec2(0, 5)), engine::ScaleTo::create(0.08f, 1.0f)}));
  if (done) steps.push_back(engine::CallFunc::create(std::move(done)));
  runAction(engine::Sequence::create(steps));
  // The actions already hold these moves; a path left in place would be played again by the next
  // refill.
  m_path.clear();
  return total + 0.15f;
}

engine::Rect PepperBox::getBoxRect() const {
  const engine::Vec2 p = getPosition();
  return engine::Rect(p.x - 39, p.y - 39, 78, 78);
}

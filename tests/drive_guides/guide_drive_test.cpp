// The newcomer guides as a player drives them: each script under tests/fixtures/guides plays
// one guide from the game's own start (the hub, the level start dialog, the level) and checks
// what it shows with its expect lines. A command after a comment "# absent..." looks for
// something that must not be there: it must come back "not found", every other command must
// succeed and every expect hold.
#include <fstream>
#include <set>
#include <string>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::Result;

class GuideDrive : public CliFixture {
 protected:
  Result play(const std::string& script) {
    const std::string path = std::string(SPROUT_GUIDE_FIXTURES) + "/" + script;
    // The script's lines that look for what must be absent.
    std::set<int> absent;
    std::ifstream in(path);
    bool next = false;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      ++n;
      if (line.rfind("# absent", 0) == 0) {
        next = true;
      } else if (!line.empty() && line[0] != '#') {
        if (next) absent.insert(n);
        next = false;
      }
    }
    Result r = run({"drive", "--script", path});
    for (const drive_test::Json& l : r.lines) {
      json_t* line = l.get();
      const int at = static_cast<int>(json_integer_value(drive_test::member(line, "n")));
      const std::string cmd = drive_test::textOf(drive_test::member(line, "cmd"));
      if (absent.count(at)) {
        EXPECT_FALSE(drive_test::okOf(line)) << script << ":" << at << " " << cmd;
        EXPECT_NE(drive_test::textOf(drive_test::member(line, "reason")).find("no node"),
                  std::string::npos)
            << script << ":" << at << " " << cmd;
      } else {
        EXPECT_TRUE(drive_test::okOf(line)) << script << ":" << at << " " << cmd << "\n"
                                            << json_dumps(line, JSON_COMPACT);
      }
      EXPECT_EQ(drive_test::member(line, "expected"), nullptr)
          << script << ":" << at << " " << cmd << "\n"
          << json_dumps(line, JSON_COMPACT);
    }
    EXPECT_FALSE(r.lines.empty()) << r.err;
    EXPECT_EQ(r.code, absent.empty() ? 0 : 2) << r.err;
    return r;
  }
};

// A fresh store: level 1's introduction, its step (only its swap goes ahead), the end panel,
// the key, and a board free after it.
TEST_F(GuideDrive, Level1OnAFreshStore) { play("level1_fresh.drive"); }

TEST_F(GuideDrive, Level1WithItsGuideSeen) { play("level1_seen.drive"); }

// The Back key twice at each panel: the settings bar opens and closes, the guide goes on.
TEST_F(GuideDrive, BackAtEachPanelOfLevel1) { play("level1_back.drive"); }

// Level 13: the L on the board, the T and the five on its own boards, level 7's key written,
// and the introduction again at a new start.
TEST_F(GuideDrive, Level13) { play("level13.drive"); }

// Level 18: the thief's introduction, its tip board (no swap meanwhile, the same scene every
// three seconds), and the play button that takes it away.
TEST_F(GuideDrive, Level18) {
  const Result r = play("level18.drive");
  std::vector<std::string> trees;
  for (const drive_test::Json& l : r.lines) {
    json_t* tree = drive_test::member(l.get(), "tree");
    if (!tree || !drive_test::okOf(l.get())) continue;
    char* text = json_dumps(tree, JSON_COMPACT | JSON_SORT_KEYS);
    trees.emplace_back(text ? text : "");
    std::free(text);
  }
  ASSERT_EQ(trees.size(), 2u);
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_NE(trees[0].find("Game_txtMode180.png"), std::string::npos);
}

// Level 11: the gift, the hammer chosen on the bar, the stone it marks; and with no hammer
// left, the purchase and a free board.
TEST_F(GuideDrive, Level11) { play("level11.drive"); }
TEST_F(GuideDrive, Level11WithNoHammerLeft) { play("level11_no_hammer.drive"); }

// Level 22: only the step's swap goes ahead, then the booster tip and its key.
TEST_F(GuideDrive, Level22) { play("level22.drive"); }

}  // namespace

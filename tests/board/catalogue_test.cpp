// The level catalogue "target.plist": text lists, entries, broken entries and the copy into
// the board statics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/board/board_fixture.h"

using board_test::BoardFixture;
using board_test::LevelEntry;

TEST(Catalogue, ColonListsParseCharacterByCharacter) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"20:20:20:20:20:0", {20, 20, 20, 20, 20, 0}},
      {"1000:2000:3000", {1000, 2000, 3000}},
      {"15", {15}},
      {"", {0}},
      {"12::5", {12, 0, 5}},  // a missing number is 0
      {"150:7:", {150, 7, 0}},
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(CheckPointScene::parseColonList(text), want) << text;
}

TEST(Catalogue, PairListsParseCodeThenCount) {
  using P = std::vector<CollectPair>;
  EXPECT_EQ(CheckPointScene::parsePairList("0:10,26:3"), (P{{0, 10}, {26, 3}}));
  EXPECT_EQ(CheckPointScene::parsePairList("76:12"), (P{{76, 12}}));
  EXPECT_EQ(CheckPointScene::parsePairList("60:4,"), (P{{60, 4}, {0, 0}}));
}

TEST(Catalogue, EntriesCopyIntoTheBoardStatics) {
  BoardFixture f;
  engine::ValueMap catalogue;
  LevelEntry collect;
  collect.conditionnumber = "2";
  collect.condition = "0:10,26:3";
  collect.move = "25";
  collect.show = "20:20:20:120:20:0";
  collect.star = "1500:3000:4500";
  catalogue["1"] = collect.toDict();
  LevelEntry shapes;
  shapes.type = "2";
  shapes.witch = "true";
  shapes.conditionnumber = "3";
  shapes.condition = "17:32:51";
  catalogue["2"] = shapes.toDict();
  f.writeCatalogue(engine::Value(catalogue));

  CheckPointScene* one = CheckPointScene::getLevel(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->m_type, 1);
  EXPECT_FALSE(one->m_witch);
  one->copyToKernelStatics();
  EXPECT_EQ(KernelGame::Target_Type, 1);
  EXPECT_EQ(KernelGame::Game_Moves, 25);
  EXPECT_EQ(KernelGame::CollectTarget_num, 2);
  EXPECT_EQ(KernelGame::MycollectTag, (std::vector<CollectPair>{{0, 10}, {26, 3}}));
  EXPECT_EQ(KernelGame::Probabity_type, one->m_weights.data())
      << "the weights are shared, not copied";
  EXPECT_EQ(KernelGame::Probabity_type[3], 120);
  EXPECT_EQ(KernelGame::Star_Score[2], 4500);
  // A fresh copy: counting down the level does not touch the catalogue.
  KernelGame::MycollectTag[0].count = 1;
  EXPECT_EQ(one->m_collectPairs[0].count, 10);

  CheckPointScene* two = CheckPointScene::getLevel(2);
  ASSERT_NE(two, nullptr);
  two->copyToKernelStatics();
  EXPECT_EQ(KernelGame::Target_Type, 2);
  EXPECT_TRUE(KernelGame::Witch_show);
  EXPECT_EQ(KernelGame::FormTarget_num, 3);
  EXPECT_EQ(KernelGame::FormTargetTag, (std::vector<int>{17, 32, 51}));

  EXPECT_EQ(CheckPointScene::getLevel(3), nullptr) << "no entry";
  EXPECT_EQ(CheckPointScene::getLevel(0), nullptr);
  EXPECT_EQ(CheckPointScene::getLevel(121), nullptr);
}

TEST(Catalogue, ListsThatDoNotFitAreCutToTheirSize) {
  BoardFixture f;
  engine::ValueMap catalogue;
  LevelEntry e;
  e.conditionnumber = "1";
  e.condition = "0:10,1:5";    // one pair more than the count
  e.show = "1:2:3:4:5:6:7:8";  // eight weights for six kinds
  e.star = "100";              // one threshold of three
  catalogue["1"] = e.toDict();
  LevelEntry short_;
  short_.conditionnumber = "3";
  short_.condition = "0:10";  // two pairs fewer than the count
  catalogue["2"] = short_.toDict();
  f.writeCatalogue(engine::Value(catalogue));
  CheckPointScene* one = CheckPointScene::getLevel(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->m_collectPairs, (std::vector<CollectPair>{{0, 10}}));
  EXPECT_EQ(one->m_weights, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(one->m_stars, (std::array<int, 3>{100, 0, 0}));
  CheckPointScene* two = CheckPointScene::getLevel(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->m_collectPairs, (std::vector<CollectPair>{{0, 10}, {0, 0}, {0, 0}}));
}

TEST(Catalogue, BrokenEntriesAreLeftOutAlone) {
  BoardFixture f;
  engine::ValueMap catalogue;
  catalogue["1"] = LevelEntry{}.toDict();
  engine::ValueMap noMove = LevelEntry{}.toDict();
  noMove.erase("move");
  catalogue["2"] = noMove;
  LevelEntry huge;
  huge.conditionnumber = "2000000000";
  catalogue["3"] = huge.toDict();
  LevelEntry negative;
  negative.conditionnumber = "-3";
  catalogue["4"] = negative.toDict();
  catalogue["5"] = engine::Value("not a dictionary");
  f.writeCatalogue(engine::Value(catalogue));
  EXPECT_NE(CheckPointScene::getLevel(1), nullptr);
  for (int level = 2; level <= 5; ++level)
    EXPECT_EQ(CheckPointScene::getLevel(level), nullptr) << level;
}

TEST(Catalogue, MissingOrUnreadableCatalogueStartsNoLevel) {
  for (const char* text :
       {"<plist><dict><key>1</key>", "<?xml version=\"1.0\"?><plist><array/></plist>"}) {
    BoardFixture f;
    f.writeFile(CheckPointScene::kCatalogueFile, text);
    CheckPointScene::releaseLevels();
    EXPECT_EQ(CheckPointScene::getLevel(1), nullptr) << text;
    EXPECT_EQ(CheckPointScene::getLevels().size(), 120u);
  }
}

// A "move" must be a whole number of moves a level can show: a huge one made the bonus at
// the level's end schedule one step per move and eat all memory, and "abc", 0 or a negative
// count started a level with no moves or "moves -5".
TEST(Catalogue, MovesOutsideOneTo999AreRefusedWithTheirReason) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1},          {"999", 999},  {" 25 ", 25},   {"2147483647", 0}, {"99999999999", 0},
      {"1000", 0},       {"0", 0},      {"-5", 0},      {"abc", 0},        {"", 0},
      {"12abc", 0},      {"1e3", 0},    {"+7", 7},
  };
  BoardFixture f;
  engine::ValueMap catalogue;
  for (size_t i = 0; i < cases.size(); ++i) {
    LevelEntry e;
    e.move = cases[i].first;
    catalogue[std::to_string(i + 1)] = e.toDict();
  }
  f.writeCatalogue(engine::Value(catalogue));
  std::vector<std::string> lines;
  engine::LogSink previous = engine::setLogSink(
      [&](engine::LogLevel, const std::string&, const std::string& m) { lines.push_back(m); });
  CheckPointScene::getLevels();
  engine::setLogSink(previous);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [text, moves] = cases[i];
    CheckPointScene* entry = CheckPointScene::getLevel(static_cast<int>(i + 1));
    if (moves == 0) {
      EXPECT_EQ(entry, nullptr) << "\"" << text << "\"";
      const std::string want = "level " + std::to_string(i + 1) + ": \"move\" \"" + text +
                               "\" is not a number of moves in 1..999";
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) {
                                return l.find(want) != std::string::npos &&
                                       l.find("target.plist") != std::string::npos;
                              }),
                1)
          << want;
    } else {
      ASSERT_NE(entry, nullptr) << "\"" << text << "\"";
      EXPECT_EQ(entry->m_moves, moves);
    }
  }
}

// Fewer than three kinds that can ever be drawn: the refill keeps lining up, the score climbs
// for ever and touches never come back, so such an entry does not start.
TEST(Catalogue, WeightsThatDrawFewerThanThreeKindsAreRefused) {
  struct Case {
    const char* type;
    const char* show;
    bool starts;
  } cases[] = {
      {"1", "10:10:0:0:0:0", false},
      {"1", "0:0:0:0:0:100", false},     // 100 is "after the ice" with no weight at all
      {"1", "10:10:200:0:0:0", false},   // likewise after the chains
      {"1", "10:10:310:0:0:0", false},   // 3xx waits for a kind-bound shape: never in a collect level
      {"2", "10:10:310:0:0:0", true},    // ... but comes in a shape level
      {"1", "10:10:110:0:0:0", true},    // held back while ice remains, then drawn
      {"1", "10:10:10", true},           // the missing weights are 0
      {"1", "5:0:-3:0:9:0", false},
      {"1", "20:20:20:20:20:20", true},
  };
  BoardFixture f;
  engine::ValueMap catalogue;
  int n = 0;
  for (const Case& c : cases) {
    LevelEntry e;
    e.type = c.type;
    e.condition = std::string(c.type) == "1" ? "0:10" : "17";
    e.show = c.show;
    catalogue[std::to_string(++n)] = e.toDict();
  }
  f.writeCatalogue(engine::Value(catalogue));
  std::vector<std::string> lines;
  engine::LogSink previous = engine::setLogSink(
      [&](engine::LogLevel, const std::string&, const std::string& m) { lines.push_back(m); });
  CheckPointScene::getLevels();
  engine::setLogSink(previous);
  n = 0;
  for (const Case& c : cases) {
    ++n;
    EXPECT_EQ(CheckPointScene::getLevel(n) != nullptr, c.starts) << c.type << " " << c.show;
    const std::string want = "level " + std::to_string(n) + ": \"show\" \"" + c.show + "\"";
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(want) != std::string::npos;
    });
    EXPECT_EQ(logged, !c.starts) << c.show;
  }
}

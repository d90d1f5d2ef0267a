// sprout-cli drive through the built program: tapping what is on screen, reading the tree, the
// store and the clock, the script's errors, bounds and repeatability.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::Json;
using drive_test::member;
using drive_test::okOf;
using drive_test::Result;
using drive_test::textOf;

// Runs short scripts through the built sprout-cli as a child process and checks its exit status
// and the JSON line printed for a command. A test passes a script to drive, which writes it to the
// test's folder, runs the program and returns a Result; line(n) then finds an answer by its line
// number in the script, where comment and head lines count too. The status is 0 when the commands
// succeed, 1 for an expectation that does not hold and 2 for a command or option that cannot be
// carried out. The json_t pointers are borrowed from the Result, which must outlive them.
class Drive : public CliFixture {};

// Takes integers and reals alike; jansson gives 0 for null or for a value that is not a number, so
// a missing member reads as 0.
double number(json_t* v) { return json_number_value(v); }

// Null when the line has no nodes; the jansson getters used on it accept that and give null in
// turn.
json_t* firstNode(json_t* line) { return json_array_get(member(line, "nodes"), 0); }

TEST_F(Drive, TappingTheSettingsPictureOpensItsPanel) {
  const Result r = drive(
      "idle\n"
      "find \"Game_SettingBar.png\"\n"
      "find \"music01.png\"\n"
      "tap \"Game_Setting.png\"\n"
      "wait 0.3\n"
      "find \"Game_SettingBar.png\"\n"
      "find \"music01.png\"\n"
      "tap \"music01.png\"\n"
      "store get music\n");
  // Status 0 also proves that both taps reached something, since a tap that reaches nothing fails
  // its line.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  json_t* tap = r.line(4);
  ASSERT_TRUE(okOf(tap)) << r.out;
  EXPECT_EQ(textOf(member(member(tap, "hit"), "picture")), "Game_Setting.png");
  // The bar grows from a tenth to its full size and the music button rises out of it.
  const double barBefore = number(member(firstNode(r.line(2)), "w"));
  const double barAfter = number(member(firstNode(r.line(6)), "w"));
  EXPECT_NEAR(barAfter, barBefore * 10, 1.0);
  json_t* musicBefore = firstNode(r.line(3));
  json_t* musicAfter = firstNode(r.line(7));
  EXPECT_FALSE(json_is_true(member(musicBefore, "reachable")));  // under the settings button
  EXPECT_TRUE(json_is_true(member(musicAfter, "reachable")));
  // Growing about the centre moves the button's y down by 41.4 while the rise moves it up by 105,
  // a net 63.6.
  EXPECT_NEAR(number(member(musicAfter, "y")) - number(member(musicBefore, "y")), 105 - 41.4,
              1.0);  // risen by 105 while growing from 0.1 to 1 about its centre
  // The music switch is now a button a finger reaches: tapping it turns the music off.
  EXPECT_EQ(textOf(member(member(r.line(8), "hit"), "class")), "MenuItemImage");
  EXPECT_TRUE(json_is_false(member(r.line(9), "value")));
}

TEST_F(Drive, WhatALayerOverItTakesEveryTouchOfIsNotTapped) {
  // The level's target overlay takes every touch for its first seconds: neither the settings
  // button nor the moves label under it can be reached; once it has gone, both can.
  // (Level 1's guide has been seen: its first panel would take the touches next.)
  const Result r = drive(
      "# store showTip1 true\n"
      "tap \"Game_Setting.png\"\n"
      "tap-text 20\n"
      "tap 700 75\n"
      "idle\n"
      "tap-text 20\n"
      "find \"Game_Setting.png\"\n");
  // The two taps refused under the overlay make the status 2, although the later commands succeed.
  EXPECT_EQ(r.code, 2);
  EXPECT_FALSE(okOf(r.line(2)));
  EXPECT_NE(textOf(member(r.line(2), "reason")).find("reaches none"), std::string::npos);
  EXPECT_FALSE(okOf(r.line(3)));
  // A tap at a point goes where the touch goes: the overlay's backdrop took it.
  EXPECT_EQ(textOf(member(member(r.line(4), "hit"), "class")), "SwallowLayer");
  ASSERT_TRUE(okOf(r.line(6))) << r.out;
  EXPECT_EQ(textOf(member(member(r.line(6), "hit"), "class")), "GameScene");  // the board's own
  EXPECT_TRUE(json_is_true(member(firstNode(r.line(7)), "reachable")));
}

TEST_F(Drive, ATreeOfALevelHoldsTheBoardsCellsWithTheirPictures) {
  const Result r = drive("idle\ntree KernelGame\nboard\n", {"--level", "5", "--seed", "11"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::multiset<std::string> shown;
  // Walks the tree with a stack of its own. The order of the visit does not matter, because the
  // pictures are gathered in a multiset.
  std::vector<json_t*> stack{member(r.line(2), "tree")};
  while (!stack.empty()) {
    json_t* node = stack.back();
    stack.pop_back();
    if (textOf(member(node, "class")) == "PepperBox") shown.insert(textOf(member(node, "picture")));
    size_t i;
    json_t* child;
    json_array_foreach(member(node, "children"), i, child) stack.push_back(child);
  }
  // A multiset keeps how often a picture occurs, so a piece drawn twice or not at all shows up
  // even when its kind is present elsewhere on the board.
  std::multiset<std::string> pieces;
  size_t i;
  json_t* cell;
  json_array_foreach(member(r.line(3), "cells"), i, cell) {
    json_t* piece = member(cell, "piece");
    // Cells without an integer piece add nothing; a piece 3 stands for the picture pepper3.png.
    if (json_is_integer(piece))
      pieces.insert("pepper" + std::to_string(json_integer_value(piece)) + ".png");
  }
  // Guards the comparison below, which two empty sets would pass.
  EXPECT_GT(pieces.size(), 40u);
  EXPECT_EQ(shown, pieces);
}

TEST_F(Drive, CommandsThatCannotBeDoneFailTheirLineAndTheScriptGoesOn) {
  const Result r = drive(
      "bogus 1 2\n"
      "tree \"name=no-such-node\"\n"
      "tap \"no-such-picture.png\"\n"
      "wait -1\n"
      "tap \"unclosed\n"
      "store get\n"
      "# a comment line, and a command after the errors\n"
      "scene   # the level of the launch\n");
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.lines.size(), 7u) << r.out;
  for (int n : {1, 2, 3, 4, 5, 6}) {
    json_t* line = r.line(n);
    ASSERT_NE(line, nullptr) << n;
    EXPECT_FALSE(okOf(line)) << n;
    EXPECT_FALSE(textOf(member(line, "reason")).empty()) << n;
  }
  json_t* scene = r.line(8);
  EXPECT_TRUE(okOf(scene));
  EXPECT_EQ(textOf(member(scene, "scene")), "GameScene");
  // The comment that follows the command on its line is not part of what is run.
  EXPECT_EQ(textOf(member(scene, "cmd")), "scene");
}

// An expect tests the result of the last command that was not itself an expect, so several can
// follow one board.
TEST_F(Drive, AFailedExpectationExitsOneAndAHeldOneZero) {
  EXPECT_EQ(drive("board\nexpect moves == 20\nexpect collect.length >= 3\n").code, 0);
  const Result r = drive("board\nexpect score > 0\nexpect level == 1\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(okOf(r.line(2)));
  // A failed expect reports the value it found: the score is still 0 on a fresh board.
  EXPECT_EQ(number(member(r.line(2), "value")), 0);
  EXPECT_TRUE(okOf(r.line(3)));  // looks at the board's result, not at the failed expect
}

// Lives are worked out from the time saved at background and the time found at foreground, so each
// clock change has to stand between the two.
TEST_F(Drive, TheClockMovedForwardGivesLivesBackAndMovedBackRefills) {
  const Result r = drive(
      "store set life 1\n"
      "background\n"
      "clock +900\n"  // three lives of 300 s each
      "foreground\n"
      "store get life\n"
      "background\n"
      "clock \"2024-01-01 09:00:00\"\n"  // before the time saved: the clock was set back
      "foreground\n"
      "store get life\n"
      "store get maxlife\n");
  ASSERT_EQ(r.code, 0) << r.out;
  // One life left plus 900 / 300 = 3 given back makes 4.
  EXPECT_EQ(json_integer_value(member(r.line(5), "value")), 4);
  EXPECT_EQ(textOf(member(r.line(7), "now")), "2024-01-01 09:00:00");
  // Compared with the stored maximum, so the test does not depend on what that number is.
  EXPECT_EQ(json_integer_value(member(r.line(9), "value")),
            json_integer_value(member(r.line(10), "value")));
}

TEST_F(Drive, BackgroundSavesTheStockAndTheClockAndForegroundCatchesUp) {
  const Result r = drive(
      "# store maxlevel 12\n"
      "# store User_hammerNumber 4\n"
      "store get User_hammerNumber\n"
      "hammer 3,3\n"
      "store get User_hammerNumber\n"  // spent in memory only
      "background\n"
      "store get User_hammerNumber\n"
      "store get min\n"
      "wait 600\n"  // the world's clock goes on while the app sleeps
      "foreground\n"
      "scene\n"
      "background\n"
      "store get min\n",
      {"--level", "12", "--seed", "4"});
  ASSERT_EQ(r.code, 0) << r.out;
  // The stock falls only if the board takes the hammer, so a refusal here would make the counts
  // below meaningless.
  ASSERT_TRUE(json_is_true(member(r.line(4), "accepted"))) << r.out;
  EXPECT_EQ(json_integer_value(member(r.line(3), "value")), 4);
  EXPECT_EQ(json_integer_value(member(r.line(5), "value")), 4);
  EXPECT_EQ(json_integer_value(member(r.line(7), "value")), 3);
  // The saved minute moves on by the ten minutes spent in the background.
  const json_int_t before = json_integer_value(member(r.line(8), "value"));
  // Minutes wrap at the hour: 55 saved before gives 65 % 60 = 5 after.
  EXPECT_EQ(json_integer_value(member(r.line(13), "value")), (before + 10) % 60);
}

TEST_F(Drive, TheScriptsHeadSetsTheLaunchAndTheCommandLineWins) {
  const std::string script =
      "# seed 9\n"
      "# now 2025-03-04 05:06:07\n"
      "# level 5\n"
      "# sim video none\n"
      "scene\n"
      "clock +0\n";
  const Result head = drive(script);
  ASSERT_EQ(head.code, 0) << head.err;
  EXPECT_EQ(json_integer_value(member(head.line(5), "level")), 5);
  EXPECT_EQ(textOf(member(head.line(6), "now")), "2025-03-04 05:06:07");
  const Result args = drive(script, {"--level", "3", "--now", "2030-01-01 00:00:00"});
  ASSERT_EQ(args.code, 0) << args.err;
  EXPECT_EQ(json_integer_value(member(args.line(5), "level")), 3);
  EXPECT_EQ(textOf(member(args.line(6), "now")), "2030-01-01 00:00:00");
  // One seed, one board, whatever the date.
  const Result a = drive("board\n", {"--level", "7", "--seed", "21"});
  const Result b =
      drive("board\n", {"--level", "7", "--seed", "21", "--now", "2031-05-05 10:00:00"});
  const Result c = drive("board\n", {"--level", "7", "--seed", "22"});
  // Compares the output from the cells onwards. If "cells" were missing, find would give npos and
  // substr would throw, so the test could not pass on two empty strings.
  EXPECT_EQ(a.out.substr(a.out.find("\"cells\"")), b.out.substr(b.out.find("\"cells\"")));
  EXPECT_NE(a.out.substr(a.out.find("\"cells\"")), c.out.substr(c.out.find("\"cells\"")));
  // This call writes x.txt, which the next two reuse, so it has to stay before them.
  EXPECT_EQ(run({"drive", "--level", "0", "--script", write("x.txt", "scene\n")}).code, 2);
  EXPECT_EQ(run({"drive", "--now", "2024-02-30 00:00:00", "--script", path("x.txt")}).code, 2);
  EXPECT_EQ(run({"drive", "--sim-video", "sideways", "--script", path("x.txt")}).code, 2);
  EXPECT_EQ(run({"drive", "--script", path("missing.txt")}).code, 2);
}

// The script mixes moves, taps, waits and reports, so a difference between runs in any of these
// would show in the output.
TEST_F(Drive, TheSameScriptGivesTheSameBytesEveryTimeAndFrameByFrame) {
  const std::string script =
      "scene\n"
      "idle\n"
      "text\n"
      "swap 3,3,d\nswap 2,2,w\nswap 4,1,d\nswap 1,4,w\n"
      "tap \"Game_Setting.png\"\n"
      "wait 0.5\n"
      "tree\n"
      "sounds\n"
      "sent\n"
      "key back\n"
      "idle 5\n"
      "board\n";
  const std::vector<std::string> options = {"--level", "3", "--seed", "5"};
  const Result first = drive(script, options);
  const Result second = drive(script, options);
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  EXPECT_EQ(first.out, second.out);
  std::vector<std::string> everyFrame = options;
  everyFrame.push_back("--every-frame");
  // Stepping frame by frame may change how the time is passed, but not one byte of the answers.
  EXPECT_EQ(drive(script, everyFrame).out, first.out);
}

// The bound is on the sum of the waits: 80000 s pass, and the 7000 s that would bring them to
// 87000 s are refused although they are the shorter wait.
TEST_F(Drive, AScriptIsBoundedInVirtualTime) {
  const Result r = drive("wait 80000\nwait 7000\nscene\n");
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;  // the script ends at the line over the bound
  EXPECT_TRUE(okOf(r.line(1)));
  EXPECT_FALSE(okOf(r.line(2)));
}

TEST_F(Drive, HelpListsEveryCommand) {
  // Calls run directly, since drive would add a script. The strings below are searched for
  // literally, so a changed wording in the help has to be changed here too.
  const Result r = run({"drive", "--help"});
  ASSERT_EQ(r.code, 0);
  for (const char* command : {"wait S",
                              "idle [S]",
                              "tap X Y",
                              "tap PICTURE [N]",
                              "tap-text TEXT",
                              "drag X1 Y1 X2 Y2",
                              "touch down|move|up",
                              "swap R,C,D",
                              "hammer|wand|jar|torch R,C",
                              "key back",
                              "scene",
                              "tree [SELECTOR]",
                              "text",
                              "find PICTURE",
                              "board",
                              "store get KEY",
                              "store set KEY VALUE",
                              "clock",
                              "sim video ok|none|skip",
                              "sim purchase ok|fail|cancel|never|twice",
                              "sim delay S",
                              "sim silent",
                              "sent",
                              "sounds",
                              "background | foreground",
                              "shot FILE",
                              "expect PATH OP VALUE"})
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  EXPECT_NE(run({"--help"}).out.find("drive "), std::string::npos);
}

TEST_F(Drive, AShotIsAPictureOfTheFrame) {
  const Result r = drive("idle\nshot " + path("frame.png") + "\nshot /no/such/folder/x.png\n");
  // The status 2 comes from the second shot, whose folder does not exist.
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(okOf(r.line(2)));
  EXPECT_FALSE(okOf(r.line(3)));
  const std::string png = drive_test::slurp(path("frame.png"));
  ASSERT_GT(png.size(), 1000u);
  // A PNG file starts with one byte that is not a letter, followed by the letters PNG.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The temporary store goes when the program ends, also when it is stopped.
TEST_F(Drive, TheTemporaryStoreIsRemovedAtTheEndAndWhenStopped) {
  const std::string tmp = path("tmp");
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  // Counts the names that do not start with a dot, which leaves out the folder's own "." and ".."
  // entries.
  auto entries = [&tmp] {
    int n = 0;
    if (DIR* d = opendir(tmp.c_str())) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  };
  EXPECT_EQ(
      run({"drive", "--script", write("a.txt", "store set gold 5\n")}, {"TMPDIR=" + tmp}).code, 0);
  EXPECT_EQ(entries(), 0);
  // A long wait frame by frame: stopped while it runs.
  const pid_t pid = spawn({"drive", "--every-frame", "--script", write("b.txt", "wait 80000\n")},
                          {"TMPDIR=" + tmp});
  // Waits up to 500 x 10 ms = 5 s for the store to appear, and goes on as soon as it does.
  for (int i = 0; i < 500 && entries() == 0; ++i) usleep(10000);
  ASSERT_EQ(entries(), 1);
  usleep(100000);  // into the wait
  kill(pid, SIGTERM);
  // finish waits for the process to end, so the folder is counted only after the program has had
  // its chance to clean up.
  const Result r = finish(pid);
  // finish gives this number for a program killed by the signal, and equally for one that catches
  // it and exits with 128 + SIGTERM.
  EXPECT_EQ(r.code, 128 + SIGTERM);
  EXPECT_EQ(entries(), 0);
}

// The two runs are separate processes that share only the file named by --store, so what the
// second reads must have been written to it by the first.
TEST_F(Drive, AStoreOfItsOwnKeepsWhatTheGameSaved) {
  const std::string store = path("player.db");
  ASSERT_EQ(drive("store set maxlevel 12\nstore set life 2\n", {"--store", store}).code, 0);
  const Result r = drive("store get maxlevel\nstore get life\n", {"--store", store});
  EXPECT_EQ(json_integer_value(member(r.line(1), "value")), 12);
  EXPECT_EQ(json_integer_value(member(r.line(2), "value")), 2);
}

}  // namespace

// Asset names resolve through the search paths inside the resource roots, in order; names
// taken from data files can never reach outside those folders.
#include "engine/io/file_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/engine_io/io_test_support.h"

using engine::FileUtils;

class FileLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    generated = dir.file("generated");
    authored = dir.file("authored");
    for (const char* f :
         {"generated/sound/Swap.mp3", "authored/sound/Swap.mp3", "authored/maps/level1.tmx",
          "generated/level1.tmx", "authored/font/Scorefont3.fnt", "generated/bg/bg.png",
          "authored/image/bg.png", "authored/target.plist", "outside.txt"})
      iotest::writeText(dir.file(f), f);
    fu.setResourceRoots({generated, authored});
    fu.setSearchPaths({"maps", "font", "sound", "bg", "image"});
  }
  iotest::TempDir dir;
  FileUtils& fu = FileUtils::getInstance();
  std::string generated, authored;
};

TEST_F(FileLookup, SearchPathsFirstThenRootsThenTheBareRoot) {
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"Swap.mp3", generated + "/sound/Swap.mp3"},    // same search path: first root wins
      {"level1.tmx", authored + "/maps/level1.tmx"},  // search paths before the bare root
      {"bg.png", generated + "/bg/bg.png"},           // "bg" comes before "image"
      {"Scorefont3.fnt", authored + "/font/Scorefont3.fnt"},
      {"font/Scorefont3.fnt", authored + "/font/Scorefont3.fnt"},  // names may carry a folder
      {"target.plist", authored + "/target.plist"},                // finally the empty search path
      {"./target.plist", authored + "/./target.plist"},
      {"missing.png", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fu.fullPathForFilename(c.name), c.expected) << c.name;
  EXPECT_TRUE(fu.isFileExist("Swap.mp3"));
  EXPECT_FALSE(fu.isFileExist("sound"));  // folders are not files

  bool ok = false;
  EXPECT_EQ(fu.getStringFromFile("Swap.mp3", &ok), "generated/sound/Swap.mp3");
  EXPECT_TRUE(ok);
  EXPECT_EQ(fu.getDataFromFile("target.plist").size(), std::string("authored/target.plist").size());
  fu.getStringFromFile("missing.png", &ok);
  EXPECT_FALSE(ok);

  fu.addResourceRootFront(dir.file("extra"));
  iotest::writeText(dir.file("extra/maps/level1.tmx"), "override");
  EXPECT_EQ(fu.fullPathForFilename("level1.tmx"), dir.file("extra") + "/maps/level1.tmx");
}

TEST_F(FileLookup, NamesThatLeaveTheRootsAreRefusedWithALogLine) {
  const char* escapes[] = {"../outside.txt", "../../outside.txt",        "maps/../../outside.txt",
                           "sound/..",       "a/b/../../../outside.txt", ".."};
  for (const char* name : escapes) {
    iotest::LogCatcher log;
    EXPECT_EQ(fu.fullPathForFilename(name), "") << name;
    EXPECT_EQ(log.lines.size(), 1u) << name;
    EXPECT_TRUE(log.contains("refusing")) << name;
  }
  EXPECT_EQ(fu.fullPathForFilename(std::string("Swap.mp3\0../x", 13)), "");
  // "..x" is an ordinary file name, not a parent folder.
  iotest::writeText(authored + "/..x", "dots");
  EXPECT_EQ(fu.fullPathForFilename("..x"), authored + "/..x");
  // Absolute names (command line, program) are taken as they are when they exist.
  EXPECT_EQ(fu.fullPathForFilename(dir.file("outside.txt")), dir.file("outside.txt"));
  EXPECT_EQ(fu.fullPathForFilename(dir.file("nothing.txt")), "");
}

TEST(FilePaths, JoinAndNormalise) {
  struct Case {
    const char* base;
    const char* rel;
    const char* expected;
  };
  const Case cases[] = {
      {"maps", "tiles.tsx", "maps/tiles.tsx"},
      {"maps", "../tiles/t.tsx", "tiles/t.tsx"},
      {"maps", "../../t.tsx", ""},
      {"", "../t.tsx", ""},
      {"/a/b", "./c//d.png", "/a/b/c/d.png"},
      {"/a/b", "../../../x", ""},
      {"a/b/", "c", "a/b/c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileUtils::joinRelative(c.base, c.rel), c.expected) << c.base << " + " << c.rel;
  EXPECT_EQ(FileUtils::directoryOf("maps/level1.tmx"), "maps");
  EXPECT_EQ(FileUtils::directoryOf("level1.tmx"), "");
}

TEST(FilePaths, WritableDirFollowsOverrideThenEnvironment) {
  iotest::TempDir dir;
  FileUtils& fu = FileUtils::getInstance();
  ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
  ::unsetenv("SPROUT_DATA_DIR");
  EXPECT_EQ(fu.writableDir(), dir.file("xdg") + "/sprout");
  ::setenv("SPROUT_DATA_DIR", dir.file("data/").c_str(), 1);
  EXPECT_EQ(fu.writableDir(), dir.file("data"));
  fu.setWritableDir(dir.file("tests"));
  EXPECT_EQ(fu.writableDir(), dir.file("tests"));
  EXPECT_TRUE(FileUtils::writeFileAtomic(fu.writableDir() + "/x/y.txt", "saved"));
  std::string back;
  EXPECT_TRUE(FileUtils::readFile(dir.file("tests/x/y.txt"), back));
  EXPECT_EQ(back, "saved");
}

// A program finds its assets from where it is (a moved or installed build carries them
// along), after the folders SPROUT_ASSETS names and before the build folders compiled in.
TEST(FilePaths, ResourceRootsComeFromTheVariableThenBesideTheProgramThenTheBuild) {
  iotest::TempDir dir;
  for (const char* f : {"dist/bin/sprout", "dist/assets/MANIFEST.txt", "assets/target.plist",
                        "dist/bin/assets/unrelated.txt", "mine/maps/level1.tmx",
                        "build/assets/MANIFEST.txt"})
    iotest::writeText(dir.file(f), f);
  const std::string exe = dir.file("dist/bin/sprout");
  const std::string builtIn = dir.file("build/assets");
  const std::string gone = dir.file("moved-away/assets");

  // Nearest first: dist/assets (the generated list), then the folder above holding the
  // catalogue; dist/bin/assets holds neither and is no asset folder.
  EXPECT_EQ(FileUtils::resourceRootsFor(exe, nullptr, {builtIn, gone}),
            (std::vector<std::string>{dir.file("dist/assets"), dir.file("assets"), builtIn}));

  iotest::LogCatcher log;
  const std::string variable = dir.file("mine/") + ":" + dir.file("nowhere") + "::" + builtIn;
  EXPECT_EQ(FileUtils::resourceRootsFor(exe, variable.c_str(), {builtIn}),
            (std::vector<std::string>{dir.file("mine"), builtIn, dir.file("dist/assets"),
                                      dir.file("assets")}))
      << "each folder once, in the first place it comes";
  EXPECT_TRUE(log.contains("nowhere"));

  // A program without a place of its own (the system does not say) keeps the build's.
  EXPECT_EQ(FileUtils::resourceRootsFor("", "", {builtIn, builtIn}),
            std::vector<std::string>{builtIn});
}

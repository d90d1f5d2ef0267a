// Every asset name the game and the engine spell in their sources must exist: either drawn
// by tools/assetgen (listed in <build>/assets/MANIFEST.txt) or authored under assets/.
//
// The scan reads game/, engine/ and desktop/, skips comments, and takes every string literal
// that ends in an asset extension. A name is found the way the engine finds it: in each
// search folder in order, then at the root. Numbered patterns ("pepper%d.png") are expanded
// over the ranges the game uses, listed in kPatterns below; a pattern missing from that
// table fails the test, so a new pattern gets its range written down here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Compared with exact letter case. A file type that is absent here is not checked at all, so a new
// kind of asset has to be added.
const char* const kExtensions[] = {".png", ".jpg",        ".plist", ".fnt", ".ttf",
                                   ".mp3", ".ExportJson", ".csb",   ".tmx"};

// The game's search paths, in order (the engine then tries the root itself).
const char* const kSearchFolders[] = {"maps",       "font",   "sound", "bg",    "daily", "star",
                                      "LevelScene", "Effect", "image", "frame", "Label"};

using Args = std::vector<std::vector<int>>;

// Both ends are included, and each number becomes its own one-element list, the form expand takes
// for a pattern with a single conversion. With a above b the result is empty and nothing would be
// checked.
Args range(int a, int b) {
  Args out;
  for (int i = a; i <= b; ++i) out.push_back({i});
  return out;
}

Args list(std::initializer_list<int> v) {
  Args out;
  for (int i : v) out.push_back({i});
  return out;
}

// Every first number with every second one, reading just element 0 of each list: pairs(list({2}),
// range(1, 5)) gives {2,1} to {2,5}, hence stone_eff21.png to stone_eff25.png.
Args pairs(const Args& first, const Args& second) {
  Args out;
  for (const auto& a : first)
    for (const auto& b : second) out.push_back({a[0], b[0]});
  return out;
}

// Gives 49 codes: 1 to 8, 11 to 18 and so on up to 51 to 58, and then 9 once, without 19, 29 and
// the like.
Args pieceCodes() {  // vegetables 10 × kind + grade, the bomb (…7) and cross (…8) boosters, catalyst 9
  Args out;
  for (int k = 0; k < 6; ++k)
    for (int d = 1; d <= 8; ++d) out.push_back({10 * k + d});
  out.push_back({9});
  return out;
}

// For names that repeat one number: 0 to 5 gives Form_00.png, Form_11.png up to Form_55.png, six
// names where pairs would ask for 36.
Args sameTwice(int a, int b) {
  Args out;
  for (int i = a; i <= b; ++i) out.push_back({i, i});
  return out;
}

// Numbered names built at run time, with the numbers the game fills in.
const std::map<std::string, Args>& patterns() {
  // The key is the literal exactly as a source spells it. That is why "win/caihong%02d.png" and
  // "win/caihong0%d.png" both stand here although they expand to the same five files.
  static const std::map<std::string, Args> table = {
      {"pepper%d.png", pieceCodes()},
      {"pepper%d1.png", range(1, 5)},
      {"obstacle%d.png", range(60, 99)},
      {"obstacle%d_%d.png", {{66, 1}, {67, 1}}},
      {"obstacle%d8.png", range(6, 9)},
      {"Form_%d%d.png", sameTwice(0, 5)},
      {"Form_%d.png", list({0, 1, 2, 3, 4, 5, 7})},
      {"Moteor%d.png", range(0, 5)},
      {"pepperEff_%d.png", range(0, 5)},
      {"huo_eff_%d.png", range(1, 4)},
      {"pepper_star%d.png", range(1, 6)},
      {"Line_Eff%d.png", range(1, 6)},
      {"Edge_Eff%d.png", range(1, 3)},
      {"Circle_Eff%d.png", range(1, 6)},
      {"Remove_Eff%d.png", range(1, 6)},
      {"Moteor_Eff%d.png", range(1, 5)},
      {"stone_eff%d%d.png", pairs(list({2}), range(1, 5))},
      {"Ice_eff%d.png", range(1, 4)},
      {"chain_eff%d.png", range(1, 5)},
      {"Game_StarEff%d.png", range(1, 10)},
      {"Game_StarGray%d.png", range(1, 3)},
      {"Color_quanEff%d.png", range(1, 6)},
      {"Color_eff%d.png", range(1, 3)},
      {"Color_Jewel%d.png", range(5, 11)},
      {"chen_%d.png", range(1, 9)},
      {"game_eff_c_%d.png", range(1, 5)},
      {"tool%d_%d.png", pairs(range(1, 4), range(1, 2))},
      {"tool%d_1.png", range(1, 4)},
      {"tool%d_2.png", range(1, 4)},
      {"bo_%d.png", range(1, 13)},
      {"bomb_eff%d.png", range(1, 5)},
      {"baoshi_bao_%d.png", range(1, 8)},
      {"ren_bao_%d.png", range(1, 3)},
      {"tuzi/paw%d.png", range(1, 3)},
      {"btn/xx_%d.png", range(1, 6)},
      {"btn/pingxing%d.png", range(0, 2)},
      {"win/caihong%02d.png", range(1, 5)},
      {"win/caihong0%d.png", range(1, 5)},
      {"LevelScene_Bg%d.jpg", range(1, 6)},
      {"LevelScene/LevelScene_Bg%d.jpg", range(1, 6)},
      {"LevelScene_bgGray%d_%d.png", pairs(range(1, 5), list({2}))},
      {"LevelScene_bgGray%d_%d.jpg", pairs(range(2, 5), list({1}))},
      {"bg/Gmae_Bg%d.jpg", range(1, 6)},
      {"StarRewardSP_%d.png", range(1, 10)},
      {"Game_txtMode%d.png", range(180, 189)},
      {"10Bomb_%d.mp3", range(1, 4)},
      {"level%d.tmx", range(1, 120)},
      {"GameMapTip%d.tmx", list({180})},
      {"GameMapTip11_%d.tmx", range(1, 2)},
      {"PropMapTip%d.tmx", range(1, 7)},
  };
  return table;
}

// printf-style expansion of %d / %i / %u / %0Nd with the given numbers; false when the
// pattern holds another conversion or a different count.
bool expand(const std::string& pattern, const std::vector<int>& args, std::string& out) {
  // Copies plain text and replaces each conversion with the next number: "stone_eff%d%d.png" with
  // {2, 5} becomes stone_eff25.png. On a false return, out may hold a half-built name and must not
  // be used.
  out.clear();
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    size_t j = i + 1;
    std::string width;
    while (j < pattern.size() && isdigit(static_cast<unsigned char>(pattern[j])))
      width += pattern[j++];
    // Also refuses a pattern that ends right after the percent sign, and "%%", which no asset name
    // here uses.
    if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i' && pattern[j] != 'u'))
      return false;
    if (next >= args.size()) return false;
    char buf[32];
    // The digits are kept as they were written, so "02" pads 1 to 01. The letters i and u are
    // replaced by d, as the numbers are plain ints.
    std::string fmt = "%" + width + "d";
    std::snprintf(buf, sizeof buf, fmt.c_str(), args[next++]);
    out += buf;
    // Jumps to the conversion letter; the loop's own step then moves past it.
    i = j;
  }
  // Numbers left over mean that the range was written for a different pattern, which counts as a
  // failure just like too few.
  return next == args.size();
}

bool hasAssetExtension(const std::string& s) {
  for (const char* ext : kExtensions) {
    std::string e(ext);
    // Strictly longer than the extension, so a bare ".png", as code that assembles names might
    // contain, is not taken for a file.
    if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

struct Literal {
  std::string text;
  int line;
};

// String literals of a C++ source, comments and character literals skipped. Raw strings
// are skipped too (no asset name is spelled as one).
std::vector<Literal> stringLiterals(const std::string& src) {
  // Walks the text once, and the kind of token is decided by its first character. Comments, raw
  // strings and character literals are consumed whole, so a quote inside them cannot open a
  // string. The line count runs along for the messages.
  std::vector<Literal> out;
  int line = 1;
  size_t i = 0, n = src.size();
  while (i < n) {
    char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(src[i] == '*' && src[i + 1] == '/')) {
        // Line breaks in skipped text still count, or each message after a long comment would
        // point too high.
        if (src[i] == '\n') ++line;
        ++i;
      }
      i += 2;
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
               (i == 0 ||
                !(isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
      // The R begins a raw string only when no letter, digit or underscore stands before it;
      // otherwise it is the tail of an identifier. With no opening bracket or no matching end the
      // scan stops and returns what it has.
      size_t open = src.find('(', i + 2);
      if (open == std::string::npos) break;
      // The closing mark repeats the delimiter between the quote and the bracket: R"x( ends at
      // )x", and the plain form ends at )".
      std::string end = ")" + src.substr(i + 2, open - i - 2) + "\"";
      size_t close = src.find(end, open);
      if (close == std::string::npos) break;
      line += static_cast<int>(std::count(src.begin() + i, src.begin() + close, '\n'));
      i = close + end.size();
    } else if (c == '\'') {
      ++i;
      while (i < n && src[i] != '\'' && src[i] != '\n') i += (src[i] == '\\') ? 2 : 1;
      ++i;
    } else if (c == '"') {
      std::string text;
      int start = line;
      ++i;
      while (i < n && src[i] != '"' && src[i] != '\n') {
        if (src[i] == '\\' && i + 1 < n) {
          // Keeps the escaped character itself, so \" becomes a quote, while \n becomes the letter
          // n. That is enough for comparing names.
          text += src[i + 1];
          i += 2;
        } else {
          text += src[i++];
        }
      }
      ++i;
      // Adjacent literals are stored one by one, not joined, so a name has to stand in a single
      // literal to be checked as a whole.
      out.push_back({text, start});
    } else {
      ++i;
    }
  }
  return out;
}

// One path per line, relative to the generated assets' root. A file that cannot be opened gives an
// empty set, which the size check in the first test turns into a failure.
std::set<std::string> readManifest() {
  std::set<std::string> files;
  std::ifstream in(fs::path(SPROUT_GENERATED_ASSETS) / "MANIFEST.txt");
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) files.insert(l);
  return files;
}

// Paths are made relative with forward slashes on every platform, so they compare equal to the
// manifest's lines. A missing folder gives an empty set and is no error.
std::set<std::string> readAuthored() {
  std::set<std::string> files;
  fs::path root(SPROUT_AUTHORED_ASSETS);
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).generic_string());
  return files;
}

// Answers from the two sets of relative paths without touching the disk, which lets a test pass in
// a made-up list of files.
class AssetIndex {
 public:
  AssetIndex(std::set<std::string> generated, std::set<std::string> authored)
      : generated_(std::move(generated)), authored_(std::move(authored)) {}

  // Found the way FileUtils finds it: each search folder in order, then the root.
  bool exists(const std::string& name) const {
    for (const char* folder : kSearchFolders)
      if (has(std::string(folder) + "/" + name)) return true;
    return has(name);
  }

 private:
  // The comparison is by exact letter case, so a name with a wrong capital is reported even on a
  // file system that would open it.
  bool has(const std::string& rel) const { return generated_.count(rel) || authored_.count(rel); }
  std::set<std::string> generated_, authored_;
};

struct Problem {
  std::string where;
  std::string what;
};

// Checks every asset literal of one source; problems are appended.
void checkSource(const std::string& where, const std::string& src, const AssetIndex& index,
                 std::vector<Problem>& problems) {
  for (const Literal& lit : stringLiterals(src)) {
    const std::string& s = lit.text;
    if (!hasAssetExtension(s)) continue;
    std::string at = where + ":" + std::to_string(lit.line);
    // Patterns are handled before the exemptions further down, so even a message text that has a
    // conversion and ends in an asset extension needs an entry in the table.
    if (s.find('%') != std::string::npos) {
      auto it = patterns().find(s);
      if (it == patterns().end()) {
        problems.push_back({at, "numbered name \"" + s + "\" has no range in kPatterns"});
        continue;
      }
      for (const auto& args : it->second) {
        std::string name;
        if (!expand(s, args, name)) {
          problems.push_back({at, "cannot expand \"" + s + "\""});
          // One report is enough when the pattern and its numbers do not fit each other. Missing
          // files, by contrast, are listed name by name.
          break;
        }
        if (!index.exists(name))
          problems.push_back({at, "\"" + name + "\" (from \"" + s + "\") is missing"});
      }
    } else if (s.find('/') == 0 || s.find("..") != std::string::npos ||
               s.find('<') != std::string::npos) {
      continue;  // absolute paths and placeholders in messages are not asset lookups
    } else if (!index.exists(s)) {
      problems.push_back({at, "\"" + s + "\" is missing"});
    }
  }
}

// The scan test below searches for this exact "place: text" form, so a change of the layout breaks
// it.
std::string report(const std::vector<Problem>& problems) {
  std::ostringstream os;
  for (const auto& p : problems) os << "  " << p.where << ": " << p.what << "\n";
  return os.str();
}

// Opened as binary so that the text arrives byte for byte. False means that the file could not be
// opened, and out is then left as it was.
bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

TEST(AssetManifest, ListsFilesThatExist) {
  std::set<std::string> files = readManifest();
  // Fatal on purpose: with an empty manifest the loop below would have nothing to check and the
  // test would pass.
  ASSERT_GT(files.size(), 400u) << "MANIFEST.txt missing or short: build the `assets` target";
  std::vector<std::string> gone;
  for (const auto& f : files)
    if (!fs::is_regular_file(fs::path(SPROUT_GENERATED_ASSETS) / f)) gone.push_back(f);
  // The streamed text is evaluated only when the expectation fails, so front() is never called on
  // an empty vector.
  EXPECT_TRUE(gone.empty()) << gone.size() << " listed files do not exist, e.g. " << gone.front();
}

TEST(AssetManifest, GeneratedFilesReferToFilesThatExist) {
  // Atlas frame lists and particles name their texture, fonts their page, armatures their
  // sheets: each must sit next to the file that names it.
  const fs::path root(SPROUT_GENERATED_ASSETS);
  // Each rule captures the referenced file name as group 1. The search stops at the first match,
  // so one reference per file is checked.
  const std::pair<std::string, std::regex> rules[] = {
      {".plist", std::regex("<key>textureFileName</key>\\s*<string>([^<]+)</string>")},
      {".fnt", std::regex("page id=[0-9]+ file=\"([^\"]+)\"")},
      {".ExportJson", std::regex("\"sheets\":\\s*\\[\\s*\"([^\"]+)\"")}};
  int checked = 0;
  std::vector<std::string> broken;
  for (const auto& f : readManifest()) {
    for (const auto& [ext, re] : rules) {
      if (f.size() <= ext.size() || f.compare(f.size() - ext.size(), ext.size(), ext) != 0)
        continue;
      std::string text;
      ASSERT_TRUE(readFile(root / f, text)) << f;
      std::smatch m;
      if (!std::regex_search(text, m, re)) continue;  // e.g. a property list of another kind
      ++checked;
      // The name is resolved against the folder of the file that holds it: bg/a.plist naming a.png
      // needs bg/a.png.
      if (!fs::is_regular_file((root / f).parent_path() / m[1].str()))
        broken.push_back(f + " -> " + m[1].str());
    }
  }
  // Guards the patterns themselves: if a format changed and they matched nothing, there would be
  // no broken reference to report.
  EXPECT_GT(checked, 20);
  EXPECT_TRUE(broken.empty()) << broken.size() << " broken references, e.g. " << broken.front();
}

TEST(AssetNames, EveryNameInTheSourcesExists) {
  AssetIndex index(readManifest(), readAuthored());
  std::vector<Problem> problems;
  int scanned = 0;
  const fs::path src(SPROUT_SOURCE_DIR);
  for (const char* dir : {"game", "engine", "desktop"}) {
    if (!fs::is_directory(src / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(src / dir)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc"))
        continue;
      std::string text;
      ASSERT_TRUE(readFile(e.path(), text)) << e.path();
      // The path is made relative to the source root so that messages read the same on every
      // machine.
      checkSource(fs::relative(e.path(), src).generic_string(), text, index, problems);
      ++scanned;
    }
  }
  // Folders that do not exist are skipped silently above, so a wrong source root would otherwise
  // pass with nothing scanned.
  EXPECT_GT(scanned, 0);
  EXPECT_TRUE(problems.empty()) << problems.size() << " asset names are missing:\n"
                                << report(problems);
}

TEST(AssetNames, TheScanCatchesWhatIsReallyMissing) {
  // A small source with every case the scan must get right.
  const std::string src =
      "// Sprite::create(\"in_a_comment.png\");\n"
      "/* \"also_in_a_comment.png\" */\n"
      "auto a = Sprite::create(\"btn/add.png\");        // found at the root\n"
      "auto b = Sprite::create(\"Trabcula.png\");       // found through the image folder\n"
      "auto c = Sprite::create(\"no_such_picture.png\");\n"
      "char q = '\"'; auto d = Audio::play(\"Swap.mp3\");\n"
      "auto e = format(\"Moteor%d.png\", kind);\n"
      "auto f = format(\"unknown_%d.png\", n);\n"
      "auto g = R\"(raw \"skipped.png\")\";\n";
  // Moteor0 to Moteor4 are listed but the table's range runs to 5, so exactly one name of that
  // pattern is missing. The other entries test a find at the root and finds through the image and
  // sound folders.
  AssetIndex index(
      {"btn/add.png", "image/Trabcula.png", "sound/Swap.mp3", "Effect/Moteor0.png",
       "Effect/Moteor1.png", "Effect/Moteor2.png", "Effect/Moteor3.png", "Effect/Moteor4.png"},
      {});
  std::vector<Problem> problems;
  checkSource("sample.cpp", src, index, problems);
  std::string all = report(problems);
  EXPECT_NE(all.find("sample.cpp:5: \"no_such_picture.png\" is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("\"Moteor5.png\" (from \"Moteor%d.png\") is missing"), std::string::npos)
      << all;
  EXPECT_NE(all.find("\"unknown_%d.png\" has no range"), std::string::npos) << all;
  // The exact count covers the silent cases: the names in comments, the raw string and the three
  // names that exist must add nothing to the expected three.
  EXPECT_EQ(problems.size(), 3u) << all;
}

TEST(AssetNames, PatternsExpandLikePrintf) {
  struct Case {
    const char* pattern;
    std::vector<int> args;
    const char* want;
  } cases[] = {{"pepper%d.png", {32}, "pepper32.png"},
               {"pepper%d1.png", {3}, "pepper31.png"},
               {"stone_eff%d%d.png", {2, 5}, "stone_eff25.png"},
               {"win/caihong%02d.png", {1}, "win/caihong01.png"},
               {"LevelScene_bgGray%d_%d.png", {4, 2}, "LevelScene_bgGray4_2.png"}};
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(expand(c.pattern, c.args, out)) << c.pattern;
    EXPECT_EQ(out, c.want);
  }
  std::string out;
  // A conversion other than an integer is refused, and on the next line so is a pattern with two
  // conversions and one number.
  EXPECT_FALSE(expand("x%s.png", {1}, out));
  EXPECT_FALSE(expand("x%d_%d.png", {1}, out));
}

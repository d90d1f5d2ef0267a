// Property lists carry the level catalogue and the map button positions: well-formed files
// read into the right Value tree, broken ones give an empty result and one log line.
#include "engine/io/plist.h"

#include <gtest/gtest.h>

#include "engine/io/file_utils.h"
#include "tests/engine_io/io_test_support.h"

using engine::parsePlist;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {
// Checks the property list reader and writer by comparing whole Value trees. Bodies from the case
// tables are put inside a standard header and plist element, parsed, and then checked for three
// things together: the value, the error text and the number of log lines. Good input leaves the
// error empty and logs nothing, while malformed input gives a null value, an error and one log
// line. The last two tests write trees out and read them back, and reach files through the search
// paths of the shared FileUtils instance, which they set up first.
std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"plist.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>\n";
}
// Opens all the arrays, then closes them all: depth 2 gives two opening tags followed by two
// closing ones. The result is well formed, so a refusal can only come from the nesting depth.
std::string deepArrays(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}
}  // namespace

TEST(Plist, ReadsEveryElementKind) {
  struct Case {
    const char* body;
    Value expected;
  };
  // Spaces around an integer are dropped, but a string made of spaces is kept as it is. 0x1F reads
  // as 31, and 9000000000 needs more than 32 bits. A date stays text, and data stays base64 text
  // with its line breaks and indentation removed.
  const Case cases[] = {
      {"<dict/>", Value(ValueMap{})},
      {"<array></array>", Value(ValueVector{})},
      {"<dict><key>move</key><integer>25</integer></dict>", Value(ValueMap{{"move", Value(25)}})},
      {"<dict><key>n</key><integer> -7 </integer></dict>", Value(ValueMap{{"n", Value(-7)}})},
      {"<dict><key>n</key><integer>0x1F</integer></dict>", Value(ValueMap{{"n", Value(31)}})},
      {"<dict><key>big</key><integer>9000000000</integer></dict>",
       Value(ValueMap{{"big", Value(9000000000LL)}})},
      {"<dict><key>r</key><real>0.5</real></dict>", Value(ValueMap{{"r", Value(0.5)}})},
      {"<dict><key>r</key><real>-1e3</real></dict>", Value(ValueMap{{"r", Value(-1000.0)}})},
      {"<dict><key>t</key><true/><key>f</key><false/></dict>",
       Value(ValueMap{{"t", Value(true)}, {"f", Value(false)}})},
      {"<dict><key>s</key><string>3,2,0|5,1,2</string></dict>",
       Value(ValueMap{{"s", Value("3,2,0|5,1,2")}})},
      {"<dict><key>s</key><string>a &amp; b &lt;c&gt;</string></dict>",
       Value(ValueMap{{"s", Value("a & b <c>")}})},
      {"<dict><key>s</key><string/></dict>", Value(ValueMap{{"s", Value("")}})},
      {"<dict><key>s</key><string>  </string></dict>", Value(ValueMap{{"s", Value("  ")}})},
      {"<dict><key>d</key><date>2024-03-01T10:00:00Z</date></dict>",
       Value(ValueMap{{"d", Value("2024-03-01T10:00:00Z")}})},
      {"<dict><key>b</key><data>\n  Y2Fy\n  cm90\n</data></dict>",
       Value(ValueMap{{"b", Value("Y2Fycm90")}})},
      {"<array><integer>1</integer><array><string>x</string></array><dict/></array>",
       Value(ValueVector{Value(1), Value(ValueVector{Value("x")}), Value(ValueMap{})})},
      {"<dict><!-- note --><key>a</key>\n  <integer>1</integer>\n</dict>",
       Value(ValueMap{{"a", Value(1)}})},
  };
  for (const Case& c : cases) {
    iotest::LogCatcher log;
    // Starts non-empty so that the check below proves a successful parse clears an error left by
    // an earlier call.
    std::string error = "unset";
    Value v = parsePlist(wrap(c.body), &error);
    EXPECT_EQ(v, c.expected) << c.body << " -> " << v.describe();
    EXPECT_TRUE(error.empty()) << c.body << ": " << error;
    EXPECT_TRUE(log.lines.empty()) << c.body;
  }
}

TEST(Plist, DataDecodesToTheOriginalBytes) {
  Value v = parsePlist(wrap("<dict><key>b</key><data>Y2Fycm90</data></dict>"));
  std::string bytes;
  // The parser hands data over still encoded, so decoding is a separate step for the caller: the 8
  // characters become 6 bytes.
  ASSERT_TRUE(engine::decodeBase64(v["b"].asString(), bytes));
  EXPECT_EQ(bytes, "carrot");
}

TEST(Plist, MalformedInputGivesNullAndOneLogLine) {
  // Well formed as it stands, so the two cases cut from it fail only because of the cut. Dropping
  // 10 characters removes the closing plist tag and its newline, 9 in all, and the last character
  // of the outer dict's closing tag.
  const std::string good =
      wrap("<dict><key>1</key><dict><key>move</key><integer>20</integer></dict></dict>");
  // Numbers must be used up completely and fit: 12abc and 1.5.2 have leftovers, and twenty nines
  // exceed 64 bits. The word nan is refused too, although the C library's strtod would accept it.
  const std::string cases[] = {
      "",
      "not xml at all",
      good.substr(0, good.size() / 2),                       // truncated
      good.substr(0, good.size() - 10),                      // truncated near the end
      "<dict><key>a</key><integer>1</integer></dict>",       // wrong root: no <plist>
      "<root><plist><dict/></plist></root>",                 // wrong root
      wrap(""),                                              // empty plist
      wrap("<string>x</string>"),                            // top value is not a container
      wrap("<dict/><dict/>"),                                // two top values
      wrap("<dict><key>a</key><float>1</float></dict>"),     // unknown element
      wrap("<dict><integer>1</integer></dict>"),             // value without key
      wrap("<dict><key>a</key></dict>"),                     // key without value
      wrap("<dict><key>a</key><key>b</key><true/></dict>"),  // key without value
      wrap("<dict><key>a</key><integer>12abc</integer></dict>"),
      wrap("<dict><key>a</key><integer></integer></dict>"),
      wrap("<dict><key>a</key><integer>99999999999999999999</integer></dict>"),
      wrap("<dict><key>a</key><integer>--1</integer></dict>"),
      wrap("<dict><key>a</key><real>1.5.2</real></dict>"),
      wrap("<dict><key>a</key><real>nan</real></dict>"),
      wrap("<dict><key>a</key><true>yes</true></dict>"),
      wrap("<dict><key>a</key><data>*not base64*</data></dict>"),
      wrap("<dict><key>a</key><string>x<b/></string></dict>"),
      wrap("<array>stray text<integer>1</integer></array>"),
      wrap(deepArrays(300)),  // nested too deeply
  };
  for (const std::string& text : cases) {
    iotest::LogCatcher log;
    std::string error;
    Value v = parsePlist(text, &error);
    // Null, not a partly filled tree: elements read before the fault are not handed out.
    EXPECT_TRUE(v.isNull()) << text << " -> " << v.describe();
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(log.lines.size(), 1u) << text;
  }
}

TEST(Plist, DuplicateKeyKeepsTheLaterValueAndWarns) {
  iotest::LogCatcher log;
  Value v = parsePlist(
      wrap("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"));
  // A repeated key is not an error; the tree is kept and 2 replaces 1, with a warning as the only
  // sign.
  EXPECT_EQ(v["a"], Value(2));
  EXPECT_TRUE(log.contains("twice"));
}

TEST(Plist, WriterOutputReadsBackToTheSameTree) {
  ValueMap level;
  level["type"] = Value(1);
  level["witch"] = Value(true);
  level["condition"] = Value("3,2|5,1");
  level["star"] = Value(ValueVector{Value(1000), Value(2000), Value(3000)});
  // 0.1 has no exact binary form, so the writer must print enough digits for the reader to get the
  // identical double back.
  level["ratio"] = Value(0.1);
  level["huge"] = Value(-9000000000LL);
  level["text"] = Value("a < b & \"c\"");
  // An empty string has to return as a string, not as null or a missing key.
  level["empty"] = Value("");
  ValueMap root{{"1", Value(level)}, {"nested", Value(ValueMap{{"x", Value(ValueVector{})}})}};
  std::string xml = engine::writePlist(Value(root));
  EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
  std::string error;
  Value back = parsePlist(xml, &error);
  EXPECT_TRUE(error.empty()) << error << "\n" << xml;
  EXPECT_EQ(back, Value(root)) << xml;
}

TEST(Plist, FilesAreFoundThroughTheSearchPaths) {
  iotest::TempDir dir;
  iotest::writeText(dir.file("maps/target.plist"), wrap("<dict><key>1</key><dict/></dict>"));
  iotest::writeText(dir.file("list.plist"), wrap("<array><integer>4</integer></array>"));
  auto& fu = engine::FileUtils::getInstance();
  fu.setResourceRoots({dir.path()});
  fu.setSearchPaths({"maps"});
  EXPECT_TRUE(fu.getValueMapFromFile("target.plist").count("1"));
  // list.plist lies outside maps, so it is found only through the bare root, which is tried after
  // the search paths.
  EXPECT_EQ(fu.getValueVectorFromFile("list.plist"), (ValueVector{Value(4)}));

  iotest::LogCatcher log;
  EXPECT_TRUE(fu.getValueMapFromFile("list.plist").empty());  // an array where a dict belongs
  EXPECT_TRUE(fu.getValueMapFromFile("missing.plist").empty());
  // One line for the wrong container and one for the missing file; both reach the caller as the
  // same empty map, so only the log tells them apart.
  EXPECT_EQ(log.lines.size(), 2u);

  // The out folder does not exist yet, so the writer has to create it.
  ASSERT_TRUE(
      engine::writePlistFile(Value(ValueMap{{"k", Value(5)}}), dir.file("out/written.plist")));
  // An absolute name is used as it is, without the roots or search paths set above.
  EXPECT_EQ(fu.getValueMapFromFile(dir.file("out/written.plist"))["k"], Value(5));
}

// Level maps come from Tiled: every layer encoding must give the same tiles, objects must
// land on the cells the level designer dropped them on, and broken maps are refused.
#include "engine/io/tmx.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "engine/io/file_utils.h"
#include "tests/engine_io/io_test_support.h"

using engine::TmxMap;
using engine::Value;

namespace {

// The tiles of the 5 by 4 fixture layer, row after row from the top left, with the flip bits
// already taken off. Zero is an empty cell. Every encoding is compared with this one table, so a
// change to the drawn layer has to be made in all the level fixtures together.
const uint32_t kExpectedGids[] = {1, 2, 1, 2, 1, 2, 0, 2, 1, 2, 1, 1, 2, 2, 1, 0, 2, 1, 1, 2};

// The check is an EXPECT because the ASSERT macros return without a value and cannot be used in a
// function that gives a result. After a failed read the test goes on with whatever text holds, and
// the failure names the fixture.
std::string fixtureText(const std::string& name) {
  std::string text;
  EXPECT_TRUE(engine::FileUtils::readFile(iotest::fixture("tmx/" + name), text)) << name;
  return text;
}

// The board's rule for where an object of the "obj" group goes.
int boardRow(const Value& y) { return static_cast<int>(y.asDouble()) / 78 + 1; }
// Both rules cut to int first and then divide, and integer division rounds toward zero as well. So
// x = 78.3 gives column 1, and in boardRow y = -77.9 becomes -77, then 0, then row 1; the row
// reaches 0 only at y = -78.
int boardColumn(const Value& x) { return static_cast<int>(x.asDouble()) / 78; }

}  // namespace

// The parameter is the part of the fixture's file name after "level_", so a new encoding in the
// list below needs a map file of that name.
class TmxEncodings : public ::testing::TestWithParam<const char*> {};

TEST_P(TmxEncodings, GiveTheSameTilesObjectsAndProperties) {
  TmxMap map;
  std::string error;
  ASSERT_TRUE(engine::parseTmxFile(iotest::fixture(std::string("tmx/level_") + GetParam() + ".tmx"),
                                   map, &error))
      << error;
  EXPECT_EQ(map.orientation, "orthogonal");
  EXPECT_EQ(map.width, 5);
  EXPECT_EQ(map.height, 4);
  EXPECT_EQ(map.tileWidth, 78);
  EXPECT_EQ(map.pixelHeight(), 312);
  // The map declares moves with type int, so it is compared with a number, while title is compared
  // with text.
  EXPECT_EQ(map.properties["moves"], Value(25));
  EXPECT_EQ(map.properties["title"], Value("Fixture"));

  ASSERT_EQ(map.layers.size(), 1u);
  const engine::TmxLayer& bg = map.layers[0];
  EXPECT_EQ(bg.name, "bg");
  EXPECT_FLOAT_EQ(bg.opacity, 0.5f);
  EXPECT_EQ(bg.properties.at("solid"), Value(true));
  // Fatal on a mismatch, because the loop and the flip checks below index up to cell 19.
  ASSERT_EQ(bg.gids.size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(bg.gids[i], kExpectedGids[i]) << "cell " << i;
  // Flip flags sit in the top four bits of a raw tile number. The parser keeps them in flips,
  // shifted down by 28, and leaves the bare number in gids. Cell 18 is written as 1073741825 in
  // the CSV map, which is 2^30 + 1: the vertical flag, stored as 2^30 >> 28 = 4, and gid 1.
  EXPECT_EQ(bg.flips[9], engine::kTmxFlipHorizontal >> 28);
  EXPECT_EQ(bg.flips[18], engine::kTmxFlipVertical >> 28);
  EXPECT_EQ(bg.flips[0], 0);
  // Column first, then row, both from zero: 1 * 5 + 4 is cell 9, the one flipped horizontally, and
  // its gid comes back without the flag.
  EXPECT_EQ(bg.gidAt(4, 1), 2u);

  // External tileset, read next to the map; then the embedded image collection.
  ASSERT_EQ(map.tilesets.size(), 2u);
  const engine::TmxTileset& ground = map.tilesets[0];
  EXPECT_EQ(ground.name, "ground");
  EXPECT_EQ(ground.firstGid, 1);
  EXPECT_EQ(ground.imageWidth, 156);
  EXPECT_EQ(ground.image, iotest::fixture("tmx/ground.png"));
  // tile() takes the number within the tileset, not the gid: tile 1 of ground is gid 1 + 1 = 2.
  // The pointer is asserted before it is followed.
  ASSERT_NE(ground.tile(1), nullptr);
  EXPECT_EQ(ground.tile(1)->properties.at("hole"), Value(true));
  const engine::TmxTileset& pieces = map.tilesets[1];
  ASSERT_NE(pieces.tile(1), nullptr);
  EXPECT_EQ(pieces.tile(1)->image, iotest::fixture("tmx/pieces/pepper.png"));
  EXPECT_EQ(pieces.tile(1)->properties.at("kind"), Value(4));
  // The second tileset starts at gid 3, so 2 still falls in ground and 4 is tile 4 - 3 = 1 of
  // pieces. Gid 0 marks an empty cell and belongs to no tileset.
  EXPECT_EQ(map.tilesetForGid(2), &ground);
  EXPECT_EQ(map.tilesetForGid(4), &pieces);
  EXPECT_EQ(map.tilesetForGid(0), nullptr);

  const engine::TmxObjectGroup* obj = map.objectGroup("obj");
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(obj->objects.size(), 5u);
  // Tile objects dropped on cells in Tiled (y at the tile's bottom edge, rows from the top)
  // land in those cells, counted from the bottom, with row = trunc(y) / 78 + 1.
  struct Cell {
    const char* name;
    int column;
    int row;
    double y;
  };
  // The expected y is 312 - file y - 78, one tile below the drawn bottom edge, and the + 1 in
  // boardRow makes up for that. In the top row the file has y = 78, which gives 156 and row 156 /
  // 78 + 1 = 3. For the object without a size, a height of 0 in place of the tile's 78 would give
  // y = 78 and put it one row too high.
  const Cell cells[] = {
      {"23", 2, 2, 78.0},   // second row from the top of four
      {"1", 0, 3, 156.0},   // top row
      {"-1", 4, 0, -78.0},  // bottom row: y = -78 truncates to row 0
      {"100", 1, 1, 0.0},   // no size in the file: the tile's size is used
  };
  // Object 3 is left out because it is the rectangle checked further down. The order must match
  // cells, as the loop pairs the two by index.
  const engine::TmxObject* byName[4] = {&obj->objects[0], &obj->objects[1], &obj->objects[2],
                                        &obj->objects[4]};
  for (int i = 0; i < 4; ++i) {
    const engine::ValueMap& p = byName[i]->properties;
    EXPECT_EQ(p.at("name"), Value(cells[i].name));
    EXPECT_EQ(boardColumn(p.at("x")), cells[i].column) << cells[i].name;
    EXPECT_EQ(boardRow(p.at("y")), cells[i].row) << cells[i].name;
    EXPECT_DOUBLE_EQ(p.at("y").asDouble(), cells[i].y) << cells[i].name;
    EXPECT_EQ(p.at("width").asInt(), 78);
    // The name is held as text, yet asInt has to read it as a number, minus sign included.
    EXPECT_EQ(p.at("name").asInt(), std::stoi(cells[i].name));
  }
  EXPECT_EQ(obj->objects[2].gid, 4u) << "flip bits are split off object gids";
  EXPECT_EQ(obj->objects[2].properties.at("gid"), Value(4));

  // A plain rectangle: x as in the file, y flipped as map height − y − height.
  const engine::TmxObject& marker = obj->objects[3];
  EXPECT_EQ(marker.type, "marker");
  EXPECT_DOUBLE_EQ(marker.properties.at("x").asDouble(), 78.5);
  EXPECT_DOUBLE_EQ(marker.properties.at("y").asDouble(), 312 - 10.25 - 30);
  EXPECT_EQ(marker.properties.at("note"), Value("guide"));
  EXPECT_DOUBLE_EQ(marker.properties.at("weight").asDouble(), 1.5);
  // Tile objects such as objects[2] get a gid property; a plain shape must not have one.
  EXPECT_FALSE(marker.properties.count("gid"));
}

INSTANTIATE_TEST_SUITE_P(AllLayerEncodings, TmxEncodings,
                         ::testing::Values("csv", "base64", "zlib", "gzip", "zstd"));

TEST(Tmx, MapsAreFoundThroughTheSearchPathsAndTilesetsNextToThem) {
  // Both settings go on the shared instance before the first parse: level_zlib.tmx is given
  // without a folder and has to be found through the root and the search path.
  auto& fu = engine::FileUtils::getInstance();
  fu.setResourceRoots({iotest::fixture("")});
  fu.setSearchPaths({"tmx"});
  TmxMap map;
  std::string error;
  ASSERT_TRUE(engine::parseTmxFile("level_zlib.tmx", map, &error)) << error;
  EXPECT_EQ(map.tilesets[0].name, "ground");
  // From memory with a FileUtils folder as the base: the tileset resolves through the roots.
  ASSERT_TRUE(engine::parseTmx(fixtureText("level_csv.tmx"), "tmx", map, &error)) << error;
  // The base folder is put before the picture's name as it was given, not as the resolved path
  // under the root.
  EXPECT_EQ(map.tilesets[0].image, "tmx/ground.png");
}

TEST(Tmx, MalformedMapsAreRefusedWithTheReason) {
  const std::string good = fixtureText("level_csv.tmx");
  const std::string zlib = fixtureText("level_zlib.tmx");
  const std::string gzip = fixtureText("level_gzip.tmx");
  const std::string zstd = fixtureText("level_zstd.tmx");
  // Works on its own copy, so the good text can be reused for the next case. Only the first match
  // is replaced, and text that is not found fails the test, since an unedited map would be
  // accepted and hide the mistake.
  auto edit = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Gives the content of the first data element, line breaks included. The match only points into
  // text, so str() copies the part out before returning.
  auto dataOf = [](const std::string& text) {
    std::smatch m;
    std::regex_search(text, m, std::regex("<data[^>]*>([^<]*)</data>"));
    return m[1].str();
  };
  // reason is a fragment that must occur in the error message, so each map has to be refused for
  // its own fault and not for some other one.
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The size edits include the word tilewidth so that they hit the map element and not the layer,
  // which has the same width and height. With the layer cut to 3 rows, the packed 80 bytes exceed
  // the 5 * 3 * 4 = 60 wanted; with 5 rows, 100 are expected. Moving the first tileset to gid 5
  // leaves gids 1 and 2 below both tilesets, which start at 5 and 3.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "XML"},
      {"not a map", "<tileset/>", "<map>"},
      {"zero width",
       edit(good, "width=\"5\" height=\"4\" tilewidth", "width=\"0\" height=\"4\" tilewidth"),
       "width"},
      {"oversized",
       edit(good, "width=\"5\" height=\"4\" tilewidth", "width=\"5\" height=\"5000\" tilewidth"),
       "height"},
      {"bad number", edit(good, "tilewidth=\"78\"", "tilewidth=\"7x8\""), "tilewidth"},
      {"short csv", edit(good, "0,2,1,1073741825,2", "0,2,1"), "18 tiles, expected 20"},
      {"long csv", edit(good, "0,2,1,1073741825,2", "0,2,1,1073741825,2,1"), "longer"},
      {"bad csv", edit(good, "0,2,1,1073741825,2", "0,2,x,1073741825,2"), "CSV"},
      {"csv overflow", edit(good, "0,2,1,1073741825,2", "0,2,1,99999999999,2"), "range"},
      {"bad base64", edit(zlib, dataOf(zlib), "\n @@@@ \n"), "base64"},
      {"bad zlib", edit(zlib, dataOf(zlib), "AAAAAAAAAAAAAAAA"), "damaged"},
      {"truncated gzip", edit(gzip, dataOf(gzip), dataOf(gzip).substr(0, 24)), "compressed"},
      {"wrong length base64",
       edit(fixtureText("level_base64.tmx"), dataOf(fixtureText("level_base64.tmx")), "AQAAAA=="),
       "bytes of data"},
      {"unknown encoding", edit(good, "encoding=\"csv\"", "encoding=\"hex\""), "encoding"},
      {"unknown compression", edit(zlib, "compression=\"zlib\"", "compression=\"lzma\""),
       "compression"},
      {"bad zstd", edit(zstd, dataOf(zstd), "AAAAAAAAAAAAAAAA"), "damaged"},
      {"truncated zstd", edit(zstd, dataOf(zstd), dataOf(zstd).substr(0, 24)), "truncated"},
      {"zstd longer than the layer",
       edit(zstd, "name=\"bg\" width=\"5\" height=\"4\"", "name=\"bg\" width=\"5\" height=\"3\""),
       "longer"},
      {"zstd shorter than the layer",
       edit(zstd, "name=\"bg\" width=\"5\" height=\"4\"", "name=\"bg\" width=\"5\" height=\"5\""),
       "expected 100"},
      {"missing tileset", edit(good, "source=\"tiles.tsx\"", "source=\"nowhere.tsx\""),
       "not found"},
      {"tileset escapes",
       edit(good, "source=\"tiles.tsx\"", "source=\"../../../../../../etc/passwd\""), "leaves"},
      {"absolute tileset", edit(good, "source=\"tiles.tsx\"", "source=\"/etc/passwd\""),
       "relative"},
      {"gid without tileset", edit(good, "<tileset firstgid=\"1\"", "<tileset firstgid=\"5\""),
       "no tileset"},
      {"same first gid", edit(good, "<tileset firstgid=\"3\"", "<tileset firstgid=\"1\""),
       "two tilesets"},
      {"bad object gid", edit(good, "gid=\"3\" x=\"156\"", "gid=\"-3\" x=\"156\""), "gid"},
      {"bad object x", edit(good, "x=\"156\" y=\"156\"", "x=\"lots\" y=\"156\""), "bad x"},
      {"bad int property", edit(good, "type=\"int\" value=\"25\"", "type=\"int\" value=\"many\""),
       "moves"},
      {"infinite", edit(good, "infinite=\"0\"", "infinite=\"1\""), "infinite"},
  };
  for (const Case& c : cases) {
    iotest::LogCatcher log;
    TmxMap map;
    // A value the parser would not leave by itself: finding 0 afterwards proves that a refusal
    // clears the caller's model.
    map.width = 99;
    std::string error;
    EXPECT_FALSE(engine::parseTmx(c.text, iotest::fixture("tmx"), map, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(map.width, 0) << c.what << ": a refused map leaves an empty model";
    // The catcher is new for each case, so this asks for exactly one line per refusal. It is fatal
    // because the next check reads that line.
    ASSERT_EQ(log.lines.size(), 1u) << c.what;
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
  }
}

// A map saved by the editor in a working folder elsewhere names its tileset pictures by a
// path outside the asset folders. Nothing there is read; the picture is looked for by its
// file name through the search paths instead, and the map itself is accepted.
TEST(Tmx, TilesetPicturesOutsideTheAssetFoldersAreLookedForByName) {
  const std::string good = fixtureText("level_csv.tmx");
  const struct {
    const char* source;
    const char* looked;
  } cases[] = {
      {"../../../../../../work/x.png", "x.png"},
      {"/home/designer/levels/carrot.png", "carrot.png"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const std::string from = "source=\"pieces/carrot.png\"";
    // If the fixture no longer held this source, find would give npos and replace would throw, so
    // the case cannot pass on an unedited map.
    text.replace(text.find(from), from.size(), std::string("source=\"") + c.source + "\"");
    // Catches the lines of both parses, so the single line expected below also means that the
    // unedited map logs nothing.
    iotest::LogCatcher log;
    TmxMap reference, map;
    std::string error;
    ASSERT_TRUE(engine::parseTmx(good, iotest::fixture("tmx"), reference, &error)) << error;
    ASSERT_TRUE(engine::parseTmx(text, iotest::fixture("tmx"), map, &error)) << c.source << error;
    ASSERT_EQ(log.lines.size(), 1u) << c.source;
    EXPECT_NE(log.lines[0].find("outside the asset folders"), std::string::npos) << log.lines[0];
    // The model keeps the bare file name, with the folders dropped.
    EXPECT_EQ(map.tilesets[1].tiles[0].image, c.looked);
    // Tiles and objects are compared with the unedited map, to show that the replaced picture path
    // changes nothing else.
    EXPECT_EQ(map.layers[0].gids, reference.layers[0].gids);
    ASSERT_EQ(map.objectGroups.size(), reference.objectGroups.size());
    EXPECT_EQ(map.objectGroups[0].objects.size(), reference.objectGroups[0].objects.size());
  }
}

TEST(Tmx, MissingFileIsReportedWithItsName) {
  iotest::LogCatcher log;
  TmxMap map;
  // No error string is passed here, so the log is the only place where the file's name can appear.
  EXPECT_FALSE(engine::parseTmxFile("maps/level999.tmx", map));
  EXPECT_TRUE(log.contains("level999.tmx"));
}

TEST(Tmx, ObjectCoordinatesKeepTheFileTextAndTruncateTowardZero) {
  // A 3-row map of 78-unit tiles is 234 high; objects of height 0 are flipped to 234 − y.
  const std::string xml =
      R"(<map orientation="orthogonal" width="3" height="3" tilewidth="78" tileheight="78">
    <objectgroup name="obj">
      <object name="a" x="78.3" y="156.1"/>
      <object name="b" x="0" y="311.9"/>
      <object name="c" x="0" y="312"/>
      <object name="d" x="0" y="156"/>
    </objectgroup></map>)";
  TmxMap map;
  std::string error;
  // The map has neither tilesets nor pictures, so the base folder can be empty.
  ASSERT_TRUE(engine::parseTmx(xml, "", map, &error)) << error;
  const auto& objects = map.objectGroup("obj")->objects;
  ASSERT_EQ(objects.size(), 4u);
  // Compared exactly, not within a tolerance: a trip through float would turn 78.3 into about
  // 78.300003 and fail.
  EXPECT_EQ(objects[0].properties.at("x").asDouble(), 78.3);
  struct Expect {
    double y;
    int row;
  };
  // Objects a and b sit at about 77.9 and -77.9, and both cut to 0 after the division, hence row
  // 1. Rounding down would put b in row 0, where only c at exactly -78 belongs.
  const Expect expected[] = {{234 - 156.1, 1}, {234 - 311.9, 1}, {-78, 0}, {78, 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(objects[i].properties.at("y").asDouble(), expected[i].y) << i;
    EXPECT_EQ(boardRow(objects[i].properties.at("y")), expected[i].row) << i;
  }
}

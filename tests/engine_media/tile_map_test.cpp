// Tile maps through the TMX reader.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/headless_renderer.h"
#include "engine/scene/tile_map.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {

// Loads small TMX maps and checks the tiles, objects and properties that the reader makes of them.
// The CSV map serves as the reference, and maps with the other encodings must yield the same
// content. Each map is held in a Ptr inside the fixture's pool. Bad files must give a null map and
// a log line naming the file, while missing pictures still leave a usable map.
class TileMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FileUtils::getInstance().setResourceRoots({media_test::fixtures() + "/tmx"});
  }
  AutoreleasePool::Scope pool_;  // the maps are made outside any frame
};

// Lists the tiles row by row from the top, so tile (x, y) is at index y * width + x.
std::vector<uint32_t> allTiles(TMXLayer* layer) {
  std::vector<uint32_t> out;
  Size s = layer->getLayerSize();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) out.push_back(layer->getTileGIDAt(Vec2(x, y)));
  return out;
}

}  // namespace

TEST_F(TileMapTest, EveryEncodingGivesTheSameTilesAndObjects) {
  Ptr<TMXTiledMap> reference = TMXTiledMap::create("level_csv.tmx");
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->getMapSize(), Size(5, 4));
  EXPECT_EQ(reference->getTileSize(), Size(78, 78));
  EXPECT_EQ(reference->getContentSize(), Size(5 * 78, 4 * 78));
  TMXLayer* bg = reference->getLayer("bg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getOpacity(), 128);
  // Four rows of five, with 0 for an empty cell: index 6 is tile (1, 1).
  const std::vector<uint32_t> expected = {1, 2, 1, 2, 1, 2, 0, 2, 1, 2,
                                          1, 1, 2, 2, 1, 0, 2, 1, 1, 2};
  EXPECT_EQ(allTiles(bg), expected);
  // Flip flags are kept apart from the tile number: (4, 1) is index 9 above and reads as a plain
  // 2.
  EXPECT_EQ(bg->getTileFlagsAt(Vec2(4, 1)), kTmxFlipHorizontal);
  // Rows count from the top but positions from the bottom, so row 0 of 4 sits at 3 * 78 = 234.
  EXPECT_EQ(bg->getPositionAt(Vec2(0, 0)), Vec2(0, 3 * 78));  // the top row

  for (const char* file : {"level_base64.tmx", "level_zlib.tmx", "level_gzip.tmx"}) {
    Ptr<TMXTiledMap> m = TMXTiledMap::create(file);
    ASSERT_TRUE(m) << file;
    ASSERT_NE(m->getLayer("bg"), nullptr) << file;
    EXPECT_EQ(allTiles(m->getLayer("bg")), expected) << file;
    TMXObjectGroup* obj = m->getObjectGroup("obj");
    ASSERT_NE(obj, nullptr) << file;
    const ValueVector& want = reference->getObjectGroup("obj")->getObjects();
    ASSERT_EQ(obj->getObjects().size(), want.size()) << file;
    for (size_t i = 0; i < want.size(); ++i)
      for (const char* key : {"name", "x", "y", "width", "height"})
        EXPECT_EQ(obj->getObjects()[i][key].asString(), want[i][key].asString())
            << file << " object " << i << " " << key;
  }
}

TEST_F(TileMapTest, ObjectsKeepXAndFlipY) {
  Ptr<TMXTiledMap> m = TMXTiledMap::create("level_csv.tmx");
  ASSERT_TRUE(m);
  TMXObjectGroup* obj = m->getObjectGroup("obj");
  ASSERT_NE(obj, nullptr);
  const ValueVector& objects = obj->getObjects();
  ASSERT_EQ(objects.size(), 5u);
  // Object 1: a tile object at x 156, y 156 (bottom edge in the file) in a 312-high map.
  EXPECT_EQ(objects[0]["name"].asString(), "23");
  EXPECT_FLOAT_EQ(objects[0]["x"].asFloat(), 156);
  // The file measures y downwards. Its y and the object's height are both taken from the map
  // height, which gives 78.
  EXPECT_FLOAT_EQ(objects[0]["y"].asFloat(), 312 - 156 - 78);
  ValueMap marker = obj->getObject("101");
  EXPECT_EQ(marker["note"].asString(), "guide");
  EXPECT_EQ(m->getObjectGroup("nothing"), nullptr);
  EXPECT_EQ(m->getProperty("moves").asInt(), 25);
}

TEST_F(TileMapTest, MalformedOrMissingMapIsRefusedWithFileAndReason) {
  std::string broken = ::testing::TempDir() + "/broken_map.tmx";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. It has three tiles where 2x2 needs four.
  std::ofstream(broken)
      << "<map width='2' height='2' tilewidth='78' tileheight='78'><layer name='a' width='2' "
         "height='2'><data encoding='csv'>1,2,3</data></layer></map>";
  for (const std::string& file : {broken, std::string("no_level.tmx")}) {
    LogCapture log;
    EXPECT_EQ(TMXTiledMap::create(file), nullptr) << file;
    EXPECT_GE(log.count(file), 1) << file;
  }
}

TEST_F(TileMapTest, LayersDrawTheirTilesWithoutPicturesSafely) {
  LogCapture log;
  Ptr<TMXTiledMap> m = TMXTiledMap::create("level_csv.tmx");  // its pictures are not there
  HeadlessRenderer r;
  r.beginFrame();
  m->visit(r, AffineTransform::IDENTITY, 255);
  r.endFrame();
  EXPECT_EQ(r.stats().submitted, 0);
  // Many tiles use the missing picture, yet it is reported once.
  EXPECT_EQ(log.count("ground.png"), 1);
}

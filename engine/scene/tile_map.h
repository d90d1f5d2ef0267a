#pragma once
// Tiled (.tmx) maps as nodes: the map node's children are its tile layers, in file order;
// object groups are kept as data.
//
// Sizes: the map's content size is width × tileWidth by height × tileHeight (map pixels =
// design units). Tile coordinates count columns from the left and rows from the top, as in
// Tiled; objects carry "x" as in the file and "y" flipped to a bottom-left origin (map pixel
// height − y − object height), see engine/io/tmx.h.
//
// A missing or malformed map gives null from create, with the file and the reason logged.
// Tiles whose pictures are missing are simply not drawn (the picture is logged once).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/io/tmx.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"

namespace engine {

class TMXLayer : public Node {
 public:
  const std::string& getLayerName() const { return layer_.name; }
  // In tiles.
  Size getLayerSize() const {
    return Size(static_cast<float>(layer_.width), static_cast<float>(layer_.height));
  }
  Size getMapTileSize() const { return tileSize_; }
  // The tile id at (column, row from the top), flips removed; 0 for none or outside.
  uint32_t getTileGIDAt(const Vec2& tileCoordinate) const;
  // The flip bits of that tile (kTmxFlipHorizontal | ...), 0 for none.
  uint32_t getTileFlagsAt(const Vec2& tileCoordinate) const;
  // Where a tile's bottom-left corner sits in the layer (and map) space.
  Vec2 getPositionAt(const Vec2& tileCoordinate) const;
  const ValueMap& getProperties() const { return layer_.properties; }
  Value getProperty(const std::string& name) const;
  const TmxLayer& data() const { return layer_; }

  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

 private:
  friend class TMXTiledMap;
  TMXLayer() = default;
  bool initWithLayer(const TmxLayer& layer, std::shared_ptr<const TmxMap> map);

  TmxLayer layer_;
  std::shared_ptr<const TmxMap> map_;
  Size tileSize_;
  // One texture per tileset (image tilesets) or per tile (collections), resolved lazily.
  std::vector<Ptr<Texture2D>> tilesetTextures_;
  std::vector<std::vector<Ptr<Texture2D>>> tileTextures_;
  bool texturesResolved_ = false;
  void resolveTextures();
};

class TMXObjectGroup : public Ref {
 public:
  const std::string& getGroupName() const { return group_.name; }
  // Every object as a ValueMap: its properties plus "id", "name", "type", "x", "y",
  // "width", "height" (and "gid" for tile objects).
  const ValueVector& getObjects() const { return objects_; }
  // The first object with the name, or an empty map.
  ValueMap getObject(const std::string& name) const;
  const ValueMap& getProperties() const { return group_.properties; }
  Value getProperty(const std::string& name) const;

 private:
  friend class TMXTiledMap;
  TMXObjectGroup() = default;
  TmxObjectGroup group_;
  ValueVector objects_;
};

class TMXTiledMap : public Node {
 public:
  static TMXTiledMap* create(const std::string& tmxFile);
  // From map text (tests, tools); baseDir is where tilesets and pictures are found.
  static TMXTiledMap* createWithXML(const std::string& xml, const std::string& baseDir);

  // In tiles.
  Size getMapSize() const;
  Size getTileSize() const;
  TMXLayer* getLayer(const std::string& name) const;
  const std::vector<Ptr<TMXLayer>>& getLayers() const { return layers_; }
  TMXObjectGroup* getObjectGroup(const std::string& name) const;
  const std::vector<Ptr<TMXObjectGroup>>& getObjectGroups() const { return groups_; }
  const ValueMap& getProperties() const;
  Value getProperty(const std::string& name) const;
  const std::string& getFileName() const { return file_; }
  const TmxMap& data() const { return *map_; }

  std::string describe() const override;

 protected:
  TMXTiledMap() = default;

 private:
  bool initWithMap(std::shared_ptr<TmxMap> map);
  std::string file_;
  std::shared_ptr<const TmxMap> map_;
  std::vector<Ptr<TMXLayer>> layers_;  // the children, in file order
  std::vector<Ptr<TMXObjectGroup>> groups_;
};

using TileMap = TMXTiledMap;

}  // namespace engine

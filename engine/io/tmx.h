#pragma once
// Tiled (.tmx) maps: the data model the tile map node and the board loader read.
//
// Supported: orthogonal (and other orientations passed through as text) maps; tile layers
// with data in CSV, base64, base64+zlib, base64+gzip and base64+zstd (also plain <tile gid>
// elements);
// embedded and external (.tsx) tilesets, image tilesets and image collections; object
// groups with objects and their properties; map, layer, tileset-tile and object properties.
//
// Object coordinates: "x" is delivered as in the file; "y" is flipped to a bottom-left
// origin as map pixel height − y − object height. Tiled stores a tile object's y at its
// bottom edge, so a tile object dropped on a cell lands in that cell with the board's rule.
//
// Malformed maps (bad XML, unknown encoding, layer data of the wrong length, bad base64 or
// compressed data, zero or oversized dimensions (more than kTmxMaxTiles a side), a missing tileset)
// are refused with the file name and the reason, never a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace engine {

constexpr int kTmxMaxTiles = 4096;  // largest accepted map or layer side, in tiles

// Tiled keeps flips in the top bits of a gid.
constexpr uint32_t kTmxFlipHorizontal = 0x80000000u;
constexpr uint32_t kTmxFlipVertical = 0x40000000u;
constexpr uint32_t kTmxFlipDiagonal = 0x20000000u;
constexpr uint32_t kTmxRotatedHex120 = 0x10000000u;
constexpr uint32_t kTmxFlipMask = 0xF0000000u;

struct TmxTile {      // a tile of a tileset that carries an image or properties
  int id = 0;         // local id inside the tileset
  std::string image;  // collection tilesets: the tile's own image (path as resolved)
  int imageWidth = 0;
  int imageHeight = 0;
  ValueMap properties;
};

struct TmxTileset {
  int firstGid = 1;
  std::string name;
  std::string source;  // the .tsx file for external tilesets ("" when embedded)
  int tileWidth = 0;
  int tileHeight = 0;
  int spacing = 0;
  int margin = 0;
  int tileCount = 0;
  int columns = 0;
  std::string image;  // image tilesets: path relative to the map's folder (resolved)
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<TmxTile> tiles;
  const TmxTile* tile(int localId) const;  // nullptr when the tileset has no entry for it
};

struct TmxLayer {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> gids;  // width*height, row-major from the top row, flips removed
  std::vector<uint8_t> flips;  // per cell: the top four bits of the raw gid, >> 28
  bool visible = true;
  float opacity = 1.f;
  ValueMap properties;
  uint32_t gidAt(int x, int y) const { return gids[static_cast<size_t>(y) * width + x]; }
};

struct TmxObject {
  int id = 0;
  std::string name;
  std::string type;
  float x = 0;  // as in the file
  float y = 0;  // flipped: map pixel height − y − height
  float width = 0;
  float height = 0;
  uint32_t gid = 0;  // tile objects (flips removed), else 0
  bool visible = true;
  // The object's own properties plus "id", "name", "type", "x", "y" (flipped), "width",
  // "height" and "gid" (only for tile objects) as Values.
  ValueMap properties;
};

struct TmxObjectGroup {
  std::string name;
  bool visible = true;
  float opacity = 1.f;
  ValueMap properties;
  std::vector<TmxObject> objects;
};

struct TmxMap {
  std::string orientation = "orthogonal";
  std::string renderOrder;
  int width = 0;       // tiles
  int height = 0;      // tiles
  int tileWidth = 0;   // pixels
  int tileHeight = 0;  // pixels
  std::vector<TmxTileset> tilesets;
  std::vector<TmxLayer> layers;
  std::vector<TmxObjectGroup> objectGroups;
  ValueMap properties;

  const TmxLayer* layer(const std::string& name) const;
  const TmxObjectGroup* objectGroup(const std::string& name) const;
  // The tileset a gid belongs to (highest firstGid ≤ gid), nullptr for 0 or unknown.
  const TmxTileset* tilesetForGid(uint32_t gid) const;
  int pixelWidth() const { return width * tileWidth; }
  int pixelHeight() const { return height * tileHeight; }
};

// baseDir is the folder external tilesets and images are relative to (the map's folder,
// as a FileUtils name or a full path). On failure out is left empty, one line is logged
// and *error (when given) holds the reason.
bool parseTmx(const std::string& xml, const std::string& baseDir, TmxMap& out,
              std::string* error = nullptr);
// Reads a map through FileUtils ("maps/level1.tmx" or a full path).
bool parseTmxFile(const std::string& name, TmxMap& out, std::string* error = nullptr);

}  // namespace engine

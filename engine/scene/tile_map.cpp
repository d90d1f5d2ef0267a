/*
 * Builds a node tree from a parsed tile map and draws its layers. TMXTiledMap parses the map,
 * checks its sizes and makes one child node per layer, while object groups are kept as plain data
 * beside the tree. The parsed map is shared by the map node and its layers, so it lives as long as
 * any of them. A layer loads its textures at its first draw, then turns its cells into quads
 * gathered by texture. Cells count rows from the top and node positions count upwards, so rows are
 * turned over wherever a position is worked out.
 */
#include "engine/scene/tile_map.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/quad.h"
#include "engine/scene/texture_cache.h"

namespace engine {

// --- TMXLayer ------------------------------------------------------------------------------

bool TMXLayer::initWithLayer(const TmxLayer& layer, std::shared_ptr<const TmxMap> map) {
  // The layer data is copied, but tilesets are reached through the shared map, which must
  // therefore be set before tileSize_ is read from it.
  if (!Node::init()) return false;
  layer_ = layer;
  map_ = std::move(map);
  tileSize_ = Size(static_cast<float>(map_->tileWidth), static_cast<float>(map_->tileHeight));
  setName(layer.name);
  setVisible(layer.visible);
  // Opacity is clamped first so the cast cannot overflow, and adding a half rounds to nearest: 0.5
  // gives 127.5 + 0.5 = 128.
  setOpacity(static_cast<uint8_t>(clampValue(layer.opacity, 0.f, 1.f) * 255.f + 0.5f));
  setContentSize(Size(layer.width * tileSize_.width, layer.height * tileSize_.height));
  return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& c) const {
  int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
  // Cells outside the layer answer 0, the same value as an empty cell.
  if (x < 0 || y < 0 || x >= layer_.width || y >= layer_.height) return 0;
  return layer_.gidAt(x, y);
}

uint32_t TMXLayer::getTileFlagsAt(const Vec2& c) const {
  int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
  if (x < 0 || y < 0 || x >= layer_.width || y >= layer_.height) return 0;
  size_t i = static_cast<size_t>(y) * layer_.width + x;
  // Flips are stored apart from the gid in the low bits of a small number; the shift puts them
  // back in the top four bits, where the kTmxFlip masks expect them. A flip list shorter than the
  // layer means unflipped.
  return i < layer_.flips.size() ? static_cast<uint32_t>(layer_.flips[i]) << 28 : 0;
}

// Gives the cell's bottom-left corner in the layer. With 10 rows of 32x32 tiles, cell (2,3) lies
// at x = 2 * 32 = 64 and y = (10 - 1 - 3) * 32 = 192.
Vec2 TMXLayer::getPositionAt(const Vec2& c) const {
  return Vec2(c.x * tileSize_.width, (layer_.height - 1 - c.y) * tileSize_.height);
}

Value TMXLayer::getProperty(const std::string& name) const {
  auto it = layer_.properties.find(name);
  return it == layer_.properties.end() ? Value() : it->second;
}

void TMXLayer::resolveTextures() {
  // Set whatever the outcome, so a missing picture is not asked for again at each draw; draw skips
  // its tiles.
  texturesResolved_ = true;
  tilesetTextures_.assign(map_->tilesets.size(), nullptr);
  tileTextures_.assign(map_->tilesets.size(), {});
  // Only the tilesets this layer uses are loaded.
  std::vector<bool> used(map_->tilesets.size(), false);
  for (uint32_t gid : layer_.gids) {
    if (!gid) continue;
    const TmxTileset* ts = map_->tilesetForGid(gid);
    // The pointer's distance from the start of the tilesets array is the tileset's index, so
    // tilesetForGid has to return an element of that array. The same step is repeated in draw.
    if (ts) used[ts - map_->tilesets.data()] = true;
  }
  for (size_t i = 0; i < map_->tilesets.size(); ++i) {
    if (!used[i]) continue;
    const TmxTileset& ts = map_->tilesets[i];
    if (!ts.image.empty()) {
      tilesetTextures_[i] = TextureCache::getInstance()->addImage(ts.image);
    } else {
      for (const TmxTile& t : ts.tiles) {
        if (t.image.empty()) continue;
        // The list is indexed by tile id, not by position. Ids may have gaps, which stay null and
        // are skipped when drawing.
        if (static_cast<int>(tileTextures_[i].size()) <= t.id) tileTextures_[i].resize(t.id + 1);
        tileTextures_[i][t.id] = TextureCache::getInstance()->addImage(t.image);
      }
    }
  }
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  if (layer_.gids.empty()) return;
  if (!texturesResolved_) resolveTextures();
  const Color4B color(getDisplayedColor(), opacity);
  struct Batch {
    Texture2D* texture;
    std::vector<Vertex> verts;
    std::vector<uint16_t> idx;
  };
  std::vector<Batch> batches;
  // Call this afresh for each tile: adding a batch may move the vector and invalidate references
  // returned earlier.
  auto batchFor = [&](Texture2D* t) -> Batch& {
    for (auto& b : batches)
      if (b.texture == t) return b;
    batches.push_back({t, {}, {}});
    return batches.back();
  };
  // Emptying the batch instead of removing it lets later tiles with the same texture go on filling
  // it, with indices starting again at 0.
  auto flush = [&](Batch& b) {
    if (!b.idx.empty())
      renderer.drawTriangles(b.texture, b.verts.data(), static_cast<int>(b.verts.size()),
                             b.idx.data(), static_cast<int>(b.idx.size()));
    b.verts.clear();
    b.idx.clear();
  };
  for (int y = 0; y < layer_.height; ++y) {
    for (int x = 0; x < layer_.width; ++x) {
      uint32_t gid = layer_.gidAt(x, y);
      if (!gid) continue;
      const TmxTileset* ts = map_->tilesetForGid(gid);
      if (!ts) continue;
      const size_t si = static_cast<size_t>(ts - map_->tilesets.data());
      const int id = static_cast<int>(gid - static_cast<uint32_t>(ts->firstGid));
      Texture2D* tex = nullptr;
      Rect region;
      Size size(static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight));
      if (!ts->image.empty()) {
        tex = tilesetTextures_[si].get();
        if (!tex || ts->tileWidth <= 0 || ts->tileHeight <= 0) continue;
        // When the column count is not given it follows from the picture. With width 136, margin
        // 1, spacing 2 and 32-pixel tiles it is (136 - 2 + 2) / 34 = 4; adding one spacing makes
        // up for the last column having none after it. The minimum of 1 keeps the divisions by
        // columns below valid.
        int columns = ts->columns > 0 ? ts->columns
                                      : std::max(1, (tex->width() - 2 * ts->margin + ts->spacing) /
                                                        (ts->tileWidth + ts->spacing));
        // Tiles count along a row, then down. In that 4-column picture, id 5 is column 1, row 1,
        // so its region starts at 1 + 1 * 34 = 35 both ways.
        region =
            Rect(static_cast<float>(ts->margin + (id % columns) * (ts->tileWidth + ts->spacing)),
                 static_cast<float>(ts->margin + (id / columns) * (ts->tileHeight + ts->spacing)),
                 size.width, size.height);
      } else {
        if (id < 0 || id >= static_cast<int>(tileTextures_[si].size())) continue;
        tex = tileTextures_[si][id].get();
        if (!tex) continue;
        // A tile with a picture of its own is drawn at that picture's size, not the tileset's.
        size = tex->getContentSize();
        region = Rect(Vec2(), size);
      }
      // Tiles bigger than the grid stand on the cell's bottom-left corner, as in Tiled.
      Rect local(x * tileSize_.width, (layer_.height - 1 - y) * tileSize_.height, size.width,
                 size.height);
      QuadUV uv = regionUV(region, false, static_cast<float>(tex->width()),
                           static_cast<float>(tex->height()));
      size_t ci = static_cast<size_t>(y) * layer_.width + x;
      uint8_t flips = ci < layer_.flips.size() ? layer_.flips[ci] : 0;
      // Corners 0 and 3 are opposite each other, as the index pattern below shows, so swapping
      // them mirrors the tile across the diagonal through 1 and 2. This has to come before the
      // horizontal and vertical flips, because the combined result depends on the order.
      if (flips & (kTmxFlipDiagonal >> 28)) {
        std::swap(uv.u[0], uv.u[3]);
        std::swap(uv.v[0], uv.v[3]);
      }
      uv = flipUV(uv, (flips & (kTmxFlipHorizontal >> 28)) != 0,
                  (flips & (kTmxFlipVertical >> 28)) != 0);
      Batch& b = batchFor(tex);
      Vertex q[4];
      makeQuad(q, world, local, uv, color);
      const uint16_t base = static_cast<uint16_t>(b.verts.size());
      b.verts.insert(b.verts.end(), q, q + 4);
      for (uint16_t k : {0, 1, 2, 2, 1, 3}) b.idx.push_back(static_cast<uint16_t>(base + k));
      // Indices are 16 bits wide. At four vertices a tile the batch goes out after 16250 tiles, so
      // the highest index is 64999 and base cannot wrap.
      if (b.verts.size() >= 65000) flush(b);
    }
  }
  for (auto& b : batches) flush(b);
}

// --- TMXObjectGroup ------------------------------------------------------------------------

ValueMap TMXObjectGroup::getObject(const std::string& name) const {
  // The first object of that name wins. The caller gets a copy, empty when there is no match.
  for (const Value& v : objects_)
    if (v["name"].asString() == name) return v.asMap();
  return ValueMap();
}

Value TMXObjectGroup::getProperty(const std::string& name) const {
  auto it = group_.properties.find(name);
  return it == group_.properties.end() ? Value() : it->second;
}

// --- TMXTiledMap ---------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
  auto map = std::make_shared<TmxMap>();
  std::string why;
  if (!parseTmxFile(tmxFile, *map, &why)) {
    SPROUT_LOGW("tilemap", "map %s refused: %s", tmxFile.c_str(),
                why.empty() ? "unreadable" : why.c_str());
    return nullptr;
  }
  auto* m = new TMXTiledMap();
  // Set before initWithMap, which names the file in its warning.
  m->file_ = tmxFile;
  if (!m->initWithMap(map)) {
    m->release();
    return nullptr;
  }
  m->autorelease();
  return m;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& baseDir) {
  auto map = std::make_shared<TmxMap>();
  std::string why;
  if (!parseTmx(xml, baseDir, *map, &why)) {
    SPROUT_LOGW("tilemap", "map text refused: %s", why.empty() ? "unreadable" : why.c_str());
    return nullptr;
  }
  return finishCreate(new TMXTiledMap(), [&](TMXTiledMap* m) { return m->initWithMap(map); });
}

bool TMXTiledMap::initWithMap(std::shared_ptr<TmxMap> map) {
  if (!Node::init()) return false;
  // Runs before map_ is set or children are made, so a refused map leaves nothing half built. The
  // accessors below use map_ unchecked and rely on a successful init.
  if (map->width <= 0 || map->height <= 0 || map->tileWidth <= 0 || map->tileHeight <= 0) {
    SPROUT_LOGW("tilemap", "map %s has no size", file_.c_str());
    return false;
  }
  map_ = map;
  setContentSize(
      Size(static_cast<float>(map->pixelWidth()), static_cast<float>(map->pixelHeight())));
  int z = 0;
  for (const TmxLayer& l : map->layers) {
    auto* layer = new TMXLayer();
    if (!layer->initWithLayer(l, map_)) {
      layer->release();
      continue;
    }
    layer->autorelease();
    // Layers take rising z values in file order; one that fails to initialise uses none.
    addChild(layer, z++);
    layers_.push_back(layer);
  }
  for (const TmxObjectGroup& g : map->objectGroups) {
    auto* group = new TMXObjectGroup();
    group->group_ = g;
    for (const TmxObject& o : g.objects) group->objects_.emplace_back(o.properties);
    groups_.emplace_back(group);
    // groups_ has taken its own reference, so the one from creation is dropped and the list alone
    // keeps the group alive.
    group->release();
  }
  return true;
}

Size TMXTiledMap::getMapSize() const {
  return Size(static_cast<float>(map_->width), static_cast<float>(map_->height));
}

Size TMXTiledMap::getTileSize() const {
  return Size(static_cast<float>(map_->tileWidth), static_cast<float>(map_->tileHeight));
}

// Names need not be unique: the first layer in file order is returned, or null when none matches.
TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
  for (auto& l : layers_)
    if (l->getLayerName() == name) return l.get();
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
  for (auto& g : groups_)
    if (g->getGroupName() == name) return g.get();
  return nullptr;
}

const ValueMap& TMXTiledMap::getProperties() const { return map_->properties; }

Value TMXTiledMap::getProperty(const std::string& name) const {
  auto it = map_->properties.find(name);
  return it == map_->properties.end() ? Value() : it->second;
}

std::string TMXTiledMap::describe() const {
  return Node::describe() + " map=\"" + file_ + "\" " + std::to_string(map_->width) + "x" +
         std::to_string(map_->height);
}

}  // namespace engine

/*
 * Turns the XML text of a Tiled map into a TmxMap, or refuses it with one reason. The public entry
 * points meet in parseLabeled, which runs a fresh Parser over the text and hands the map out only
 * once the whole of it has been accepted. Inside, readMap goes in a fixed order: map size,
 * properties, tilesets, then layers and objects, because layers take their default size from the
 * map and tile objects look up their tileset. Helpers return false after recording a reason
 * through fail, and each caller passes that false straight up. Tile data in each encoding ends as
 * raw 32-bit gids that storeGids splits into ids and flips.
 */
#include "engine/io/tmx.h"

#include <zlib.h>
#include <zstd.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/io/base64.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

const char* kTag = "tmx";

// A name from a file, fit for a log line: bytes that are not printable ASCII as \xNN.
std::string printable(const std::string& text) {
  // Iterates as unsigned char so that bytes from 0x80 up compare as large values, not negative
  // ones. A newline comes out as \x0A and cannot break the log line; the longest escape takes four
  // characters plus the terminator.
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}
// A budget for the sum of all layers, not for one: 4096 * 4096 = 16777216 cells, which is also
// what a single layer of the largest size uses up.
constexpr size_t kMaxTotalCells = static_cast<size_t>(kTmxMaxTiles) * kTmxMaxTiles;
constexpr int kMaxTileSize = 4096;     // pixels
constexpr int kMaxGroupDepth = 32;     // nested <group> layers
constexpr int kMaxPropertyDepth = 16;  // nested class properties

// A path relative to the working directory made absolute (absolute paths pass through).
std::string absolutize(const std::string& path) {
  // When the working directory cannot be read or does not fit the buffer, the path comes back as
  // it was, still relative.
  if (FileUtils::isAbsolutePath(path)) return path;
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return path;
  return FileUtils::joinRelative(buf, path);
}

// State of one parse. The error and the cell count build up over the whole map, so each map needs
// its own instance.
struct Parser {
  std::string error;
  std::string mapDir;  // folder of the map: a FileUtils name ("maps") or a full path
  size_t totalCells = 0;

  bool fail(const std::string& why) {
    // The first reason wins, so the innermost failure is the one reported even if a caller fails
    // again on the way out. The constant false lets callers write "return fail(...)".
    if (error.empty()) error = why;
    return false;
  }

  // ---- attribute helpers ---------------------------------------------------------------

  bool intAttr(const pugi::xml_node& node, const char* name, int& out, bool required, long long lo,
               long long hi) {
    // An absent optional attribute leaves out untouched, so whatever the caller put there
    // beforehand is the default.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
      if (required) return fail(std::string("<") + node.name() + "> has no " + name);
      return true;
    }
    const char* s = a.value();
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a range error.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return fail(std::string("bad ") + name + " '" + s + "'");
    while (*end == ' ') ++end;
    // Trailing spaces have been skipped by now, so "32 " passes while "32px" is refused.
    if (*end != '\0') return fail(std::string("bad ") + name + " '" + s + "'");
    if (v < lo || v > hi)
      return fail(std::string(name) + " " + s + " is out of range (" + std::to_string(lo) + ".." +
                  std::to_string(hi) + ")");
    // The cast loses nothing because the callers pass limits that fit an int; the largest is
    // INT32_MAX, for object ids.
    out = static_cast<int>(v);
    return true;
  }

  bool doubleAttr(const pugi::xml_node& node, const char* name, double& out) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return true;
    const char* s = a.value();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // strtod also accepts "nan" and "inf", which would spread through later position arithmetic,
    // hence the finite check. The 1e9 limit keeps values well inside float range for floatAttr.
    // Unlike intAttr, trailing spaces are refused.
    if (end == s || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e9)
      return fail(std::string("bad ") + name + " '" + s + "'");
    out = v;
    return true;
  }

  bool floatAttr(const pugi::xml_node& node, const char* name, float& out) {
    // Seeded with the current value so that an absent attribute writes the caller's default back.
    double v = out;
    if (!doubleAttr(node, name, v)) return false;
    out = static_cast<float>(v);
    return true;
  }

  static bool boolAttr(const pugi::xml_node& node, const char* name, bool fallback) {
    // Only "0" and "false" count as false; other text, even an empty value, counts as true.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    return std::strcmp(a.value(), "0") != 0 && std::strcmp(a.value(), "false") != 0;
  }

  // ---- paths -----------------------------------------------------------------------------

  // Resolves a path written in a map or tileset relative to dir. Refuses absolute paths and
  // paths that climb out of the asset folders; false with the reason in `why` on refusal.
  static bool joinInside(const std::string& dir, const std::string& rel, std::string& out,
                         std::string& why) {
    // A NUL inside the path would cut it short in C file calls, so the name checked would not be
    // the name opened.
    if (rel.empty() || FileUtils::isAbsolutePath(rel) || rel.find('\0') != std::string::npos) {
      why = "path '" + rel + "' must be relative to the map";
      return false;
    }
    std::string joined = FileUtils::joinRelative(dir, rel);
    // An empty result from the join is treated as a path that climbed out.
    if (joined.empty()) {
      why = "path '" + rel + "' leaves the asset folders";
      return false;
    }
    if (FileUtils::isAbsolutePath(joined)) {
      // A map read by full path: the file must stay inside the map's folder or a resource root.
      auto inside = [&joined](const std::string& base) {
        std::string b = FileUtils::joinRelative(base, "");
        if (b.empty()) return false;
        // "/" already ends in a slash, so the boundary test below would look at the first letter
        // of a name and fail; this base is answered separately.
        if (b == "/") return true;
        // A bare prefix match is not enough. With the base "/data/maps", "/data/maps/a.tsx" is
        // inside, but "/data/maps2/a.tsx" shares the prefix and must be refused, so the next
        // character has to be a slash or the end.
        return joined.compare(0, b.size(), b) == 0 &&
               (joined.size() == b.size() || joined[b.size()] == '/');
      };
      // The map's own folder is tried first, then each resource root. Roots may be given relative
      // to the working directory, so they are made absolute before being compared with an absolute
      // path.
      bool ok = FileUtils::isAbsolutePath(dir) && inside(dir);
      for (const auto& root : FileUtils::getInstance().resourceRoots())
        ok = ok || inside(absolutize(root));
      if (!ok) {
        why = "path '" + rel + "' leaves the asset folders";
        return false;
      }
    }
    // Written only on success; a refused path leaves the caller's string as it was.
    out = joined;
    return true;
  }

  bool resolveRelative(const std::string& dir, const std::string& rel, std::string& out) {
    // The strict variant, used for external tilesets: their content is needed to go on, so a
    // refusal fails the parse instead of falling back to a bare file name as resolveImage does.
    std::string why;
    return joinInside(dir, rel, out, why) || fail(why);
  }

  // A tileset's picture. The board never needs it (the objects say what each cell holds),
  // so a picture outside the asset folders (a map saved by the editor somewhere else, say
  // "../../work/tiles.png") does not refuse the map: nothing outside is read, the picture is
  // looked for by its file name through the search paths, and drawn as the missing-picture
  // placeholder when it is not there.
  bool resolveImage(const std::string& dir, const std::string& rel, std::string& out) {
    std::string why;
    if (joinInside(dir, rel, out, why)) return true;
    // Keeps what follows the last slash: "../../work/tiles.png" becomes "tiles.png", and a name
    // without a slash is kept whole.
    const size_t slash = rel.find_last_of('/');
    const std::string file = slash == std::string::npos ? rel : rel.substr(slash + 1);
    // No usable file name is left, so the reason from joinInside stands. An <image> without a
    // source also ends here, since its path reads as an empty string.
    if (file.empty() || file == "." || file == ".." || rel.find('\0') != std::string::npos)
      return fail(why);
    SPROUT_LOGW(kTag,
                "tileset picture '%s' lies outside the asset folders; looking for '%s' instead",
                printable(rel).c_str(), printable(file).c_str());
    // A bare name, not joined to dir, unlike the paths joinInside produces.
    out = file;
    return true;
  }

  // ---- properties ------------------------------------------------------------------------

  bool readPropertyValue(const pugi::xml_node& prop, int depth, Value& out) {
    // Depth starts at 0 for the properties of a map, layer, tile or object and grows by one per
    // class value, so 16 nested levels pass and the next is refused. This bounds the mutual
    // recursion with readProperties.
    if (depth > kMaxPropertyDepth) return fail("properties nested too deeply");
    std::string type = prop.attribute("type").value();
    pugi::xml_attribute valueAttr = prop.attribute("value");
    // Tiled writes multi-line strings as the element's text instead of a value attribute.
    std::string text = valueAttr ? valueAttr.value() : prop.child_value();
    if (type == "class") {
      ValueMap members;
      // A class value without a <properties> child is accepted and becomes an empty map.
      if (!readProperties(prop.child("properties"), depth + 1, members)) return false;
      out = Value(std::move(members));
      return true;
    }
    // An object property refers to another object by its id, so it is read as a number. Empty text
    // means 0, and the whole text must be numeric: "12 " is refused here although intAttr would
    // take it.
    if (type == "int" || type == "object") {
      errno = 0;
      char* end = nullptr;
      long long v = std::strtoll(text.c_str(), &end, 10);
      if (text.empty())
        v = 0;
      else if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN ||
               v > INT32_MAX)
        return fail("property '" + std::string(prop.attribute("name").value()) + "': bad int '" +
                    text + "'");
      out = Value(static_cast<int>(v));
      return true;
    }
    if (type == "float") {
      char* end = nullptr;
      double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
      // For empty text strtod is not called and end stays null, so the emptiness test must come
      // before end is dereferenced.
      if (!text.empty() && (end == text.c_str() || *end != '\0' || !std::isfinite(v)))
        return fail("property '" + std::string(prop.attribute("name").value()) + "': bad float '" +
                    text + "'");
      out = Value(v);
      return true;
    }
    // Stricter than boolAttr: an unknown word is an error, and empty text is false.
    if (type == "bool") {
      if (text == "true" || text == "1")
        out = Value(true);
      else if (text == "false" || text == "0" || text.empty())
        out = Value(false);
      else
        return fail("property '" + std::string(prop.attribute("name").value()) + "': bad bool '" +
                    text + "'");
      return true;
    }
    out = Value(text);  // string, color, file and anything newer: the text as written
    return true;
  }

  bool readProperties(const pugi::xml_node& props, int depth, ValueMap& out) {
    // A null node means the element has no <properties>, which is valid and leaves out as it is.
    if (!props) return true;
    for (pugi::xml_node p = props.child("property"); p; p = p.next_sibling("property")) {
      Value v;
      if (!readPropertyValue(p, depth, v)) return false;
      // When a name occurs twice in one list, the later value replaces the earlier one.
      out[p.attribute("name").value()] = std::move(v);
    }
    return true;
  }

  // ---- tilesets --------------------------------------------------------------------------

  bool readTilesetBody(const pugi::xml_node& ts, const std::string& dir, TmxTileset& out) {
    if (out.name.empty()) out.name = ts.attribute("name").value();
    // All of these are optional; an absent one keeps the zero from TmxTileset.
    if (!intAttr(ts, "tilewidth", out.tileWidth, false, 0, kMaxTileSize) ||
        !intAttr(ts, "tileheight", out.tileHeight, false, 0, kMaxTileSize) ||
        !intAttr(ts, "spacing", out.spacing, false, 0, kMaxTileSize) ||
        !intAttr(ts, "margin", out.margin, false, 0, kMaxTileSize) ||
        !intAttr(ts, "tilecount", out.tileCount, false, 0, 1 << 24) ||
        !intAttr(ts, "columns", out.columns, false, 0, 1 << 24))
      return false;
    if (pugi::xml_node img = ts.child("image")) {
      if (!resolveImage(dir, img.attribute("source").value(), out.image)) return false;
      if (!intAttr(img, "width", out.imageWidth, false, 0, 1 << 16) ||
          !intAttr(img, "height", out.imageHeight, false, 0, 1 << 16))
        return false;
    }
    // Gathers the tiles the file lists explicitly, in file order. Tiles without an entry are valid
    // too, which is why TmxTileset::tile may return nullptr.
    for (pugi::xml_node t = ts.child("tile"); t; t = t.next_sibling("tile")) {
      TmxTile tile;
      if (!intAttr(t, "id", tile.id, true, 0, (1 << 28) - 1)) return false;
      if (pugi::xml_node img = t.child("image")) {
        if (!resolveImage(dir, img.attribute("source").value(), tile.image)) return false;
        if (!intAttr(img, "width", tile.imageWidth, false, 0, 1 << 16) ||
            !intAttr(img, "height", tile.imageHeight, false, 0, 1 << 16))
          return false;
      }
      if (!readProperties(t.child("properties"), 0, tile.properties)) return false;
      out.tiles.push_back(std::move(tile));
    }
    return true;
  }

  bool readTileset(const pugi::xml_node& node, TmxTileset& out) {
    // Read from the map's element even for an external tileset, since the numbering belongs to the
    // map. It starts at 1 because gid 0 is an empty cell, and ends at 0x0FFFFFFF because the four
    // bits above hold flips.
    if (!intAttr(node, "firstgid", out.firstGid, true, 1, static_cast<long long>(~kTmxFlipMask)))
      return false;
    std::string source = node.attribute("source").value();
    if (source.empty()) return readTilesetBody(node, mapDir, out);

    std::string name;
    if (!resolveRelative(mapDir, source, name)) return false;
    out.source = name;
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    std::string text;
    if (full.empty() || !FileUtils::readFile(full, text))
      return fail("tileset '" + source + "' not found");
    // The nodes are handles into this document, so it has to stay alive until readTilesetBody has
    // copied what it needs into out.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
      return fail("tileset '" + source + "' is not well-formed XML (" + parsed.description() + ")");
    pugi::xml_node ts = doc.child("tileset");
    if (!ts) return fail("tileset '" + source + "' has no <tileset>");
    // Refusing a second hop keeps loading to one file per tileset and rules out tilesets that
    // refer to each other in a circle.
    if (ts.attribute("source")) return fail("tileset '" + source + "' refers to another tileset");
    // Images inside an external tileset are relative to the tileset's own folder.
    return readTilesetBody(ts, FileUtils::directoryOf(name), out);
  }

  // ---- tile layers -----------------------------------------------------------------------

  bool inflateData(const std::string& packed, bool gzip, size_t expected, std::string& out) {
    z_stream zs;
    // zlib reads the allocator fields and the input fields during initialisation; zero selects its
    // default allocator and says there is no input yet.
    std::memset(&zs, 0, sizeof zs);
    // 15 is the largest window, which can decode streams made with any smaller one. Adding 16
    // makes zlib expect a gzip header instead of a zlib one.
    if (inflateInit2(&zs, gzip ? 15 + 16 : 15) != Z_OK) return fail("zlib cannot start");
    out.assign(expected + 1, '\0');  // one spare byte tells "too long" from "exact"
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    // A single call is enough because all the input is present and the buffer holds everything a
    // fitting layer can produce.
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = out.size() - zs.avail_out;
    inflateEnd(&zs);
    // A 2x2 layer expects 16 bytes and gets a 17-byte buffer. A longer stream fills all 17 without
    // reaching its end and is reported as too long; one that stops early with room left is
    // truncated.
    if (rc != Z_STREAM_END) {
      if (produced > expected || rc == Z_BUF_ERROR)
        return fail(produced > expected ? "layer data is longer than the layer"
                                        : "compressed layer data is truncated");
      return fail("compressed layer data is damaged");
    }
    // A stream that ends properly but yields too few bytes, or exactly one too many, also gets
    // here; the size comparison in readLayer refuses it.
    out.resize(produced);
    return true;
  }

  // Zstandard frames (one or more, as Tiled writes them), decoded into at most expected + 1
  // bytes: a frame that claims or produces more than the layer holds is refused, whatever
  // its header says.
  bool unpackZstd(const std::string& packed, size_t expected, std::string& out) {
    ZSTD_DStream* zs = ZSTD_createDStream();
    if (!zs) return fail("zstd cannot start");
    out.assign(expected + 1, '\0');  // one spare byte tells "too long" from "exact"
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    ZSTD_outBuffer dst{&out[0], out.size(), 0};
    size_t rc = 0;
    bool damaged = false;
    // Zero from the decoder marks the end of a frame, and the next call starts on the frame that
    // follows, so concatenated frames decode into one buffer. The loop also stops once the spare
    // byte is filled.
    while (in.pos < in.size && dst.pos < dst.size) {
      rc = ZSTD_decompressStream(zs, &dst, &in);
      if (ZSTD_isError(rc)) {
        damaged = true;
        break;
      }
      if (rc != 0 && in.pos == in.size && dst.pos < dst.size) break;  // input ran out mid-frame
    }
    // Freed before the checks, so every return below leaves nothing behind.
    ZSTD_freeDStream(zs);
    if (dst.pos > expected) return fail("layer data is longer than the layer");
    if (damaged) return fail("compressed layer data is damaged");
    // A nonzero rc after the loop means the last frame still wanted input. Empty input never
    // enters the loop and leaves rc at 0, so it needs its own test.
    if (rc != 0 || packed.empty()) return fail("compressed layer data is truncated");
    out.resize(dst.pos);
    return true;
  }

  // Common last step of all encodings, and the place where CSV and <tile> data that is too short
  // gets refused; those readers only stop data that is too long.
  bool storeGids(TmxLayer& layer, const std::vector<uint32_t>& raw) {
    size_t cells = static_cast<size_t>(layer.width) * layer.height;
    if (raw.size() != cells)
      return fail("layer '" + layer.name + "' has " + std::to_string(raw.size()) +
                  " tiles, expected " + std::to_string(cells));
    layer.gids.resize(cells);
    layer.flips.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
      // For example, raw 0x80000005 gives gid 5 and flips 8, the horizontal flip bit moved down by
      // 28.
      layer.gids[i] = raw[i] & ~kTmxFlipMask;
      layer.flips[i] = static_cast<uint8_t>(raw[i] >> 28);
    }
    return true;
  }

  bool readCsv(const std::string& text, size_t expected, std::vector<uint32_t>& raw) {
    raw.reserve(expected);
    const char* p = text.c_str();
    const char* end = p + text.size();
    auto skipSpace = [&]() {
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    };
    skipSpace();
    while (p < end) {
      // Each pass must start on a digit, so signs and empty fields such as "1,,2" are refused.
      if (*p < '0' || *p > '9')
        return fail(std::string("bad CSV tile data near '") +
                    std::string(p, std::min<size_t>(8, end - p)) + "'");
      unsigned long long v = 0;
      while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after every digit, so v never grows past about ten times the 32-bit limit and
        // cannot wrap its 64 bits, however long the number is.
        if (v > 0xFFFFFFFFull) return fail("CSV tile id out of range");
        ++p;
      }
      if (raw.size() >= expected) return fail("layer data is longer than the layer");
      raw.push_back(static_cast<uint32_t>(v));
      skipSpace();
      if (p < end) {
        // Numbers separated only by spaces or line breaks are refused. A comma after the last
        // number is accepted, because the loop then ends at the end of the text.
        if (*p != ',') return fail("bad CSV tile data (expected a comma)");
        ++p;
        skipSpace();
      }
    }
    return true;
  }

  bool readLayer(const pugi::xml_node& node, const TmxMap& map, TmxLayer& layer) {
    layer.name = node.attribute("name").value();
    // The map's size is the default for a layer that does not state its own.
    layer.width = map.width;
    layer.height = map.height;
    if (!intAttr(node, "width", layer.width, false, 1, kTmxMaxTiles) ||
        !intAttr(node, "height", layer.height, false, 1, kTmxMaxTiles) ||
        !floatAttr(node, "opacity", layer.opacity))
      return false;
    layer.visible = boolAttr(node, "visible", true);
    layer.opacity = std::min(1.f, std::max(0.f, layer.opacity));
    if (!readProperties(node.child("properties"), 0, layer.properties)) return false;

    size_t cells = static_cast<size_t>(layer.width) * layer.height;
    // Charged before any tile data is decoded, so the buffers below are bounded by the budget.
    // Four layers of 2048x2048 come to exactly 16777216 cells and pass; one more cell is refused.
    totalCells += cells;
    if (totalCells > kMaxTotalCells) return fail("the layers hold more tiles than a map may have");

    pugi::xml_node data = node.child("data");
    if (!data) return fail("layer '" + layer.name + "' has no <data>");
    if (data.child("chunk"))
      return fail("layer '" + layer.name + "' is infinite (chunked); not supported");
    std::string encoding = data.attribute("encoding").value();
    std::string compression = data.attribute("compression").value();
    std::vector<uint32_t> raw;
    if (encoding.empty()) {
      if (!compression.empty()) return fail("compression without base64 encoding");
      // Reserves at most 1048576 entries up front; a larger layer grows the vector as its elements
      // are actually found.
      raw.reserve(std::min<size_t>(cells, 1 << 20));
      for (pugi::xml_node t = data.child("tile"); t; t = t.next_sibling("tile")) {
        if (raw.size() >= cells) return fail("layer data is longer than the layer");
        const char* s = t.attribute("gid").value();
        unsigned long long v = 0;
        // A <tile> without a gid is an empty cell and stays 0.
        if (*s) {
          char* end = nullptr;
          errno = 0;
          v = std::strtoull(s, &end, 10);
          // strtoull accepts a minus sign and wraps the result to a huge positive number, so the
          // sign is tested separately.
          if (*s == '-' || *end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull)
            return fail(std::string("bad tile gid '") + s + "'");
        }
        raw.push_back(static_cast<uint32_t>(v));
      }
    } else if (encoding == "csv") {
      if (!compression.empty()) return fail("compressed CSV is not a TMX encoding");
      if (!readCsv(data.child_value(), cells, raw)) return false;
    } else if (encoding == "base64") {
      std::string bytes;
      if (!decodeBase64(data.child_value(), bytes))
        return fail("layer '" + layer.name + "': bad base64 data");
      size_t expectedBytes = cells * 4;
      if (compression == "zlib" || compression == "gzip") {
        std::string inflated;
        if (!inflateData(bytes, compression == "gzip", expectedBytes, inflated)) return false;
        bytes.swap(inflated);
      } else if (compression == "zstd") {
        std::string unpacked;
        if (!unpackZstd(bytes, expectedBytes, unpacked)) return false;
        bytes.swap(unpacked);
      } else if (!compression.empty()) {
        return fail("unsupported compression '" + compression + "'");
      }
      // Applies to plain and unpacked data alike, and must come before the loop below, which reads
      // four bytes per cell without further checks.
      if (bytes.size() != expectedBytes)
        return fail("layer '" + layer.name + "' has " + std::to_string(bytes.size()) +
                    " bytes of data, expected " + std::to_string(expectedBytes));
      raw.resize(cells);
      const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
      // Built from single bytes, so the result does not depend on the machine's byte order: 05 00
      // 00 80 becomes 0x80000005. The top byte is widened first because shifting a value of 0x80
      // or more by 24 would overflow an int.
      for (size_t i = 0; i < cells; ++i)  // little-endian 32-bit gids
        raw[i] = b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16) |
                 (static_cast<uint32_t>(b[4 * i + 3]) << 24);
    } else {
      return fail("unsupported layer encoding '" + encoding + "'");
    }
    return storeGids(layer, raw);
  }

  // ---- object groups ---------------------------------------------------------------------

  bool readObjectGroup(const pugi::xml_node& node, const TmxMap& map, TmxObjectGroup& group) {
    group.name = node.attribute("name").value();
    group.visible = boolAttr(node, "visible", true);
    if (!floatAttr(node, "opacity", group.opacity)) return false;
    group.opacity = std::min(1.f, std::max(0.f, group.opacity));
    if (!readProperties(node.child("properties"), 0, group.properties)) return false;
    // Used to flip y. On a map 320 pixels high, a 32-pixel tile object with file y 64 gets 320 -
    // 64 - 32 = 224.
    const double mapPixelHeight = map.pixelHeight();
    for (pugi::xml_node o = node.child("object"); o; o = o.next_sibling("object")) {
      TmxObject obj;
      if (!intAttr(o, "id", obj.id, false, 0, INT32_MAX)) return false;
      obj.name = o.attribute("name").value();
      // The type may be stored under either attribute name; "type" is preferred when both are
      // present.
      obj.type = o.attribute("type") ? o.attribute("type").value() : o.attribute("class").value();
      // Coordinates are kept in double precision for the properties, exactly as written.
      double x = 0, fileY = 0, width = 0, height = 0;
      if (!doubleAttr(o, "x", x) || !doubleAttr(o, "y", fileY) || !doubleAttr(o, "width", width) ||
          !doubleAttr(o, "height", height))
        return false;
      if (pugi::xml_attribute g = o.attribute("gid")) {
        char* end = nullptr;
        errno = 0;
        unsigned long long raw = std::strtoull(g.value(), &end, 10);
        if (g.value()[0] == '-' || *end != '\0' || errno == ERANGE || raw > 0xFFFFFFFFull)
          return fail(std::string("bad object gid '") + g.value() + "'");
        obj.gid = static_cast<uint32_t>(raw) & ~kTmxFlipMask;
        // A tile object without a size takes its tile's size.
        if (const TmxTileset* ts = map.tilesetForGid(obj.gid)) {
          // Tests for the attribute and not for its value, so an explicit width of 0 is kept. The
          // height must be settled here because the flipped y below depends on it.
          if (!o.attribute("width")) width = ts->tileWidth;
          if (!o.attribute("height")) height = ts->tileHeight;
        }
      }
      obj.visible = boolAttr(o, "visible", true);
      // Bottom-left origin: a tile object (whose file y is its bottom edge) dropped on a cell
      // then reads back with row = trunc(y) / tile height + 1, the board's loading rule.
      const double y = mapPixelHeight - fileY - height;
      // The fields hold rounded floats, while the "x" and "y" properties below keep the doubles.
      obj.x = static_cast<float>(x);
      obj.y = static_cast<float>(y);
      obj.width = static_cast<float>(width);
      obj.height = static_cast<float>(height);
      if (!readProperties(o.child("properties"), 0, obj.properties)) return false;
      ValueMap& p = obj.properties;
      // Set after the object's own properties are read, so a custom property called "name" or "x"
      // is replaced by the built-in value.
      p["id"] = Value(obj.id);
      p["name"] = Value(obj.name);
      p["type"] = Value(obj.type);
      p["x"] = Value(x);
      p["y"] = Value(y);
      p["width"] = Value(width);
      p["height"] = Value(height);
      if (obj.gid) p["gid"] = Value(static_cast<long long>(obj.gid));
      group.objects.push_back(std::move(obj));
    }
    return true;
  }

  // Layers and object groups in document order; <group> layers are flattened.
  bool readLayers(const pugi::xml_node& parent, TmxMap& map, int depth) {
    // The map element is depth 0, so 32 nested groups are accepted and the next one ends the
    // recursion.
    if (depth > kMaxGroupDepth) return fail("layer groups nested too deeply");
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      // Comments and text between elements are also nodes. Elements with other names, such as
      // <tileset> and <properties>, fall through the comparisons below and are skipped.
      if (n.type() != pugi::node_element) continue;
      const char* name = n.name();
      if (!std::strcmp(name, "layer")) {
        TmxLayer layer;
        if (!readLayer(n, map, layer)) return false;
        // Layers and object groups go to separate lists, so document order is kept within each
        // kind but not between the two.
        map.layers.push_back(std::move(layer));
      } else if (!std::strcmp(name, "objectgroup")) {
        TmxObjectGroup group;
        if (!readObjectGroup(n, map, group)) return false;
        map.objectGroups.push_back(std::move(group));
      } else if (!std::strcmp(name, "group")) {
        if (!readLayers(n, map, depth + 1)) return false;
      }
    }
    return true;
  }

  bool readMap(const std::string& xml, TmxMap& map) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
      return fail(std::string("not well-formed XML (") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset) + ")");
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "map") != 0) return fail("root element is not <map>");
    if (boolAttr(root, "infinite", false)) return fail("infinite maps are not supported");
    // Assigned only when present, so that the "orthogonal" default of TmxMap survives.
    if (root.attribute("orientation")) map.orientation = root.attribute("orientation").value();
    map.renderOrder = root.attribute("renderorder").value();
    // The size limits make pixelWidth and pixelHeight at most 4096 * 4096, which fits an int.
    if (!intAttr(root, "width", map.width, true, 1, kTmxMaxTiles) ||
        !intAttr(root, "height", map.height, true, 1, kTmxMaxTiles) ||
        !intAttr(root, "tilewidth", map.tileWidth, true, 1, kMaxTileSize) ||
        !intAttr(root, "tileheight", map.tileHeight, true, 1, kMaxTileSize))
      return false;
    if (!readProperties(root.child("properties"), 0, map.properties)) return false;
    for (pugi::xml_node ts = root.child("tileset"); ts; ts = ts.next_sibling("tileset")) {
      TmxTileset tileset;
      if (!readTileset(ts, tileset)) return false;
      map.tilesets.push_back(std::move(tileset));
    }
    // tilesetForGid relies on ascending first gids (Tiled writes them so; hand edits may not).
    std::stable_sort(
        map.tilesets.begin(), map.tilesets.end(),
        [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
    // After sorting, equal first gids are neighbours, so comparing each with the one before finds
    // every clash. With a clash, tilesetForGid could return only one of the two.
    for (size_t i = 1; i < map.tilesets.size(); ++i)
      if (map.tilesets[i].firstGid == map.tilesets[i - 1].firstGid)
        return fail("two tilesets start at gid " + std::to_string(map.tilesets[i].firstGid));
    // Has to follow the sort, because readObjectGroup already calls tilesetForGid.
    if (!readLayers(root, map, 0)) return false;
    // Empty cells are skipped. The lookup comes back null when the map has no tilesets or the gid
    // lies below the lowest first gid: with a single tileset starting at 10, tile 5 is refused.
    for (const auto& layer : map.layers)
      for (uint32_t gid : layer.gids)
        if (gid && !map.tilesetForGid(gid))
          return fail("layer '" + layer.name + "' uses tile " + std::to_string(gid) +
                      " but no tileset holds it");
    return true;
  }
};

bool parseLabeled(const std::string& xml, const std::string& baseDir, const std::string& label,
                  TmxMap& out, std::string* error) {
  out = TmxMap();
  Parser parser;
  parser.mapDir = baseDir;
  // Filled apart from out, so a failure halfway leaves the caller with the empty map set above and
  // not a partial one.
  TmxMap map;
  if (!parser.readMap(xml, map)) {
    SPROUT_LOGE(kTag, "%s: map refused: %s", label.c_str(), parser.error.c_str());
    if (error) *error = parser.error;
    return false;
  }
  out = std::move(map);
  // A reused error string does not keep the reason from an earlier failure.
  if (error) error->clear();
  return true;
}

}  // namespace

// Linear search; the first entry wins if an id is listed twice. The pointer leads into tiles and
// is valid only while that vector is unchanged.
const TmxTile* TmxTileset::tile(int localId) const {
  for (const auto& t : tiles)
    if (t.id == localId) return &t;
  return nullptr;
}

// Names need not be unique, and the first match in document order is returned. Layers inside
// groups are found too, because readLayers flattens them. The pointer is valid only while layers
// is unchanged.
const TmxLayer* TmxMap::layer(const std::string& name) const {
  for (const auto& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

const TmxObjectGroup* TmxMap::objectGroup(const std::string& name) const {
  for (const auto& g : objectGroups)
    if (g.name == name) return &g;
  return nullptr;
}

const TmxTileset* TmxMap::tilesetForGid(uint32_t gid) const {
  // Removes flip bits first, so raw gids work as well as cleaned ones.
  gid &= ~kTmxFlipMask;
  if (gid == 0) return nullptr;
  const TmxTileset* found = nullptr;
  // Runs to the end and keeps the last match, which is the highest only if tilesets is sorted by
  // firstGid. With tilesets starting at 1 and 101, gid 100 gives the first and gid 150 the second.
  for (const auto& ts : tilesets)
    if (static_cast<uint32_t>(ts.firstGid) <= gid) found = &ts;
  return found;
}

// With no file name at hand, log lines carry a fixed label instead.
bool parseTmx(const std::string& xml, const std::string& baseDir, TmxMap& out, std::string* error) {
  return parseLabeled(xml, baseDir, "tile map", out, error);
}

bool parseTmxFile(const std::string& name, TmxMap& out, std::string* error) {
  // Cleared here as well, because a file that is not found returns before parseLabeled gets to do
  // it.
  out = TmxMap();
  FileUtils& fu = FileUtils::getInstance();
  std::string full = fu.fullPathForFilename(name);
  std::string text;
  if (full.empty() || !FileUtils::readFile(full, text)) {
    SPROUT_LOGE(kTag, "%s: map not found or unreadable", name.c_str());
    if (error) *error = "file not found";
    return false;
  }
  // External tilesets and images resolve next to the file that was found.
  return parseLabeled(text, FileUtils::directoryOf(absolutize(full)), name, out, error);
}

}  // namespace engine

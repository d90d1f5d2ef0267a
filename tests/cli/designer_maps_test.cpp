// A level designer's maps as the map editor saves them: the layer packed with zstd, and the
// tileset picture named by a path outside the game's folders (a working copy kept elsewhere).
// Loaded through `sprout-cli show --data DIR`, they give the same board as the shipped map.
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/emulator.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base64(const std::string& bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The map as the editor writes it with "Base64 (Zstandard compressed)" as the layer format:
// the CSV gids as little-endian 32-bit words, packed and encoded.
std::string asZstd(const std::string& tmx) {
  std::smatch m;
  const std::regex csv("<data encoding=\"csv\">([^<]*)</data>");
  if (!std::regex_search(tmx, m, csv)) return "";
  std::string words;
  std::stringstream list(m[1].str());
  for (std::string cell; std::getline(list, cell, ',');) {
    const unsigned long gid = std::stoul(cell);
    for (int b = 0; b < 4; ++b) words += static_cast<char>((gid >> (8 * b)) & 0xFF);
  }
  std::string packed(ZSTD_compressBound(words.size()), '\0');
  packed.resize(ZSTD_compress(&packed[0], packed.size(), words.data(), words.size(), 3));
  return std::string(m.prefix()) + "<data encoding=\"base64\" compression=\"zstd\">\n   " +
         base64(packed) + "\n  </data>" + std::string(m.suffix());
}

std::string savedElsewhere(std::string tmx) {
  const std::string from = "<image source=\"tiles.png\"";
  const size_t at = tmx.find(from);
  if (at == std::string::npos) return "";
  return tmx.replace(at, from.size(), "<image source=\"../../../designer/work/tiles.png\"");
}

// The board `show` prints for the level, with --data DIR when data is not ""; the output goes
// to a file in `into`.
std::string show(const std::string& level, const std::string& data, const std::string& into) {
  const std::string out = into + "/show.json";
  std::string cmd = test_emulator::command(std::string("'") + SPROUT_CLI + "'") + " show --level " +
                    level + " --seed 7";
  if (!data.empty()) cmd += " --data '" + data + "'";
  cmd += " > '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "<failed>";
  return slurp(out);
}

TEST(DesignerMaps, ZstdLayersAndPicturesOutsideTheFoldersLoadTheShippedBoard) {
  char pattern[] = "/tmp/sprout-designer-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // A plain level, one with obstacles and markers, and the largest boards.
  for (const char* level : {"5", "13", "50", "120"}) {
    const std::string shipped =
        slurp(std::string(SPROUT_SOURCE_DIR) + "/assets/maps/level" + level + ".tmx");
    ASSERT_FALSE(shipped.empty()) << level;
    const std::string expected = show(level, "", dir);
    ASSERT_NE(expected, "<failed>") << level;
    const struct {
      const char* what;
      std::string tmx;
    } variants[] = {
        {"zstd", asZstd(shipped)},
        {"outside", savedElsewhere(shipped)},
        {"both", savedElsewhere(asZstd(shipped))},
    };
    for (const auto& v : variants) {
      ASSERT_FALSE(v.tmx.empty()) << level << " " << v.what;
      const std::string data = dir + "/" + level + "-" + v.what;
      std::filesystem::create_directories(data + "/maps");
      std::ofstream(data + "/maps/level" + std::string(level) + ".tmx") << v.tmx;
      EXPECT_EQ(show(level, data, data), expected) << "level " << level << ", " << v.what;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Turns JSON text into a tree of scene nodes. Loading reads the file and passes its text to the
 * parser, and a Builder then walks the parsed objects recursively, creating each node by its type,
 * applying the common fields and attaching the children. Text that cannot be read or parsed gives
 * null, while a bad field inside a good document leaves that field at its default. The Builder
 * carries the source name for its log lines and the current nesting depth, which must be back at
 * its old value whenever a build call returns.
 */
#include "engine/scene/layout_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

namespace engine {

namespace {

using JValue = rapidjson::Value;

struct Builder {
  std::string source;
  int depth = 0;

  void warn(const std::string& where, const std::string& what) {
    SPROUT_LOGW("layout", "%s: %s: %s", source.c_str(), where.c_str(), what.c_str());
  }

  // Leaves out untouched on failure, so callers put the default in the variable first and may
  // ignore the result.
  static bool number(const JValue& v, float& out) {
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    if (!std::isfinite(d)) return false;
    out = static_cast<float>(d);
    return true;
  }
  // A missing key fails silently, a malformed one with a log line. On failure a may already be
  // overwritten, as with [5, "x"], so the outputs count only when the result is true.
  bool pair(const JValue& obj, const char* key, float& a, float& b, const std::string& where) {
    if (!obj.HasMember(key)) return false;
    const JValue& v = obj[key];
    if (v.IsArray() && v.Size() == 2 && number(v[0], a) && number(v[1], b)) return true;
    warn(where, std::string("\"") + key + "\" must be [a, b]");
    return false;
  }
  std::string str(const JValue& obj, const char* key) {
    return obj.HasMember(key) && obj[key].IsString() ? obj[key].GetString() : std::string();
  }
  bool colour(const JValue& obj, Color4B& out, const std::string& where) {
    if (!obj.HasMember("color")) return false;
    const JValue& v = obj["color"];
    if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) {
      warn(where, "\"color\" must be [r, g, b] or [r, g, b, a]");
      return false;
    }
    // Alpha starts at 255, so a three-number colour is opaque.
    int c[4] = {255, 255, 255, 255};
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
      if (!v[i].IsNumber()) return false;
      // Clamped first, then truncated: 300 becomes 255, -5 becomes 0 and 127.9 becomes 127.
      c[i] = static_cast<int>(clampValue(v[i].GetDouble(), 0.0, 255.0));
    }
    out = Color4B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                  static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3]));
    return true;
  }

  // Returns null when the object cannot become a node; the caller then leaves out that node with
  // everything below it.
  Node* build(const JValue& obj) {
    if (!obj.IsObject()) {
      warn("node", "not an object; skipped");
      return nullptr;
    }
    // The root counts as level 1, so 64 levels are built and a node on the 65th is dropped. Each
    // return from here on must undo the increment, or siblings would add to each other's depth.
    if (++depth > 64) {
      --depth;
      warn("node", "nested too deep; skipped");
      return nullptr;
    }
    const std::string type =
        obj.HasMember("type") && obj["type"].IsString() ? obj["type"].GetString() : "Node";
    const std::string name = str(obj, "name");
    const std::string where = name.empty() ? type : type + " \"" + name + "\"";
    Color4B color;
    const bool hasColor = colour(obj, color, where);
    float fontSize = 24;
    if (obj.HasMember("fontSize")) number(obj["fontSize"], fontSize);
    Node* node = nullptr;
    if (type == "Node") {
      node = Node::create();
    } else if (type == "Sprite" || type == "ImageView") {
      node = Sprite::createWithSpriteFrameName(str(obj, "image"));
    } else if (type == "Button") {
      auto* b = Button::create(str(obj, "normal"), str(obj, "pressed"), str(obj, "disabled"));
      if (b) {
        if (obj.HasMember("font")) b->setTitleFontName(str(obj, "font"));
        // The size is set on every button, 24 when the layout gives none; font and title are
        // touched only when their keys exist.
        b->setTitleFontSize(fontSize);
        if (obj.HasMember("text")) b->setTitleText(str(obj, "text"));
        if (obj.HasMember("touchEnabled") && obj["touchEnabled"].IsBool())
          b->setTouchEnabled(obj["touchEnabled"].GetBool());
        if (obj.HasMember("enabled") && obj["enabled"].IsBool())
          b->setEnabled(obj["enabled"].GetBool());
      }
      node = b;
    } else if (type == "Text") {
      std::string font = str(obj, "font");
      Label* l = font.empty() ? Label::createWithSystemFont(str(obj, "text"), "", fontSize)
                              : Label::createWithTTF(str(obj, "text"), font, fontSize);
      // The colour goes to the letters and its alpha is dropped; transparency of a text comes from
      // "opacity".
      if (l && hasColor) l->setTextColor(Color4B(color.r, color.g, color.b, 255));
      node = l;
    } else if (type == "TextBMFont") {
      node = Label::createWithBMFont(str(obj, "font"), str(obj, "text"));
    } else if (type == "Layer") {
      node = Layer::create();
    } else if (type == "LayerColor") {
      node = LayerColor::create(hasColor ? color : Color4B(0, 0, 0, 255));
    } else {
      warn(where, "unknown type; built as a plain node");
      node = Node::create();
    }
    if (!node) {
      --depth;
      return nullptr;
    }
    node->setName(name);
    if (obj.HasMember("tag")) {
      if (obj["tag"].IsInt())
        node->setTag(obj["tag"].GetInt());
      else
        warn(where, "\"tag\" must be an integer");
    }
    float a, b;
    // Applied after creation, so it replaces a size the node took from its picture or text.
    // Negative sizes are ignored.
    if (pair(obj, "size", a, b, where) && a >= 0 && b >= 0) node->setContentSize(Size(a, b));
    if (pair(obj, "anchor", a, b, where)) node->setAnchorPoint(Vec2(a, b));
    if (pair(obj, "position", a, b, where)) node->setPosition(a, b);
    if (obj.HasMember("scale")) {
      const JValue& s = obj["scale"];
      float sx = 1, sy = 1;
      // The single number is tried first because pair() would log a warning for it.
      if (number(s, sx))
        node->setScale(sx);
      else if (pair(obj, "scale", sx, sy, where))
        node->setScale(sx, sy);
      else
        warn(where, "\"scale\" must be a number or [sx, sy]");
    }
    float r = 0;
    if (obj.HasMember("rotation") && number(obj["rotation"], r)) node->setRotation(r);
    if (obj.HasMember("visible") && obj["visible"].IsBool())
      node->setVisible(obj["visible"].GetBool());
    float op = 255;
    if (obj.HasMember("opacity") && number(obj["opacity"], op))
      node->setOpacity(static_cast<uint8_t>(clampValue(op, 0.f, 255.f)));
    // Text and LayerColor took the colour when they were created. For the other types only red,
    // green and blue are used.
    if (hasColor && type != "Text" && type != "LayerColor")
      node->setColor(Color3B(color.r, color.g, color.b));
    // Runs after "opacity" and therefore wins over it: a color of [0, 0, 0, 128] with an opacity
    // of 200 ends at 128.
    if (hasColor && type == "LayerColor") node->setOpacity(color.a);
    if (obj.HasMember("children")) {
      if (!obj["children"].IsArray()) {
        warn(where, "\"children\" must be an array");
      } else {
        for (auto& c : obj["children"].GetArray()) {
          Node* child = build(c);
          if (!child) continue;
          // The order is read from the child's object here because addChild needs it; "zorder" on
          // the root has no effect. Anything but an integer counts as 0.
          int z = c.IsObject() && c.HasMember("zorder") && c["zorder"].IsInt()
                      ? c["zorder"].GetInt()
                      : 0;
          node->addChild(child, z);
        }
      }
    }
    --depth;
    return node;
  }
};

}  // namespace

Node* LayoutLoader::loadFromString(const std::string& json, const std::string& source) {
  rapidjson::Document doc;
  // The iterative parser does not recurse per nesting level, so deeply nested text cannot exhaust
  // the call stack before the depth limit in build() applies.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
  if (doc.HasParseError()) {
    SPROUT_LOGW("layout", "%s refused: JSON error at offset %zu: %s", source.c_str(),
                doc.GetErrorOffset(), rapidjson::GetParseError_En(doc.GetParseError()));
    return nullptr;
  }
  if (!doc.IsObject()) {
    SPROUT_LOGW("layout", "%s refused: the top level is not an object", source.c_str());
    return nullptr;
  }
  Builder b;
  b.source = source;
  // The node tree may sit under "root" or be the top-level object itself.
  const JValue& root = doc.HasMember("root") ? doc["root"] : doc;
  Node* n = b.build(root);
  if (!n) SPROUT_LOGW("layout", "%s refused: no usable root node", source.c_str());
  return n;
}

Node* LayoutLoader::load(const std::string& file) {
  // The flag tells a failed read from an empty file; empty text goes on and is refused as a JSON
  // error.
  bool ok = false;
  std::string text = FileUtils::getInstance().getStringFromFile(file, &ok);
  if (!ok) {
    SPROUT_LOGW("layout", "layout %s not found", file.c_str());
    return nullptr;
  }
  return loadFromString(text, file);
}

Node* LayoutLoader::seekByName(Node* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  return root->findChildByName(name);
}

}  // namespace engine

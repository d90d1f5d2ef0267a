#pragma once
// UI trees from layout files ("csb/DailyLayer.csb"). Despite the extension the file is JSON
// text, described in engine/scene/README.md: a node object with "type", "name", "tag",
// "position", "anchor", "size", "scale", "rotation", "visible", "opacity", "zorder",
// "color", the fields of its type and "children".
//
// A missing file or bad JSON gives null and one log line; an unknown type or a bad field is
// logged and the node is built as well as it can be (a plain node for an unknown type).
#include <string>

#include "engine/core/value.h"
#include "engine/scene/node.h"

namespace engine {

class LayoutLoader {
 public:
  static Node* load(const std::string& file);
  // From JSON text (tests, tools); `source` names it in log lines.
  static Node* loadFromString(const std::string& json, const std::string& source = "layout");
  // The node itself when it has the name, else the first match below it (depth first).
  static Node* seekByName(Node* root, const std::string& name);
};

}  // namespace engine

#pragma once
// What sprout-cli drive reads off the running scene: the nodes in the order they are drawn,
// where each lands on screen, what it shows, which of them a touch would reach, and the JSON
// the drive commands print for them. Engine nodes only; the one piece of game knowledge is
// the screen seam's table of dialogs (flow::dialogTable), which names the dialog layers.
//
// A node "shows" a picture when its getShownPicture() is that file or atlas frame name; of a
// button (or image item) and the sprite inside it that shows the same picture, only the
// outer one counts, so a picture is found once per thing a player sees.
//
// A node is "reachable" at a point when a touch that begins there would go to it: the first
// listener that would take the touch there (EventDispatcher::touchReceiversAt; for a menu,
// its item under the point) belongs to the node, to one of its ancestors or to one of its
// descendants, or everything of that listener's node is drawn below the node (the touch goes
// through the node, which takes no touches itself, to what lies under it). A layer drawn
// over the node that takes every touch (a modal backdrop) makes it unreachable.
#include <jansson.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace drive {

// The node's class as the code spells it, without the engine's namespace ("Sprite",
// "GameScene").
std::string className(const engine::Node* node);

// A number for the JSON output: rounded to 1/100, an integer when it is one.
json_t* jsonNumber(double value);
// A JSON string of the text (null when it is not UTF-8).
json_t* jsonText(const std::string& text);

struct NodeInfo {
  engine::Node* node = nullptr;
  engine::AffineTransform world;  // node space to world (design units)
  engine::Rect box;               // the content rectangle in the world, axis aligned
  int index = 0;                  // place in the draw order (higher: drawn later, on top)
  int firstIndex = 0;             // lowest and highest index of the node's subtree
  int lastIndex = 0;
  bool visible = false;  // the node and all its ancestors are visible
  int opacity = 255;     // as displayed (the product down from the root)
  engine::Vec2 centre() const;
  // Visible, not fully transparent, with an area, and its centre on the screen.
  bool onScreen(const engine::Size& screen) const;
};

// One walk of a tree (the running scene), kept for the commands of one line.
class SceneView {
 public:
  explicit SceneView(engine::Node* root);

  engine::Node* root() const { return root_; }
  // Every node, in draw order.
  const std::vector<NodeInfo>& nodes() const { return nodes_; }
  const NodeInfo* info(const engine::Node* node) const;

  // The nodes that show `picture` (outermost of a button and its sprite), topmost first.
  std::vector<const NodeInfo*> showing(const std::string& picture) const;
  // The labels whose text is `text`, topmost first.
  std::vector<const NodeInfo*> labelled(const std::string& text) const;
  // Whether a touch beginning at p reaches the node (see the header comment).
  bool reaches(const NodeInfo& target, const engine::Vec2& p) const;
  // The first node (in tree order: a node, then its children in draw order) that the
  // selector matches; null when none. Selectors: KEY=VALUE terms (class, name, tag, picture,
  // text), all of which must hold, or one bare word matched against the class, the name and
  // the picture. False (with the reason) for a selector that cannot be read.
  bool select(const std::string& selector, const NodeInfo*& out, std::string& error) const;

  // The texts of the labels a player sees (visible, not transparent, on the screen), top to
  // bottom, then left to right.
  std::vector<std::string> texts() const;
  // The open dialog layers, topmost first: visible nodes named after a screen of the dialog
  // table, or after their own class (as flow::present and the board's own layers name them).
  std::vector<std::string> dialogs() const;

  // {class, name, tag, z, x, y, w, h, visible, opacity, picture, text, touchable, children}.
  json_t* tree(const NodeInfo& from) const;
  // {x, y, w, h, visible, touchable, reachable}.
  json_t* place(const NodeInfo& node) const;
  // Whether a touch could be taken by the node itself (its own listener, an enabled button,
  // or an enabled item of an enabled menu).
  bool touchable(const engine::Node* node) const;

 private:
  void walk(engine::Node* node, const engine::AffineTransform& parentWorld, bool visible,
            int parentOpacity);
  engine::Node* root_;
  std::vector<NodeInfo> nodes_;
  std::unordered_map<const engine::Node*, size_t> byNode_;
};

// {"class", "name" (when it has one), "picture" (or null)} of a node; null for none.
json_t* describe(const engine::Node* node);

// True when `a` is `b` or one of its ancestors or descendants.
bool related(const engine::Node* a, const engine::Node* b);

}  // namespace drive

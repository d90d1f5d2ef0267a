/*
 * Takes one snapshot of a scene tree in draw order and answers questions about it: which nodes
 * match a picture, a text or a selector, where they lie, and whether a touch would get to them.
 * Building a SceneView walks the tree once and stores world boxes, inherited visibility and
 * opacity, and draw indices; the queries then compare those stored values. Names, pictures, label
 * strings and touch listeners are still read from the live nodes, so the nodes must outlive the
 * view, and a changed scene needs a new one. The NodeInfo pointers handed out point into the view
 * itself. The JSON helpers turn the answers into jansson values that the caller owns.
 */
#include "tools/cli/drive_scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <typeinfo>

#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/node.h"
#include "game/scenes/flow.h"
#include "tools/cli/cli.h"

namespace drive {

// Only a leading "engine::" is cut, so engine::Label becomes "Label" while other namespaces stay
// in the name. If demangling fails the raw type name is used.
std::string className(const engine::Node* node) {
  if (!node) return "";
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(*node).name();
  // __cxa_demangle allocates its result with malloc, so it is released with free; on failure this
  // is a harmless free of null.
  std::free(name);
  static const std::string kEngine = "engine::";
  if (out.compare(0, kEngine.size(), kEngine) == 0) out.erase(0, kEngine.size());
  return out;
}

// Rounds to two decimals and writes whole results as integers: 12.004 gives 12, 12.346 gives
// 12.35. JSON has no infinity or NaN, so those become null.
json_t* jsonNumber(double value) {
  if (!std::isfinite(value)) return json_null();
  const double rounded = std::round(value * 100.0) / 100.0;
  // The 1e15 bound keeps the cast to json_int_t in range.
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15)
    return json_integer(static_cast<json_int_t>(rounded));
  return json_real(rounded);
}

json_t* jsonText(const std::string& text) {
  json_t* s = json_stringn(text.data(), text.size());
  // jansson returns null for text that is not valid UTF-8; a JSON null keeps the key in the
  // object, where a null pointer would make the set call fail.
  return s ? s : json_null();
}

engine::Vec2 NodeInfo::centre() const {
  return engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
}

// Only the centre has to be on the screen, edges included, so a node hanging half over the border
// can still count.
bool NodeInfo::onScreen(const engine::Size& screen) const {
  if (!visible || opacity == 0 || box.size.width <= 0 || box.size.height <= 0) return false;
  const engine::Vec2 c = centre();
  return c.x >= 0 && c.y >= 0 && c.x <= screen.width && c.y <= screen.height;
}

// True when one node is the other's ancestor, or both are the same node, since each climb starts
// at the node itself.
bool related(const engine::Node* a, const engine::Node* b) {
  if (!a || !b) return false;
  for (const engine::Node* n = a; n; n = n->getParent())
    if (n == b) return true;
  for (const engine::Node* n = b; n; n = n->getParent())
    if (n == a) return true;
  return false;
}

json_t* describe(const engine::Node* node) {
  if (!node) return json_null();
  json_t* out = json_object();
  json_object_set_new(out, "class", jsonText(className(node)));
  if (!node->getName().empty()) json_object_set_new(out, "name", jsonText(node->getName()));
  const std::string picture = node->getShownPicture();
  json_object_set_new(out, "picture", picture.empty() ? json_null() : jsonText(picture));
  return out;
}

SceneView::SceneView(engine::Node* root) : root_(root) {
  if (root_) walk(root_, engine::AffineTransform::IDENTITY, true, 255);
}

// Appends the subtree of node to nodes_ in draw order. Every node drawn within it gets an index
// from firstIndex to lastIndex: a node with leaf children at z -1, 0 and 2, walked first, has
// firstIndex 0, index 1 and lastIndex 3.
void SceneView::walk(engine::Node* node, const engine::AffineTransform& parentWorld, bool visible,
                     int parentOpacity) {
  NodeInfo self;
  self.node = node;
  self.world = node->getNodeToParentTransform().concat(parentWorld);
  const engine::Size size = node->getContentSize();
  self.box = self.world.apply(engine::Rect(0, 0, size.width, size.height));
  self.visible = visible && node->isVisible();
  // Opacity multiplies down the tree in whole numbers: 128 under a parent at 128 gives 128 * 128 /
  // 255 = 64.
  self.opacity = parentOpacity * node->getOpacity() / 255;
  self.firstIndex = static_cast<int>(nodes_.size());
  // Drawn as the renderer visits: the children below zero, the node, then the others.
  const auto& kids = node->getChildren();
  size_t i = 0;
  // Stops at the first child that is not below zero, so it relies on the children being sorted by
  // z order.
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
    walk(kids[i].get(), self.world, self.visible, self.opacity);
  self.index = static_cast<int>(nodes_.size());
  byNode_[node] = nodes_.size();
  nodes_.push_back(self);
  // The recursion below grows nodes_ and may move its elements, so the entry is found again by
  // position, not by reference. Its lastIndex is known only once all children are in.
  const size_t at = nodes_.size() - 1;
  for (; i < kids.size(); ++i) walk(kids[i].get(), self.world, self.visible, self.opacity);
  nodes_[at].lastIndex = static_cast<int>(nodes_.size()) - 1;
}

const NodeInfo* SceneView::info(const engine::Node* node) const {
  auto it = byNode_.find(node);
  return it == byNode_.end() ? nullptr : &nodes_[it->second];
}

namespace {

// Topmost first: the reverse of the draw order.
std::vector<const NodeInfo*> topmostFirst(std::vector<const NodeInfo*> found) {
  std::sort(found.begin(), found.end(),
            [](const NodeInfo* a, const NodeInfo* b) { return a->index > b->index; });
  return found;
}

}  // namespace

// When nested nodes show the same picture, only the outermost is returned, so one visible thing is
// not counted twice. The matches are collected in a first pass because a child with negative z
// comes before its parent in nodes_.
std::vector<const NodeInfo*> SceneView::showing(const std::string& picture) const {
  std::vector<const NodeInfo*> found;
  std::set<const engine::Node*> matched;
  for (const NodeInfo& n : nodes_)
    if (n.node->getShownPicture() == picture) matched.insert(n.node);
  for (const NodeInfo& n : nodes_) {
    if (!matched.count(n.node)) continue;
    bool inner = false;  // inside a matched node that shows the same picture
    for (const engine::Node* p = n.node->getParent(); p && !inner; p = p->getParent())
      inner = matched.count(p) != 0;
    if (!inner) found.push_back(&n);
  }
  return topmostFirst(found);
}

// The whole string must be equal; hidden and off-screen labels are returned too.
std::vector<const NodeInfo*> SceneView::labelled(const std::string& text) const {
  std::vector<const NodeInfo*> found;
  for (const NodeInfo& n : nodes_)
    if (auto* label = dynamic_cast<const engine::Label*>(n.node))
      if (label->getString() == text) found.push_back(&n);
  return topmostFirst(found);
}

// Tells whether a touch at p would count as landing on target, judged by the first receiver at
// that point.
bool SceneView::reaches(const NodeInfo& target, const engine::Vec2& p) const {
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  const std::vector<engine::EventListenerTouchOneByOne*> receivers = events->touchReceiversAt(p);
  if (receivers.empty()) return false;
  engine::Node* taker = receivers.front()->getOwner();
  // A menu receives touches for all its items. Narrowing to the item at p keeps a touch on one
  // item from counting for its siblings.
  if (auto* menu = dynamic_cast<engine::Menu*>(taker))
    if (engine::MenuItem* item = menu->itemAt(p)) taker = item;
  if (related(taker, target.node)) return true;
  const NodeInfo* under = info(taker);
  // Also accepts a target drawn after the receiver's whole subtree, so a picture lying on top of a
  // touch area counts. With a receiver ending at index 5, a target at 9 passes; if the receiver
  // ended at 12 it would not.
  return under && under->lastIndex < target.index;
}

// Returns false only for a malformed selector, with error set; a valid one that matches nothing
// returns true with out null. All terms must hold for the same node, as in "class=Button
// name=play", while a single bare word may be the class, name or picture.
bool SceneView::select(const std::string& selector, const NodeInfo*& out,
                       std::string& error) const {
  struct Term {
    std::string key, value;
  };
  std::vector<Term> terms;
  size_t start = 0;
  while (start < selector.size()) {
    // Spaces always separate terms, so a value cannot contain one: "text=Play again" splits into
    // text=Play and the bare word "again", which is refused below.
    size_t end = selector.find(' ', start);
    if (end == std::string::npos) end = selector.size();
    const std::string word = selector.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // Splits at the first equals sign, so "text=a=b" looks for the text "a=b".
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
      terms.push_back({"", word});
      continue;
    }
    Term t{word.substr(0, eq), word.substr(eq + 1)};
    if (t.key != "class" && t.key != "name" && t.key != "tag" && t.key != "picture" &&
        t.key != "text") {
      error = "unknown selector key \"" + t.key + "\" (class, name, tag, picture, text)";
      return false;
    }
    if (t.key == "tag") {
      int tag = 0;
      if (!cli::parseInt(t.value, tag)) {
        error = "tag=" + t.value + " is not a whole number";
        return false;
      }
    }
    terms.push_back(t);
  }
  if (terms.empty()) {
    error = "an empty selector";
    return false;
  }
  if (terms.size() > 1)
    for (const Term& t : terms)
      if (t.key.empty()) {
        error = "a bare word (\"" + t.value + "\") cannot be combined with other terms";
        return false;
      }
  auto matches = [](const engine::Node* n, const Term& t) {
    if (t.key.empty())
      return className(n) == t.value || n->getName() == t.value || n->getShownPicture() == t.value;
    if (t.key == "class") return className(n) == t.value;
    if (t.key == "name") return n->getName() == t.value;
    if (t.key == "picture") return n->getShownPicture() == t.value;
    if (t.key == "tag") return std::to_string(n->getTag()) == t.value;
    auto* label = dynamic_cast<const engine::Label*>(n);
    return label && label->getString() == t.value;
  };
  // Tree order: a node, then its children in their order.
  std::vector<const engine::Node*> stack{root_};
  while (!stack.empty()) {
    const engine::Node* n = stack.back();
    stack.pop_back();
    bool all = true;
    for (const Term& t : terms) all = all && matches(n, t);
    if (all) {
      out = info(n);
      return true;
    }
    const auto& kids = n->getChildren();
    // Pushed in reverse so that the first child is popped first; the match returned is the first
    // in tree order, not the topmost.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  out = nullptr;
  return true;
}

// Lists the non-empty labels on screen in reading order, top row first and left to right within a
// row.
std::vector<std::string> SceneView::texts() const {
  const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
  std::vector<const NodeInfo*> shown;
  for (const NodeInfo& n : nodes_) {
    auto* label = dynamic_cast<const engine::Label*>(n.node);
    if (label && n.onScreen(screen) && !label->getString().empty()) shown.push_back(&n);
  }
  // Positions are compared after rounding to hundredths, so tiny float differences don't split a
  // row and the ordering stays consistent. Labels at equal positions keep their draw order.
  std::stable_sort(shown.begin(), shown.end(), [](const NodeInfo* a, const NodeInfo* b) {
    const engine::Vec2 ca = a->centre(), cb = b->centre();
    const double ya = std::round(ca.y * 100), yb = std::round(cb.y * 100);
    if (ya != yb) return ya > yb;
    return std::round(ca.x * 100) < std::round(cb.x * 100);
  });
  std::vector<std::string> out;
  for (const NodeInfo* n : shown)
    out.push_back(static_cast<const engine::Label*>(n->node)->getString());
  return out;
}

// A node counts as a dialog when its name is in the flow table or equals its own class name.
// Topmost comes first; only the visible flag is checked, not opacity or position.
std::vector<std::string> SceneView::dialogs() const {
  std::set<std::string> screens;
  for (const flow::DialogEntry& e : flow::dialogTable()) screens.insert(e.dialog);
  std::vector<const NodeInfo*> found;
  for (const NodeInfo& n : nodes_) {
    const std::string& name = n.node->getName();
    if (!n.visible || name.empty()) continue;
    if (screens.count(name) || name == className(n.node)) found.push_back(&n);
  }
  std::vector<std::string> out;
  for (const NodeInfo* n : topmostFirst(found)) out.push_back(n->node->getName());
  return out;
}

// Tells whether the node is set up to take touches, not whether something covers it; reaches
// answers that.
bool SceneView::touchable(const engine::Node* node) const {
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  if (auto* button = dynamic_cast<const engine::Button*>(node))
    return button->isEnabled() && button->isTouchEnabled() && events->hasTouchListener(node);
  // A menu item has no listener of its own here, so its parent must be an enabled menu that has
  // one.
  if (auto* item = dynamic_cast<const engine::MenuItem*>(node)) {
    auto* menu = dynamic_cast<const engine::Menu*>(item->getParent());
    return item->isEnabled() && menu && menu->isEnabled() && events->hasTouchListener(menu);
  }
  if (dynamic_cast<const engine::Menu*>(node)) return false;  // its items take the touches
  return events->hasTouchListener(node);
}

// "visible" also requires some opacity here, unlike in tree, which reports opacity separately.
// "reachable" is tested at the centre point only.
json_t* SceneView::place(const NodeInfo& n) const {
  const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
  json_t* out = json_object();
  json_object_set_new(out, "x", jsonNumber(n.box.origin.x));
  json_object_set_new(out, "y", jsonNumber(n.box.origin.y));
  json_object_set_new(out, "w", jsonNumber(n.box.size.width));
  json_object_set_new(out, "h", jsonNumber(n.box.size.height));
  json_object_set_new(out, "visible", json_boolean(n.visible && n.opacity > 0));
  json_object_set_new(out, "touchable", json_boolean(touchable(n.node)));
  json_object_set_new(out, "reachable", json_boolean(n.onScreen(screen) && reaches(n, n.centre())));
  return out;
}

// Children appear in child-list order, not draw order. A child added after the snapshot has no
// entry and is left out.
json_t* SceneView::tree(const NodeInfo& from) const {
  const engine::Node* node = from.node;
  json_t* out = json_object();
  json_object_set_new(out, "class", jsonText(className(node)));
  json_object_set_new(out, "name",
                      node->getName().empty() ? json_null() : jsonText(node->getName()));
  json_object_set_new(
      out, "tag",
      node->getTag() == engine::Node::INVALID_TAG ? json_null() : json_integer(node->getTag()));
  json_object_set_new(out, "z", json_integer(node->getLocalZOrder()));
  json_object_set_new(out, "x", jsonNumber(from.box.origin.x));
  json_object_set_new(out, "y", jsonNumber(from.box.origin.y));
  json_object_set_new(out, "w", jsonNumber(from.box.size.width));
  json_object_set_new(out, "h", jsonNumber(from.box.size.height));
  json_object_set_new(out, "visible", json_boolean(from.visible));
  json_object_set_new(out, "opacity", json_integer(from.opacity));
  const std::string picture = node->getShownPicture();
  json_object_set_new(out, "picture", picture.empty() ? json_null() : jsonText(picture));
  auto* label = dynamic_cast<const engine::Label*>(node);
  json_object_set_new(out, "text", label ? jsonText(label->getString()) : json_null());
  json_object_set_new(out, "touchable", json_boolean(touchable(node)));
  json_t* children = json_array();
  for (const auto& child : node->getChildren())
    if (const NodeInfo* c = info(child.get())) json_array_append_new(children, tree(*c));
  json_object_set_new(out, "children", children);
  return out;
}

}  // namespace drive

#pragma once
// The root of a tree the Director runs. Its content size is the visible size at creation.
#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  std::string describe() const override;

 protected:
  Scene() = default;
};

}  // namespace engine

#pragma once

#include "engine/Node.h"

// The two questions every scene's single touch listener asks of its children.
namespace game {

// True when the point, in the node's parent's space, lies in the node's box; false for no node.
inline bool holds(const eng::Node* node, eng::Vec2 pointInParent) {
  return node && node->getBoundingBox().containsPoint(pointInParent);
}

// Where a tap on the middle of a node lands on screen (a key pressed for a button taps there).
inline eng::Vec2 worldCentre(const eng::Node* node) {
  eng::Size size = node->getContentSize();
  return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

}  // namespace game

#pragma once

#include "engine/Node.h"

namespace eng {

// The root of a screen's node tree; as large as the screen.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
};

// A layer filled with one colour; the game's three scene layers are of this kind.
class ColorLayer : public Node {
 public:
  static ColorLayer* create(Color4B color);
  static ColorLayer* create(Color4B color, Size size);
  // Fills the whole screen.
  bool initWithColor(Color4B color);
  bool initWithColor(Color4B color, Size size);
  void draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) override;
  // A class name for the trace ("MainMenuScene"); empty for a plain layer.
  virtual const char* layerClassName() const { return ""; }
};

}  // namespace eng

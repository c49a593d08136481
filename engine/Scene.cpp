/*
 * Sizes a scene to the window and fills layers with one colour. A layer stores its colour, alpha
 * and size through the ordinary node setters; draw() then fills the layer's current size with the
 * colour and opacity it is handed.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
  if (Director* director = Director::current()) setContentSize(director->getWinSize());
  return true;
}

ColorLayer* ColorLayer::create(Color4B color) {
  auto* layer = new (std::nothrow) ColorLayer();
  // The layer is not autoreleased yet, so a failed one is deleted directly; deleting null does
  // nothing.
  if (!layer || !layer->initWithColor(color)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

ColorLayer* ColorLayer::create(Color4B color, Size size) {
  auto* layer = new (std::nothrow) ColorLayer();
  if (!layer || !layer->initWithColor(color, size)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool ColorLayer::initWithColor(Color4B color) {
  Director* director = Director::current();
  return initWithColor(color, director ? director->getWinSize() : Size());
}

bool ColorLayer::initWithColor(Color4B color, Size size) {
  setContentSize(size);
  setColor(Color3B{color.r, color.g, color.b});
  setOpacity(color.a);
  return true;
}

void ColorLayer::draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (opacity == 0) return;
  // The corners go row by row, the y = 0 pair first, not round the edge. Each is transformed by
  // itself, so a rotated layer keeps its shape.
  Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({contentSize_.width, 0}),
                     nodeToWorld.apply({0, contentSize_.height}),
                     nodeToWorld.apply({contentSize_.width, contentSize_.height})};
  renderer.fillQuad(corners, Color4B{color.r, color.g, color.b, opacity});
}

}  // namespace eng

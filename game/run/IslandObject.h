#pragma once

#include <new>

#include "engine/Sprite.h"

namespace game {

// Builds an island object from its image, placed at (0.5 w, heightInWidths × w) of the island and
// scaled to widthShare × w, w being the island image's width. Null when the image cannot be loaded.
template <class T>
T* createIslandObject(eng::Sprite* island, const eng::PictureName& image, float heightInWidths, float widthShare) {
  T* object = new (std::nothrow) T();
  if (!object) return nullptr;
  if (!object->initWithFile(image)) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  float w = island->getContentSize().width;
  object->setPosition(0.5f * w, heightInWidths * w);
  object->setScale(widthShare * w / object->getContentSize().width);
  return object;
}

}  // namespace game

#include "game/widgets/SmallField.h"

#include <new>

namespace game {

SmallField* SmallField::create(eng::Node* parent, const std::string& iconImage, eng::Vec2 position) {
  auto* field = new (std::nothrow) SmallField();
  if (!field) return nullptr;
  if (!eng::autoreleaseIfInitialised(field, parent && field->initWithFile("ButtonUISmall.png"))) return nullptr;
  eng::Size size = field->getContentSize();
  field->setScale(0.2f * parent->getContentSize().height / size.height);
  field->setPosition(position);
  // Without its icon the field is an empty frame; the missing image is logged by the texture cache.
  field->icon = eng::Sprite::create(iconImage);
  if (field->icon) {
    field->icon->setPosition(0.5f * size.width, 0.5f * size.height);
    field->icon->setScale(0.6f * size.height / field->icon->getContentSize().height);
    field->addChild(field->icon, 100);
  }
  return field;
}

}  // namespace game

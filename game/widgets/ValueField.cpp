#include "game/widgets/ValueField.h"

#include <new>

#include "engine/services/Format.h"

namespace game {

ValueField* ValueField::create(eng::Node* parent, eng::Vec2 position, int value) {
  auto* field = new (std::nothrow) ValueField();
  if (!field) return nullptr;
  if (!eng::autoreleaseIfInitialised(field, parent && field->initWithFile("ButtonUIBig.png"))) return nullptr;
  eng::Size size = field->getContentSize();
  field->setScale(0.35f * 0.5f * parent->getContentSize().height / size.height);
  field->setPosition(position);
  field->valueLabel = eng::Label::createWithTTF(eng::formatString("%d", value), "fonts/pixel.ttf", 0.5f * size.height);
  if (!field->valueLabel) return nullptr;
  field->valueLabel->setPosition(0.5f * size.width, 0.5f * size.height);
  // Inside the plate's rim of 2 of its 24 art pixels the number may be drawn a grid step larger.
  field->valueLabel->setRoom(eng::Size(0.85f * size.width, 0.75f * size.height));
  field->addChild(field->valueLabel, 100);
  return field;
}

}  // namespace game

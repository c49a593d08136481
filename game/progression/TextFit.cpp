#include "game/progression/TextFit.h"

#include "engine/Label.h"

namespace game {

namespace {
constexpr float kShrinkStep = 0.9f;
constexpr int kMostSteps = 12;  // never below about a quarter of the size asked for
}  // namespace

void shrinkToFitBox(eng::Label* label) {
  if (!label) return;
  eng::Size box = label->getDimensions();
  if (box.width <= 0 || box.height <= 0) return;
  float fontSize = label->getFontSize();
  for (int step = 0; step < kMostSteps; ++step) {
    eng::Size needed = label->measureText(fontSize, box.width);  // wrapped at the box's width
    if (needed.height <= box.height && needed.width <= box.width) break;
    fontSize *= kShrinkStep;
  }
  label->setFontSize(fontSize);
}

}  // namespace game

#include "game/progression/TextFit.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Renderer.h"

namespace game {

namespace {
constexpr float kShrinkStep = 0.9f;
constexpr int kMostSteps = 12;  // never below about a quarter of the size asked for
}  // namespace

void shrinkToFitBox(eng::Label* label) {
  eng::Director* director = eng::Director::current();
  if (!label || !director) return;
  eng::Size box = label->getDimensions();
  if (box.width <= 0 || box.height <= 0) return;
  eng::TextRequest request;
  request.fontFile = director->getTextureCache().resolve(label->getFontFile());
  request.fontSize = label->getFontSize();
  request.text = label->getString();
  request.dimensions = eng::Size(box.width, 0);  // wrapped at the box's width, as tall as it needs
  for (int step = 0; step < kMostSteps; ++step) {
    eng::Size needed = director->getRenderer().measureText(request);
    if (needed.height <= box.height && needed.width <= box.width) break;
    request.fontSize *= kShrinkStep;
  }
  label->setFontSize(request.fontSize);
}

}  // namespace game

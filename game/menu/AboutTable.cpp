/*
 * Builds the credits panel, slides it in from below and slides it out again. The factory fits the
 * panel to the layer, starts the rise and then adds a heading, a close button and a scrolling list
 * whose rows are counted from the bottom. The list's lines handle their own clicks through the
 * services kept in the panel. removeTable slides the panel back down and ends by taking it out of
 * the tree.
 */
#include "game/menu/AboutTable.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/Action.h"
#include "engine/Label.h"
#include "game/menu/AboutTableButton.h"
#include "game/widgets/PanelLayout.h"
#include "game/menu/WebAddresses.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {
constexpr double kSlideSeconds = 0.5;
constexpr int kRowCount = 11;  // row 11 at the top, row 0 left empty at the bottom
constexpr float kHeadingWidthShare = 0.95f;
// The panel is sized by the layer's height on phone-shaped screens; on screens narrower than 9:16 by
// the height such a screen of this width would have, so that the panel and its close button fit.
constexpr float kTallestAspect = 16.0f / 9.0f;

eng::Label* makeLabel(const std::string& text, float fontSize) {
  return eng::Label::createWithTTF(text, "fonts/pixel.ttf", fontSize);
}
}  // namespace

AboutTable* AboutTable::create(eng::Node* layer, const GameServices& services) {
  if (!layer) return nullptr;
  auto* table = new (std::nothrow) AboutTable();
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, table->initWithFile("BigTable.png"))) return nullptr;
  table->parentLayer = layer;
  eng::Size layerSize = layer->getContentSize();
  // A layer of 1080 by 2400 is treated as 1920 high, which makes the panel 844.8 high; at 1080 by
  // 1800 the real height counts and gives 792.
  const float sizingHeight = std::min(layerSize.height, kTallestAspect * layerSize.width);
  table->setScale(0.44f * sizingHeight / table->getContentSize().height);
  // The start is half a layer height below the bottom edge, so the move up by one full height ends
  // in the middle.
  table->setPosition(0.5f * layerSize.width, -0.5f * layerSize.height);
  table->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, layerSize.height)));
  table->createVisualElements(services);
  return table;
}

void AboutTable::createVisualElements(const GameServices& given) {
  // The lines keep references to the audio player and browser after this call, so these are taken
  // from the panel's own copy of the services.
  services_.emplace(given);
  const GameServices& services = *services_;
  PanelVeil::create(this);
  const float w = getContentSize().width;
  const float h = getContentSize().height;

  closeButton = addPanelHeading(this, "About", 0.85f);

  creditList = eng::ScrollView::create();
  if (!creditList) return;
  const float viewWidth = 0.9f * w;
  const float innerHeight = h / 6 * 11;
  creditList->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  creditList->setContentSize(eng::Size(viewWidth, 0.9f * h));
  creditList->setInnerContainerSize(eng::Size(viewWidth, innerHeight));
  creditList->setBounceEnabled(true);
  creditList->setPosition(0.5f * w, 0.5f * h);
  eng::Node* inner = creditList->getInnerContainer();
  // Twelve rows share the inner height. With h = 600 it is 1100, so rows are 91.7 apart, row 0 is
  // centred at 50 and row 11 at 1058.3, just inside the top.
  auto rowPosition = [&](int row) { return eng::Vec2(0.5f * viewWidth, innerHeight / 22 + row * innerHeight / 12); };
  auto addHeading = [&](const char* text, int row) {
    if (eng::Label* heading = makeLabel(text, viewWidth / 10)) {
      // A heading wider than the list would be cut at its edges: it shrinks to fit instead.
      float width = heading->getContentSize().width;
      if (width > kHeadingWidthShare * viewWidth) heading->setScale(kHeadingWidthShare * viewWidth / width);
      heading->setPosition(rowPosition(row));
      inner->addChild(heading, 0);
    }
  };
  auto addLine = [&](const char* name, int row) {
    if (AboutTableButton* line = AboutTableButton::create(name, services.audio(), services.browser())) {
      line->setScale(0.8f * viewWidth / line->getContentSize().width);
      line->setPosition(rowPosition(row));
      inner->addChild(line, 100);
    }
  };
  addHeading("Developer, designer:", kRowCount);
  addLine(kDeveloperName, kRowCount - 1);
  addHeading("Special thanks:", kRowCount - 2);
  // The first author takes row 8 and each next one a row lower, so eight authors fill the list
  // down to row 1.
  for (int i = 0; i < kCreditLineCount; ++i) addLine(kCreditLines[i].name, 8 - i);
  addChild(creditList, 100);
}

// Without a parent layer the distance is 0: the panel stays in place for the half second and is
// then removed.
void AboutTable::removeTable() {
  float height = parentLayer ? parentLayer->getContentSize().height : 0;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

}  // namespace game

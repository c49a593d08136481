/*
 * Runs the achievements panel and pays out gems for levels gained since the last collection. The
 * rows are built first, their uncollected levels are summed into gemReward, and the bar with the
 * collect button is then made to show that sum. Touches come in through touch, which either starts
 * the closing slide or pays the reward into the caller's balance and the store. Once closing has
 * begun, further touches do nothing until the panel removes itself.
 */
#include "game/progression/AchievementTable.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "game/progression/AchievementButton.h"
#include "game/widgets/PanelLayout.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr double kSlideSeconds = 0.5;
// Rows visible at a time: each row's slot is 0.8 panel heights divided by this.
constexpr float kRowsPerView = 3.5f;


// Clamps before narrowing, so a sum of 2147483650 becomes 2147483647 instead of wrapping to a
// negative number.
int saturatedInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The name check is what makes the static_cast valid: no other kind of node in the list may carry
// AchievementButton::kNodeName. A null list visits nothing.
template <class Visitor>
void forEachRow(eng::ScrollView* list, Visitor visit) {
  if (!list) return;
  for (eng::Node* child : list->getInnerContainer()->getChildren())
    if (child->getName() == AchievementButton::kNodeName) visit(static_cast<AchievementButton*>(child));
}

}  // namespace

AchievementTable::AchievementTable() = default;

AchievementTable* AchievementTable::create(eng::Node* layer) {
  auto* panel = new (std::nothrow) AchievementTable();
  if (!panel) return nullptr;
  if (!eng::autoreleaseIfInitialised(panel, panel->initWithFile("BigTable.png"))) return nullptr;
  panel->parentLayer = layer;

  eng::Size screen = panelLayerSize(layer);
  panel->setScale(panelScale(screen, panel->getContentSize()));
  // Starts one screen height below its resting place: on a screen 720 high it begins at y -360 and
  // the slide brings it to 360, the middle.
  panel->setPosition(0.5f * screen.width, -0.5f * screen.height);
  panel->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, screen.height)));
  panel->createVisualElements();
  return panel;
}

AchievementTable* AchievementTable::open(eng::Node* layer) {
  AchievementTable* panel = create(layer);
  if (panel && layer) layer->addChild(panel, kZOrder);
  return panel;
}

void AchievementTable::createVisualElements() {
  PanelVeil::create(this);
  const eng::Size size = getContentSize();
  const float w = size.width;
  const float h = size.height;

  closeButton = addPanelHeading(this, "Achievements", 0.85f);

  achievementList = eng::ScrollView::create();
  if (achievementList) {
    achievementList->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    achievementList->setContentSize(eng::Size(0.8f * w, 0.88f * h));
    // Twenty slots of 0.8 / 3.5 panel heights, about 0.23 each, make the content some 4.6 panel
    // heights tall, which is what leaves something to scroll.
    achievementList->setInnerContainerSize(eng::Size(0.8f * w, 0.8f * h / kRowsPerView * kAchievementCount));
    achievementList->setBounceEnabled(true);
    achievementList->setPosition(0.5f * w, 0.5f * h);
    addChild(achievementList, 10);
    createRows();
  }

  // This order matters: the sum needs the finished rows, the bar's label prints gemReward, and the
  // button can only be greyed once the bar has made it.
  gemReward = getGemCount();
  createCollectBar();
  // The sum can also fall below zero when a saved level is higher than the one reached; the button
  // is then greyed just as for zero.
  if (gemReward <= 0 && collectButton) collectButton->useButton();
}

void AchievementTable::createRows() {
  const float w = getContentSize().width;
  eng::Size inner = achievementList->getInnerContainerSize();
  eng::Node* container = achievementList->getInnerContainer();
  // Twenty equal slots from the top, index 0 first.
  for (int index = 0; index < kAchievementCount; ++index) {
    // The middle of the slot, measured from the bottom: with an inner height of 2000 each slot is
    // 100, index 0 sits at 1950 and index 19 at 50.
    float y = inner.height - index * inner.height / kAchievementCount - inner.height / (2 * kAchievementCount);
    AchievementButton* row = AchievementButton::create(parentLayer, eng::Vec2(0.5f * inner.width, y), index);
    // A row that could not be made leaves its slot empty without shifting the others. Its levels
    // are missing from the reward, and collect does not mark them as collected.
    if (!row) continue;
    row->setScale(0.8f * w / row->getContentSize().width);
    container->addChild(row, 10);
  }
}

void AchievementTable::createCollectBar() {
  const eng::Size size = getContentSize();
  collectBar = eng::Sprite::create("AchievementCollectButton.png");
  if (!collectBar) return;
  // With the anchor on its top edge and y at 0, the bar hangs directly below the panel's lower
  // edge.
  collectBar->setAnchorPoint(eng::Vec2(0.5f, 1));
  collectBar->setPosition(0.5f * size.width, 0);
  collectBar->setScale(0.8f * size.width / collectBar->getContentSize().width);
  addChild(collectBar, 100);

  const eng::Size bar = collectBar->getContentSize();
  if (eng::Sprite* gemIcon = eng::Sprite::create("Gem.png")) {
    eng::Size icon = gemIcon->getContentSize();
    gemIcon->setScale(0.13f * size.width / icon.width, 0.13f * size.height / icon.height);
    gemIcon->setPosition(0.15f * bar.width, 0.48f * bar.height);
    collectBar->addChild(gemIcon, 200);
  }
  gemRewardLabel = eng::Label::createWithTTF(std::to_string(gemReward), kFont, 0.3f * bar.height);
  if (gemRewardLabel) {
    gemRewardLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
    gemRewardLabel->setPosition(0.25f * bar.width, 0.48f * bar.height);
    collectBar->addChild(gemRewardLabel, 200);
  }
  // Built for the panel like every long button, then fitted into the bar.
  collectButton = ButtonLong::create(this, eng::Vec2(0.69f * bar.width, 0.48f * bar.height), "Collect");
  if (collectButton) {
    eng::Size button = collectButton->getContentSize();
    // Replaces the scale set by create with separate factors, so the button covers 45 percent of
    // the bar both ways whatever its image's proportions.
    collectButton->setScale(0.45f * bar.width / button.width, 0.45f * bar.height / button.height);
    collectBar->addChild(collectButton, 300);
  }
}

// Each row adds its reached level minus its collected one: rows at levels 3 and 1 that were both
// collected at 1 give 2 + 0 = 2 gems.
int AchievementTable::getGemCount() {
  // In 64 bits: a broken reward key could otherwise push the sum past the int range.
  int64_t reward = 0;
  forEachRow(achievementList, [&reward](AchievementButton* row) {
    reward += static_cast<int64_t>(row->achievementLevel) - row->collectedLevel;
  });
  int gems = saturatedInt(reward);
  eng::logLine("Gem value %d", gems);
  return gems;
}

void AchievementTable::removeTable() {
  // A second call would otherwise start another slide on top of the running one.
  if (closing_) return;
  closing_ = true;
  float height = panelLayerSize(parentLayer).height;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

AchievementTable::TouchResult AchievementTable::touch(eng::Vec2 worldLocation, int& gemBalance) {
  if (closing_) return TouchResult::Nothing;
  eng::AudioPlayer& audio = eng::Director::current()->audio();

  if (closeButton && closeButton->getBoundingBox().containsPoint(convertToNodeSpace(worldLocation))) {
    audio.playEffect("Click.wav");
    removeTable();
    return TouchResult::Closed;
  }

  // The button lives in the bar hanging under the panel: test it in the bar's space.
  if (collectBar && collectButton &&
      collectButton->getBoundingBox().containsPoint(collectBar->convertToNodeSpace(worldLocation))) {
    if (!collectButton->canBePressed) {
      audio.playEffect("CANT.wav");
      return TouchResult::Refused;
    }
    collect(gemBalance);
    return TouchResult::Collected;
  }
  return TouchResult::Nothing;
}

// Relies on touch having checked that collectButton exists and can be pressed. gemReward and the
// rows' collectedLevel keep their values here, so the used button is what stops the same reward
// from being paid twice.
void AchievementTable::collect(int& gemBalance) {
  eng::Director* director = eng::Director::current();
  eng::ProgressStore& store = director->store();
  director->audio().playEffect("Click.wav");
  collectButton->useButton();
  gemBalance = saturatedInt(static_cast<int64_t>(gemBalance) + gemReward);
  store.setInteger(storeKey(StoreKey::Gem), gemBalance);
  director->audio().playEffect("Gem.wav");
  if (gemRewardLabel) gemRewardLabel->setString("0");
  // Each row's level is now collected; the gems and the twenty levels are saved together.
  forEachRow(achievementList, [&store](AchievementButton* row) {
    // Saves the level the row was built with, the same one the reward was summed from. Levels
    // gained since then are not marked as collected and stay due for the next panel.
    store.setInteger(achievementRewardKey(row->achievementIndex), row->achievementLevel);
  });
  store.flush();
}

}  // namespace game

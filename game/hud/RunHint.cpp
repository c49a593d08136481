/*
 * Decides from the save whether a help line is due, builds it over the given frame and later fades
 * it out.
 */
#include "game/hud/RunHint.h"

#include <new>

#include "engine/Action.h"
#include "game/hud/InGameText.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

constexpr StoreKey kRunsCounted[] = {StoreKey::PlayedWithKnight, StoreKey::PlayedWithMage, StoreKey::PlayedWithWarrior};
constexpr float kHeightShare = 1.0f / 30;
constexpr float kHeightOfLine = 0.74f;  // under the level number, over the islands ahead

}  // namespace

RunHint* RunHint::createForFirstRun(eng::Node* frame, eng::ProgressStore& store) {
  if (!frame) return nullptr;
  // One nonzero counter is enough to withhold the hint; a missing counter reads as 0, so a new
  // save passes.
  for (StoreKey key : kRunsCounted)
    if (store.getInteger(storeKey(key), 0) != 0) return nullptr;
  auto* hint = new (std::nothrow) RunHint();
  if (!hint) return nullptr;
  if (!eng::autoreleaseIfInitialised(hint, hint->init())) return nullptr;
  const eng::Size size = frame->getContentSize();
  hint->setContentSize(size);
  // With its origin in the corner and the frame's size, the hint shares the frame's coordinates
  // once added there.
  hint->setAnchorPoint(eng::Vec2(0, 0));
  hint->setCascadeOpacityEnabled(true);  // its fade takes the line with it
  hint->label = eng::Label::createWithTTF(kText, "fonts/pixel.ttf", kHeightShare * size.height);
  if (!hint->label) return nullptr;
  hint->label->setOutline(InGameText::kOutline);
  hint->label->setPosition(0.5f * size.width, kHeightOfLine * size.height);
  hint->addChild(hint->label);
  return hint;
}

void RunHint::dismiss() {
  // Stopping first lets a repeated call restart the fade from the current opacity instead of
  // running two sequences side by side.
  stopAllActions();
  runAction(eng::Sequence::make(eng::FadeTo::create(kFadeSeconds, 0), eng::RemoveSelf::create()));
}

}  // namespace game

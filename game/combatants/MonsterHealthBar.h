/*
 * Settles at compile time which DProgressBar the including file gets. When the HUD's header can be
 * found it is passed straight through; otherwise the class below is compiled, a frame sprite with
 * a progress node and a number label as children. There, create builds and places the parts, and
 * updateValue then drives fill and number together.
 */
#pragma once

// The monster's health bar is the HUD's framed bar. Until the HUD's bar is in the tree, a minimal
// bar with the same interface stands in (frame, fill and number only).
#if __has_include("game/hud/DProgressBar.h")
#include "game/hud/DProgressBar.h"
#else
#include <cstdio>
#include <new>

#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/Sprite.h"

namespace game {

class DProgressBar : public eng::Sprite {
 public:
  static constexpr int kHeroHealth = 1;
  static constexpr int kHeroMana = 2;
  static constexpr int kRunTime = 3;
  static constexpr int kMonsterHealth = 4;

  static DProgressBar* create(eng::Node* reference, int kind, float maximum, float value, eng::Vec2 position) {
    auto* bar = new (std::nothrow) DProgressBar();
    if (!bar) return nullptr;
    if (!reference || !bar->initWithFile("BarFrame.png")) {
      delete bar;
      return nullptr;
    }
    // Up to here a failure has to delete the bar by hand; from here on the release pool owns it,
    // so the later early return just leaves.
    bar->autorelease();
    bar->barKind = kind;
    const eng::Size frame = bar->getContentSize();
    // A monster's bar is five times as tall as the others: with a reference 200 high and a frame
    // 20 high, 0.06 * 5 * 200 / 20 gives scale 3.
    bar->setScale(0.06f * (kind == kMonsterHealth ? 5 : 1) * reference->getContentSize().height / frame.height);
    bar->setPosition(position);
    eng::Sprite* fill = eng::Sprite::create(bar->getFillImageName());
    if (!fill) return nullptr;
    bar->fillBar = eng::ProgressNode::create(fill);
    bar->fillBar->setType(eng::ProgressNode::Type::Bar);
    bar->fillBar->setPosition(frame.width / 2, frame.height / 2);
    bar->addChild(bar->fillBar, 100);
    bar->valueLabel = eng::Label::createWithTTF("", "fonts/pixel.ttf", frame.height);
    bar->valueLabel->setPosition(frame.width / 2, frame.height / 2);
    bar->addChild(bar->valueLabel, 200);
    bar->updateValue(value, maximum);
    return bar;
  }
  void updateValue(float value, float maximum) {
    char text[32];
    // The cast drops the fraction, so 19.9 reads 19. Monster turns health below 1 into 0 before
    // calling, so a living monster does not show 0.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    valueLabel->setString(text);
    fillBar->setPercentage(value / maximum * 100);
  }
  const char* getFillImageName() const {
    return barKind == kHeroMana ? "ManaBarFill.png" : barKind == kRunTime ? "TimeFill.png" : "HealthBarFill.png";
  }

  int barKind = kHeroHealth;
  eng::ProgressNode* fillBar = nullptr;
  eng::Label* valueLabel = nullptr;
};

}  // namespace game
#endif

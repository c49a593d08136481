#pragma once

#include <string>

#include "engine/Renderer.h"
#include "engine/Types.h"

namespace app {

// The desktop's own "advertisement": a card over the game for a few seconds, closed early by a tap
// on it. It lives outside the scene graph, so the game's logic and touches elsewhere go on as if
// nothing were shown.
class AdCard {
 public:
  static constexpr double kShowSeconds = 3.0;

  AdCard(eng::Renderer& renderer, std::string fontPath);
  ~AdCard();
  AdCard(const AdCard&) = delete;
  AdCard& operator=(const AdCard&) = delete;

  void show(bool rewarded);
  void hide();
  bool isShown() const { return remainingSeconds_ > 0; }
  void update(double dt);
  // True (and the card closes) when the point, in screen pixels, is on the card.
  bool takesTouch(eng::Vec2 screenPoint, eng::Size screen);
  void draw(eng::Size screen);

  static eng::Rect cardRect(eng::Size screen);

 private:
  void dropTexts();

  eng::Renderer& renderer_;
  std::string fontPath_;
  double remainingSeconds_ = 0;
  bool rewarded_ = false;
  float textHeight_ = 0;  // the size the texts were rendered at
  eng::TextBlock title_;
  eng::TextBlock hint_;
};

}  // namespace app

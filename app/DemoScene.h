#pragma once

#include "engine/Scene.h"
#include "engine/Types.h"

namespace eng {
class Label;
}

namespace app {

// A small scene that shows every piece of the engine on the desktop backend: sprites (scaled,
// rotated, tinted, faded, a child behind its parent), labels in boxes and alignments, a bar and a
// radial progress node, actions in a sequence, a frame animation, and a scroll view of buttons.
// A tap anywhere plays "Click.wav". Everything is placed in fractions of the screen.
class DemoScene : public eng::ColorLayer {
 public:
  static constexpr eng::Color4B kBackground{33, 30, 39, 255};
  // A flat square whose colour a screenshot can be checked against.
  static constexpr eng::Vec2 kMarkerCentre{0.12f, 0.86f};  // fractions of the screen
  static constexpr float kMarkerSide = 0.1f;                // fraction of the screen's width
  static constexpr eng::Color3B kMarkerColor{255, 127, 0};

  static eng::Scene* createScene();
  static DemoScene* create();
  bool init() override;
  const char* layerClassName() const override { return "DemoScene"; }

  eng::Label* statusLabel() const { return status_; }

 private:
  void addSprites(eng::Size screen);
  void addLabels(eng::Size screen);
  void addProgress(eng::Size screen);
  void addActions(eng::Size screen);
  void addButtonList(eng::Size screen);
  void showStatus(const std::string& text);

  eng::Label* status_ = nullptr;
};

}  // namespace app

#pragma once

#include <array>

#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

class ButtonLong;
class HeroChangeScreenSkill;
class HeroSkillTable;

// The hero panel of the hub: the three heroes to pick from, the picked hero's four skills (each
// opening an information panel) and "Select", which stores the pick and closes the panel. It listens
// to no touches: the hub routes every touch to touch() while the panel is open.
class HeroChangeScreen : public eng::Sprite {
 public:
  // Rises from below the layer's screen; not yet added to the layer.
  static HeroChangeScreen* create(eng::Node* layer, const GameServices& services);
  void createInitialElements();
  // Tints the picked hero's frame and shows its skills.
  void changeSelectedHero();
  // Slides down out of the screen and removes itself.
  void removeTable();

  // What a touch on the open panel did.
  enum class TouchResult {
    Nothing,
    Selected,         // "Select": the pick is stored and the panel is on its way out
    HeroPicked,       // selectedHero changed (nothing stored yet)
    SkillInfoOpened,  // skillInfoPanel was added to the layer over this panel
    SkillInfoClosed,  // the information panel's close button
  };
  // One touch (world coordinates). While the information panel is open only its close button
  // answers. Every control it handles plays the click.
  TouchResult touch(eng::Vec2 worldLocation);

  static constexpr eng::Color3B kPickedTint{255, 255, 0};
  static constexpr eng::Color3B kOtherTint{255, 255, 255};
  static constexpr int kSkillInfoZ = 920;

  eng::Sprite* knightFrame = nullptr;
  eng::Sprite* mageFrame = nullptr;
  eng::Sprite* warriorFrame = nullptr;
  std::array<HeroChangeScreenSkill*, 4> skillIcons{};
  ButtonLong* selectButton = nullptr;
  int selectedHero = 1;
  eng::Node* layer = nullptr;
  // The information panel while it is open (it removes itself once it has slid away).
  HeroSkillTable* skillInfoPanel = nullptr;
  bool skillInfoOpen = false;

  explicit HeroChangeScreen(const GameServices& services) : services_(services) {}

 private:
  void click() const { services_.audio().playEffect("Click.wav"); }
  bool closing_ = false;
  GameServices services_;
};

}  // namespace game

#pragma once

#include <string>

#include "engine/Services.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"
#include "game/widgets/ButtonLong.h"

namespace eng {
class Label;
}

namespace game {

// The hub's daily curse panel: the day's modifier (picture, name, description), the time left until
// local midnight, and "Change", which re-rolls the modifier once per opening while a rewarded ad is
// ready. The hub owns the only touch listener and hands the panel its touches through touch().
class CurseTable : public eng::Sprite {
 public:
  static constexpr int kZOrder = 910;

  // What a touch on the open panel did, for the hub to follow up.
  enum class TouchResult {
    Nothing,  // missed both buttons, or "Change" while grey
    Closed,   // the panel is sliding away: make "Crawl" pressable, forget the panel
    Changed,  // a new modifier is stored and shown: the hub takes `curseId` as its own
  };

  // The day's modifier, settled when a hub is built: the stored one when it was rolled on today's
  // day of the month, a fresh roll otherwise; logged, and both curse keys written with one flush.
  static int settleDailyCurse(const GameServices& services);
  // One draw: 1..30.
  static int rollCurseId(const GameServices& services);
  // "%d:%d:%d" hours, minutes and seconds left until the next local midnight, no leading zeros.
  static std::string timeLeftText(const eng::LocalTime& now);

  // The panel for the hub `layer` showing `curseId`, already sliding in and counting down; not yet
  // added to a parent. Null when the panel image cannot be loaded.
  static CurseTable* create(eng::Node* layer, int curseId, const GameServices& services);
  // The hub's opening in one call, after its own click and "Crawl" greying: creates the panel, greys
  // "Change" when no rewarded ad is ready, and adds it to `layer` at kZOrder. Null as create.
  static CurseTable* open(eng::Node* layer, int curseId, const GameServices& services);

  void createVisualElements();
  void changeCurse(int newCurseId);
  void setTime();
  const std::string& getCurseName() const;
  const std::string& getCurseDescription() const;
  void removeTable();

  // A touch (world coordinates) while the panel is open: close, or re-roll through "Change".
  TouchResult touch(eng::Vec2 worldLocation);
  // "Change" stays usable only while a rewarded ad is ready when the panel opens.
  void greyChangeUnlessAdReady();

  eng::Sprite* closeButton = nullptr;
  ButtonLong* changeButton = nullptr;
  int curseId = 0;
  eng::Label* timeLabel = nullptr;
  eng::Label* descriptionLabel = nullptr;
  eng::Label* nameLabel = nullptr;
  eng::Sprite* curseImage = nullptr;
  eng::Node* parentLayer = nullptr;  // not owned

 public:
  explicit CurseTable(const GameServices& services) : services_(services) {}

 private:
  void showCurseImage();
  // The countdown's timer: refreshes it, every 0.1 s but for the refreshes that would show the same.
  void countdownTick();
  // (Re)schedules that timer every `ticks` 0.1 s steps.
  void scheduleCountdown(int ticks);
  // Sets a text at its own font size, made smaller where it would not fit its box.
  static void showText(eng::Label* label, const std::string& text, float fontSize);

  eng::Sprite* pictureFrame_ = nullptr;
  float nameFontSize_ = 0;
  float descriptionFontSize_ = 0;
  bool closing_ = false;
  int countdownTicks_ = 1;  // the countdown timer's interval, in 0.1 s steps
  GameServices services_;
};

}  // namespace game

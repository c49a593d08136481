#pragma once

#include "engine/Sprite.h"
#include "game/shell/GameServices.h"
#include "game/widgets/ButtonLong.h"

namespace eng {
class Label;
class ScrollView;
}  // namespace eng

namespace game {

// The hub's achievements panel: a scrolling list of the twenty achievement rows and, hanging under
// the panel, the gems earned since the last collection with one "Collect" button. The hub owns the
// only touch listener and hands the panel its touches through touch().
class AchievementTable : public eng::Sprite {
 public:
  static constexpr int kZOrder = 910;

  // What a touch on the open panel did, for the hub to follow up.
  enum class TouchResult {
    Nothing,    // missed both buttons
    Closed,     // the panel is sliding away: make "Crawl" pressable, forget the panel
    Collected,  // the gems are added to the balance passed in and saved: show the new balance
    Refused,    // "Collect" was grey ("CANT.wav" played)
  };

  // The panel for the hub `layer`, already sliding in; not yet added to a parent. Null when the
  // panel image cannot be loaded.
  static AchievementTable* create(eng::Node* layer, const GameServices& services);
  // The hub's opening in one call, after its own click and "Crawl" greying: creates the panel and
  // adds it to `layer` at kZOrder. Null as create.
  static AchievementTable* open(eng::Node* layer, const GameServices& services);

  void createVisualElements();
  // The reward rule over the rows: the levels reached and not yet collected. Logged.
  int getGemCount();
  void removeTable();

  // A touch (world coordinates) while the panel is open. `gemBalance` is the hub's gem balance;
  // on Collected it holds the new balance, which is already written to the store.
  TouchResult touch(eng::Vec2 worldLocation, int& gemBalance);

  eng::Sprite* closeButton = nullptr;
  eng::Sprite* collectBar = nullptr;
  eng::ScrollView* achievementList = nullptr;
  ButtonLong* collectButton = nullptr;
  int gemReward = 0;
  eng::Label* gemRewardLabel = nullptr;
  eng::Node* parentLayer = nullptr;  // not owned

 public:
  explicit AchievementTable(const GameServices& services) : services_(services) {}

 private:
  void createRows();
  void createCollectBar();
  void collect(int& gemBalance);

  bool closing_ = false;
  GameServices services_;
};

}  // namespace game

/*
 * Brings the game up on the current director and stops or restarts its animation as the app leaves
 * and returns. Ads and display settings are in place before the menu scene runs. Without a
 * director, launch reports false and the background hooks do nothing.
 */
#include "game/shell/AppDelegate.h"

#include "engine/Director.h"
#include "game/menu/MainMenuScene.h"
#include "game/widgets/GameFont.h"

namespace game {

namespace {
// The ad networks are initialised in this order, then the mediator.
constexpr const char* kAdNetworks[] = {"AdColony", "InMobi", "Appnext"};
}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
  eng::Director* director = eng::Director::current();
  if (!director) return false;
  for (const char* network : kAdNetworks) director->ads().initialiseAdapter(network);
  director->ads().initialiseMediator();
  director->setDisplayStats(false);
  // The interval is in seconds: 1.0 / 60.0 is about 16.7 ms a frame.
  director->setAnimationInterval(1.0 / 60.0);
  director->setTextPixelGrid(kGameFontGrid);
  director->runWithScene(MainMenuScene::createScene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  if (eng::Director* director = eng::Director::current()) director->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  if (eng::Director* director = eng::Director::current()) director->startAnimation();
}

}  // namespace game

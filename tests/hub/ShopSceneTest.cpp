/*
 * Runs the whole hub scene on the headless engine and plays it through real taps and keys:
 * entering it from the menu, its layout, its ways out and its curse and achievements panels. Most
 * tests build the hub with chosen store values, tap a control, let the slide or transition pass
 * and then compare the hub's fields with the store and the sounds. Opening a panel greys the crawl
 * button and silences the other controls until that panel is closed. Sounds pile up between reads,
 * so a test takes them before the step it wants to hear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ShopSceneTestSupport.h"
#include "engine/services/Format.h"
#include "game/hub/PickableLabel.h"
#include "game/hub/TileShop.h"
#include "game/hud/MoneyLabel.h"
#include "game/menu/MainMenuScene.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"

using namespace game;

TEST(ShopSceneTest, FromAFreshStoreTheMenuLeadsToAHubWithNothingYetAndTodaysCurse) {
  // The runtime is built directly because the hub fixture stores a selected hero in advance, and
  // here the menu has to write that value itself.
  GameRuntime rt;  // every key unset
  // Queued before the hub exists, since the day's curse is drawn on entering it.
  rt.random.push({41});
  rt.director().runWithScene(MainMenuScene::createScene());
  rt.frames(1);
  EXPECT_EQ(rt.store.getInteger(storeKey(StoreKey::SelectedHero), 0), 1);
  auto* menu = dynamic_cast<MainMenuScene*>(rt.director().getRunningScene()->getChildren()[0]);
  rt.tapNode(menu->playButton);
  // One second outlasts the scene transition, after which the hub is the first child of the
  // running scene.
  rt.advance(1.0);
  ASSERT_FALSE(rt.director().isTransitioning());
  auto* hub = dynamic_cast<ShopScene*>(rt.director().getRunningScene()->getChildren()[0]);
  ASSERT_NE(hub, nullptr);

  EXPECT_EQ(hub->coinBalance, 0);
  EXPECT_EQ(hub->coinCounter->amountLabel->getString(), "0");
  EXPECT_EQ(hub->gemBalance(), 0);
  EXPECT_EQ(hub->gemCounter->countLabel->getString(), "0");
  EXPECT_EQ(hub->bestLabel->getString(), "Best: 0");
  EXPECT_EQ(hub->selectedHero, 1);
  // 41 % 30 + 1, rolled on the 23rd at 10 o'clock, both keys under one flush.
  EXPECT_EQ(hub->curseId, 12);
  EXPECT_EQ(rt.store.getInteger(storeKey(StoreKey::CurseID), 0), 12);
  EXPECT_EQ(rt.store.getInteger(storeKey(StoreKey::CurseDay), 0), 23);
  // The last flush holds exactly these two keys, so the day and the curse cannot be saved one
  // without the other.
  EXPECT_EQ(rt.store.flushes().back(),
            (eng::MemoryProgressStore::KeySet{storeKey(StoreKey::CurseDay), storeKey(StoreKey::CurseID)}));
  EXPECT_EQ(rt.log.lines().back(), "CURSE: day: 23, ID: 12, Hours: 10");
}

TEST(ShopSceneTest, ShowsTheStoredBalancesAndBestLevel) {
  // The stored curse day is 23, the same day the runtime's clock shows in the test above. That
  // keeps the stored curse 7 in force instead of a new roll.
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::Money), 1234},
                                      {storeKey(StoreKey::Gem), 56},
                                      {storeKey(StoreKey::Highscore), 789},
                                      {storeKey(StoreKey::CurseDay), 23},
                                      {storeKey(StoreKey::CurseID), 7}}));
  ShopScene* hub = f.hub();
  EXPECT_EQ(hub->coinCounter->amountLabel->getString(), "1234");
  EXPECT_EQ(hub->gemCounter->counterValue, 56);
  EXPECT_EQ(hub->gemCounter->countLabel->getString(), "56");
  EXPECT_EQ(hub->bestLabel->getString(), "Best: 789");
  EXPECT_EQ(hub->bestLabel->getOpacity(), 150);
  EXPECT_EQ(hub->curseId, 7);  // rolled earlier today
}

TEST(ShopSceneTest, LaysOutItsControlsInFractionsOfTheScreen) {
  // A 9:16 phone, a wide screen and one narrower than 9:16, so that both limits on the sizes come
  // into play.
  for (eng::Size screen : {eng::Size(540, 960), eng::Size(1280, 720), eng::Size(720, 1600)}) {
    SCOPED_TRACE(eng::formatString("%gx%g", screen.width, screen.height));
    eng::HeadlessRuntime::Options options = HubFixture::defaultOptions();
    // The screen size has to be in the options before the fixture builds its runtime, because the
    // hub is laid out during construction.
    options.screen = screen;
    HubFixture f(options);
    ShopScene* hub = f.hub();
    const float w = screen.width, h = screen.height;
    // A failed ASSERT_NE returns from this lambda alone, so a missing node skips its own two
    // position checks and the remaining controls are still tested.
    auto expectAt = [](const eng::Node* node, float x, float y) {
      ASSERT_NE(node, nullptr);
      EXPECT_NEAR(node->getPositionX(), x, 0.01f);
      EXPECT_NEAR(node->getPositionY(), y, 0.01f);
    };
    expectAt(hub->gemCounter, 0.15f * w, 0.96f * h);
    expectAt(hub->crawlButton, 0.5f * w, 0.15f * h);
    expectAt(hub->homeButton, 0.9f * w, 0.88f * h);
    expectAt(hub->bestLabel, 0.5f * w, 0.825f * h);
    expectAt(hub->shopTile, 0.5f * w, 0.65f * h);
    expectAt(hub->achievementsTile, 0.8f * w, 0.475f * h);
    expectAt(hub->heroesTile, 0.5f * w, 0.475f * h);
    expectAt(hub->curseTile, 0.2f * w, 0.475f * h);
    EXPECT_NEAR(hub->crawlButton->getBoundingBox().size.height, 0.065f * h, 0.01f);
    // Sized as on a 9:16 phone; a wider or a narrower screen sizes them by its shorter side.
    EXPECT_NEAR(hub->shopTile->getBoundingBox().size.width, 0.25f * std::min(w, h * 9 / 16), 0.01f);
    // At 1280 by 720 the height decides: the tile is 0.25 of 405, about 101 wide, and the counter
    // 0.048 of 720, about 35 high. At 720 by 1600 the width decides: the tile is 180 wide and the
    // counter 0.048 of 1280, about 61 high.
    EXPECT_NEAR(hub->gemCounter->getBoundingBox().size.height, 0.048f * std::min(h, w * 16 / 9), 0.01f);
    const eng::Rect screenRect(0, 0, w, h);
    std::vector<eng::Node*> tiles{hub->shopTile, hub->achievementsTile, hub->heroesTile, hub->curseTile};
    // Starting j after i compares each pair once and no tile with itself. The tiles are siblings,
    // so their boxes share one coordinate system.
    for (size_t i = 0; i < tiles.size(); ++i)
      for (size_t j = i + 1; j < tiles.size(); ++j)
        EXPECT_FALSE(tiles[i]->getBoundingBox().intersects(tiles[j]->getBoundingBox())) << i << " " << j;
    for (eng::Node* node : std::vector<eng::Node*>{hub->gemCounter, hub->homeButton, hub->shopTile}) {
      // With the lowest and the highest corner both on screen, the whole box is on screen.
      eng::Rect box = node->getBoundingBox();
      EXPECT_TRUE(screenRect.containsPoint(box.origin) &&
                  screenRect.containsPoint(eng::Vec2(box.maxX(), box.maxY())));
    }
    EXPECT_FALSE(hub->shopTile->getBoundingBox().intersects(hub->bestLabel->getBoundingBox()));
    // Below the 910 the panels use, so an open panel is drawn over the coin counter.
    EXPECT_EQ(hub->coinCounter->getLocalZOrder(), 900);
  }
}

TEST(ShopSceneTest, CrawlStartsARunAndHomeReturnsToTheMenuWithAClick) {
  {
    HubFixture f;
    // Removes the sounds of entering the hub, so the first one left is the button's click.
    f.takeSounds();
    f.rt.tapNode(f.hub()->crawlButton);
    // Just the first sound is compared, because the scene being entered may add its own after the
    // click.
    EXPECT_EQ(f.takeSounds().front(), "sound Click.wav");
    // The next scene already counts as the running one while the transition is still under way.
    EXPECT_EQ(f.runningLayer(), "GameScene");
    EXPECT_TRUE(f.rt.director().isTransitioning());
    f.rt.advance(1.0);
    EXPECT_FALSE(f.rt.director().isTransitioning());
  }
  {
    // A fresh hub, since the first one was left when the run started.
    HubFixture f;
    f.takeSounds();
    f.rt.tapNode(f.hub()->homeButton);
    EXPECT_EQ(f.takeSounds().front(), "sound Click.wav");
    EXPECT_EQ(f.runningLayer(), "MainMenuScene");
    f.rt.advance(1.0);
    EXPECT_FALSE(f.rt.director().isTransitioning());
  }
}

TEST(ShopSceneTest, CursePanelOpensGreysCrawlAndClosesThroughItsCloseButton) {
  HubFixture f;
  ShopScene* hub = f.hub();
  f.takeSounds();
  f.tapAndSettle(hub->curseTile);
  EXPECT_EQ(f.takeSounds(), kClickOnly);
  ASSERT_TRUE(hub->cursePanelOpen);
  ASSERT_NE(hub->cursePanel, nullptr);
  EXPECT_EQ(hub->cursePanel->getLocalZOrder(), 910);
  // The panel is opened with the hub's current curse and shows the same one.
  EXPECT_EQ(hub->cursePanel->curseId, hub->curseId);
  EXPECT_FALSE(hub->crawlButton->canBePressed);

  // Kept aside because the hub clears its own pointer on closing, and the last check still needs
  // the address.
  CurseTable* panel = hub->cursePanel;
  f.rt.tapNode(panel->closeButton);
  EXPECT_EQ(f.takeSounds(), kClickOnly);
  // The hub forgets the panel and frees the crawl button with the tap itself, before the slide out
  // has run.
  EXPECT_FALSE(hub->cursePanelOpen);
  EXPECT_EQ(hub->cursePanel, nullptr);
  EXPECT_TRUE(hub->crawlButton->canBePressed);
  f.rt.advance(0.5);
  // After the slide the panel may be gone, so the old pointer is compared as an address and not
  // followed.
  for (eng::Node* child : hub->getChildren()) EXPECT_NE(child, static_cast<eng::Node*>(panel));
}

TEST(ShopSceneTest, ChangingTheCurseBecomesTheHubsCurse) {
  HubFixture f;
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->curseTile);
  ASSERT_TRUE(hub->cursePanel->changeButton->canBePressed);  // an ad is ready
  // Queued after the hub was entered, so it feeds the change and not the roll made on entry. 88
  // leaves 28 when divided by 30, which makes curse 29.
  f.rt.random.push({88});
  f.rt.tapNode(hub->cursePanel->changeButton);
  // The change has to reach both the hub's field and the store.
  EXPECT_EQ(hub->curseId, 88 % 30 + 1);
  EXPECT_EQ(f.stored(StoreKey::CurseID), 88 % 30 + 1);
}

TEST(ShopSceneTest, AchievementsPanelCollectsIntoTheHubsGemBalance) {
  // Bats at level 3 (300 kills) with 1 collected: a reward of 2 gems.
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::Gem), 5},
                                      {storeKey(StoreKey::BatsKilled), 300},
                                      {achievementRewardKey(0), 1}}));
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->achievementsTile);
  ASSERT_TRUE(hub->achievementsPanelOpen);
  EXPECT_FALSE(hub->crawlButton->canBePressed);
  AchievementTable* panel = hub->achievementsPanel;
  // Level 3 less the 1 already collected leaves 2 gems.
  EXPECT_EQ(panel->gemReward, 2);
  f.takeSounds();
  f.rt.tapNode(panel->collectButton);
  EXPECT_EQ(f.takeSounds(), (std::vector<std::string>{"sound Click.wav", "sound Gem.wav"}));
  // 5 gems owned plus 2 collected, and the field, the counter and the store must all show 7.
  EXPECT_EQ(hub->gemBalance(), 7);
  EXPECT_EQ(hub->gemCounter->countLabel->getString(), "7");
  EXPECT_EQ(f.stored(StoreKey::Gem), 7);
  // This grey button answers with a refusal sound, unlike the shop's grey upgrade button, and pays
  // nothing a second time.
  f.rt.tapNode(panel->collectButton);  // grey now
  EXPECT_EQ(f.takeSounds(), std::vector<std::string>{"sound CANT.wav"});
  EXPECT_EQ(hub->gemBalance(), 7);

  f.rt.tapNode(panel->closeButton);
  EXPECT_FALSE(hub->achievementsPanelOpen);
  EXPECT_TRUE(hub->crawlButton->canBePressed);
}

TEST(ShopSceneTest, WhileAPanelIsOpenTilesCrawlAndHomeDoNothing) {
  struct Opener {
    const char* name;
    TileShop* ShopScene::*tile;
  };
  // Each opener gets its own hub, so a panel left open by one cannot affect the next.
  for (Opener opener : {Opener{"curse", &ShopScene::curseTile}, Opener{"achievements", &ShopScene::achievementsTile}}) {
    SCOPED_TRACE(opener.name);
    HubFixture f;
    ShopScene* hub = f.hub();
    f.tapAndSettle(hub->*opener.tile);
    ASSERT_TRUE(hub->anyPanelOpen());
    const size_t children = hub->getChildrenCount();
    f.takeSounds();
    // The tile that opened the panel is tapped as well: it must neither open a second panel nor
    // close the first.
    for (eng::Node* node : std::vector<eng::Node*>{hub->crawlButton, hub->homeButton, hub->shopTile, hub->heroesTile,
                                                   hub->curseTile, hub->achievementsTile}) {
      f.rt.tapNode(node);
      // Neither a click nor a transition may follow, so the check is made after each tap and names
      // the control by its place in the loop.
      EXPECT_TRUE(f.takeSounds().empty());
      EXPECT_FALSE(f.rt.director().isTransitioning());
    }
    EXPECT_EQ(hub->getChildrenCount(), children);  // no second panel
    EXPECT_EQ(f.runningLayer(), "ShopScene");
    // The blocked taps must not have given the crawl button back.
    EXPECT_FALSE(hub->crawlButton->canBePressed);
  }
}

TEST(ShopSceneTest, ReturnPressesCrawlOnlyWithNoPanelOpenAndEscapeClosesThePanel) {
  {
    HubFixture f;
    ShopScene* hub = f.hub();
    f.tapAndSettle(hub->curseTile);
    f.takeSounds();
    // With a panel open the key does nothing, just as a tap on the greyed crawl button would.
    f.rt.key(eng::KeyCode::Return);
    EXPECT_TRUE(f.takeSounds().empty());
    EXPECT_EQ(f.runningLayer(), "ShopScene");
    f.rt.key(eng::KeyCode::Escape);
    EXPECT_EQ(f.takeSounds(), kClickOnly);
    EXPECT_FALSE(hub->cursePanelOpen);
    EXPECT_TRUE(hub->crawlButton->canBePressed);
    // The curse panel must be out of the way before the next tile is tapped.
    f.rt.advance(0.5);
    f.tapAndSettle(hub->achievementsTile);
    f.rt.key(eng::KeyCode::Escape);
    EXPECT_FALSE(hub->achievementsPanelOpen);
    f.rt.advance(0.5);
    f.rt.key(eng::KeyCode::Escape);  // nothing open: nothing happens
    // With both panels closed again, the key starts a run the way the crawl button does.
    f.rt.key(eng::KeyCode::Return);
    EXPECT_EQ(f.runningLayer(), "GameScene");
  }
}

/*
 * Tests the main menu on a headless engine: repair of the stored hero, music, layout, links, the
 * fade to the hub and the about panel. MenuFixture starts the menu and runs one frame; tests then
 * tap nodes or press keys and read what the recording audio, browser and store fakes collected.
 * Sounds and addresses are taken and cleared together, so each check sees just what happened since
 * the last one. The music starts with the menu, so tests that compare clicks first discard those
 * events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Label.h"
#include "game/menu/AboutTable.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/menu/WebAddresses.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"

using namespace game;

namespace {

// The store key under which the tests plant the hero and look for its repaired value.
const std::string& heroKey() { return storeKey(StoreKey::SelectedHero); }

// A menu running on the headless engine, with the fade-in of nothing: the first scene starts at once.
struct MenuFixture {
  // The options, stored values included, go to the runtime before the menu is created, so the menu
  // meets them as it would meet an existing save.
  explicit MenuFixture(eng::HeadlessRuntime::Options options = gameRuntimeOptions()) : rt(options) {
    rt.director().runWithScene(MainMenuScene::createScene());
    rt.frames(1);
  }
  // Null when the running scene is empty or its first child is another layer, as after the change
  // to the hub.
  MainMenuScene* menu() {
    eng::Scene* scene = rt.director().getRunningScene();
    return scene->getChildrenCount() ? dynamic_cast<MainMenuScene*>(scene->getChildren()[0]) : nullptr;
  }
  // Names the first child of the running scene, or gives an empty string when there is no scene,
  // no child or no colour layer. During a fade it already names the incoming layer.
  std::string runningLayer() {
    eng::Scene* scene = rt.director().getRunningScene();
    if (!scene || !scene->getChildrenCount()) return "";
    auto* layer = dynamic_cast<eng::ColorLayer*>(scene->getChildren()[0]);
    return layer ? layer->layerClassName() : "";
  }
  // Events recorded since the last call.
  std::vector<std::string> takeSounds() {
    std::vector<std::string> events = rt.audio.events();
    rt.audio.clear();
    return events;
  }
  std::vector<std::string> takeUrls() {
    std::vector<std::string> events = rt.browser.events();
    rt.browser.clear();
    return events;
  }
  // The half second lets the panel finish sliding in, so that later taps land on its final place.
  void openAbout() {
    rt.tapNode(menu()->infoButton);
    rt.advance(0.5);
  }
  GameRuntime rt;
};

// With set false the key stays absent and the number is ignored, which is a different case from a
// stored 0.
eng::HeadlessRuntime::Options withHero(int stored, bool set = true) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  if (set) options.storeValues[heroKey()] = stored;
  return options;
}

// Compared with the whole list of events, so a match means one click and no other sound.
const std::vector<std::string> kClick{"sound Click.wav"};

}  // namespace

TEST(MainMenuSceneTest, RepairsTheStoredHeroBeforeAnyoneReadsIt) {
  struct Case {
    bool stored;
    int value;
    int expected;
    size_t flushes;
  };
  // Heroes 1 to 3 are kept without a flush; an absent key, 0, 4 and -7 all become 1 with a single
  // flush. A stored 4 is the first value past the upper end.
  for (Case c : {Case{false, 0, 1, 1}, Case{true, 0, 1, 1}, Case{true, 1, 1, 0}, Case{true, 2, 2, 0},
                 Case{true, 3, 3, 0}, Case{true, 4, 1, 1}, Case{true, -7, 1, 1}}) {
    SCOPED_TRACE("stored " + std::to_string(c.value));
    MenuFixture f(withHero(c.value, c.stored));
    EXPECT_EQ(f.rt.store.values().at(heroKey()), c.expected);
    EXPECT_EQ(f.rt.store.flushCount(), c.flushes);
    // A repair must not leave its write pending until some later flush.
    EXPECT_TRUE(f.rt.store.keysSetSinceFlush().empty());
  }
}

// While the store cannot save, the first screen says so in one line; otherwise it says nothing.
TEST(MainMenuSceneTest, SaysWhenProgressCannotBeSaved) {
  for (bool saving : {true, false}) {
    SCOPED_TRACE(saving ? "saving" : "not saving");
    GameRuntime rt;
    // Set before the menu is created, so that a save made while it is being built already fails.
    rt.store.setFlushFails(!saving);
    rt.director().runWithScene(MainMenuScene::createScene());
    rt.frames(1);
    eng::Scene* scene = rt.director().getRunningScene();
    ASSERT_TRUE(scene && scene->getChildrenCount());
    int notices = 0;
    // Counts the notices instead of stopping at the first, so a doubled one fails as well.
    for (eng::Node* child : scene->getChildren()[0]->getChildren())
      if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == "Progress cannot be saved now")
        ++notices;
    EXPECT_EQ(notices, saving ? 0 : 1);
  }
}

TEST(MainMenuSceneTest, StartsTheMusicLoopingAtOneHundredthOfFullVolume) {
  MenuFixture f;
  EXPECT_EQ(f.takeSounds(), (std::vector<std::string>{"music Music.mp3 loop", "volume 0.01"}));
}

TEST(MainMenuSceneTest, ShowsTheTitleAndTheEdgeButtonsTopToBottom) {
  MenuFixture f;
  MainMenuScene* menu = f.menu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> texts;
  for (eng::Node* child : menu->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->getString());
  // Direct children only: labels inside buttons are not counted. The notice about saving would be
  // a third label here.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Tarnwold");
  EXPECT_FALSE(texts[1].empty());

  ASSERT_NE(menu->playButton, nullptr);
  const float H = f.rt.screen().height;
  EXPECT_NEAR(menu->playButton->getBoundingBox().size.height, 0.065f * H, 0.01f);
  std::vector<ButtonAttached*> column{menu->infoButton, menu->twitterButton, menu->facebookButton, menu->rateButton};
  // Starting at the full height makes the first button's middle lie below the top edge; each next
  // one must then lie lower than the one before, since y grows upwards.
  float previousY = H;
  for (ButtonAttached* button : column) {
    ASSERT_NE(button, nullptr);
    eng::Rect box = button->getBoundingBox();
    // The left side touches the screen edge, whatever the button's width.
    EXPECT_NEAR(box.minX(), 0, 0.001f);
    EXPECT_NEAR(box.size.height, 0.066f * H, 0.01f);
    EXPECT_LT(box.midY(), previousY);
    previousY = box.midY();
  }
}

TEST(MainMenuSceneTest, EdgeLinksClickAndOpenTheirPagesWithoutLeavingTheMenu) {
  MenuFixture f;
  f.takeSounds();
  struct Case {
    ButtonAttached* button;
    const char* address;
  };
  for (Case c : {Case{f.menu()->facebookButton, kStudioPages.facebook}, Case{f.menu()->twitterButton, kStudioPages.twitter},
                 Case{f.menu()->rateButton, kStudioPages.storePage}}) {
    SCOPED_TRACE(c.address);
    f.rt.tapNode(c.button);
    EXPECT_EQ(f.takeSounds(), kClick);
    EXPECT_EQ(f.takeUrls(), std::vector<std::string>{std::string("url ") + c.address});
  }
  // Longer than the one-second fade, so a scene change wrongly started by a link would have
  // finished and would show.
  f.rt.advance(1.5);
  EXPECT_EQ(f.runningLayer(), "MainMenuScene");
}

TEST(MainMenuSceneTest, PlayClicksAndFadesToAFreshHubInOneSecond) {
  MenuFixture f;
  f.takeSounds();
  f.rt.tapNode(f.menu()->playButton);
  // Looks at the first event alone, because the hub is built during the same tap and may add
  // events of its own.
  EXPECT_EQ(f.takeSounds().front(), "sound Click.wav");
  EXPECT_EQ(f.runningLayer(), "ShopScene");
  EXPECT_TRUE(f.rt.director().isTransitioning());
  // At 60 frames a second the fade lasts 60 frames: still running after 59, over after one more.
  // Checking both sides pins the length to the frame.
  f.rt.frames(59);
  EXPECT_TRUE(f.rt.director().isTransitioning());
  f.rt.frames(1);
  EXPECT_FALSE(f.rt.director().isTransitioning());
}

TEST(MainMenuSceneTest, InfoOpensTheAboutPanelSilentlyAndItsCloseButtonClosesIt) {
  MenuFixture f;
  f.takeSounds();
  MainMenuScene* menu = f.menu();
  f.rt.tapNode(menu->infoButton);
  EXPECT_TRUE(f.takeSounds().empty());
  ASSERT_TRUE(menu->aboutPanelOpen);
  // Kept in a local because the menu's own pointer becomes null as soon as the panel is closed,
  // while the node itself stays until it has slid away.
  AboutTable* panel = menu->aboutPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), menu);
  EXPECT_EQ(panel->getLocalZOrder(), 900);
  f.rt.advance(0.5);

  f.rt.tapNode(panel->closeButton);
  EXPECT_EQ(f.takeSounds(), kClick);
  EXPECT_FALSE(menu->aboutPanelOpen);
  EXPECT_EQ(menu->aboutPanel, nullptr);
  EXPECT_EQ(panel->getParent(), menu);  // still sliding away
  f.rt.advance(0.5);
  // The saved pointer is not used any more, since the panel may be gone; the search goes through
  // the menu's remaining children instead.
  for (eng::Node* child : menu->getChildren()) EXPECT_EQ(dynamic_cast<AboutTable*>(child), nullptr);

  // Closed again, the menu's own buttons work as before.
  f.rt.tapNode(menu->facebookButton);
  EXPECT_EQ(f.takeUrls().size(), 1u);
}

TEST(MainMenuSceneTest, WhileTheAboutPanelIsOpenOnlyItsCloseButtonAndCreditLinesReact) {
  MenuFixture f;
  MainMenuScene* menu = f.menu();
  f.openAbout();
  f.takeSounds();
  // Every menu control under or beside the panel gives one click and nothing else.
  for (eng::Node* node : std::vector<eng::Node*>{menu->playButton, menu->facebookButton, menu->twitterButton,
                                                 menu->rateButton, menu->infoButton}) {
    f.rt.tapNode(node);
    EXPECT_EQ(f.takeSounds(), kClick);
  }
  // A corner of the screen away from the listed buttons; the click comes from the open panel's
  // rule, not from a control.
  f.rt.tapFraction(0.95f, 0.02f);
  EXPECT_EQ(f.takeSounds(), kClick);
  EXPECT_TRUE(f.takeUrls().empty());
  EXPECT_TRUE(menu->aboutPanelOpen);
  // Gives a wrongly started fade to the hub time to show before the layer is checked.
  f.rt.advance(1.5);
  EXPECT_EQ(f.runningLayer(), "MainMenuScene");
}

TEST(MainMenuSceneTest, ReturnPressesPlayAndEscapeClosesTheAboutPanel) {
  {
    // Each block has its own fixture, because the first one ends in the hub, where there is no
    // menu to go on with.
    MenuFixture f;
    f.takeSounds();
    f.rt.key(eng::KeyCode::Escape);  // nothing to close
    EXPECT_TRUE(f.takeSounds().empty());
    f.rt.key(eng::KeyCode::Return);
    EXPECT_EQ(f.takeSounds().front(), "sound Click.wav");
    EXPECT_EQ(f.runningLayer(), "ShopScene");
  }
  {
    MenuFixture f;
    MainMenuScene* menu = f.menu();
    f.openAbout();
    f.takeSounds();
    f.rt.key(eng::KeyCode::Return);  // as a tap on "Play" under the panel: a click, nothing else
    EXPECT_EQ(f.takeSounds(), kClick);
    EXPECT_TRUE(menu->aboutPanelOpen);
    f.rt.key(eng::KeyCode::Escape);
    EXPECT_EQ(f.takeSounds(), kClick);
    EXPECT_FALSE(menu->aboutPanelOpen);
    // Waits for the panel to slide away, then shows that Return plays again once nothing covers
    // the menu.
    f.rt.advance(0.5);
    f.rt.key(eng::KeyCode::Return);
    EXPECT_EQ(f.runningLayer(), "ShopScene");
  }
}

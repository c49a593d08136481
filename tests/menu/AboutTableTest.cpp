/*
 * Opens the credits panel from the main menu and checks its motion, its list and its links. The
 * list holds plain labels for the headings and button rows for the names, all inside a scrolling
 * container taller than its view. A tap on a credited author clicks and opens that author's
 * address, while the developer's row does nothing and a drag merely scrolls. Fake audio and
 * browser services record events in order, so whole event lists are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Label.h"
#include "game/menu/AboutTable.h"
#include "game/menu/AboutTableButton.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/menu/WebAddresses.h"

using namespace game;

namespace {

// Starts on the main menu with the panel already open and at rest. It goes through the info
// button, as a player would, so the menu's own panel state is set too.
struct AboutFixture {
  AboutFixture() {
    rt.director().runWithScene(MainMenuScene::createScene());
    rt.frames(1);
    menu = dynamic_cast<MainMenuScene*>(rt.director().getRunningScene()->getChildren()[0]);
    rt.tapNode(menu->infoButton);
    panel = menu->aboutPanel;
    // Lets the half-second rise finish so that taps land on rows that stand still. The sounds made
    // so far are then dropped, leaving each test with just its own.
    rt.advance(0.5);
    rt.audio.clear();
  }
  // The list's rows, top first: the text each shows and the node.
  std::vector<std::pair<std::string, eng::Node*>> rows() const {
    std::vector<std::pair<std::string, eng::Node*>> result;
    for (eng::Node* child : panel->creditList->getInnerContainer()->getChildren()) {
      // A heading is paired with its label, but a name with the whole button row and not the label
      // inside it. All nodes are then siblings whose heights can be compared, and a tap goes to
      // the row.
      if (auto* label = dynamic_cast<eng::Label*>(child)) result.emplace_back(label->getString(), child);
      if (auto* line = dynamic_cast<AboutTableButton*>(child))
        for (eng::Node* grandChild : line->getChildren())
          if (auto* label = dynamic_cast<eng::Label*>(grandChild)) result.emplace_back(label->getString(), child);
    }
    // Heights grow upwards, so sorting by falling height gives the reading order whatever order
    // the rows were added in.
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a.second->getPositionY() > b.second->getPositionY(); });
    return result;
  }
  // Returns null both for a text that isn't listed and for a heading, whose node is a plain label.
  AboutTableButton* line(const std::string& name) const {
    for (const auto& [text, node] : rows())
      if (text == name) return dynamic_cast<AboutTableButton*>(node);
    return nullptr;
  }
  GameRuntime rt;
  MainMenuScene* menu = nullptr;
  AboutTable* panel = nullptr;
};

}  // namespace

TEST(AboutTableTest, RisesFromBelowTheScreenToItsMiddleInHalfASecond) {
  GameRuntime rt;
  rt.director().runWithScene(MainMenuScene::createScene());
  auto* menu = dynamic_cast<MainMenuScene*>(rt.director().getRunningScene()->getChildren()[0]);
  // Created directly rather than through the info button, so that its start position can be read
  // before any frame has run.
  AboutTable* panel = AboutTable::create(menu, rt.services());
  ASSERT_NE(panel, nullptr);
  menu->addChild(panel, 900);
  const eng::Size screen = rt.screen();
  EXPECT_FLOAT_EQ(panel->getPositionY(), -0.5f * screen.height);
  EXPECT_NEAR(panel->getBoundingBox().size.height, 0.44f * screen.height, 0.01f);
  rt.advance(0.5);
  EXPECT_NEAR(panel->getPositionX(), 0.5f * screen.width, 0.01f);
  EXPECT_NEAR(panel->getPositionY(), 0.5f * screen.height, 0.01f);
  panel->removeTable();
  // Leaving also takes 30 frames, and the panel must stay attached through the 29th.
  rt.frames(29);
  EXPECT_EQ(panel->getParent(), menu);
  rt.frames(1);
  // Once removed, the panel may have been destroyed, so the pointer is compared but no longer
  // followed.
  for (eng::Node* child : menu->getChildren()) EXPECT_NE(child, static_cast<eng::Node*>(panel));
}

TEST(AboutTableTest, ItsCloseButtonAndHeadingsStayInViewOnTallAndWideScreens) {
  // A phone shape, a landscape shape and a very tall one. The panel is sized by height, so the
  // width left around it differs greatly between them.
  for (eng::Size screen : {eng::Size(540, 960), eng::Size(1280, 720), eng::Size(720, 1600)}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    eng::HeadlessRuntime::Options options = gameRuntimeOptions();
    options.screen = screen;
    GameRuntime rt(options);
    rt.director().runWithScene(MainMenuScene::createScene());
    auto* menu = dynamic_cast<MainMenuScene*>(rt.director().getRunningScene()->getChildren()[0]);
    rt.tapNode(menu->infoButton);
    rt.advance(0.5);
    AboutTable* panel = menu->aboutPanel;
    ASSERT_NE(panel, nullptr);
    const eng::Rect box = panel->closeButton->getBoundingBox();
    // The button's box is in the panel's space, so its top right corner is converted to the screen
    // before it is compared with the screen's edges.
    const eng::Vec2 topRight = panel->convertToWorldSpace(eng::Vec2(box.maxX(), box.maxY()));
    EXPECT_LE(topRight.x, screen.width);
    EXPECT_LE(topRight.y, screen.height);
    for (eng::Node* row : panel->creditList->getInnerContainer()->getChildren())
      EXPECT_LE(row->getBoundingBox().size.width, panel->creditList->getContentSize().width);
  }
}

TEST(AboutTableTest, ListsElevenRowsFromTheDeveloperHeadingDownAndScrolls) {
  AboutFixture f;
  auto rows = f.rows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].first, "Developer, designer:");
  EXPECT_EQ(rows[1].first, kDeveloperName);
  EXPECT_EQ(rows[2].first, "Special thanks:");
  // Three fixed rows come first, the two headings and the developer, so credit line i is row 3 + i
  // and eight places remain for them.
  for (int i = 0; i < kCreditLineCount; ++i) EXPECT_EQ(rows[3 + i].first, kCreditLines[i].name);

  const float h = f.panel->getContentSize().height;
  // Each row has a sixth of the panel's height, so eleven rows need 11/6 of it and the list has to
  // scroll.
  const float inner = h / 6 * 11;
  EXPECT_FLOAT_EQ(f.panel->creditList->getInnerContainerSize().height, inner);
  EXPECT_GT(inner, f.panel->creditList->getContentSize().height);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are numbered from the bottom, so the top one is 11. It stands at inner/22 + 11 *
    // inner/12, about 0.962 of the inner height, and the last, row 1, at about 0.129.
    int row = 11 - static_cast<int>(i);
    EXPECT_NEAR(rows[i].second->getPositionY(), inner / 22 + row * inner / 12, 0.01f) << rows[i].first;
  }
  // The list opens at its top, where the heading is in view.
  EXPECT_TRUE(f.panel->creditList->isInsideView(rows[0].second->convertToWorldSpace(eng::Vec2())));
  EXPECT_EQ(f.panel->creditList->getScrollOffset(), 0);
}

TEST(AboutTableTest, EachThankedAuthorHasItsOwnWebAddress) {
  // The developer's name is in the set from the start, so a credit line that repeats it fails like
  // any other duplicate.
  std::set<std::string> names{kDeveloperName}, addresses;
  for (const CreditLine& line : kCreditLines) {
    EXPECT_TRUE(names.insert(line.name).second) << line.name;
    EXPECT_TRUE(addresses.insert(line.address).second) << line.address;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the address begins with "http".
    EXPECT_EQ(std::string(line.address).rfind("http", 0), 0u) << line.address;
  }
}

TEST(AboutTableTest, AuthorLinesClickAndOpenTheirPageAndThePanelStaysOpen) {
  AboutFixture f;
  // The first lines are in view; a click is a touch that begins and ends on the line.
  AboutTableButton* first = f.line(kCreditLines[0].name);
  ASSERT_NE(first, nullptr);
  f.rt.tapNode(first);
  // Comparing the whole list also rules out a second click or any other sound.
  EXPECT_EQ(f.rt.audio.events(), std::vector<std::string>{"sound Click.wav"});
  EXPECT_EQ(f.rt.browser.events(), std::vector<std::string>{std::string("url ") + kCreditLines[0].address});
  EXPECT_TRUE(f.menu->aboutPanelOpen);

  // Scrolled to the bottom, the last line opens its own page.
  f.panel->creditList->scrollToBottom();
  // Drops the first tap's events, so the lists below hold those of the last line alone.
  f.rt.audio.clear();
  f.rt.browser.clear();
  f.rt.tapNode(f.line(kCreditLines[kCreditLineCount - 1].name));
  EXPECT_EQ(f.rt.audio.events(), std::vector<std::string>{"sound Click.wav"});
  EXPECT_EQ(f.rt.browser.events(),
            std::vector<std::string>{std::string("url ") + kCreditLines[kCreditLineCount - 1].address});
}

TEST(AboutTableTest, TheDevelopersLineIsNoLinkAndMakesNoSound) {
  AboutFixture f;
  // The developer's name is a button row like the authors' names, so its being no link has to be
  // checked separately.
  AboutTableButton* developer = f.line(kDeveloperName);
  ASSERT_NE(developer, nullptr);
  f.rt.tapNode(developer);
  EXPECT_TRUE(f.rt.audio.events().empty());
  EXPECT_TRUE(f.rt.browser.events().empty());
  EXPECT_TRUE(f.menu->aboutPanelOpen);
}

TEST(AboutTableTest, DraggingTheListOpensNothing) {
  AboutFixture f;
  AboutTableButton* first = f.line(kCreditLines[0].name);
  eng::Vec2 start = first->convertToWorldSpace(eng::Vec2(first->getContentSize().width / 2, first->getContentSize().height / 2));
  f.rt.touchBegan(start);
  // Five moves of 10 units each drag the finger up by 50, and the touch ends where the last move
  // left it. Although it began on a link, it counts as a scroll: no page opens and the list leaves
  // its top position.
  for (int i = 1; i <= 5; ++i) f.rt.touchMoved(start + eng::Vec2(0, 10.0f * i));
  f.rt.touchEnded(start + eng::Vec2(0, 50));
  EXPECT_TRUE(f.rt.browser.events().empty());
  EXPECT_GT(f.panel->creditList->getScrollOffset(), 0);
}

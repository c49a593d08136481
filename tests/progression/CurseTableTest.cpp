#include "game/progression/CurseTable.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "game/progression/CurseCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "progression/PanelFixture.h"

using game::CurseTable;
using game::StoreKey;
using game::storeKey;

namespace {

const std::string& dayKey() { return storeKey(StoreKey::CurseDay); }
const std::string& idKey() { return storeKey(StoreKey::CurseID); }

int stored(const eng::MemoryProgressStore& store, const std::string& key) {
  auto it = store.values().find(key);
  return it == store.values().end() ? 0 : it->second;
}

}  // namespace

TEST(CurseTableCatalogueTest, TextsAreKeptExactlyAndUnknownIdsSaySo) {
  struct Case {
    int id;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {1, "Curse of Vitality", "Reduce all monsters and bosses health by 10 %"},
      {7, "Curse of Strenght", "Increase all monsters and bosses damage by 25 % but reduce attack speed by 25 %"},
      {9, "Curse of Assassin", "Increase monsters and bosses attack speed by 25 % but reduce health by  25 %"},
      {14, "Wizzard gift", "Potions restore 2 times more mana but 50 % less health"},
      {16, "Saboteur gift", "Traps deal 50 % less damage "},
      {26, "Explorer gift", "Restore 1 % of maximum heath every time you proceed to next floating island"},
      {29, "Elder gift", "Regenerate 1 % health every second"},
      {30, "Underworld curse", "Reduce bosses damage, health, attack speed by 25 %"},
      {0, "Unknown", "Unknown"},
      {31, "Unknown", "Unknown"},
      {-4, "Unknown", "Unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::curseName(c.id), c.name) << "id " << c.id;
    EXPECT_EQ(game::curseDescription(c.id), c.description) << "id " << c.id;
  }
  EXPECT_EQ(game::curseImageFile(12), "Curse12.png");
}

TEST(CurseTableCountdownTest, ReadsTheTimeLeftUntilLocalMidnightWithoutLeadingZeros) {
  struct Case {
    eng::LocalTime time;
    const char* reads;
  };
  const Case cases[] = {
      {{2026, 12, 23, 10, 0, 0}, "14:0:0"},
      {{2026, 12, 23, 10, 59, 30}, "13:0:30"},
      {{2026, 12, 23, 23, 59, 59}, "0:0:1"},
      {{2026, 12, 24, 0, 0, 0}, "24:0:0"},
      {{2026, 12, 24, 14, 54, 57}, "9:5:3"},
  };
  for (const Case& c : cases) {
    HubLayerFixture f(optionsAt(c.time));
    CurseTable* panel = CurseTable::open(f.hub, 3, f.rt.services());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->timeLabel, nullptr);
    EXPECT_EQ(panel->timeLabel->getString(), "00:00:00") << "before the first refresh";
    // The first refresh comes 0.1 s after the panel was built; the pinned clock has barely moved.
    f.rt.frames(6);
    EXPECT_EQ(panel->timeLabel->getString(), c.reads) << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
  }
}

TEST(CurseTableCountdownTest, KeepsCountingWhileThePanelIsOpen) {
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}));
  CurseTable* panel = CurseTable::open(f.hub, 3, f.rt.services());
  f.rt.advance(2.0);
  EXPECT_EQ(panel->timeLabel->getString(), "13:59:58");
}

TEST(CurseTableCountdownTest, ShowsAtEveryFrameWhatARefreshEveryTenthOfASecondWouldAndWakesSeldom) {
  // The panel opened at several moments of a second (the 0.1 s refreshes then fall at other places
  // in it), beside a plain 0.1 s timer started with it that shows what the countdown must read.
  constexpr double kFrame = 1.0 / 60;
  for (int openingFrame : {0, 1, 5, 17, 59}) {
    SCOPED_TRACE("opened " + std::to_string(openingFrame) + " frames into the second");
    HubLayerFixture f(optionsAt({2026, 12, 23, 23, 59, 57}));
    f.rt.frames(openingFrame);
    CurseTable* panel = CurseTable::open(f.hub, 3, f.rt.services());
    ASSERT_NE(panel, nullptr);
    std::string expected = "00:00:00";
    eng::LocalClock& clock = f.rt.director().localClock();
    f.hub->schedule([&](float) { expected = CurseTable::timeLeftText(clock.now()); }, 0.1, "reference");
    for (int frame = 1; frame <= 5 * 60; ++frame) {
      f.rt.frames(1);
      ASSERT_EQ(panel->timeLabel->getString(), expected) << "frame " << frame;
    }
    EXPECT_EQ(expected, "23:59:58") << "on past midnight";
    // Without the reference, the frames in which a timer is due: the countdown's change once a
    // second and a refresh or two just before it, not ten.
    f.hub->unschedule("reference");
    int dueFrames = 0;
    for (int frame = 0; frame < 4 * 60; ++frame) {
      dueFrames += f.rt.director().quietSecondsAhead() < 1.5 * kFrame ? 1 : 0;
      f.rt.frames(1);
    }
    EXPECT_GE(dueFrames, 4);
    EXPECT_LE(dueFrames, 4 * 3 + 2);
  }
}

TEST(CurseTableDailyRollTest, RollsOncePerDayOfTheMonth) {
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}));
  eng::MemoryProgressStore& store = f.rt.store;

  // A fresh store: rolls, logs, and stores today's day with the id under one flush.
  f.rt.random.push({7});
  EXPECT_EQ(CurseTable::settleDailyCurse(f.rt.services()), 8);
  EXPECT_EQ(stored(store, dayKey()), 23);
  EXPECT_EQ(stored(store, idKey()), 8);
  ASSERT_EQ(store.flushCount(), 1u);
  EXPECT_EQ(store.flushes().back(), (eng::MemoryProgressStore::KeySet{dayKey(), idKey()}));
  ASSERT_FALSE(f.rt.log.lines().empty());
  EXPECT_EQ(f.rt.log.lines().back(), "CURSE: day: 23, ID: 8, Hours: 10");

  // A second hub the same day keeps the id and draws nothing, but still writes both keys.
  f.rt.clock.advance(5 * 3600);
  f.rt.random.push({20});
  EXPECT_EQ(CurseTable::settleDailyCurse(f.rt.services()), 8);
  EXPECT_EQ(f.rt.random.queued(), 1u);
  EXPECT_EQ(f.rt.log.lines().back(), "CURSE: day: 23, ID: 8, Hours: 15");
  EXPECT_EQ(store.flushCount(), 2u);

  // The next day re-rolls (the queued 20 gives 21).
  f.rt.clock.advance(10 * 3600);
  EXPECT_EQ(CurseTable::settleDailyCurse(f.rt.services()), 21);
  EXPECT_EQ(stored(store, dayKey()), 24);
  EXPECT_EQ(stored(store, idKey()), 21);
  EXPECT_EQ(f.rt.log.lines().back(), "CURSE: day: 24, ID: 21, Hours: 1");

  // The same day of the month one month later keeps it: only the day of the month is compared.
  f.rt.clock.advance(31.0 * 24 * 3600);
  ASSERT_EQ(f.rt.clock.now().month, 1);
  ASSERT_EQ(f.rt.clock.now().dayOfMonth, 24);
  f.rt.random.push({0});
  EXPECT_EQ(CurseTable::settleDailyCurse(f.rt.services()), 21);
  EXPECT_EQ(f.rt.random.queued(), 1u);
}

TEST(CurseTableDailyRollTest, EveryIdCanCome) {
  HubLayerFixture f;
  f.rt.random.push({0, 29, 30, 59, 2147483647});
  EXPECT_EQ(CurseTable::rollCurseId(f.rt.services()), 1);
  EXPECT_EQ(CurseTable::rollCurseId(f.rt.services()), 30);
  EXPECT_EQ(CurseTable::rollCurseId(f.rt.services()), 1);
  EXPECT_EQ(CurseTable::rollCurseId(f.rt.services()), 30);
  EXPECT_EQ(CurseTable::rollCurseId(f.rt.services()), 2147483647 % 30 + 1);
}

TEST(CurseTablePanelTest, ShowsTheModifierAndSlidesInAndOut) {
  HubLayerFixture f;
  CurseTable* panel = CurseTable::open(f.hub, 16, f.rt.services());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), f.hub);
  EXPECT_EQ(panel->getLocalZOrder(), 910);
  EXPECT_EQ(panel->nameLabel->getString(), "Saboteur gift");
  EXPECT_EQ(panel->descriptionLabel->getString(), "Traps deal 50 % less damage ");
  ASSERT_NE(panel->curseImage, nullptr);
  EXPECT_TRUE(panel->changeButton->canBePressed);

  const eng::Size screen = f.rt.screen();
  EXPECT_FLOAT_EQ(panel->getBoundingBox().size.height, 0.44f * screen.height);
  EXPECT_EQ(panel->getPosition(), eng::Vec2(0.5f * screen.width, -0.5f * screen.height));
  f.rt.advance(0.5);
  EXPECT_EQ(panel->getPosition(), eng::Vec2(0.5f * screen.width, 0.5f * screen.height));

  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->closeButton)), CurseTable::TouchResult::Closed);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound Click.wav"}));
  // Sliding away, the panel takes no more touches and then leaves the hub.
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->closeButton)), CurseTable::TouchResult::Nothing);
  EXPECT_EQ(f.hub->getChildrenCount(), 1u);
  f.rt.advance(0.5);
  f.rt.frames(1);
  EXPECT_EQ(f.hub->getChildrenCount(), 0u);
  f.rt.advance(1.0);  // its countdown went with it
}

TEST(CurseTablePanelTest, AnIdOutsideTheTableShowsUnknownAndNoPicture) {
  HubLayerFixture f;
  CurseTable* panel = CurseTable::open(f.hub, 0, f.rt.services());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->nameLabel->getString(), "Unknown");
  EXPECT_EQ(panel->descriptionLabel->getString(), "Unknown");
  EXPECT_EQ(panel->curseImage, nullptr);
  panel->changeCurse(5);
  ASSERT_NE(panel->curseImage, nullptr);
  EXPECT_EQ(panel->nameLabel->getString(), "Curse of Power");
  panel->changeCurse(44);
  EXPECT_FALSE(panel->curseImage->isVisible());
  EXPECT_EQ(panel->getCurseName(), "Unknown");
}

TEST(CurseTableChangeTest, WithNoAdReadyAtOpeningChangeIsGreyAndDoesNothing) {
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}, {}, /*adsReady=*/false));
  CurseTable* panel = CurseTable::open(f.hub, 4, f.rt.services());
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->changeButton->canBePressed);
  EXPECT_EQ(panel->changeButton->getColor(), (eng::Color3B{166, 166, 166}));
  f.rt.advance(0.5);

  // An ad that becomes ready later does not bring the button back while this panel is open.
  f.rt.ads.setReady(true);
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->changeButton)), CurseTable::TouchResult::Nothing);
  EXPECT_TRUE(f.rt.audio.events().empty());
  EXPECT_EQ(f.rt.store.flushCount(), 0u);
  EXPECT_EQ(panel->curseId, 4);
}

TEST(CurseTableChangeTest, ChangeShowsTheAdRerollsStoresAndTurnsGreyUntilReopened) {
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}, {{dayKey(), 23}, {idKey(), 4}}));
  CurseTable* panel = CurseTable::open(f.hub, 4, f.rt.services());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->changeButton->canBePressed);
  f.rt.advance(0.5);
  f.rt.ads.clear();

  f.rt.clock.advance(15 * 3600);  // past midnight while the panel is open: the new day is stored
  f.rt.random.push({10});
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->changeButton)), CurseTable::TouchResult::Changed);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound Click.wav"}));
  EXPECT_EQ(f.rt.ads.events(), (std::vector<std::string>{"ad ready? 1 yes", "ad show 1"}));
  EXPECT_EQ(panel->curseId, 11);
  EXPECT_EQ(panel->nameLabel->getString(), "Curse of Ancients");
  EXPECT_EQ(stored(f.rt.store, dayKey()), 24);
  EXPECT_EQ(stored(f.rt.store, idKey()), 11);
  ASSERT_EQ(f.rt.store.flushCount(), 1u);
  EXPECT_EQ(f.rt.store.flushes().back(), (eng::MemoryProgressStore::KeySet{dayKey(), idKey()}));
  EXPECT_FALSE(panel->changeButton->canBePressed);

  // One re-roll per opening.
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->changeButton)), CurseTable::TouchResult::Nothing);
  EXPECT_EQ(f.rt.store.flushCount(), 1u);

  // A new panel starts pressable again when an ad is ready.
  panel->touch(HubLayerFixture::centreOnScreen(panel->closeButton));
  CurseTable* again = CurseTable::open(f.hub, 11, f.rt.services());
  EXPECT_TRUE(again->changeButton->canBePressed);
}

TEST(CurseTableChangeTest, RerollsAtOnceEvenWhenTheAdIsGoneByTheTouch) {
  HubLayerFixture f;
  CurseTable* panel = CurseTable::open(f.hub, 4, f.rt.services());
  f.rt.ads.setReady(false);
  f.rt.ads.clear();
  f.rt.random.push({4});
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->changeButton)), CurseTable::TouchResult::Changed);
  EXPECT_EQ(f.rt.ads.events(), (std::vector<std::string>{"ad ready? 1 no"}));
  EXPECT_EQ(panel->curseId, 5);
  EXPECT_EQ(stored(f.rt.store, idKey()), 5);
}

TEST(CurseTablePanelTest, StaysWhollyOnScreenOnWideAndTallScreens) {
  for (eng::Size screen : {eng::Size(540, 960), eng::Size(1280, 720), eng::Size(720, 1600), eng::Size(480, 1040)}) {
    HubLayerFixture f(optionsWithScreen(screen));
    CurseTable* panel = CurseTable::open(f.hub, 9, f.rt.services());
    f.rt.advance(0.5);
    SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)));
    EXPECT_TRUE(insideScreen(screenBox(panel), screen));
    EXPECT_TRUE(insideScreen(screenBox(panel->closeButton), screen));
    EXPECT_TRUE(insideScreen(screenBox(panel->changeButton), screen));
    // 0.44 of the height wherever the screen is wide enough for it.
    if (screen.width / screen.height >= 9.0f / 16) {
      EXPECT_FLOAT_EQ(panel->getBoundingBox().size.height, 0.44f * screen.height);
    }
  }
}

TEST(CurseTablePanelTest, EveryNameAndDescriptionFitsItsBox) {
  HubLayerFixture f;
  CurseTable* panel = CurseTable::open(f.hub, 1, f.rt.services());
  for (int id = 1; id <= game::kCurseCount; ++id) {
    panel->changeCurse(id);
    for (const eng::Label* label : {panel->nameLabel, panel->descriptionLabel}) {
      eng::TextRequest request;
      request.fontSize = label->getFontSize();
      request.text = label->getString();
      request.dimensions = eng::Size(label->getDimensions().width, 0);
      eng::Size needed = f.rt.renderer.measureText(request);
      EXPECT_LE(needed.height, label->getDimensions().height) << "id " << id << ": " << request.text;
    }
  }
  // A short text after the longest one is shown at the full size again (the field is wide enough
  // now that every description fits at the full size, so neither may end up smaller).
  const float fullSize = 0.25f * panel->descriptionLabel->getParent()->getContentSize().height;
  panel->changeCurse(7);
  EXPECT_LE(panel->descriptionLabel->getFontSize(), fullSize);
  panel->changeCurse(24);
  EXPECT_FLOAT_EQ(panel->descriptionLabel->getFontSize(), fullSize);
}

/*
 * Drives the hero panel directly through its touch function on a headless stage, then compares its
 * public fields, the store, the recorded sounds and the labels in the tree with what a player
 * should find. The fixture stores a hero, builds the panel from it and lets the rise finish before
 * a test starts. A pick changes the panel alone, and the select button carries it into the store.
 * The skill information panel is a sibling above the hero panel and takes over the touches until
 * it is closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/HeroSkillTable.h"
#include "game/hub/SkillCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/PanelLayout.h"
#include "hub/HubPanelStage.h"

using namespace game;
using Touch = HeroChangeScreen::TouchResult;

namespace {

constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kYellow{255, 255, 0};

// The tests compare texture pointers to tell which image a node shows, which works as long as
// sprites made from one file share a texture. The result is null when the sprite cannot be
// created.
const eng::Texture* textureOf(const std::string& file) {
  eng::Sprite* sprite = eng::Sprite::create(file);
  return sprite ? sprite->getTexture() : nullptr;
}

// Every label under a node, depth first.
void collectTexts(const eng::Node* node, std::vector<std::string>& texts) {
  // A label's text goes in before those of its own children, and siblings follow child order. The
  // information panel test compares the whole list, so it relies on this order: name first, then
  // description.
  for (eng::Node* child : node->getChildren()) {
    if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->getString());
    collectTexts(child, texts);
  }
}

// A hub stand-in with the hero panel open and risen.
struct OpenHeroPanel {
  // The stored hero is in place before the panel is created, so the panel starts from it. Half a
  // second then lets the rise end, which the position checks need.
  explicit OpenHeroPanel(int storedHero = 1) : stage({{storeKey(StoreKey::SelectedHero), storedHero}}) {
    panel = HeroChangeScreen::create(stage.layer, stage.rt.services());
    if (panel) stage.layer->addChild(panel, 910);
    stage.rt.advance(0.5);
  }
  Touch touch(const eng::Node* node) { return panel->touch(HubPanelStage::centreOf(node)); }
  // Heroes count from 1, so frame(2) is the mage frame at index 1. The number must be 1, 2 or 3,
  // since nothing checks it before the array is read.
  eng::Sprite* frame(int hero) const {
    eng::Sprite* frames[] = {panel->knightFrame, panel->mageFrame, panel->warriorFrame};
    return frames[hero - 1];
  }
  std::vector<std::string> sounds() const { return stage.rt.audio.events(); }

  // Declared before the panel because the panel is built inside it. The panel pointer owns
  // nothing: a test that reads the panel after it has left the tree has to retain it first.
  HubPanelStage stage;
  HeroChangeScreen* panel = nullptr;
};

}  // namespace

TEST(HeroChangeScreenTest, RisesWithTheStoredHeroPickedAndItsFourSkills) {
  OpenHeroPanel open(3);
  HeroChangeScreen* panel = open.panel;
  ASSERT_NE(panel, nullptr);
  // On the default 540 by 960 stage this is 288 units high, with the panel resting at y 480. The
  // bounding box is used because it includes the panel's scale, which the content size leaves out.
  EXPECT_NEAR(panel->getBoundingBox().size.height, 0.3f * open.stage.H(), 1e-3);
  EXPECT_NEAR(panel->getPositionY(), 0.5f * open.stage.H(), 1e-3);
  EXPECT_EQ(panel->selectedHero, 3);
  EXPECT_EQ(open.frame(1)->getColor(), kWhite);
  EXPECT_EQ(open.frame(2)->getColor(), kWhite);
  EXPECT_EQ(open.frame(3)->getColor(), kYellow);
  for (int skill = 1; skill <= 4; ++skill) {
    HeroChangeScreenSkill* icon = panel->skillIcons[static_cast<size_t>(skill - 1)];
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->skillNumber, skill);
    ASSERT_NE(icon->skillPicture, nullptr);
    // The picture's file name is the hero number followed by the skill number, so hero 3 with
    // skill 2 gives Skill32.png.
    EXPECT_EQ(icon->skillPicture->getTexture(), textureOf("Skill3" + std::to_string(skill) + ".png"));
    EXPECT_EQ(icon->skillPicture->getLocalZOrder(), -2);
    // An icon's box is measured in its parent's units, so it is compared with the panel's content
    // height and not with the scaled height checked above.
    EXPECT_NEAR(icon->getBoundingBox().size.height, 0.1755f * panel->getContentSize().height, 1e-3);
  }
  ASSERT_NE(panel->selectButton, nullptr);
  EXPECT_EQ(panel->selectButton->captionLabel->getString(), "Select");
  // The title is looked up by its text anywhere under the panel, so this check does not depend on
  // where it hangs in the tree.
  std::vector<std::string> texts;
  collectTexts(panel, texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Select hero"), texts.end());
}

TEST(HeroChangeScreenTest, TheTitleIsSizedAndRaisedByThePlatesHeight) {
  OpenHeroPanel open;
  ASSERT_NE(open.panel, nullptr);
  eng::Sprite* plate = eng::Sprite::create("TextFrame.png");
  ASSERT_NE(plate, nullptr);
  // The image's height in the panels' grain, not as drawn: 22 units for the 33-pixel plate.
  const float plateHeight = game::titleFrameHeight(*plate);
  EXPECT_FLOAT_EQ(plateHeight, 22.0f);
  const eng::Label* title = nullptr;
  for (eng::Node* child : open.panel->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == "Select hero") title = label;
  ASSERT_NE(title, nullptr);
  const float h = open.panel->getContentSize().height;
  // With a plate of 22 units the font size is 11 and the title's y lies 13.2 units above the
  // panel's top edge.
  EXPECT_FLOAT_EQ(title->getFontSize(), 0.5f * plateHeight);
  EXPECT_FLOAT_EQ(title->getPositionY(), h + 0.6f * plateHeight);
  EXPECT_FLOAT_EQ(title->getPositionX(), 0.5f * open.panel->getContentSize().width);
}

TEST(HeroChangeScreenTest, PickingTheMageAndPressingSelectStoresTwo) {
  OpenHeroPanel open(1);
  // Counted after the panel is built, so a flush made while setting up does not disturb the
  // comparison.
  const size_t flushes = open.stage.rt.store.flushCount();
  EXPECT_EQ(open.touch(open.frame(2)), Touch::HeroPicked);
  // Picking stores nothing yet.
  EXPECT_EQ(open.stage.stored(storeKey(StoreKey::SelectedHero)), 1);
  EXPECT_EQ(open.stage.rt.store.flushCount(), flushes);

  // Select writes the picked hero and flushes once. The empty set of keys since that flush shows
  // that nothing written is still waiting.
  EXPECT_EQ(open.touch(open.panel->selectButton), Touch::Selected);
  EXPECT_EQ(open.stage.stored(storeKey(StoreKey::SelectedHero)), 2);
  EXPECT_EQ(open.stage.rt.store.flushCount(), flushes + 1);
  EXPECT_TRUE(open.stage.rt.store.keysSetSinceFlush().empty());
  // One click belongs to the pick and one to the select button.
  EXPECT_EQ(open.sounds(), (std::vector<std::string>{"sound Click.wav", "sound Click.wav"}));
  // On its way out it answers nothing more, and it leaves the hub after its slide.
  EXPECT_EQ(open.touch(open.frame(3)), Touch::Nothing);
  EXPECT_EQ(open.stage.stored(storeKey(StoreKey::SelectedHero)), 2);
  HeroChangeScreen* panel = open.panel;
  // Once the layer lets go of the panel, this reference keeps it alive so that its parent can
  // still be read. The release below balances it.
  panel->retain();
  open.stage.rt.advance(0.55);
  EXPECT_EQ(panel->getParent(), nullptr);
  panel->release();
}

TEST(HeroChangeScreenTest, PickingAHeroChangesTheFourSkillPicturesAtOnce) {
  OpenHeroPanel open(1);
  // Each number differs from the hero picked just before it, starting from the stored 1, so each
  // step is a real change. Hero 3 is reached once from 2 and once from 1.
  for (int hero : {2, 3, 1, 3}) {
    SCOPED_TRACE(hero);
    EXPECT_EQ(open.touch(open.frame(hero)), Touch::HeroPicked);
    EXPECT_EQ(open.panel->selectedHero, hero);
    // Exactly one frame may be yellow after a pick, so the frame picked earlier must have gone
    // back to white.
    for (int other = 1; other <= 3; ++other) EXPECT_EQ(open.frame(other)->getColor(), other == hero ? kYellow : kWhite);
    for (int skill = 1; skill <= 4; ++skill) {
      // The icon is read from the array again after each pick, so the check holds whether the
      // panel keeps its icons or replaces them.
      HeroChangeScreenSkill* icon = open.panel->skillIcons[static_cast<size_t>(skill - 1)];
      EXPECT_EQ(icon->heroType, hero);
      EXPECT_EQ(icon->skillPicture->getTexture(),
                textureOf("Skill" + std::to_string(hero) + std::to_string(skill) + ".png"));
    }
  }
}

TEST(HeroChangeScreenTest, TheInformationPanelShowsThePickedHerosSkillAndHoldsEveryOtherTouch) {
  OpenHeroPanel open(1);
  // The mage is picked but not stored, so the store still says 1. The information must follow the
  // pick, which a panel reading the stored hero would get wrong.
  open.touch(open.frame(2));
  // Index 1 is skill number 2, which for hero 2 is "Heal".
  ASSERT_EQ(open.touch(open.panel->skillIcons[1]), Touch::SkillInfoOpened);
  HeroSkillTable* info = open.panel->skillInfoPanel;
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(open.panel->skillInfoOpen);
  // The information panel hangs on the layer beside the hero panel, and its order of 920 puts it
  // above the hero panel's 910.
  EXPECT_EQ(info->getParent(), open.stage.layer);
  EXPECT_EQ(info->getLocalZOrder(), 920);
  EXPECT_EQ(info->heroType, 2);
  EXPECT_EQ(info->skillNumber, 2);
  std::vector<std::string> texts;
  collectTexts(info, texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"Heal", "Restore 25 % of maximum health (cost 25 mp)"}));
  EXPECT_FALSE(open.panel->selectButton->canBePressed);
  // The slide has to end before its resting place can be checked.
  open.stage.rt.advance(0.5);
  EXPECT_NEAR(info->getPositionY(), 0.5f * open.stage.H(), 1e-3);

  // While it is open nothing but its close button answers.
  open.stage.rt.audio.clear();
  EXPECT_EQ(open.touch(open.frame(3)), Touch::Nothing);
  EXPECT_EQ(open.touch(open.panel->selectButton), Touch::Nothing);
  EXPECT_EQ(open.touch(open.panel->skillIcons[0]), Touch::Nothing);
  // Touching the information panel's own middle is swallowed as well and does not close it.
  EXPECT_EQ(open.touch(info), Touch::Nothing);
  EXPECT_EQ(open.panel->selectedHero, 2);
  EXPECT_EQ(open.stage.stored(storeKey(StoreKey::SelectedHero)), 1);
  EXPECT_TRUE(open.sounds().empty());

  // The flag, the pointer and the select button change with the touch itself, while the panel
  // still has its slide out ahead. The local pointer is needed from here on because the hero panel
  // has dropped its own.
  EXPECT_EQ(open.touch(info->closeButton), Touch::SkillInfoClosed);
  EXPECT_EQ(open.sounds(), std::vector<std::string>{"sound Click.wav"});
  EXPECT_FALSE(open.panel->skillInfoOpen);
  EXPECT_EQ(open.panel->skillInfoPanel, nullptr);
  EXPECT_TRUE(open.panel->selectButton->canBePressed);
  info->retain();
  open.stage.rt.advance(0.55);
  EXPECT_EQ(info->getParent(), nullptr);
  info->release();

  // Back on the hero panel: the fourth icon opens the passive, which names no cost.
  open.touch(open.frame(3));
  // Picking the warrior and opening another skill shows that the hero panel answers again. Index 3
  // is skill number 4.
  ASSERT_EQ(open.touch(open.panel->skillIcons[3]), Touch::SkillInfoOpened);
  texts.clear();
  collectTexts(open.panel->skillInfoPanel, texts);
  // The space at the end belongs to the expected text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Frenzy", "While current health is below 25 % increase damage by 25 % "}));
}

TEST(HeroChangeScreenTest, AStoredHeroOutsideOneToThreeShowsTheKnight) {
  OpenHeroPanel open(7);
  EXPECT_EQ(open.panel->selectedHero, 1);
  EXPECT_EQ(open.frame(1)->getColor(), kYellow);
  // Falling back to hero 1 leaves exactly one line in the log.
  EXPECT_EQ(open.stage.rt.log.lines().size(), 1u);
  // Nothing is written until "Select".
  EXPECT_EQ(open.stage.stored(storeKey(StoreKey::SelectedHero)), 7);
}

TEST(HeroChangeScreenTest, TheSkillCatalogueHasTwelveSkillsAndNothingElse) {
  // Rows are heroes and columns are skills, both counted from 1 by the panel and from 0 here, so
  // hero 2 with skill 3 is names[1][2], "Telekinesis".
  const char* names[3][4] = {{"Bounty strike", "Vitalyze", "Deflect attack", "Knighthood"},
                             {"Fire blast", "Heal", "Telekinesis", "Wizard mastery"},
                             {"Healing slash", "Body to mind", "Animal spirit", "Frenzy"}};
  const char* descriptions[3][4] = {
      {"Next attack deal 25 % increased damage and consign amount of coins equal to damage done (cost 15 mp)",
       "Restore 10 % of maximum health and reduce incoming damage by 10 % for 10 seconds (cost 10 mp)",
       "Deflect next incoming attack back to attacker (cost 20 mp)", "Reduce incoming damage by 25 %"},
      {"Next attack deal 100 % increased damage (cost 30 mp)", "Restore 25 % of maximum health (cost 25 mp)",
       "Pick up all visible coins, chests, potions, gems and shards (cost 50 mp)", "Regenerate 1 mana every second"},
      {"Next attack restores 100 % of damage done (cost 20 mp)", "Restore 20 mana (cost 20 % of maximum health)",
       "Increase attack speed by 20 % for 10 seconds (cost 20 mp)",
       "While current health is below 25 % increase damage by 25 % "}};
  HubPanelStage stage;
  for (int hero = 1; hero <= 3; ++hero) {
    for (int skill = 1; skill <= 4; ++skill) {
      // The panel is not added to the layer, since just its texts are read.
      HeroSkillTable* info = HeroSkillTable::create(stage.layer, hero, skill);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->getSkillName(), names[hero - 1][skill - 1]);
      EXPECT_EQ(info->getDescription(), descriptions[hero - 1][skill - 1]);
    }
  }
  // Each pair steps just past one end of a range: hero 0 and 4, skill 0 and 5. The panel is still
  // created, with empty texts in place of a failure.
  for (auto [hero, skill] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 5}}) {
    HeroSkillTable* info = HeroSkillTable::create(stage.layer, hero, skill);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getSkillName(), "");
    EXPECT_EQ(info->getDescription(), "");
  }
}

/*
 * Supplies the widgets the run puts on screen: bars, counters, floating texts, skill buttons, buff
 * icons and the two panels. Nearly all are built through one helper that loads a picture and
 * returns an autoreleased sprite or null, after which each create places and scales it relative to
 * the node it is given. The caller adds the result to the tree. The panels build their own buttons
 * and keep pointers to them, so the run can reach each button directly. Creating a gem text also
 * writes to the save.
 */
#pragma once

// Temporary stand-ins for the HUD widgets and panels until their own classes land on main; only
// what the run reads and calls.
#include <cstdio>
#include <new>
#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/Sprite.h"
#include "game/shell/StoreKeys.h"

namespace game {

// T needs a default constructor and initWithFile. A node whose picture fails is deleted by hand,
// because it has not yet been handed to autorelease.
template <class T>
T* standInFrom(const char* image) {
  T* node = new (std::nothrow) T();
  if (!node) return nullptr;
  if (!node->initWithFile(image)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

inline std::string standInNumber(int value) {
  // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

class DProgressBar : public eng::Sprite {
 public:
  static DProgressBar* create(eng::Node* reference, int kind, float maximum, float value, eng::Vec2 position) {
    DProgressBar* bar = standInFrom<DProgressBar>("BarFrame.png");
    if (!bar) return nullptr;
    bar->barKind = kind;
    bar->setScale(0.06f * reference->getContentSize().height / bar->getContentSize().height);
    bar->setPosition(position);
    // The label must exist before updateValue is called below, which writes the first number into
    // it.
    bar->valueLabel = eng::Label::createWithTTF("", "fonts/pixel.ttf", bar->getContentSize().height * 0.5f);
    bar->addChild(bar->valueLabel, 200);
    bar->updateValue(value, maximum);
    return bar;
  }
  void updateValue(float value, float maximum) {
    shownValue = value;
    shownMaximum = maximum;
    // The cast drops the fraction, so 99.7 health shows as 99. The maximum is stored but not
    // drawn.
    valueLabel->setString(standInNumber(static_cast<int>(value)));
  }
  int barKind = 0;
  eng::Label* valueLabel = nullptr;
  float shownValue = 0, shownMaximum = 0;
};

class MoneyLabel : public eng::Sprite {
 public:
  static MoneyLabel* create(eng::Node* layer) {
    MoneyLabel* label = standInFrom<MoneyLabel>("Frame.png");
    if (!label) return nullptr;
    eng::Size s = layer->getContentSize();
    label->setPosition(0.8f * s.width, 0.958f * s.height);
    label->amountLabel = eng::Label::createWithTTF("0", "fonts/pixel.ttf", 10);
    label->addChild(label->amountLabel, 100);
    return label;
  }
  // Takes the new total, not the amount gained.
  void updateMoneyLabel(int amount) { amountLabel->setString(standInNumber(amount)); }
  eng::Label* amountLabel = nullptr;
};

class InGameText : public eng::Sprite {
 public:
  static InGameText* createMoneyLabel(eng::Node*, eng::Vec2 position, int amount) {
    InGameText* text = standInFrom<InGameText>("CoinImage.png");
    if (!text) return nullptr;
    text->setPosition(position);
    text->addChild(eng::Label::createWithTTF(standInNumber(amount), "fonts/pixel.ttf", 10), 100);
    // The text removes itself after half a second, so nobody has to keep a pointer to it.
    text->runAction(eng::Sequence::make(eng::Delay::create(0.5), eng::RemoveSelf::create()));
    return text;
  }
  // More than a picture: building the label adds the gem to the save, so call it exactly once for
  // each gem won.
  static InGameText* createGemLabel(eng::Node*, eng::Vec2 position) {
    InGameText* text = standInFrom<InGameText>("Gem.png");
    if (!text) return nullptr;
    text->setPosition(position);
    eng::ProgressStore& store = eng::Director::current()->store();
    // With the upgrade at level 1 the gem is banked as two, otherwise as one.
    int shown = store.getInteger(upgradeKey(4, 10), 0) == 1 ? 2 : 1;
    store.setInteger(storeKey(StoreKey::Gem), store.getInteger(storeKey(StoreKey::Gem), 0) + shown);
    // Written out at once, so the gem does not depend on the run reaching its end.
    store.flush();
    text->runAction(eng::Sequence::make(eng::Delay::create(0.5), eng::RemoveSelf::create()));
    return text;
  }
};

class SkillButton : public eng::Sprite {
 public:
  static SkillButton* create(eng::Node* layer, eng::Vec2 position, int type, int skill, int mana, int health) {
    SkillButton* button = standInFrom<SkillButton>("SkillButton.png");
    if (!button) return nullptr;
    button->heroType = type;
    button->skillNumber = skill;
    button->manaCost = mana;
    button->healthCost = health;
    button->setPosition(position);
    button->setScale(0.13f * layer->getContentSize().height / button->getContentSize().height);
    return button;
  }
  // One tick of the button. The cooldown falls by 2 only while the flag is up, and anything below
  // 1 makes the skill ready: from 5 it goes 3, 1, then −1, which is reset to 0 on the third call.
  void manageSkill() {
    if (cooldownRunning) cooldown -= 2;
    if (cooldown < 1) {
      cooldown = 0;
      isReady = true;
    }
  }
  bool isReady = true;
  bool cooldownRunning = false;
  int cooldown = 0;
  int heroType = 0, skillNumber = 0, manaCost = 0, healthCost = 0;
};

// The icon of a running buff, with a dark overlay for its timer.
class Buff : public eng::Sprite {
 public:
  static Buff* create(eng::Node* layer, int kind) {
    Buff* buff = standInFrom<Buff>(kind == 1 ? "Skill12.png" : "Skill33.png");
    if (!buff) return nullptr;
    buff->buffKind = kind;
    // useHeroSkill finds old icons by this name when it replaces a buff, so the two strings must
    // match.
    buff->setName("BUFF");
    eng::Size s = layer->getContentSize();
    buff->setPosition(0.1f * s.width, 0.8f * s.height);
    eng::Sprite* overlay = eng::Sprite::create("Cooldown.png");
    buff->timerOverlay = eng::ProgressNode::create(overlay);
    // The overlay is optional; the icon still shows when the progress node cannot be made.
    if (buff->timerOverlay) buff->addChild(buff->timerOverlay, 900);
    return buff;
  }
  int buffKind = 0;
  int duration = 1000;
  int remaining = 1000;
  eng::ProgressNode* timerOverlay = nullptr;
};

// A wide button that can be switched off. The flag and the tint change together, so a grey button
// is one that cannot be pressed.
class ButtonLong : public eng::Sprite {
 public:
  static ButtonLong* create(eng::Node* parent, eng::Vec2 position, const std::string&) {
    ButtonLong* button = standInFrom<ButtonLong>("Button.png");
    if (!button) return nullptr;
    button->setScale(0.13f * parent->getContentSize().height / button->getContentSize().height);
    button->setPosition(position);
    return button;
  }
  void changeToCanBePressed() { canBePressed = true; setColor(eng::Color3B{255, 255, 255}); }
  void changeToCanNotBePressed() { canBePressed = false; setColor(eng::Color3B{166, 166, 166}); }
  // One use switches the button off until changeToCanBePressed is called.
  void useButton() { changeToCanNotBePressed(); }
  bool canBePressed = true;
};

class ButtonSmall : public eng::Sprite {
 public:
  static ButtonSmall* create(eng::Node* layer, eng::Vec2 position, const std::string&) {
    ButtonSmall* button = standInFrom<ButtonSmall>("ButtonSmall.png");
    if (!button) return nullptr;
    button->setScale(0.06f * layer->getContentSize().height / button->getContentSize().height);
    button->setPosition(position);
    return button;
  }
};

class ValueField : public eng::Sprite {
 public:
  static ValueField* create(eng::Node*, eng::Vec2 position, int value) {
    ValueField* field = standInFrom<ValueField>("ButtonUIBig.png");
    if (!field) return nullptr;
    field->setPosition(position);
    field->valueLabel = eng::Label::createWithTTF(standInNumber(value), "fonts/pixel.ttf", 10);
    field->addChild(field->valueLabel, 100);
    return field;
  }
  eng::Label* valueLabel = nullptr;
};

// The pause panel: a layer-sized transparent sprite that carries the visible table and its two
// buttons.
class PauseTable : public eng::Sprite {
 public:
  static PauseTable* create(eng::Node* layer, int, int) {
    PauseTable* table = new (std::nothrow) PauseTable();
    if (!table) return nullptr;
    table->autorelease();
    eng::Size s = layer->getContentSize();
    // The sprite has no picture, so its size has to be given by hand.
    table->setTextureRect(eng::Rect(0, 0, s.width, s.height));
    table->setPosition(s.width / 2, s.height / 2);
    table->setOpacity(0);
    table->layerSize = s;
    eng::Sprite* background = eng::Sprite::create("SkillTable.png");
    background->setPosition(s.width / 2, s.height / 2);
    background->setScale(0.2f * s.height / background->getContentSize().height);
    table->addChild(background, 100);
    eng::Size b = background->getContentSize();
    // Buttons are placed in shares of the background's unscaled size, because they are its
    // children and follow its scale.
    table->resumeButton = ButtonLong::create(background, eng::Vec2(0.3f * b.width, 0.25f * b.height), "Resume");
    table->giveUpButton = ButtonLong::create(background, eng::Vec2(0.7f * b.width, 0.25f * b.height), "Give up");
    background->addChild(table->resumeButton, 100);
    background->addChild(table->giveUpButton, 100);
    return table;
  }
  // Slides the panel down until its centre lies half a layer below the bottom edge, so that no
  // part still shows when it is removed. On a layer 800 high the target is −400.
  void disAppearAnimation() {
    runAction(eng::Sequence::make(eng::MoveTo::create(0.5, eng::Vec2(layerSize.width / 2, -layerSize.height / 2)),
                                  eng::RemoveSelf::create()));
  }
  ButtonLong* resumeButton = nullptr;
  ButtonLong* giveUpButton = nullptr;
  eng::Size layerSize;
};

// The panel at the end of a run: the coins and gems won, a doubling button beside each, and the
// ways on to the shop or a new run.
class GameOverTable : public eng::Sprite {
 public:
  static GameOverTable* create(eng::Node* layer, int coins, int gems) {
    GameOverTable* table = standInFrom<GameOverTable>("GameOverTable.png");
    if (!table) return nullptr;
    eng::Size s = layer->getContentSize();
    // Scaled to 35% of the layer's height. The children below use the table's own unscaled size,
    // so they keep their places at any scale.
    table->setScale(0.35f * s.height / table->getContentSize().height);
    table->setPosition(s.width / 2, s.height / 2);
    eng::Size t = table->getContentSize();
    table->coinsField = ValueField::create(table, eng::Vec2(0.4f * t.width, 0.65f * t.height), coins);
    table->gemsField = ValueField::create(table, eng::Vec2(0.4f * t.width, 0.45f * t.height), gems);
    table->doubleCoinsButton = ButtonLong::create(table, eng::Vec2(0.725f * t.width, 0.65f * t.height), "2x coins");
    table->doubleGemsButton = ButtonLong::create(table, eng::Vec2(0.725f * t.width, 0.45f * t.height), "2x gems");
    table->shopButton = ButtonLong::create(table, eng::Vec2(0.3f * t.width, 0.2f * t.height), "Shop");
    table->restartButton = ButtonLong::create(table, eng::Vec2(0.7f * t.width, 0.2f * t.height), "Restart");
    // The casts give the list a single element type, since fields and buttons share only a base
    // class.
    for (eng::Node* child : {static_cast<eng::Node*>(table->coinsField), static_cast<eng::Node*>(table->gemsField),
                             static_cast<eng::Node*>(table->doubleCoinsButton),
                             static_cast<eng::Node*>(table->doubleGemsButton), static_cast<eng::Node*>(table->shopButton),
                             static_cast<eng::Node*>(table->restartButton)})
      table->addChild(child, 100);
    return table;
  }
  ButtonLong* doubleCoinsButton = nullptr;
  ButtonLong* doubleGemsButton = nullptr;
  ButtonLong* shopButton = nullptr;
  ButtonLong* restartButton = nullptr;
  ValueField* coinsField = nullptr;
  ValueField* gemsField = nullptr;
};

}  // namespace game

#include "game/progression/CurseTable.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/services/Format.h"
#include "game/progression/CurseCatalogue.h"
#include "game/progression/TextFit.h"
#include "game/widgets/PanelLayout.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr const char* kRewardedPlacement = "1";
constexpr double kSlideSeconds = 0.5;
constexpr double kCountdownInterval = 0.1;
constexpr const char* kCountdownKey = "setTime";
// The countdown shows whole seconds. Once it has changed, the refreshes until just before the clock's
// next second would show the same text, so they are left out (a window then wakes about twice a
// second instead of ten times); they end this much before that second, so that the refresh which
// shows it is the very one that would (a wall clock and the game's frames drift a frame or two).
constexpr double kCountdownMarginSeconds = 0.05;
constexpr int kSecondsPerDay = 24 * 3600;


// Scales `node` uniformly so that its width becomes `width`.
void scaleToWidth(eng::Node* node, float width) { node->setScale(width / node->getContentSize().width); }
void scaleToHeight(eng::Node* node, float height) { node->setScale(height / node->getContentSize().height); }

eng::Vec2 centreOf(const eng::Node* node) {
  eng::Size size = node->getContentSize();
  return eng::Vec2(0.5f * size.width, 0.5f * size.height);
}

// A "LevelFrame.png" with a centred one-line label, the pair the panel shows twice.
eng::Label* addFramedLabel(eng::Node* panel, eng::Vec2 position, const std::string& text) {
  eng::Size panelSize = panel->getContentSize();
  eng::Sprite* frame = eng::Sprite::create("LevelFrame.png");
  if (!frame) return nullptr;
  scaleToWidth(frame, 0.375f * panelSize.width);
  frame->setPosition(position);
  panel->addChild(frame, 200);
  eng::Label* label = eng::Label::createWithTTF(text, kFont, 0.5f * frame->getContentSize().height);
  if (!label) return nullptr;
  label->setPosition(centreOf(frame));
  frame->addChild(label, 200);
  return label;
}

}  // namespace

// --- the day's modifier ------------------------------------------------------------------------------

int CurseTable::rollCurseId(const GameServices& services) {
  return static_cast<int>(services.randomBelow(kCurseCount)) + 1;
}

int CurseTable::settleDailyCurse(const GameServices& services) {
  eng::ProgressStore& store = services.store();
  eng::LocalTime now = services.clock().now();
  // The day is known by its day of the month alone: the 5th of a later month keeps the 5th's roll.
  int rolledOn = store.getInteger(storeKey(StoreKey::CurseDay), 0);
  int curseId = (rolledOn != 0 && rolledOn == now.dayOfMonth) ? store.getInteger(storeKey(StoreKey::CurseID), 0)
                                                              : rollCurseId(services);
  eng::logLine("CURSE: day: %d, ID: %d, Hours: %d", now.dayOfMonth, curseId, now.hour);
  store.setInteger(storeKey(StoreKey::CurseDay), now.dayOfMonth);
  store.setInteger(storeKey(StoreKey::CurseID), curseId);
  store.flush();
  return curseId;
}

std::string CurseTable::timeLeftText(const eng::LocalTime& now) {
  int secondsToday = now.hour * 3600 + now.minute * 60 + now.second;
  int left = kSecondsPerDay - secondsToday;
  return eng::formatString("%d:%d:%d", left / 3600, (left / 60) % 60, left % 60);
}

// --- the panel -------------------------------------------------------------------------------------------

CurseTable* CurseTable::create(eng::Node* layer, int curseId, const GameServices& services) {
  auto* panel = new (std::nothrow) CurseTable(services);
  if (!panel) return nullptr;
  if (!eng::autoreleaseIfInitialised(panel, panel->initWithFile("BigTable.png"))) return nullptr;
  panel->parentLayer = layer;
  panel->curseId = curseId;

  eng::Size screen = panelLayerSize(layer);
  panel->setScale(panelScale(screen, panel->getContentSize()));
  panel->setPosition(0.5f * screen.width, -0.5f * screen.height);
  panel->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, screen.height)));

  panel->createVisualElements();
  panel->scheduleCountdown(1);
  return panel;
}

CurseTable* CurseTable::open(eng::Node* layer, int curseId, const GameServices& services) {
  CurseTable* panel = create(layer, curseId, services);
  if (!panel) return nullptr;
  panel->greyChangeUnlessAdReady();
  if (layer) layer->addChild(panel, kZOrder);
  return panel;
}

void CurseTable::createVisualElements() {
  PanelVeil::create(this);
  const eng::Size size = getContentSize();
  const float w = size.width;
  const float h = size.height;

  closeButton = addPanelHeading(this, "Curses & Gifts", 0.8f);

  // The picture in its frame, drawn behind the frame.
  pictureFrame_ = eng::Sprite::create("SkillButton.png");
  if (pictureFrame_) {
    pictureFrame_->setPosition(0.175f * w, 0.825f * h);
    scaleToHeight(pictureFrame_, 0.2f * h);
    addChild(pictureFrame_, 200);
    showCurseImage();
  }

  // Name and description, each in a field.
  if (eng::Sprite* nameField = eng::Sprite::create("DecsriptionField.png")) {
    nameField->setPosition(0.6125f * w, 0.825f * h);
    nameField->setScale(0.65f);
    addChild(nameField, 200);
    eng::Size field = nameField->getContentSize();
    nameLabel = eng::Label::createWithTTF(getCurseName(), kFont, 0.4f * field.height,
                                          eng::Size(0.8f * field.width, 0.8f * field.height),
                                          eng::TextHAlign::Center, eng::TextVAlign::Center);
    if (nameLabel) {
      nameFontSize_ = nameLabel->getFontSize();
      shrinkToFitBox(nameLabel);
      nameLabel->setPosition(centreOf(nameField));
      nameField->addChild(nameLabel, 200);
    }
  }
  if (eng::Sprite* descriptionField = eng::Sprite::create("DecsriptionField.png")) {
    descriptionField->setPosition(0.5f * w, 0.575f * h);
    scaleToWidth(descriptionField, 0.8f * w);
    addChild(descriptionField, 200);
    eng::Size field = descriptionField->getContentSize();
    descriptionLabel = eng::Label::createWithTTF(getCurseDescription(), kFont, 0.25f * field.height,
                                                 eng::Size(0.85f * field.width, 0.75f * field.height));
    if (descriptionLabel) {
      descriptionFontSize_ = descriptionLabel->getFontSize();
      shrinkToFitBox(descriptionLabel);
      descriptionLabel->setPosition(centreOf(descriptionField));
      descriptionField->addChild(descriptionLabel, 300);
    }
  }

  // "Time left" and the countdown.
  addFramedLabel(this, eng::Vec2(0.2875f * w, 0.35f * h), "Time left");
  timeLabel = addFramedLabel(this, eng::Vec2(0.7125f * w, 0.35f * h), "00:00:00");

  changeButton = ButtonLong::create(this, eng::Vec2(0.5f * w, 0.15f * h), "Change");
  if (changeButton) addChild(changeButton, 100);
}

void CurseTable::showCurseImage() {
  if (!pictureFrame_) return;
  std::string file = curseImageFile(curseId);
  if (!curseImage) {
    curseImage = eng::Sprite::create(file);
    if (!curseImage) return;
    curseImage->setPosition(centreOf(pictureFrame_));
    pictureFrame_->addChild(curseImage, -1);
  } else if (!curseImage->setTexture(file)) {
    // No picture for this id: show none rather than the previous modifier's.
    curseImage->setVisible(false);
    return;
  }
  curseImage->setVisible(true);
  scaleToWidth(curseImage, 0.95f * pictureFrame_->getContentSize().width);
}

void CurseTable::changeCurse(int newCurseId) {
  curseId = newCurseId;
  showCurseImage();
  showText(nameLabel, getCurseName(), nameFontSize_);
  showText(descriptionLabel, getCurseDescription(), descriptionFontSize_);
}

void CurseTable::showText(eng::Label* label, const std::string& text, float fontSize) {
  if (!label) return;
  label->setFontSize(fontSize);
  label->setString(text);
  shrinkToFitBox(label);
}

void CurseTable::setTime() {
  if (timeLabel) timeLabel->setString(timeLeftText(services_.clock().now()));
}

void CurseTable::countdownTick() {
  if (!timeLabel) return;
  const std::string shown = timeLabel->getString();
  setTime();
  int ticks = 1;
  if (timeLabel->getString() != shown) {
    const double untilNextSecond = services_.clock().secondsUntilNextSecond();
    ticks = std::max(1, static_cast<int>(std::floor((untilNextSecond - kCountdownMarginSeconds) / kCountdownInterval)));
  }
  if (ticks != countdownTicks_) scheduleCountdown(ticks);
}

void CurseTable::scheduleCountdown(int ticks) {
  countdownTicks_ = ticks;
  // Scheduled again under its key, its place and the time it has run are kept, so the refreshes
  // stay on the same 0.1 s steps.
  schedule([this](float) { countdownTick(); }, kCountdownInterval * ticks, kCountdownKey);
}

const std::string& CurseTable::getCurseName() const { return curseName(curseId); }

const std::string& CurseTable::getCurseDescription() const { return curseDescription(curseId); }

void CurseTable::removeTable() {
  if (closing_) return;
  closing_ = true;
  float height = panelLayerSize(parentLayer).height;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

void CurseTable::greyChangeUnlessAdReady() {
  if (changeButton && !services_.ads().isReady(kRewardedPlacement))
    changeButton->changeToCanNotBePressed();
}

CurseTable::TouchResult CurseTable::touch(eng::Vec2 worldLocation) {
  if (closing_) return TouchResult::Nothing;
  eng::Vec2 location = convertToNodeSpace(worldLocation);

  if (closeButton && closeButton->getBoundingBox().containsPoint(location)) {
    services_.audio().playEffect("Click.wav");
    removeTable();
    return TouchResult::Closed;
  }

  if (changeButton && changeButton->canBePressed && changeButton->getBoundingBox().containsPoint(location)) {
    services_.audio().playEffect("Click.wav");
    // One re-roll per opening; it takes effect at once and does not wait for the ad.
    changeButton->changeToCanNotBePressed();
    eng::AdService& ads = services_.ads();
    if (ads.isReady(kRewardedPlacement)) ads.show(kRewardedPlacement);
    int today = services_.clock().now().dayOfMonth;
    int newCurseId = rollCurseId(services_);
    eng::ProgressStore& store = services_.store();
    store.setInteger(storeKey(StoreKey::CurseDay), today);
    store.setInteger(storeKey(StoreKey::CurseID), newCurseId);
    store.flush();
    changeCurse(newCurseId);
    return TouchResult::Changed;
  }
  return TouchResult::Nothing;
}

}  // namespace game

/*
 * Builds the settings panel, slides it up from below the screen and turns touches into changed
 * settings. The owner passes touches to touch(), which changes a Settings object taken from the
 * services, and showValues() then reads every value afresh for the captions, so the captions are
 * never the source of a setting. A restore ends apart from the touch that began it: update() asks
 * the backup for its outcome. The rows and buttons are laid out in the panel image's own measure,
 * and the panel's scale fits them to the layer.
 */
#include "game/widgets/SettingsTable.h"

#include <new>

#include "engine/Action.h"
#include "game/progression/TextFit.h"
#include "game/shell/TouchGeometry.h"
#include "game/widgets/PanelLayout.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {
constexpr const char* kFont = "fonts/pixel.ttf";
constexpr double kSlideSeconds = 0.5;
// Rows from the top, in panel heights; the buttons a little smaller than the shared 0.13 so that a
// label and its button share a row inside the panel's rim.
constexpr float kRowY[] = {0.83f, 0.68f, 0.53f, 0.38f};
constexpr float kBackupRowY = 0.235f;
constexpr float kMessageY = 0.11f;
constexpr float kButtonHeight = 0.11f;
constexpr float kLabelLeft = 0.08f, kLabelWidth = 0.46f;
constexpr float kButtonX = 0.75f;
constexpr int kVibrationBuzz = 40;  // a taste of it when it is turned on

const char* onOff(bool on) { return on ? "On" : "Off"; }

// Does nothing for a button that could not be created, so showValues() can go through its rows
// without testing each one.
void setCaption(ButtonLong* button, const std::string& caption) {
  if (button && button->captionLabel) button->captionLabel->setString(caption);
}
}  // namespace

SettingsTable* SettingsTable::create(eng::Node* layer, const GameServices& services, bool withBackups) {
  if (!layer) return nullptr;
  auto* table = new (std::nothrow) SettingsTable();
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, table->initWithFile("BigTable.png"))) return nullptr;
  table->parentLayer = layer;
  // Set before createVisualElements(), which asks services_ for the backup and, through
  // showValues(), for the settings.
  table->services_.emplace(services);
  const eng::Size layerSize = panelLayerSize(layer);
  table->setScale(panelScale(layerSize, table->getContentSize()));
  // Starts half a layer below the bottom edge and rises by one whole layer height to the centre:
  // on a layer 960 high from y = -480 to 480.
  table->setPosition(0.5f * layerSize.width, -0.5f * layerSize.height);
  table->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, layerSize.height)));
  table->createVisualElements(withBackups);
  if (withBackups) table->scheduleUpdate();  // a restore's outcome comes in a later frame in the browser
  return table;
}

// The label and the button are both centred on y, given as a share of the panel's height. A
// missing label still leaves a working button; the result is null only when the button could not
// be made.
ButtonLong* SettingsTable::addRow(const char* caption, float y) {
  const float w = getContentSize().width;
  const float h = getContentSize().height;
  if (eng::Label* label = eng::Label::createWithTTF(caption, kFont, 0.5f * kButtonHeight * h,
                                                    eng::Size(kLabelWidth * w, kButtonHeight * h),
                                                    eng::TextHAlign::Left, eng::TextVAlign::Center)) {
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setPosition(kLabelLeft * w, y * h);
    shrinkToFitBox(label);
    addChild(label, 100);
  }
  ButtonLong* button = ButtonLong::create(this, eng::Vec2(kButtonX * w, y * h), "Off");
  if (!button) return nullptr;
  // Replaces the scale that create() chose for its parent, so that the height is the table's own
  // share: a button image 100 high on a panel 500 high gets 0.11 * 500 / 100 = 0.55.
  button->setScale(kButtonHeight * h / button->getContentSize().height);
  addChild(button, 100);
  return button;
}

void SettingsTable::createVisualElements(bool withBackups) {
  PanelVeil::create(this);
  const float w = getContentSize().width;
  const float h = getContentSize().height;
  closeButton = addPanelHeading(this, "Settings", 0.85f);

  soundButton = addRow("Sound effects", kRowY[0]);
  musicButton = addRow("Music", kRowY[1]);
  vibrationButton = addRow("Vibration", kRowY[2]);
  shakeButton = addRow("Screen shake", kRowY[3]);

  if (withBackups) {
    backupButton = ButtonLong::create(this, eng::Vec2(0.3f * w, kBackupRowY * h), "Back up");
    restoreButton = ButtonLong::create(this, eng::Vec2(0.7f * w, kBackupRowY * h), "Restore");
    for (ButtonLong* button : {backupButton, restoreButton}) {
      if (!button) continue;
      button->setScale(kButtonHeight * h / button->getContentSize().height);
      // Without a backup service both buttons stay visible but grey, and touch() answers them with
      // the refusal sound.
      if (!services_->backup()) button->changeToCanNotBePressed();
      addChild(button, 100);
    }
  }
  const std::string note = withBackups ? "" : "Backups: from the main menu";
  // One label serves both layouts: with the backup row it sits below the buttons for the messages
  // of showMessage(), without it it takes the row's place and says where backups are found.
  messageLabel = eng::Label::createWithTTF(note, kFont, 0.4f * kButtonHeight * h, eng::Size(0.84f * w, 0.11f * h),
                                           eng::TextHAlign::Center, eng::TextVAlign::Center);
  if (messageLabel) {
    messageLabel->setPosition(0.5f * w, (withBackups ? kMessageY : kBackupRowY) * h);
    shrinkToFitBox(messageLabel);
    addChild(messageLabel, 100);
  }
  showValues();
}

// Reads all the values anew instead of following single changes, so the same call serves the first
// display, a touch and a restore. Music at 50 shows "50%", at 0 "Off".
void SettingsTable::showValues() {
  const Settings settings = services_->settings();
  setCaption(soundButton, onOff(settings.soundEffects()));
  const int music = settings.musicPercent();
  setCaption(musicButton, music == 0 ? std::string("Off") : std::to_string(music) + "%");
  if (vibrationButton) {
    if (services_->deviceCanVibrate()) {
      setCaption(vibrationButton, onOff(settings.vibration()));
    } else {
      setCaption(vibrationButton, "None");
      // Nothing in this class makes the button pressable again, so the answer found when the table
      // opens holds while it is up.
      vibrationButton->changeToCanNotBePressed();
    }
  }
  setCaption(shakeButton, onOff(settings.screenShake()));
}

void SettingsTable::showMessage(const std::string& text) {
  if (!messageLabel) return;
  const float h = getContentSize().height;
  // An earlier long message may have left the font shrunk; starting again from the full size keeps
  // a short one after it from staying small.
  messageLabel->setFontSize(0.4f * kButtonHeight * h);
  messageLabel->setString(text);
  shrinkToFitBox(messageLabel);
}

void SettingsTable::click() const { services_->audio().playEffect("Click.wav"); }

// The first button that holds the point wins. Close is only reported: the table stays until the
// owner calls removeTable(). A refused press also returns Button, so the owner can tell it from a
// touch that hit nothing.
SettingsTable::Touched SettingsTable::touch(eng::Vec2 worldLocation) {
  const eng::Vec2 p = convertToNodeSpace(worldLocation);
  if (holds(closeButton, p)) {
    click();
    return Touched::Close;
  }
  Settings settings = services_->settings();
  if (holds(soundButton, p)) {
    settings.setSoundEffects(!settings.soundEffects());
    click();  // heard only when the sound has just been turned on
  } else if (holds(musicButton, p)) {
    click();
    settings.setMusicPercent(settings.nextMusicStep());
    // Comes after the new step is set, so that the music is refreshed with the new volume and not
    // the old one.
    services_->audio().refreshMusic();
  } else if (holds(vibrationButton, p)) {
    if (!vibrationButton->canBePressed) {
      services_->audio().playEffect("CANT.wav");
      return Touched::Button;
    }
    click();
    settings.setVibration(!settings.vibration());
    services_->vibrate(kVibrationBuzz);
  } else if (holds(shakeButton, p)) {
    click();
    settings.setScreenShake(!settings.screenShake());
  } else if (holds(backupButton, p) || holds(restoreButton, p)) {
    ButtonLong* button = holds(backupButton, p) ? backupButton : restoreButton;
    eng::ProgressBackup* backup = services_->backup();
    if (!button->canBePressed || !backup) {
      services_->audio().playEffect("CANT.wav");
      return Touched::Button;
    }
    click();
    if (button == backupButton) {
      showMessage(backup->backUp().message);
    } else {
      // Shown before the restore starts, because update(0) below may already replace it with the
      // outcome; set afterwards it would cover that outcome.
      showMessage("Choose a backup...");
      backup->startRestore();
      update(0);  // the desktop has finished already
    }
  } else {
    return Touched::Nothing;
  }
  showValues();
  return Touched::Button;
}

// Returns at once while no outcome is waiting. An outcome that is not done shows only its message.
// onRestored can run inside touch() through update(0), and touch() still uses the table
// afterwards, so the callback must not delete it on the spot.
void SettingsTable::update(float) {
  eng::ProgressBackup* backup = services_->backup();
  std::optional<eng::ProgressBackup::Outcome> outcome = backup ? backup->takeRestoreOutcome() : std::nullopt;
  if (!outcome) return;
  showMessage(outcome->message);
  if (outcome->done) {
    showValues();
    services_->audio().refreshMusic();
    if (onRestored) onRestored();
  }
}

// Polling stops first, so a restore outcome that comes during the slide is not taken here. The
// table then sinks by the height it rose and removes itself at the end of the sequence.
void SettingsTable::removeTable() {
  unscheduleUpdate();
  float height = parentLayer ? parentLayer->getContentSize().height : 0;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

}  // namespace game

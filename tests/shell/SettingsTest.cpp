// The settings through the real scenes: each takes effect at the touch that changes it, a save
// without them plays as before and gets none written, and the device's extras answer to them.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/shell/Settings.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/SettingsTable.h"
#include "run/RunFixture.h"

using namespace game;

namespace {

const std::string& key(StoreKey k) { return storeKey(k); }
// The keys that must stay absent from a save until the player changes a setting.
constexpr StoreKey kSettingKeys[] = {StoreKey::SoundEffects, StoreKey::MusicVolume, StoreKey::Vibration,
                                     StoreKey::ScreenShake};

// A backup that answers as it is told and counts what it was asked.
struct ScriptedBackup : eng::ProgressBackup {
  // Succeeds each time; the counter lets a test prove that one tap asked for one backup.
  Outcome backUp() override {
    ++backups;
    return Outcome{true, "Saved in the backup folder"};
  }
  // Copies the answer as it stands now, so a test must set restoreAnswer before it taps restore.
  // The outcome is not returned here but waits in pending until it is asked for.
  void startRestore() override {
    ++restores;
    pending = restoreAnswer;
  }
  // Hands an outcome over once: pending is emptied, so asking again gives nothing and one restore
  // cannot be answered twice.
  std::optional<Outcome> takeRestoreOutcome() override {
    std::optional<Outcome> outcome = pending;
    pending.reset();
    return outcome;
  }
  Outcome restoreAnswer{true, "Restored"};
  std::optional<Outcome> pending;
  int backups = 0, restores = 0;
};

// The main menu on a headless runtime, run for one frame so that it stands before the first tap.
struct MenuWithSettings {
  explicit MenuWithSettings(eng::HeadlessRuntime::Options options = gameRuntimeOptions()) : rt(options) {
    rt.director().runWithScene(MainMenuScene::createScene());
    rt.frames(1);
  }
  MainMenuScene* menu() {
    eng::Scene* scene = rt.director().getRunningScene();
    return scene && scene->getChildrenCount() ? dynamic_cast<MainMenuScene*>(scene->getChildren()[0]) : nullptr;
  }
  // Opens the panel as a player does and waits 0.6 s before handing it over. The result may be
  // null, so callers assert it before use.
  SettingsTable* open() {
    rt.tapNode(menu()->settingsButton);
    rt.advance(0.6);
    return menu()->settingsPanel;
  }
  // Returns the sounds and volume changes since the last call and clears them, so each check sees
  // only what its own step caused.
  std::vector<std::string> take() {
    std::vector<std::string> events = rt.audio.events();
    rt.audio.clear();
    return events;
  }
  // Nothing at all for a key never written, which a stored 0 (a setting turned off) must not be
  // confused with.
  std::optional<int32_t> stored(StoreKey k) const {
    auto it = rt.store.values().find(key(k));
    return it == rt.store.values().end() ? std::nullopt : std::optional<int32_t>(it->second);
  }
  GameRuntime rt;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(Settings, EachTakesEffectAtTheTouchThatChangesIt) {
  MenuWithSettings m;
  SettingsTable* panel = m.open();
  ASSERT_NE(panel, nullptr);
  // Drops the events of the launch and of opening the panel.
  m.take();

  // Sound off: silent from this very touch on; on again: this touch clicks.
  m.rt.tapNode(panel->soundButton);
  // Even the click of this touch is missing, so the setting must take effect before the button's
  // own sound would play.
  EXPECT_EQ(m.take(), Events{});
  EXPECT_EQ(m.stored(StoreKey::SoundEffects), 0);
  // Turns the shake off, which the end of this test relies on, and shows that other buttons are
  // silent too.
  m.rt.tapNode(panel->shakeButton);
  EXPECT_EQ(m.take(), Events{});
  m.rt.tapNode(panel->soundButton);
  EXPECT_EQ(m.take(), Events{"sound Click.wav"});

  // The music steps up at once, then back to silence and to where it started.
  const std::vector<std::string> volumes{"volume 0.03", "volume 0.1", "volume 0.3", "volume 1", "volume 0", "volume 0.01"};
  // Six taps go once round the steps: from 1% through 3, 10, 30 and 100 to 0 and back to 1. Each
  // tap gives its click first and then the new volume.
  for (const std::string& volume : volumes) {
    m.rt.tapNode(panel->musicButton);
    EXPECT_EQ(m.take(), (Events{"sound Click.wav", volume}));
  }
  // The volume is stored in whole percent: 1 here is the 0.01 the audio was given and the 1% of
  // the caption.
  EXPECT_EQ(m.stored(StoreKey::MusicVolume), 1);
  EXPECT_EQ(panel->musicButton->captionLabel->getString(), "1%");

  // Vibration off is still; on again buzzes once to show it.
  m.rt.tapNode(panel->vibrationButton);
  // Checked before the second tap, so the single buzz counted below can only come from turning
  // vibration on.
  EXPECT_TRUE(m.rt.vibrator.buzzes().empty());
  m.rt.tapNode(panel->vibrationButton);
  EXPECT_EQ(m.rt.vibrator.buzzes().size(), 1u);

  // The shake turned off above reads off wherever the game asks.
  EXPECT_EQ(m.stored(StoreKey::ScreenShake), 0);
  // Asked through services built anew from the director, not through the panel, so the value has
  // to come from what they share.
  EXPECT_FALSE(GameServices(m.rt.director().services()).settings().screenShake());
  EXPECT_EQ(panel->shakeButton->captionLabel->getString(), "Off");
}

TEST(Settings, ASaveWithoutThemPlaysAsBeforeAndGetsNoneWrittenUntilThePlayerChangesOne) {
  struct Case {
    bool reducedMotion, canVibrate;
    const char* shake;
    const char* vibration;
  };
  // The first device has no limits; the second asks for reduced motion and cannot vibrate. With
  // nothing stored, that alone turns the shake to Off and vibration to None, with its button not
  // pressable.
  for (Case c : {Case{false, true, "On", "On"}, Case{true, false, "Off", "None"}}) {
    eng::HeadlessRuntime::Options options = gameRuntimeOptions();
    options.reducedMotion = c.reducedMotion;
    options.canVibrate = c.canVibrate;
    MenuWithSettings m(options);
    const std::string label = c.reducedMotion ? "reduced motion" : "plain";
    // With no stored volume the music still starts, at 0.01, which the panel shows as 1%.
    EXPECT_EQ(m.take(), (Events{"music Music.mp3 loop", "volume 0.01"})) << label;
    SettingsTable* panel = m.open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->soundButton->captionLabel->getString(), "On") << label;
    EXPECT_EQ(panel->musicButton->captionLabel->getString(), "1%") << label;
    EXPECT_EQ(panel->vibrationButton->captionLabel->getString(), c.vibration) << label;
    EXPECT_EQ(panel->shakeButton->captionLabel->getString(), c.shake) << label;
    EXPECT_EQ(panel->vibrationButton->canBePressed, c.canVibrate) << label;
    m.take();
    m.rt.key(eng::KeyCode::Escape);  // closes it, touching nothing
    m.rt.advance(0.6);
    // Just the click of closing: a volume event here would mean that leaving the panel had applied
    // a setting again.
    EXPECT_EQ(m.take(), Events{"sound Click.wav"}) << label;
    // Looks for the key itself and not its value, since writing even the default would break the
    // rule.
    for (StoreKey k : kSettingKeys) EXPECT_FALSE(m.stored(k).has_value()) << label << " " << key(k);
  }
}

TEST(Settings, TheHerosHitsAndDeathBuzzOnlyWhileVibrationIsOn) {
  for (bool on : {true, false}) {
    eng::MemoryProgressStore::Values values;
    // Only the off case writes the key; the on case leaves it out, so it also covers a save
    // without the setting.
    if (!on) values[key(StoreKey::Vibration)] = 0;
    RunFixture run(values);
    run.scene->hero->attackDelay = 100;
    // With 100000 health the monster outlasts the hero, so the fight can only end in the hero's
    // death.
    Monster* monster = putMonster(run.scene->forwardIsland, 1, 100000);
    monster->damage = 30;
    run.tapIsland(run.scene->forwardIsland);
    // Stops at the end of the run or after 1200 frames, 20 s of play, so a fight that never ends
    // fails the assert below instead of hanging.
    for (int frame = 0; frame < 60 * 20 && !run.scene->gameOver; ++frame) run.rt.frames(1);
    ASSERT_TRUE(run.scene->gameOver);
    const std::vector<int>& buzzes = run.rt.vibrator.buzzes();
    if (!on) {
      EXPECT_TRUE(buzzes.empty());
      continue;
    }
    // Four blows of 30 end a hero of 100: a short buzz for each, a long one for the end.
    ASSERT_GE(buzzes.size(), 2u);
    EXPECT_GT(buzzes.back(), buzzes.front());
    // Leaves out the last entry, the long one, and wants the same length for all before it.
    EXPECT_TRUE(std::all_of(buzzes.begin(), buzzes.end() - 1, [&](int ms) { return ms == buzzes.front(); }));
  }
}

TEST(Settings, TheMenusBackupRowAnswersAndARestoreShowsAFreshMenu) {
  // Declared before the menu because the options hold only its address: it has to outlive the
  // runtime that uses it.
  ScriptedBackup backup;
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.backup = &backup;
  MenuWithSettings m(options);
  SettingsTable* panel = m.open();
  ASSERT_NE(panel, nullptr);
  m.rt.tapNode(panel->backupButton);
  EXPECT_EQ(backup.backups, 1);
  EXPECT_EQ(panel->messageLabel->getString(), "Saved in the backup folder");

  backup.restoreAnswer = {false, "Not restored: damaged at line 2"};
  m.rt.tapNode(panel->restoreButton);
  // One frame lets the menu fetch the outcome that the tap left waiting in the backup.
  m.rt.frames(1);
  EXPECT_EQ(panel->messageLabel->getString(), backup.restoreAnswer.message);
  EXPECT_EQ(m.menu()->settingsPanel, panel) << "a refused restore leaves the menu as it is";

  backup.restoreAnswer = {true, "Restored; the old progress is kept"};
  MainMenuScene* before = m.menu();
  m.rt.tapNode(panel->restoreButton);
  // Runs past the one-second fade to the new menu. From here the old panel and menu may be gone,
  // so before is only compared as an address.
  m.rt.advance(1.2);
  EXPECT_NE(m.menu(), before) << "the restored progress is shown by a fresh menu";
  // The refused restore counts too: each tap asked the backup once.
  EXPECT_EQ(backup.restores, 2);
}

TEST(Settings, ThePauseOffersThemButNoBackups) {
  RunFixture run;
  run.rt.tapNode(run.scene->pauseButton);
  run.rt.advance(1.0);
  ASSERT_NE(run.scene->pauseTable, nullptr);
  run.rt.tapNode(run.scene->pauseTable->settingsButton);
  run.rt.advance(0.6);
  SettingsTable* panel = run.scene->settingsTable;
  ASSERT_NE(panel, nullptr);
  // Both buttons are null in a run's panel, so code that handles this table has to check them
  // before use.
  EXPECT_EQ(panel->backupButton, nullptr);
  EXPECT_EQ(panel->restoreButton, nullptr);
  run.rt.tapNode(panel->soundButton);
  EXPECT_EQ(run.stored(StoreKey::SoundEffects), 0);
  // Escape closes the settings first, then the pause.
  run.rt.key(eng::KeyCode::Escape);
  run.rt.advance(0.6);
  // The pointer is cleared once the panel has closed; the run stays paused beneath it, so one key
  // press closes one layer.
  EXPECT_EQ(run.scene->settingsTable, nullptr);
  EXPECT_TRUE(run.scene->paused);
  run.rt.key(eng::KeyCode::Escape);
  // No frames are run before this check: the run resumes at the key press itself.
  EXPECT_FALSE(run.scene->paused);
}

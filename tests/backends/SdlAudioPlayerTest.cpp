#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/services/RecordingLog.h"

using namespace eng;

namespace {

// SDL's audio driver for one test; the dummy driver plays into nothing, in real time.
struct AudioDriver {
  explicit AudioDriver(const char* name) { SDL_SetHint(SDL_HINT_AUDIODRIVER, name); }
  ~AudioDriver() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

}  // namespace

TEST(SdlAudioPlayerTest, PlaysEffectsAndLoopingMusicAndLogsAMissingFileOnce) {
  AudioDriver driver("dummy");
  RecordingLog log;
  auto player = SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, SdlAudioPlayer::Output::Device);
  ASSERT_TRUE(player->hasDevice()) << (log.lines().empty() ? "" : log.lines().front());
  player->playEffect("Click.wav");
  player->playEffect("Telekinesis.wavf");  // a WAV under another extension
  player->playEffect("Click.wav");
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  player->playEffect("NoSuchSound.wav");
  player->playEffect("NoSuchSound.wav");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("Missing sound \"NoSuchSound.wav\"", 0), 0u) << log.lines()[0];

  player->setBackgroundMusicVolume(0.01f);
  player->playBackgroundMusic("Music.mp3", true);
  EXPECT_EQ(player->currentMusic(), "Music.mp3");
  EXPECT_TRUE(player->musicPlaying());
  // A hundredth of full volume through the players' curve: 10 dB down, not 40.
  EXPECT_EQ(player->musicMixVolume(), 40);
  player->setBackgroundMusicVolume(0.1f);  // 5 dB down
  EXPECT_EQ(player->musicMixVolume(), 72);
  player->setBackgroundMusicVolume(0);
  EXPECT_EQ(player->musicMixVolume(), 0);
  player->setBackgroundMusicVolume(7);
  EXPECT_EQ(player->musicMixVolume(), AudioMixer::kFullVolume);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SdlAudioPlayerTest, WithoutADeviceSaysSoOnceAndStaysSilent) {
  AudioDriver driver("no-such-driver");
  RecordingLog log;
  auto player = SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, SdlAudioPlayer::Output::Device);
  EXPECT_FALSE(player->hasDevice());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("the game runs silent"), std::string::npos) << log.lines()[0];
  player->playEffect("Click.wav");
  player->playBackgroundMusic("Music.mp3", true);
  player->setBackgroundMusicVolume(0.5f);
  // Missing files are still named, as the headless runs do.
  player->playEffect("NoSuchSound.wav");
  player->playEffect("NoSuchSound.wav");
  EXPECT_EQ(log.lines().size(), 2u);
}

// A window's player opens its device only when asked (once its first frame is shown): silent and
// quiet in the log until then, it starts the music asked for meanwhile at its volume, and a missing
// file named before is not named again.
TEST(SdlAudioPlayerTest, ADeviceOpenedWhenAskedPlaysTheMusicAskedForBefore) {
  AudioDriver driver("dummy");
  RecordingLog log;
  auto player = SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, SdlAudioPlayer::Output::DeviceWhenAsked);
  EXPECT_FALSE(player->hasDevice());
  player->playBackgroundMusic("NoSuchTune.mp3", true);
  player->playBackgroundMusic("Music.mp3", true);
  player->setBackgroundMusicVolume(0.01f);
  EXPECT_FALSE(player->musicPlaying());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("Missing music \"NoSuchTune.mp3\"", 0), 0u) << log.lines()[0];
  player->openDevice();
  ASSERT_TRUE(player->hasDevice()) << log.lines().back();
  EXPECT_TRUE(player->musicPlaying());
  EXPECT_EQ(player->currentMusic(), "Music.mp3");
  EXPECT_EQ(player->musicMixVolume(), 40);
  player->openDevice();  // once only
  EXPECT_TRUE(player->musicPlaying());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SdlAudioPlayerTest, WithoutADeviceWhenAskedSaysSoThenAndStaysSilent) {
  AudioDriver driver("no-such-driver");
  RecordingLog log;
  auto player = SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, SdlAudioPlayer::Output::DeviceWhenAsked);
  player->playBackgroundMusic("Music.mp3", true);
  EXPECT_TRUE(log.lines().empty());
  player->openDevice();
  EXPECT_FALSE(player->hasDevice());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("the game runs silent"), std::string::npos) << log.lines()[0];
  player->playEffect("Click.wav");
  EXPECT_EQ(log.lines().size(), 1u);
}

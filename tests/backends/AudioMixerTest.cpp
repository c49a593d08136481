#include "engine/backends/sdl/AudioMixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr int kChannels = 2;

// One mix of `frames` frames, as the device's thread asks for it.
std::vector<int16_t> mixFrames(AudioMixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * kChannels, 1234);  // whatever the device's buffer held before
  mixer.mix(reinterpret_cast<uint8_t*>(out.data()), out.size() * sizeof(int16_t));
  return out;
}

}  // namespace

TEST(AudioMixerTest, EffectsAreAddedOverSilenceAndClippedAtTheSampleLimits) {
  AudioMixer mixer(kChannels, 64);
  EXPECT_EQ(mixFrames(mixer, 4), std::vector<int16_t>(8, 0)) << "nothing playing is silence";

  const std::vector<int16_t> loud(8, 30000), quietNegative(8, -20000), small{100, 100, 7, 7}, smallNegative(4, -7);
  ASSERT_TRUE(mixer.playEffect(&loud));
  ASSERT_TRUE(mixer.playEffect(&loud));
  ASSERT_TRUE(mixer.playEffect(&small));
  std::vector<int16_t> out = mixFrames(mixer, 4);
  EXPECT_EQ(out, (std::vector<int16_t>{32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}));

  AudioMixer other(kChannels, 64);
  ASSERT_TRUE(other.playEffect(&quietNegative));
  ASSERT_TRUE(other.playEffect(&quietNegative));
  ASSERT_TRUE(other.playEffect(&smallNegative));
  // An effect shorter than the mix sounds once and leaves silence after it.
  EXPECT_EQ(mixFrames(other, 6), (std::vector<int16_t>{-32768, -32768, -32768, -32768, -32768, -32768, -32768,
                                                        -32768, 0, 0, 0, 0}));
  EXPECT_EQ(mixFrames(other, 2), std::vector<int16_t>(4, 0)) << "finished effects are gone";
}

TEST(AudioMixerTest, SixteenEffectsSoundAtOnceAndAFinishedOneFreesItsVoice) {
  AudioMixer mixer(kChannels, 64);
  const std::vector<int16_t> shortOne(2, 1), longOne(400, 1);
  ASSERT_TRUE(mixer.playEffect(&shortOne));
  for (int i = 1; i < AudioMixer::kVoices; ++i) ASSERT_TRUE(mixer.playEffect(&longOne)) << "voice " << i;
  EXPECT_FALSE(mixer.playEffect(&longOne)) << "a seventeenth effect is not heard";
  EXPECT_EQ(mixFrames(mixer, 1), (std::vector<int16_t>{16, 16}));
  EXPECT_TRUE(mixer.playEffect(&longOne)) << "the short effect's voice is free again";
  EXPECT_FALSE(mixer.playEffect(&longOne));
  mixer.stopAll();
  EXPECT_EQ(mixFrames(mixer, 1), (std::vector<int16_t>{0, 0}));
  EXPECT_TRUE(mixer.playEffect(&longOne));
  std::vector<int16_t> empty;
  EXPECT_FALSE(mixer.playEffect(&empty));
  EXPECT_FALSE(mixer.playEffect(nullptr));
}

TEST(AudioMixerTest, MusicIsMixedAtItsVolumeAndATuneNotLoopingStopsAtItsEnd) {
  std::string error;
  auto full = Mp3Stream::open(std::string(TARNWOLD_ASSET_DIR) + "/Music.mp3", 44100, kChannels, &error);
  auto half = Mp3Stream::open(std::string(TARNWOLD_ASSET_DIR) + "/Music.mp3", 44100, kChannels, &error);
  ASSERT_TRUE(full && half) << error;
  AudioMixer loud(kChannels, 1024), soft(kChannels, 1024);
  loud.playMusic(full.get(), false);
  soft.playMusic(half.get(), false);
  soft.setMusicVolume(AudioMixer::kFullVolume / 2);
  // A second into the tune, where it is not silent.
  std::vector<int16_t> a, b;
  for (int i = 0; i < 44; ++i) {
    a = mixFrames(loud, 1000);
    b = mixFrames(soft, 1000);
  }
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(b[i], a[i] / 2) << "sample " << i;
    largest = std::max(largest, std::abs(int(a[i])));
  }
  EXPECT_GT(largest, 1000) << "the music is heard";
  // Mixes larger than one piece of music are filled piece by piece.
  EXPECT_NE(mixFrames(loud, 3000), std::vector<int16_t>(6000, 0));

  for (int i = 0; i < 60 && loud.musicPlaying(); ++i) mixFrames(loud, 44100);
  EXPECT_FALSE(loud.musicPlaying()) << "the tune has ended";
  EXPECT_EQ(mixFrames(loud, 16), std::vector<int16_t>(32, 0));
}

// The music is written into the device's buffer and brought to its volume there, rather than added
// to silence by SDL: every sample must come out as SDL would have made it, at every volume.
TEST(AudioMixerTest, MusicAtAVolumeIsWhatSdlMixesOntoSilence) {
  std::vector<int16_t> every;
  for (int v = -32768; v <= 32767; ++v) every.push_back(int16_t(v));
  for (int volume : {0, 1, 37, 64, 100, 127, AudioMixer::kFullVolume}) {
    std::vector<int16_t> sdl(every.size(), 0), ours = every;
    SDL_MixAudioFormat(reinterpret_cast<uint8_t*>(sdl.data()), reinterpret_cast<const uint8_t*>(every.data()),
                       AUDIO_S16SYS, uint32_t(every.size() * sizeof(int16_t)), volume);
    AudioMixer::scaleToVolume(ours.data(), ours.size(), volume);
    for (size_t i = 0; i < every.size(); ++i)
      ASSERT_EQ(ours[i], sdl[i]) << "sample " << every[i] << " at volume " << volume;
  }
}

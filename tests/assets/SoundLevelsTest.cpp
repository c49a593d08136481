// The effects as the player hears them: a hierarchy of loudness (the interface under the fight, the
// big moments over it), the frequent sounds still heard on a phone's small speaker (measured through
// a 400 Hz high-pass), refusals never louder than the click that accepts, and no DC offset (it wastes
// headroom and thumps on some speakers).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Level {
  double rmsDb = -200;
  double highPassRmsDb = -200;  // through a 400 Hz high-pass: about what a phone's speaker gives
  double dcOffset = 0;  // mean sample, as a fraction of full scale
  size_t samples = 0;
};

// 16-bit PCM samples of a RIFF/WAVE file's "data" chunk; empty when there is none.
std::vector<int16_t> pcmSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = u32(at + 4);
    if (bytes.compare(at, 4, "data") == 0) {
      size_t end = std::min(bytes.size(), at + 8 + size_t(size));
      for (size_t i = at + 8; i + 1 < end; i += 2)
        samples.push_back(int16_t(uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

double decibels(double squares, size_t count) {
  double rms = std::sqrt(squares / double(count));
  return rms > 0 ? 20 * std::log10(rms) : -200;
}

// A second-order Butterworth high-pass at 400 Hz for the effects' 22050 Hz.
std::vector<double> highPass400(const std::vector<double>& x) {
  constexpr double kPi = 3.14159265358979323846;
  const double w = 2 * kPi * 400.0 / 22050.0, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  const double a0 = 1 + alpha;
  const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  std::vector<double> y(x.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
  }
  return y;
}

Level measure(const std::vector<int16_t>& samples) {
  Level level;
  level.samples = samples.size();
  if (samples.empty()) return level;
  std::vector<double> x;
  double sum = 0, squares = 0;
  for (int16_t s : samples) {
    x.push_back(s / 32768.0);
    sum += x.back();
    squares += x.back() * x.back();
  }
  level.dcOffset = sum / double(samples.size());
  level.rmsDb = decibels(squares, samples.size());
  double filteredSquares = 0;
  for (double v : highPass400(x)) filteredSquares += v * v;
  level.highPassRmsDb = decibels(filteredSquares, samples.size());
  return level;
}

std::map<std::string, Level> effectLevels() {
  std::map<std::string, Level> levels;
  for (const auto& entry : fs::directory_iterator(TARNWOLD_ASSET_DIR)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".wav" || ext == ".wavf") levels[entry.path().filename().string()] = measure(pcmSamples(entry.path()));
  }
  return levels;
}

std::string table(const std::map<std::string, Level>& levels) {
  std::ostringstream text;
  for (const auto& [name, level] : levels)
    text << "\n  " << name << ": RMS " << level.rmsDb << " dB, through 400 Hz " << level.highPassRmsDb << " dB, DC "
         << level.dcOffset;
  return text.str();
}

enum class Tier { Interface, Fight, BigMoment };

// The interface's answers, and the moments that end or crown a stretch of play; everything else is
// the fight and the world around it.
Tier tierOf(const std::string& name) {
  static const std::map<std::string, Tier> kTiers{
      {"Click.wav", Tier::Interface},      {"CANT.wav", Tier::Interface},  {"GameOver.wav", Tier::BigMoment},
      {"FireBall.wav", Tier::BigMoment},   {"Gem.wav", Tier::BigMoment},
  };
  auto it = kTiers.find(name);
  return it == kTiers.end() ? Tier::Fight : it->second;
}

// What plays again and again in a run: a touch, a refusal, a hop's bridge, a blow, a coin.
constexpr const char* kFrequent[] = {"Click.wav", "CANT.wav", "BridegeSoundEffect.wav", "Attack.wav",
                                     "CoinSoundEffect.wav"};

}  // namespace

TEST(SoundLevels, TheInterfaceSitsUnderTheFightAndTheBigMomentsOverItWithTheFightWithinThreeDecibels) {
  const std::map<std::string, Level> levels = effectLevels();
  ASSERT_GE(levels.size(), 20u) << table(levels);
  for (const char* name : {"Click.wav", "CANT.wav", "BridegeSoundEffect.wav", "CoinSoundEffect.wav", "Luck.wav",
                           "GameOver.wav"})
    ASSERT_TRUE(levels.count(name)) << name << " is not among the generated sounds" << table(levels);

  double fightQuietest = 0, fightLoudest = -200;
  for (const auto& [name, level] : levels)
    if (tierOf(name) == Tier::Fight) {
      fightQuietest = std::min(fightQuietest, level.rmsDb);
      fightLoudest = std::max(fightLoudest, level.rmsDb);
    }
  EXPECT_LE(fightLoudest - fightQuietest, 3.0) << table(levels);
  for (const auto& [name, level] : levels) {
    if (tierOf(name) == Tier::Interface) EXPECT_LE(level.rmsDb, fightQuietest - 2.0) << name << table(levels);
    if (tierOf(name) == Tier::BigMoment) EXPECT_GE(level.rmsDb, fightLoudest + 2.0) << name << table(levels);
    EXPECT_GT(level.samples, 1000u) << name;
    EXPECT_LT(std::fabs(level.dcOffset), 0.002) << name << " carries a DC offset" << table(levels);
  }
  EXPECT_LE(levels.at("CANT.wav").rmsDb, levels.at("Click.wav").rmsDb) << table(levels);
}

TEST(SoundLevels, TheFrequentSoundsKeepTheirLoudnessAbove400HzAndTheirPlaceOnAPhoneSpeaker) {
  const std::map<std::string, Level> levels = effectLevels();
  for (const char* name : kFrequent) {
    ASSERT_TRUE(levels.count(name)) << name << table(levels);
    const Level& level = levels.at(name);
    // Most of the sound above 400 Hz: a small speaker takes away at most 3 dB of it.
    EXPECT_GE(level.highPassRmsDb, level.rmsDb - 3.0) << name << table(levels);
    // On such a speaker a blow, a hop or a coin still sounds over the click of a button.
    if (tierOf(name) == Tier::Fight)
      EXPECT_GT(level.highPassRmsDb, levels.at("Click.wav").highPassRmsDb + 2.0) << name << table(levels);
  }
}

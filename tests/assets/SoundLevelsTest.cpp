// The effects as the player hears them: one loudness for all, refusals never louder than the click
// that accepts, and no DC offset (it wastes headroom and thumps on some speakers).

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

Level measure(const std::vector<int16_t>& samples) {
  Level level;
  level.samples = samples.size();
  if (samples.empty()) return level;
  double sum = 0, squares = 0;
  for (int16_t s : samples) {
    double x = s / 32768.0;
    sum += x;
    squares += x * x;
  }
  level.dcOffset = sum / double(samples.size());
  double rms = std::sqrt(squares / double(samples.size()));
  level.rmsDb = rms > 0 ? 20 * std::log10(rms) : -200;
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
    text << "\n  " << name << ": RMS " << level.rmsDb << " dB, DC " << level.dcOffset;
  return text.str();
}

}  // namespace

TEST(SoundLevels, EveryEffectIsWithinThreeDecibelsOfTheOthersRefusalsAreNoLouderAndNoneCarriesDc) {
  const std::map<std::string, Level> levels = effectLevels();
  ASSERT_GE(levels.size(), 20u) << table(levels);
  for (const char* name : {"Click.wav", "CANT.wav", "BridegeSoundEffect.wav", "CoinSoundEffect.wav", "Luck.wav"})
    ASSERT_TRUE(levels.count(name)) << name << " is not among the generated sounds" << table(levels);

  auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end(), [](const auto& a, const auto& b) {
    return a.second.rmsDb < b.second.rmsDb;
  });
  EXPECT_LE(loudest->second.rmsDb - quietest->second.rmsDb, 3.0)
      << loudest->first << " against " << quietest->first << table(levels);
  EXPECT_LE(levels.at("CANT.wav").rmsDb, levels.at("Click.wav").rmsDb) << table(levels);
  for (const auto& [name, level] : levels) {
    EXPECT_GT(level.samples, 1000u) << name;
    EXPECT_LT(std::fabs(level.dcOffset), 0.002) << name << " carries a DC offset" << table(levels);
  }
}

// The menu music as the desktop player decodes it: the loop must go round without a gap or a dip.
// An MP3 carries the encoder's delay and padding; a decoder that does not take them away (or a
// score that rests at its end) leaves silence at the wrap each time round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/sdl/Mp3Stream.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kWindow = kRate / 100;  // 10 ms

// Samples of one loop at the score's tempo: whole sixteenths of whole samples, sixteen to a bar.
size_t loopSamples() {
  std::ifstream in(std::string(TARNWOLD_SOURCE_DIR) + "/assets/music/score.txt");
  double tempo = 0;
  int bars = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "tempo") words >> tempo;
    if (word == "bars") words >> bars;
  }
  if (tempo <= 0 || bars <= 0) return 0;
  return size_t(std::lround(60.0 / tempo / 4.0 * kRate)) * size_t(16 * bars);
}

double windowDb(const std::vector<int16_t>& s, size_t from) {
  double squares = 0;
  for (size_t i = from; i < from + kWindow; ++i) squares += double(s[i]) * s[i];
  double rms = std::sqrt(squares / double(kWindow)) / 32768.0;
  return rms > 0 ? 20 * std::log10(rms) : -200;
}

// The whole tune, once, in mono at the test's rate.
std::vector<int16_t> decodeOnce(std::string* error) {
  auto stream = eng::Mp3Stream::open(std::string(TARNWOLD_ASSET_DIR) + "/Music.mp3", kRate, 1, error);
  std::vector<int16_t> s;
  if (!stream) return s;
  int16_t piece[4096];
  for (size_t got; (got = stream->read(piece, 4096, false)) > 0;) s.insert(s.end(), piece, piece + got);
  return s;
}

}  // namespace

TEST(MusicLoop, DecodesWholeBarsAndTheWrapIsNoQuieterThanTheMusicItself) {
  std::string error;
  std::vector<int16_t> s = decodeOnce(&error);
  ASSERT_TRUE(error.empty()) << error;

  // The encoder's delay and padding are gone: exactly the score's bars remain.
  ASSERT_EQ(s.size(), loopSamples());

  // The wrap as it is heard: the last 100 ms, then the first 100 ms again.
  const size_t around = 10 * kWindow;
  std::vector<int16_t> wrap(s.end() - long(around), s.end());
  wrap.insert(wrap.end(), s.begin(), s.begin() + long(around));
  double quietestInside = 0;
  for (size_t at = around; at + kWindow + around <= s.size(); at += kWindow)
    quietestInside = std::min(quietestInside, windowDb(s, at));
  for (size_t at = 0; at + kWindow <= wrap.size(); at += kWindow / 2)
    EXPECT_GE(windowDb(wrap, at), quietestInside - 1.0) << "a dip " << (double(at) / kRate - 0.1) * 1000
                                                          << " ms from the wrap";
  size_t silentRun = 0, longest = 0;
  for (int16_t v : wrap) {
    silentRun = std::abs(v) <= 16 ? silentRun + 1 : 0;
    longest = std::max(longest, silentRun);
  }
  EXPECT_LT(longest, size_t(kRate / 1000)) << "silence at the wrap";

  // No step at the wrap larger than the music's own.
  int largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

// Played looping, the stream goes on from the first sample after the last: the second time round is
// the first again, sample for sample, with nothing between.
TEST(MusicLoop, LoopingGoesRoundToTheFirstSampleWithNothingBetween) {
  std::string error;
  const std::vector<int16_t> once = decodeOnce(&error);
  ASSERT_FALSE(once.empty()) << error;
  auto stream = eng::Mp3Stream::open(std::string(TARNWOLD_ASSET_DIR) + "/Music.mp3", kRate, 1, &error);
  ASSERT_TRUE(stream) << error;
  // Odd-sized pieces, so that the wrap falls inside one read.
  std::vector<int16_t> looped;
  std::vector<int16_t> piece(3001);
  while (looped.size() < once.size() + kRate) {
    ASSERT_EQ(stream->read(piece.data(), piece.size(), true), piece.size()) << "a looping read comes back full";
    looped.insert(looped.end(), piece.begin(), piece.end());
  }
  ASSERT_TRUE(std::equal(once.begin(), once.end(), looped.begin())) << "the first time round";
  EXPECT_TRUE(std::equal(looped.begin() + long(once.size()), looped.end(), once.begin()))
      << "the second time round starts again at the first sample";
}

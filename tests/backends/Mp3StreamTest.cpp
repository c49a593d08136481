// The tune decoded ahead and kept must play exactly as the tune decoded as it plays: the same
// samples from the first read on, across the moment the player moves over to the kept samples,
// round the loop, at the end of a tune that does not loop, and after a rewind.

#include "engine/backends/sdl/Mp3Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using eng::Mp3Stream;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
const std::string kMusic = std::string(TARNWOLD_ASSET_DIR) + "/Music.mp3";

std::unique_ptr<Mp3Stream> openMusic(Mp3Stream::Decoding decoding) {
  std::string error;
  auto stream = Mp3Stream::open(kMusic, kRate, kChannels, &error, decoding);
  EXPECT_TRUE(stream) << error;
  return stream;
}

// Reads `frames` frames in pieces of `pieceFrames`, as the mixer does.
std::vector<int16_t> readFrames(Mp3Stream& stream, size_t frames, size_t pieceFrames, bool loop) {
  std::vector<int16_t> out, piece(pieceFrames * kChannels);
  while (out.size() < frames * kChannels) {
    const size_t got = stream.read(piece.data(), std::min(pieceFrames, frames - out.size() / kChannels), loop);
    out.insert(out.end(), piece.begin(), piece.begin() + long(got * kChannels));
    if (got == 0) break;
  }
  return out;
}

// Waits, generously, for the decoding thread: a loaded machine may give it little time.
bool waitUntilKept(const Mp3Stream& stream) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!stream.playsFromMemory() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return stream.playsFromMemory();
}

size_t firstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

TEST(Mp3StreamTest, TheKeptTunePlaysTheSamplesOfTheDecoderFromAnyMomentOn) {
  auto asPlayed = openMusic(Mp3Stream::Decoding::AsPlayed);
  ASSERT_TRUE(asPlayed);
  const std::vector<int16_t> once = readFrames(*asPlayed, ~size_t(0) / 8, 4096, false);
  ASSERT_GT(once.size(), size_t(kRate) * kChannels) << "the tune is longer than a second";
  EXPECT_FALSE(asPlayed->playsFromMemory()) << "decoded as it plays, nothing is kept";
  const size_t tuneFrames = once.size() / kChannels;
  // Round the loop and a second more, then what the decoder gives on the second time round.
  std::vector<int16_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.begin() + kRate * kChannels);

  // Moved over to the kept samples in the middle of the tune (the first read is, as good as
  // always, the decoder's own: the thread has barely started), then round the loop.
  auto ahead = openMusic(Mp3Stream::Decoding::Ahead);
  ASSERT_TRUE(ahead);
  std::vector<int16_t> heard = readFrames(*ahead, 1001, 1001, true);
  ASSERT_TRUE(waitUntilKept(*ahead)) << "the tune was not decoded ahead within two minutes";
  const std::vector<int16_t> rest = readFrames(*ahead, tuneFrames + kRate - 1001, 3001, true);
  heard.insert(heard.end(), rest.begin(), rest.end());
  ASSERT_EQ(heard.size(), twice.size()) << "a looping read comes back full";
  EXPECT_EQ(firstDifference(heard, twice), twice.size()) << "the first sample that differs (of " << twice.size() << ")";

  // From memory, a tune that does not loop ends at its last sample and says so, as the decoder does.
  EXPECT_EQ(readFrames(*ahead, tuneFrames, 4096, false).size(), (tuneFrames - kRate) * kChannels);
  EXPECT_EQ(ahead->read(heard.data(), 16, false), 0u);
  // A rewind goes back to the first sample.
  ASSERT_TRUE(ahead->rewind());
  const std::vector<int16_t> again = readFrames(*ahead, 5000, 777, false);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), once.begin())) << "after a rewind";
}

TEST(Mp3StreamTest, AStreamThatIsDroppedWhileItDecodesAheadStopsAtOnce) {
  // Opened and dropped again and again: the decoding thread is told to stop and is waited for.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(openMusic(Mp3Stream::Decoding::Ahead));
}

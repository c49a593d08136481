/*
 * Checks that the scripted random source hands out its queued values first and otherwise the same
 * numbers as the C library's lrand48(). draws() reads the source under test, and libraryDraws()
 * makes the expected numbers by seeding and calling the library directly. That reseeds a state
 * shared by the whole process, so it must not come between seeding a library-backed source and
 * drawing from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/services/Lrand48Random.h"
#include "engine/services/ScriptedRandom.h"

namespace eng {
namespace {

std::vector<long> draws(RandomSource& random, int count) {
  std::vector<long> values;
  for (int i = 0; i < count; ++i) values.push_back(random.next());
  return values;
}

std::vector<long> libraryDraws(long seedValue, int count) {
  srand48(seedValue);
  std::vector<long> values;
  for (int i = 0; i < count; ++i) values.push_back(lrand48());
  return values;
}

TEST(RandomSources, ScriptedRandomFallsBackToTheLibrarySequence) {
  // srand48() uses only the low 32 bits of its seed, so 0x123456789 has to act like 0x23456789.
  for (long seedValue : {0L, 1L, 42L, -1L, 0x123456789L}) {
    SCOPED_TRACE(seedValue);
    ScriptedRandom scripted(seedValue);
    EXPECT_EQ(draws(scripted, 1000), libraryDraws(seedValue, 1000));
    // Both draw from the library's one state: the expected numbers are taken first.
    const std::vector<long> expected = libraryDraws(seedValue, 10);
    Lrand48Random library;
    library.seed(seedValue);
    EXPECT_EQ(draws(library, 10), expected);
  }
  // Unseeded, both start from the library's own initial state.
  ScriptedRandom unseeded;
  EXPECT_EQ(draws(unseeded, 10), libraryDraws(0x1234ABCD, 10));
}

TEST(RandomSources, QueuedValuesComeFirstAndDoNotUseUpTheSequence) {
  ScriptedRandom scripted(7);
  scripted.push({3, 97, 0});
  scripted.push({29});
  EXPECT_EQ(scripted.queued(), 4u);
  EXPECT_EQ(draws(scripted, 4), (std::vector<long>{3, 97, 0, 29}));
  // The sequence begins at its first number, although four queued values were drawn before.
  EXPECT_EQ(draws(scripted, 5), libraryDraws(7, 5));

  scripted.push({5});
  // Seeding restarts the sequence but keeps the queue, so the 5 still comes first.
  scripted.seed(7);
  EXPECT_EQ(scripted.next(), 5);
  EXPECT_EQ(draws(scripted, 5), libraryDraws(7, 5));
}

}  // namespace
}  // namespace eng

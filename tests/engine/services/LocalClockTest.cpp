/*
 * Checks the calendar arithmetic of a clock that moves only when told to, how it adds up parts of
 * a second, and the strict parser for times given as text. Most tests go through text both ways:
 * at() parses a start, the clock is advanced, and formatLocalTime() turns the result back into a
 * string to compare. A change to the parser or the formatter can therefore show up here as a clock
 * failure. The machine's own clock is checked only for the range of its answer, as the value
 * differs from run to run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/services/LocalTimeText.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/SystemLocalClock.h"

namespace eng {
namespace {

// A failed parse is reported with the parser's message but does not stop the test: the caller goes
// on with a default LocalTime, so comparisons after it may fail as well.
LocalTime at(const char* text) {
  const LocalTimeParse parsed = parseLocalTime(text);
  EXPECT_TRUE(parsed.time) << text << ": " << parsed.error;
  return parsed.time.value_or(LocalTime{});
}

TEST(LocalClocks, PinnedClockRollsOverDaysMonthsAndYears) {
  struct Case {
    const char* start;
    double seconds;
    const char* expected;
  };
  // The 59.5 s row shows that a part of a second is cut off, not rounded. 2024 and 2000 have a 29
  // February and 2100 has none, since a century year must divide by 400. In the last row, three
  // days and an hour after 22:00 on 30 December is 23:00 on 2 January.
  const Case cases[] = {
      {"2026-03-10T10:00:00", 0, "2026-03-10T10:00:00"},
      {"2026-03-10T10:00:00", 59.5, "2026-03-10T10:00:59"},
      {"2026-03-10T10:59:59", 1, "2026-03-10T11:00:00"},
      {"2026-03-10T23:59:59", 1, "2026-03-11T00:00:00"},
      {"2026-01-31T23:59:30", 45, "2026-02-01T00:00:15"},
      {"2026-02-28T23:59:59", 1, "2026-03-01T00:00:00"},
      {"2024-02-28T23:59:59", 1, "2024-02-29T00:00:00"},
      {"2100-02-28T23:59:59", 1, "2100-03-01T00:00:00"},
      {"2000-02-28T23:59:59", 1, "2000-02-29T00:00:00"},
      {"2026-04-30T12:00:00", 12 * 3600, "2026-05-01T00:00:00"},
      {"2026-12-31T23:59:59", 1, "2027-01-01T00:00:00"},
      {"2026-12-30T22:00:00", 3 * 86400 + 3600, "2027-01-02T23:00:00"},
  };
  for (const Case& c : cases) {
    PinnedLocalClock clock(at(c.start));
    clock.advance(c.seconds);
    EXPECT_EQ(formatLocalTime(clock.now()), c.expected) << c.start << " + " << c.seconds << " s";
  }
}

TEST(LocalClocks, FramesAddUpToWholeSecondsExactly) {
  PinnedLocalClock clock(at("2026-03-10T23:59:00"));
  // Each frame counts as 16,666,667 ns, so 59 of them make 983,333,353 ns, still short of a
  // second; the sixtieth brings the sum to 1,000,000,020 ns.
  for (int frame = 0; frame < 59; ++frame) clock.advance(1.0 / 60);
  EXPECT_EQ(formatLocalTime(clock.now()), "2026-03-10T23:59:00");
  clock.advance(1.0 / 60);
  EXPECT_EQ(formatLocalTime(clock.now()), "2026-03-10T23:59:01");
  // With these there are 3,600 frames, 60 s and 1,200 ns in all. The surplus from rounding stays
  // far below one frame, so midnight falls on the last frame and not earlier.
  for (int frame = 0; frame < 59 * 60; ++frame) clock.advance(1.0 / 60);
  EXPECT_EQ(formatLocalTime(clock.now()), "2026-03-11T00:00:00");

  PinnedLocalClock ticks(at("2026-03-10T10:00:00"));
  // 180,000 ticks of 0.02 s are exactly an hour. 0.02 has no exact binary form, so a plain
  // floating-point sum could end just under the hour and read 10:59:59.
  for (int tick = 0; tick < 50 * 3600; ++tick) ticks.advance(0.02);
  EXPECT_EQ(formatLocalTime(ticks.now()), "2026-03-10T11:00:00");
  // A negative step does not turn the clock back; five seconds less would read 10:59:55.
  ticks.advance(-5);
  EXPECT_EQ(formatLocalTime(ticks.now()), "2026-03-10T11:00:00");
}

TEST(LocalClocks, TellWhenTheNextSecondComes) {
  PinnedLocalClock clock(at("2026-03-10T23:59:59"));
  // On a whole second the answer is a full second, not zero, so a caller who waits that long does
  // reach a new second.
  EXPECT_DOUBLE_EQ(clock.secondsUntilNextSecond(), 1.0) << "at a whole second";
  clock.advance(0.25);
  EXPECT_DOUBLE_EQ(clock.secondsUntilNextSecond(), 0.75);
  clock.advance(0.75);
  EXPECT_EQ(formatLocalTime(clock.now()), "2026-03-11T00:00:00");
  EXPECT_DOUBLE_EQ(clock.secondsUntilNextSecond(), 1.0);
  // A frame's rounding up to whole nanoseconds is seen.
  clock.advance(1.0 / 60);
  EXPECT_DOUBLE_EQ(clock.secondsUntilNextSecond(), 1.0 - 16'666'667e-9);

  // The machine's clock: some part of a second, never more than one.
  const double wall = SystemLocalClock().secondsUntilNextSecond();
  // Zero is excluded here for the same reason as with the pinned clock.
  EXPECT_GT(wall, 0.0);
  EXPECT_LE(wall, 1.0);
}

TEST(LocalClocks, PinnedClockCarriesOutOfRangeStartFields) {
  struct Case {
    int year, month, dayOfMonth, hour;
    const char* expected;
  };
  // Month 13 of 2026 is January 2027, its day 32 is 1 February, and hour 24 carries that on to
  // midnight of 2 February.
  const Case cases[] = {
      {2026, 13, 32, 24, "2027-02-02T00:00:00"},
      {1970, 1, 1, -1, "1969-12-31T23:00:00"},  // carried back past the epoch
  };
  for (const Case& c : cases) {
    // The fields are set one by one because the parser refuses such values, so at() could not
    // supply them. Minute and second keep their defaults.
    LocalTime start;
    start.year = c.year;
    start.month = c.month;
    start.dayOfMonth = c.dayOfMonth;
    start.hour = c.hour;
    EXPECT_EQ(formatLocalTime(PinnedLocalClock(start).now()), c.expected) << c.expected;
  }
}

TEST(LocalClocks, TimeOptionParserAcceptsOnlyRealTimesInTheExactForm) {
  const LocalTime parsed = at("2024-02-29T23:59:59");
  EXPECT_EQ(parsed.year, 2024);
  EXPECT_EQ(parsed.month, 2);
  EXPECT_EQ(parsed.dayOfMonth, 29);
  EXPECT_EQ(parsed.hour, 23);
  EXPECT_EQ(parsed.minute, 59);
  EXPECT_EQ(parsed.second, 59);

  struct Bad {
    const char* text;
    const char* error;
  };
  // The second column need only occur somewhere in the message, so some rows give just its
  // beginning. "+026" has the right length but a sign where a digit belongs, which a lenient
  // number reader would take.
  const Bad bad[] = {
      {"2026-02-30T10:00:00", "no such day as 2026-02-30"},
      {"2023-02-29T10:00:00", "no such day"},
      {"2026-13-01T10:00:00", "no such day"},
      {"2026-00-10T10:00:00", "no such day"},
      {"2026-04-31T10:00:00", "no such day"},
      {"2026-01-00T10:00:00", "no such day"},
      {"2026-01-01T24:00:00", "no such time of day as 24:00:00"},
      {"2026-01-01T10:60:00", "no such time of day"},
      {"2026-01-01T10:00:60", "no such time of day"},
      {"2026-1-01T10:00:00", "YYYY-MM-DDTHH:MM:SS"},
      {"2026-01-01 10:00:00", "YYYY-MM-DDTHH:MM:SS"},
      {"2026-01-01T10:00:00Z", "YYYY-MM-DDTHH:MM:SS"},
      {"2026-01-01T10:00", "YYYY-MM-DDTHH:MM:SS"},
      {"+026-01-01T10:00:00", "YYYY-MM-DDTHH:MM:SS"},
      {"", "YYYY-MM-DDTHH:MM:SS"},
      // Years the clock's nanoseconds cannot hold, or only just.
      {"0000-01-01T00:00:00", "the year must be from 1970 to 2200, got 0000"},
      {"9999-12-31T23:59:59", "the year must be from 1970 to 2200, got 9999"},
      {"2300-01-01T00:00:00", "the year must be from 1970 to 2200"},
      {"1969-12-31T23:59:59", "the year must be from 1970 to 2200"},
  };
  for (const Bad& b : bad) {
    const LocalTimeParse result = parseLocalTime(b.text);
    EXPECT_FALSE(result.time) << b.text;
    EXPECT_NE(result.error.find(b.error), std::string::npos) << b.text << ": " << result.error;
  }
}

}  // namespace
}  // namespace eng

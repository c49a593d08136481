/*
 * Checks printf-style formatting and two logs, one writing to a file and one keeping its lines in
 * memory to be counted. The formatter is held against fixed strings, against strings built by hand
 * around a buffer size, and against snprintf itself. The file log is read back while it is still
 * open, so each line has to reach the file without waiting for the log to be closed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "TempDirectory.h"
#include "engine/services/Format.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/StreamLog.h"

namespace eng {
namespace {

TEST(ServiceLogs, FormatStringFormatsLikePrintfAtAnyLength) {
  EXPECT_EQ(formatString("Hero stats: Maximum health: %f, Damage: %d", 120.5f, 7),
            "Hero stats: Maximum health: 120.500000, Damage: 7");
  EXPECT_EQ(formatString("CURSE: day: %d, ID: %d, Hours: %d", 5, 30, 23), "CURSE: day: 5, ID: 30, Hours: 23");
  const std::string longText(5000, 'x');
  EXPECT_EQ(formatString("[%s]", longText.c_str()), "[" + longText + "]");
  EXPECT_EQ(formatString("%s", ""), "");
  // With the terminating null, 255 characters fill 256 bytes, so these lengths lie on both sides
  // of that limit. The two angle brackets count towards the length, hence the length - 2 below.
  for (size_t length : {254u, 255u, 256u, 257u}) {  // around the short lines' buffer
    const std::string text(length - 2, 'y');
    EXPECT_EQ(formatString("<%s>", text.c_str()), "<" + text + ">") << length;
  }
}

// Formats of text, %s, %d and %% take a path of their own; each must read as snprintf writes it.
#define EXPECT_FORMATTED_AS_PRINTF(...)                                  \
  do {                                                                   \
    char expected[256];                                                  \
    std::snprintf(expected, sizeof expected, __VA_ARGS__);               \
    EXPECT_EQ(formatString(__VA_ARGS__), std::string(expected)) << #__VA_ARGS__; \
  } while (false)

TEST(ServiceLogs, FormatStringWritesTextAndPlainConversionsAsPrintfDoes) {
  EXPECT_FORMATTED_AS_PRINTF("%s%d.png", "Bat", 3);
  EXPECT_FORMATTED_AS_PRINTF("Skill%d%d.png", 2, -7);
  // INT_MIN has no positive counterpart in an int, so code that negates the number before writing
  // its digits would overflow.
  EXPECT_FORMATTED_AS_PRINTF("%d", INT_MIN);
  EXPECT_FORMATTED_AS_PRINTF("%d", INT_MAX);
  EXPECT_FORMATTED_AS_PRINTF("%d", 0);
  EXPECT_FORMATTED_AS_PRINTF("100%% %s", "done");
  // "%%d" must come out as "%d" and use up no argument; the "x" belongs to the %s after it.
  EXPECT_FORMATTED_AS_PRINTF("%%d %s %%", "x");
  EXPECT_FORMATTED_AS_PRINTF("plain text");
  EXPECT_FORMATTED_AS_PRINTF("Lvl. %d/%s", 12, "na");
  EXPECT_FORMATTED_AS_PRINTF("%s", "");
}

TEST(ServiceLogs, StreamLogWritesExactlyOneLinePerWriteToItsFile) {
  TempDirectory temp;
  const auto path = temp.path() / "log.txt";
  StreamLog log(false);
  ASSERT_TRUE(log.writeToFile(path.string()));
  log.write("Time is up");
  // A text that already ends its line gets no second line break, while the empty text below still
  // makes a line of its own.
  log.write("Gem value 3\n");
  log.write("");
  EXPECT_EQ(readWholeFile(path), "Time is up\nGem value 3\n\n");

  std::string error;
  // The directory "no" does not exist, so the file cannot be opened, and the reason comes back
  // through the last argument.
  EXPECT_FALSE(log.writeToFile((temp.path() / "no" / "log.txt").string(), false, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ServiceLogs, RecordingLogCountsLinesHoldingAText) {
  RecordingLog log;
  log.write("Value 10 - Price 20");
  log.write("Value 11 - Price 20");
  log.write("Time is up");
  EXPECT_EQ(log.count("Price 20"), 2u);
  EXPECT_EQ(log.count("Gem value"), 0u);
}

}  // namespace
}  // namespace eng

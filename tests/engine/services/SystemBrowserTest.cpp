/*
 * Checks that web addresses are opened by starting another program directly, and that other
 * addresses are refused with a line in the log. The tests put a small script, or a program that
 * does not exist, in place of the real opener. The opener runs as a process of its own, so a test
 * that reads its output first calls allOpenersReaped(), which polls reapFinished() until none is
 * left.
 */
#include "engine/services/SystemBrowser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TempDirectory.h"
#include "engine/services/RecordingLog.h"

namespace eng {
namespace {

// Waits (with a generous bound) until every opener started has finished and been reaped.
bool allOpenersReaped(SystemBrowser& browser) {
  // The steady clock is not moved by changes to the system time, so the bound holds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (browser.reapFinished() != 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(SystemBrowser, RefusesAnythingButPlainWebAddresses) {
  // Refused are other schemes, a missing scheme or host, anything before the scheme, and control
  // characters such as a line break, a tab or 0x7f. A leading dash could be read by the opener as
  // an option.
  const char* refused[] = {
      "ftp://example.org/",      "file:///etc/passwd", "javascript:alert(1)", "example.org",
      "",                        "http://",            " https://example.org", "-https://example.org",
      "https://example.org/\n--new-window", "https://exa\tmple.org", "http://example.org/\x7f",
  };
  for (const char* address : refused) {
    SCOPED_TRACE(address);
    RecordingLog log;
    // Were anything started, the missing program would show up as a second kind of log line.
    SystemBrowser browser(log, "/nonexistent/opener");
    browser.openUrl(address);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Browser: refused to open"), std::string::npos) << log.lines()[0];
    // An address with a line break in it must not split the log line in two.
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
  }
  EXPECT_TRUE(SystemBrowser::isAcceptableAddress("https://example.org/a?b=c&d=e#f"));
  // The case of the scheme does not matter.
  EXPECT_TRUE(SystemBrowser::isAcceptableAddress("HTTP://example.org"));
}

TEST(SystemBrowser, PassesTheAddressAsOneArgumentWithoutAShell) {
  TempDirectory temp;
  const auto opener = temp.path() / "opener";
  const auto output = temp.path() / "arguments";
  const auto injected = temp.path() / "injected";
  // The script writes the number of its arguments and then the first one. An address split at its
  // space would show a count above 1.
  writeWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + output.string() + "'\n");
  // Without the execute permission the script could not be started.
  chmod(opener.c_str(), 0755);

  RecordingLog log;
  SystemBrowser browser(log, opener.string());
  // A shell would run the touch command and so create the `injected` file, and would trip over the
  // space, the semicolon and the quotes. Passed directly, the text arrives unchanged.
  const std::string address = "https://example.org/?q=$(touch " + injected.string() + ");x y'z\"";
  browser.openUrl(address);
  // The output may be missing or incomplete until the opener has finished, so this wait has to
  // come before the file is read.
  ASSERT_TRUE(allOpenersReaped(browser));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(readWholeFile(output), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST(SystemBrowser, LogsWhenTheOpenerCannotBeStarted) {
  RecordingLog log;
  // A name without a slash, unlike the full path used above. The failure is already in the log
  // when openUrl() returns, and no process is left to reap.
  SystemBrowser browser(log, "tarnwold-no-such-opener");
  browser.openUrl("https://example.org/");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("cannot start tarnwold-no-such-opener to open https://example.org/"), std::string::npos)
      << log.lines()[0];
  EXPECT_EQ(browser.reapFinished(), 0u);
}

}  // namespace
}  // namespace eng

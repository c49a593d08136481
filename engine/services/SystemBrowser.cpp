/*
 * Checks an address, starts the opener program with it and remembers the process id. Each openUrl
 * call first collects openers that have ended, then refuses or spawns. Failures to start are
 * logged and not reported to the caller; how an opener exits is not looked at.
 */
#include "engine/services/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace eng {

namespace {

// Only text is folded to lower case, so prefix must already be lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// The address as it can be shown in one log line: control bytes written as \xNN.
std::string printable(const std::string& address) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (char c : address) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below; the cast
    // keeps UTF-8 text unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // A newline, byte 0x0a, comes out as the four characters \x0a.
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

SystemBrowser::SystemBrowser(DebugLog& log, std::string program) : log_(log), program_(std::move(program)) {}

// Openers still running at this point are neither waited for nor stopped.
SystemBrowser::~SystemBrowser() { reapFinished(); }

bool SystemBrowser::isAcceptableAddress(const std::string& address) {
  size_t schemeLength = 0;
  if (startsWithIgnoringCase(address, "https://")) {
    schemeLength = 8;
  } else if (startsWithIgnoringCase(address, "http://")) {
    schemeLength = 7;
  } else {
    return false;
  }
  if (address.size() == schemeLength) return false;  // no host
  return std::none_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

void SystemBrowser::openUrl(const std::string& address) {
  reapFinished();
  if (!isAcceptableAddress(address)) {
    log_.write("Browser: refused to open \"" + printable(address) +
               "\": only http:// and https:// addresses without control characters are opened");
    return;
  }
  std::string program = program_;
  std::string argument = address;
  // argv needs writable character pointers, hence the two local copies above.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so errno is not consulted. The address can be
  // logged unescaped, since control bytes were refused above.
  if (error != 0) {
    log_.write("Browser: cannot start " + program_ + " to open " + address + ": " + std::strerror(error));
    return;
  }
  running_.push_back(pid);
}

size_t SystemBrowser::reapFinished() {
  // Only our own children are waited for, by pid, so nothing else's child is taken.
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    // WNOHANG yields 0 for a running child, which stays listed. ECHILD means there is no such
    // child left to wait for, so its pid is dropped too.
    return result == pid || (result < 0 && errno == ECHILD);
  });
  return running_.size();
}

}  // namespace eng

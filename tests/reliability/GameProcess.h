#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/FileProgressStore.h"
#include "engine/services/TempDirectory.h"

// The real program in a child process, for the harnesses that try the game from outside.
namespace reliability {

namespace fs = std::filesystem;
using Values = eng::FileProgressStore::Values;

inline const std::string kMoney = "com.Ostrevik.Tarnwold.Money";

// The program the harnesses run: this build's, or another one named by TARNWOLD_HARNESS_APP (to
// measure an earlier build with the same harnesses).
inline const char* harnessApp() {
  const char* other = std::getenv("TARNWOLD_HARNESS_APP");
  return other && *other ? other : TARNWOLD_APP_PATH;
}

// From the menu into a run, then `runs` runs that end by the step clock, restarted from the
// game-over panel; the last one's panel stays up.
inline std::string runsScript(int runs) {
  std::string script = "key Return\nwait 1.2\nkey Return\nwait 1.5\n";
  for (int run = 0; run < runs; ++run) {
    script += "key Up\nwait 1.2\nwait 900\n";
    if (run + 1 < runs) script += "key Return\nwait 1.5\n";
  }
  return script;
}

inline std::vector<std::string> gameArgs(const fs::path& data, const fs::path& script) {
  return {"--headless", "--seed", "7", "--time", "2026-12-23T10:00:00", "--data-dir", data.string(), "--script",
          script.string()};
}

inline void writeSave(const fs::path& data, const Values& values) {
  fs::create_directories(data);
  writeWholeFile(data / "progress", eng::FileProgressStore::serialize(values));
}

inline Values savedValues(const fs::path& data) {
  return eng::FileProgressStore::parse(readWholeFile(data / "progress")).values;
}

inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// How a child is started besides its arguments.
struct Launch {
  std::vector<std::string> runner;  // a program that runs the game, e.g. {"strace", ...}
  bool fileSizeLimited = false;     // a file size limit of one byte, liftable later
  bool asNobody = false;            // the game runs as the user nobody
};

// The real program in a child process; stderr into a file, stdout to /dev/null.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const fs::path& home, const fs::path& errFile,
              bool fileSizeLimited = false)
      : GameProcess(args, home, errFile, Launch{{}, fileSizeLimited, false}) {}
  GameProcess(const std::vector<std::string>& args, const fs::path& home, const fs::path& errFile,
              const Launch& launch) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (launch.fileSizeLimited) {
      rlimit tiny{1, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &tiny);
    }
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // The leak checker cannot run under a tracer.
    if (!launch.runner.empty()) setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(err, 2);
    if (launch.asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    std::vector<std::string> all = launch.runner;
    all.push_back(harnessApp());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ~GameProcess() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  void signal(int number) { kill(pid_, number); }
  void liftFileSizeLimit() {
    rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    prlimit(pid_, RLIMIT_FSIZE, &none, nullptr);
  }
  // The exit code, 128 + N for a death by signal N.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The exit code if the child ends within `seconds`; otherwise it is killed and -1 returned.
  int waitAtMost(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        done_ = true;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

inline int runToEnd(const std::vector<std::string>& args, const fs::path& home, std::string* err = nullptr,
                    const Launch& launch = {}) {
  GameProcess game(args, home, home / "stderr.txt", launch);
  const int code = game.wait();
  if (err) *err = readWholeFile(home / "stderr.txt");
  return code;
}

// Waits for a condition with a generous limit (the machine may be loaded); false when it never held.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 120) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline bool haveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// A small file system of its own (a tmpfs, when this process may mount one) that can be filled up
// and freed. Where no tmpfs can be mounted, the game runs under a file size limit of one byte,
// lifted later: its saves fail the same way, with the save read at start-up as it was.
class FillableDisk {
 public:
  explicit FillableDisk(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~FillableDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool isTmpfs() const { return mounted_; }
  fs::path dataDir() const { return dir_ / "data"; }

  void fill() {
    if (!mounted_) return;
    const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }
  void free(GameProcess& game) {
    if (mounted_) fs::remove(dir_ / "filler");
    else game.liftFileSizeLimit();
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

}  // namespace reliability

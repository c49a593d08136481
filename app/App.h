#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// What a run takes from the process around it; tests fill it in to run the app in-process.
struct AppEnvironment {
  std::string assetDir;     // where the images, sounds and font are
  std::string xdgDataHome;  // $XDG_DATA_HOME, may be empty
  std::string home;         // $HOME
  std::ostream* out = nullptr;  // --help, --version (std::cout when null)
  std::ostream* err = nullptr;  // one-line errors (std::cerr when null)
};

// The environment of this process: TARNWOLD_ASSETS or the asset folder found from the executable's
// folder (below), XDG_DATA_HOME and HOME.
AppEnvironment processEnvironment();

// The "assets" folder beside the executable, or, when there is none, an installed game's
// <prefix>/share/tarnwold/assets for an executable in <prefix>/bin.
std::string assetDirFor(const std::string& executableDir);

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;      // the run went wrong (a screenshot could not be written)
inline constexpr int kExitBadUsage = 2;    // the arguments, the script or the files named are unusable
inline constexpr int kExitStoppedBySignal = 128;  // + the signal's number: stopped before its script ended

// The whole program: arguments after the program's name. Everything a run sets up lives inside it.
int runApp(const std::vector<std::string>& args, const AppEnvironment& environment);
int runApp(int argc, char** argv);

// The default data directory: $XDG_DATA_HOME/tarnwold, else ~/.local/share/tarnwold.
std::string defaultDataDir(const AppEnvironment& environment);

}  // namespace app

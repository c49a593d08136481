// The browser's entry. The page hands over only the arguments it has vetted (see web/loader.js):
// the automation options of the desktop program, and a few of the browser's own. Some mean
// something else here than on the desktop and are turned into what the app reads: --script takes
// the script's text, --trace goes to the console, --speed sets the game frames run per animation
// frame, --watch plays a script at the pace of the clock instead of as fast as possible, and
// --throwaway-save=TEXT plays on a save in memory that starts from TEXT. When the arguments cannot
// be used, the page is told why (it shows the reason and a way to start the game normally).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/platform/WebPlatform.h"

extern "C" void tarnwold_make_console_device(const char* path, const char* prefix);
extern "C" void tarnwold_start_failed(const char* text);

namespace {

constexpr const char* kScriptFile = "/tmp/tarnwold-input-script";
constexpr const char* kTraceDevice = "/dev/tarnwold-trace";
constexpr const char* kThrowawaySave = "--throwaway-save=";

bool isOption(const std::string& arg) { return arg.size() > 2 && arg.compare(0, 2, "--") == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
  std::vector<std::string> args;
  bool watch = false, scripted = false;
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& arg = given[i];
    bool hasValue = i + 1 < given.size() && !isOption(given[i + 1]);
    if (arg == "--script" && i + 1 < given.size()) {
      std::ofstream(kScriptFile, std::ios::binary | std::ios::trunc) << given[++i];
      args.push_back("--script");
      args.push_back(kScriptFile);
      scripted = true;
    } else if (arg == "--trace") {
      if (hasValue) ++i;  // ?trace=1 reads as ?trace
      tarnwold_make_console_device(kTraceDevice, "trace: ");
      args.push_back("--trace");
      args.push_back(kTraceDevice);
    } else if (arg == "--speed" && hasValue) {
      app::WebPlatform::setFixedStepsPerFrame(std::atoi(given[++i].c_str()));
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg.rfind(kThrowawaySave, 0) == 0) {
      app::WebPlatform::useThrowawaySave(arg.substr(std::char_traits<char>::length(kThrowawaySave)));
    } else {
      args.push_back(arg);
    }
  }
  app::WebPlatform::setReplaying(scripted && !watch);
  app::AppEnvironment environment = app::processEnvironment();
  environment.assetDir = "/assets";
  std::ostringstream errors;
  environment.err = &errors;
  // A game that starts does not come back here: the page's frame loop runs it.
  int code = app::runApp(args, environment);
  std::string text = errors.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.rfind("tarnwold: ", 0) == 0) text.erase(0, 10);
  tarnwold_start_failed(text.empty() ? ("the program ended with code " + std::to_string(code)).c_str() : text.c_str());
  return code;
}

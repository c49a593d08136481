// The browser's entry: the page passes its address's query as arguments (?name=value -> --name
// value). A few mean something else in the browser than on the desktop and are turned into what
// the app reads: --script takes the script's text, --trace goes to the console, --speed sets the
// game frames run per animation frame.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/platform/WebPlatform.h"

extern "C" void tarnwold_make_console_device(const char* path, const char* prefix);

namespace {

constexpr const char* kScriptFile = "/tmp/tarnwold-input-script";
constexpr const char* kTraceDevice = "/dev/tarnwold-trace";

bool isOption(const std::string& arg) { return arg.size() > 2 && arg.compare(0, 2, "--") == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
  std::vector<std::string> args;
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& arg = given[i];
    bool hasValue = i + 1 < given.size() && !isOption(given[i + 1]);
    if (arg == "--script" && i + 1 < given.size()) {
      std::ofstream(kScriptFile, std::ios::binary | std::ios::trunc) << given[++i];
      args.push_back("--script");
      args.push_back(kScriptFile);
      app::WebPlatform::setReplaying(true);
    } else if (arg == "--trace") {
      if (hasValue) ++i;  // ?trace=1 reads as ?trace
      tarnwold_make_console_device(kTraceDevice, "trace: ");
      args.push_back("--trace");
      args.push_back(kTraceDevice);
    } else if (arg == "--speed" && hasValue) {
      app::WebPlatform::setFixedStepsPerFrame(std::atoi(given[++i].c_str()));
    } else {
      args.push_back(arg);
    }
  }
  app::AppEnvironment environment = app::processEnvironment();
  environment.assetDir = "/assets";
  return app::runApp(args, environment);
}

#include "app/platform/HeadlessPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>

#include "app/App.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/RecordingBrowser.h"

namespace app {

namespace {

// A signal can do no more than set a flag; it is the one piece of state outside a run. The
// handlers are in place from the platform's start, so a signal that comes while the game is still
// being set up (or just after it says it runs until interrupted) ends it as cleanly as one during
// the frames; each platform clears the flag and puts the previous handlers back at its end.
volatile std::sig_atomic_t stopRequested = 0;  // the signal's number
extern "C" void requestStop(int signal) { stopRequested = signal; }

}  // namespace

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::create(eng::Size screen, eng::DebugLog* log, std::string* error) {
  // No display and no sound device: nothing of SDL's looks for one.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createOffscreen(screen, log);
  if (!renderer) {
    if (error) *error = std::string("cannot draw off-screen: ") + SDL_GetError();
    IMG_Quit();
    SDL_Quit();
    return nullptr;
  }
  return std::unique_ptr<HeadlessPlatform>(new HeadlessPlatform(screen, std::move(renderer)));
}

HeadlessPlatform::HeadlessPlatform(eng::Size screen, std::unique_ptr<eng::SdlRenderer> renderer)
    : screen_(screen), renderer_(std::move(renderer)) {
  stopRequested = 0;
  previousInt_ = std::signal(SIGINT, requestStop);
  previousTerm_ = std::signal(SIGTERM, requestStop);
}

HeadlessPlatform::~HeadlessPlatform() {
  std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
  std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
  stopRequested = 0;
  renderer_.reset();
  IMG_Quit();
  SDL_Quit();
}

std::unique_ptr<eng::ProgressStore> HeadlessPlatform::openStore(const std::string& dataDir, eng::DebugLog& log) {
  return eng::FileProgressStore::open(dataDir, log);
}

std::unique_ptr<eng::AudioPlayer> HeadlessPlatform::createAudio(const std::string& assetDir, eng::DebugLog& log) {
  return eng::SdlAudioPlayer::create(assetDir, log, eng::SdlAudioPlayer::Output::Silent);
}

std::unique_ptr<eng::Browser> HeadlessPlatform::createBrowser(eng::DebugLog&) {
  // Tests and bots never start a real browser: the trace records the address.
  return std::make_unique<eng::RecordingBrowser>();
}

int HeadlessPlatform::run(PlatformClient& client) {
  // Virtual time only: frames follow each other as fast as they can be computed. Nothing is drawn
  // but the screenshots.
  while (!client.isQuitting() && !stopRequested)
    if (!client.stepFrame()) break;
  return stopRequested ? kExitStoppedBySignal + stopRequested : kExitOk;
}

bool HeadlessPlatform::saveScreenshot(const std::string& path, std::string* error) {
  return renderer_->saveScreenshot(path, error);
}

}  // namespace app

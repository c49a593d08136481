#include "app/platform/HeadlessPlatform.h"

#include <SDL.h>

#include "app/App.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/RecordingBrowser.h"

namespace app {

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::create(eng::Size screen, eng::DebugLog* log, std::string* error) {
  // No display and no sound device: nothing of SDL's looks for one.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createOffscreen(screen, log);
  if (!renderer) {
    if (error) *error = std::string("cannot draw off-screen: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  return std::unique_ptr<HeadlessPlatform>(new HeadlessPlatform(screen, std::move(renderer)));
}

HeadlessPlatform::HeadlessPlatform(eng::Size screen, std::unique_ptr<eng::SdlRenderer> renderer)
    : screen_(screen), renderer_(std::move(renderer)) {}

HeadlessPlatform::~HeadlessPlatform() {
  renderer_.reset();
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
  // but the screenshots. A signal from outside makes the client quit (the app catches them).
  while (!client.isQuitting())
    if (!client.stepFrame()) break;
  return kExitOk;
}

bool HeadlessPlatform::saveScreenshot(const std::string& path, std::string* error) {
  return renderer_->saveScreenshot(path, error);
}

}  // namespace app

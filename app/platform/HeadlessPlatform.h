#pragma once

#include <memory>
#include <string>

#include "app/Platform.h"
#include "engine/backends/sdl/SdlRenderer.h"

namespace app {

// No window and no sound device: fixed 1/60 s frames of virtual time as fast as the CPU allows,
// drawn off-screen by SDL's software renderer only when a screenshot is asked for.
class HeadlessPlatform : public Platform {
 public:
  static std::unique_ptr<HeadlessPlatform> create(eng::Size screen, eng::DebugLog* log, std::string* error);
  ~HeadlessPlatform() override;

  eng::Size screen() const override { return screen_; }
  eng::Renderer& renderer() override { return *renderer_; }
  std::unique_ptr<eng::ProgressStore> openStore(const std::string& dataDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::AudioPlayer> createAudio(const std::string& assetDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::Browser> createBrowser(eng::DebugLog& log) override;
  bool showsAdCard() const override { return false; }
  long defaultSeed() const override { return 1; }
  int run(PlatformClient& client) override;
  bool saveScreenshot(const std::string& path, std::string* error) override;

 private:
  HeadlessPlatform(eng::Size screen, std::unique_ptr<eng::SdlRenderer> renderer);

  eng::Size screen_;
  std::unique_ptr<eng::SdlRenderer> renderer_;
  // The handlers SIGINT and SIGTERM had before this platform took them, put back at its end.
  void (*previousInt_)(int) = nullptr;
  void (*previousTerm_)(int) = nullptr;
};

}  // namespace app

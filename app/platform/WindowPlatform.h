#pragma once

#include <memory>
#include <string>

#include "app/Platform.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/backends/sdl/SdlWindow.h"

namespace app {

// The desktop window: real time turned into fixed 1/60 s game frames, drawn and presented once per
// pass, the loop stopped while the window is minimised.
class WindowPlatform : public Platform {
 public:
  // screen: the size asked for, or null for the largest default that fits the display.
  static std::unique_ptr<WindowPlatform> create(const eng::Size* screen, const PlatformSettings& settings,
                                                std::string* error);
  ~WindowPlatform() override;

  eng::Size screen() const override { return screen_; }
  eng::Renderer& renderer() override { return window_->renderer(); }
  std::unique_ptr<eng::ProgressStore> openStore(const std::string& dataDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::AudioPlayer> createAudio(const std::string& assetDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::Browser> createBrowser(eng::DebugLog& log) override;
  bool showsAdCard() const override { return true; }
  long defaultSeed() const override;
  int run(PlatformClient& client) override;
  bool saveScreenshot(const std::string& path, std::string* error) override;
  void toggleFullscreen() override { window_->toggleFullscreen(); }

 private:
  WindowPlatform(eng::Size screen, std::unique_ptr<eng::SdlWindow> window);
  // Opens the audio device once the first frame is on the screen (or the window starts minimised):
  // the picture does not wait for the sound system.
  void openAudio();

  eng::Size screen_;
  std::unique_ptr<eng::SdlWindow> window_;
  eng::SdlAudioPlayer* audioToOpen_ = nullptr;  // the player made here, until its device is opened
};

}  // namespace app

#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <SDL_mixer.h>

#include "engine/Services.h"

namespace eng {

// Effects and looping music through SDL_mixer. Names are relative to the asset folder. Each effect
// file is decoded once and kept; the music is streamed. Without an audio device the player says so
// once in the log and stays silent; the game goes on either way.
class SdlAudioPlayer : public AudioPlayer {
 public:
  enum class Output {
    Device,  // opens the audio device
    Silent,  // never touches a device (headless runs); still checks that each file is there
  };

  // `log` must outlive the player.
  static std::unique_ptr<SdlAudioPlayer> create(std::string assetRoot, DebugLog& log, Output output);
  ~SdlAudioPlayer() override;
  SdlAudioPlayer(const SdlAudioPlayer&) = delete;
  SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  // 0..1, values outside are clamped.
  void setBackgroundMusicVolume(float volume) override;

  bool hasDevice() const { return deviceOpen_; }
  float musicVolume() const { return musicVolume_; }
  const std::string& currentMusic() const { return currentMusic_; }

 private:
  SdlAudioPlayer(std::string assetRoot, DebugLog& log);
  void openDevice();
  std::string path(const std::string& name) const;
  // True when the file is there; logs a missing name once.
  bool checkPresent(const std::string& name, const char* what);
  void noteMissing(const std::string& name, const char* what);
  void noteUnloadable(const std::string& name, const char* what, const char* reason);

  std::string assetRoot_;
  DebugLog& log_;
  bool deviceOpen_ = false;
  float musicVolume_ = 1;
  std::string currentMusic_;
  std::unordered_map<std::string, Mix_Chunk*> effects_;  // null: could not be loaded
  std::unordered_map<std::string, Mix_Music*> music_;
  std::unordered_map<std::string, bool> present_;        // what the silent player has checked
};

}  // namespace eng

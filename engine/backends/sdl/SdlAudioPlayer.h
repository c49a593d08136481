#pragma once

#include <SDL_audio.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Services.h"
#include "engine/backends/sdl/AudioMixer.h"
#include "engine/backends/sdl/Mp3Stream.h"

namespace eng {

// Effects and looping music on SDL's audio device, mixed by our own AudioMixer. Names are relative
// to the asset folder. Each effect (a WAV file, whatever its extension) is decoded once, turned into
// the device's format and kept; the music (MP3) is decoded once, ahead, and played from memory
// (Mp3Stream). Without an audio device the player says so once in the log and stays silent; the
// game goes on either way.
class SdlAudioPlayer : public AudioPlayer {
 public:
  enum class Output {
    Device,          // opens the audio device
    DeviceWhenAsked, // opens it at openDevice(): silent until then, the music asked for remembered
    Silent,          // never touches a device (headless runs); still checks that each file is there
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

  // Opens the audio device of a player made with DeviceWhenAsked (a window opens it once its first
  // frame is on the screen: starting the sound system can take longer than the whole picture); the
  // music asked for until then starts playing. Only the first call does anything.
  void openDevice();
  bool hasDevice() const { return device_ != 0; }
  float musicVolume() const { return musicVolume_; }
  const std::string& currentMusic() const { return currentMusic_; }
  // What the device hears, for tests: whether a tune is playing and its mixing volume (0..128).
  bool musicPlaying() const;
  int musicMixVolume() const;

 private:
  SdlAudioPlayer(std::string assetRoot, DebugLog& log);
  void startDevice();
  std::string path(const std::string& name) const;
  // The effect's samples in the device's format, or null (and a log line) when it cannot be read.
  std::unique_ptr<std::vector<int16_t>> loadEffect(const std::string& name);
  // True when the file is there; logs a missing name once.
  bool checkPresent(const std::string& name, const char* what);
  void noteMissing(const std::string& name, const char* what);
  void noteUnloadable(const std::string& name, const char* what, const std::string& reason);
  static void SDLCALL fill(void* player, Uint8* stream, int bytes);

  std::string assetRoot_;
  DebugLog& log_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::unique_ptr<AudioMixer> mixer_;
  bool deviceToOpen_ = false;  // made with DeviceWhenAsked and not opened yet
  float musicVolume_ = 1;
  std::string currentMusic_;
  bool musicLoops_ = true;  // of the music asked for before the device opened
  std::unordered_map<std::string, std::unique_ptr<std::vector<int16_t>>> effects_;  // null: could not be loaded
  std::unordered_map<std::string, std::unique_ptr<Mp3Stream>> music_;             // null: could not be loaded
  std::unordered_map<std::string, bool> present_;  // what the silent player has checked
};

}  // namespace eng

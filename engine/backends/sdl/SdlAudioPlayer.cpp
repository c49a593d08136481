#include "engine/backends/sdl/SdlAudioPlayer.h"

#include "engine/services/MusicLevel.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
constexpr int kMixingChannels = 16;  // effects that may sound at once
}  // namespace

SdlAudioPlayer::SdlAudioPlayer(std::string assetRoot, DebugLog& log) : assetRoot_(std::move(assetRoot)), log_(log) {}

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::create(std::string assetRoot, DebugLog& log, Output output) {
  std::unique_ptr<SdlAudioPlayer> player(new SdlAudioPlayer(std::move(assetRoot), log));
  if (output == Output::Device) player->openDevice();
  return player;
}

void SdlAudioPlayer::openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.write(std::string("No audio device (") + SDL_GetError() + "): the game runs silent");
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
    log_.write(std::string("No audio device (") + Mix_GetError() + "): the game runs silent");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kMixingChannels);
  deviceOpen_ = true;
}

SdlAudioPlayer::~SdlAudioPlayer() {
  if (!deviceOpen_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& [name, music] : music_)
    if (music) Mix_FreeMusic(music);
  for (auto& [name, chunk] : effects_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioPlayer::path(const std::string& name) const {
  if (name.empty() || name.front() == '/' || assetRoot_.empty()) return name;
  return assetRoot_ + "/" + name;
}

void SdlAudioPlayer::noteMissing(const std::string& name, const char* what) {
  log_.write(std::string("Missing ") + what + " \"" + name + "\" (looked in " + path(name) + ")");
}

void SdlAudioPlayer::noteUnloadable(const std::string& name, const char* what, const char* reason) {
  struct stat info {};
  if (name.empty() || ::stat(path(name).c_str(), &info) != 0) noteMissing(name, what);
  else log_.write(std::string("Cannot play ") + what + " \"" + name + "\": " + reason);
}

bool SdlAudioPlayer::checkPresent(const std::string& name, const char* what) {
  auto it = present_.find(name);
  if (it != present_.end()) return it->second;
  struct stat info {};
  bool present = !name.empty() && ::stat(path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (!present) noteMissing(name, what);
  present_.emplace(name, present);
  return present;
}

void SdlAudioPlayer::playEffect(const std::string& file) {
  if (!deviceOpen_) {
    checkPresent(file, "sound");
    return;
  }
  auto it = effects_.find(file);
  if (it == effects_.end()) {
    // Mix_LoadWAV looks at the content, not the extension: "Telekinesis.wavf" plays as the WAV it is.
    Mix_Chunk* chunk = Mix_LoadWAV(path(file).c_str());
    if (!chunk) noteUnloadable(file, "sound", Mix_GetError());
    it = effects_.emplace(file, chunk).first;
  }
  if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

void SdlAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  if (!deviceOpen_) {
    if (checkPresent(file, "music")) currentMusic_ = file;
    return;
  }
  // The same tune asked for again while it plays keeps playing rather than starting over.
  if (file == currentMusic_ && Mix_PlayingMusic()) return;
  auto it = music_.find(file);
  if (it == music_.end()) {
    // Mix_LoadMUS picks the decoder by the extension: "Music.mp3" is a real MP3.
    Mix_Music* music = Mix_LoadMUS(path(file).c_str());
    if (!music) noteUnloadable(file, "music", Mix_GetError());
    it = music_.emplace(file, music).first;
  }
  if (!it->second) return;
  if (Mix_PlayMusic(it->second, loop ? -1 : 1) == 0) currentMusic_ = file;
  Mix_VolumeMusic(static_cast<int>(std::lround(musicGain(musicVolume_) * MIX_MAX_VOLUME)));
}

void SdlAudioPlayer::setBackgroundMusicVolume(float volume) {
  if (std::isnan(volume)) return;
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (deviceOpen_) Mix_VolumeMusic(static_cast<int>(std::lround(musicGain(musicVolume_) * MIX_MAX_VOLUME)));
}

}  // namespace eng

/*
 * Plays sound effects and one background tune through an SDL audio device, or merely checks that
 * the files exist while no device is open. Effects are converted whole to the device's format on
 * first use, while music is opened as an MP3 stream; both stay cached by name, and the mixer is
 * handed plain pointers into those caches. SDL's callback pulls mixed samples on its own thread,
 * so the other methods hold the device lock whenever they touch the mixer. A zero device_ marks
 * the silent state throughout, and then there is no mixer to call.
 */
#include "engine/backends/sdl/SdlAudioPlayer.h"

#include "engine/services/MusicLevel.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace eng {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// At 44100 Hz, 1024 frames last about 23 ms; in stereo 16-bit that is 4096 bytes for each
// callback.
constexpr Uint16 kFramesPerBuffer = 1024;

int mixVolume(float volume) { return static_cast<int>(std::lround(musicGain(volume) * AudioMixer::kFullVolume)); }

// The device held locked for the length of a scope: the mixer is never changed while it mixes.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

SdlAudioPlayer::SdlAudioPlayer(std::string assetRoot, DebugLog& log) : assetRoot_(std::move(assetRoot)), log_(log) {}

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::create(std::string assetRoot, DebugLog& log, Output output) {
  std::unique_ptr<SdlAudioPlayer> player(new SdlAudioPlayer(std::move(assetRoot), log));
  if (output == Output::Device) player->startDevice();
  // Only DeviceWhenAsked arms openDevice; with any other output a later call to it does nothing.
  player->deviceToOpen_ = output == Output::DeviceWhenAsked;
  return player;
}

void SdlAudioPlayer::openDevice() {
  if (!deviceToOpen_) return;
  // Cleared before the attempt, so a device that fails to open is not tried again.
  deviceToOpen_ = false;
  startDevice();
  if (device_ == 0 || currentMusic_.empty()) return;
  // The silent player only remembers music whose file is there.
  const std::string tune = std::exchange(currentMusic_, std::string());
  // Goes through the normal path now that device_ is set, so the tune noted while silent is really
  // opened and started.
  playBackgroundMusic(tune, musicLoops_);
}

void SdlAudioPlayer::startDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.write(std::string("No audio device (") + SDL_GetError() + "): the game runs silent");
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kFrequency;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kFramesPerBuffer;
  wanted.callback = &SdlAudioPlayer::fill;
  wanted.userdata = this;
  // SDL converts for a device that wants another format, so the mixer always works in this one.
  mixer_ = std::make_unique<AudioMixer>(kChannels, kFramesPerBuffer);
  // The mixer has to exist by now, since the callback uses it without a check. Passing 0 for the
  // allowed changes keeps spec_ at the format asked for. The device opens paused and stays quiet
  // until the unpause below.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
  if (device_ == 0) {
    log_.write(std::string("No audio device (") + SDL_GetError() + "): the game runs silent");
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioPlayer::~SdlAudioPlayer() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // the callback has stopped once this returns
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudioPlayer::fill(void* player, Uint8* stream, int bytes) {
  // A negative count turned into size_t would become enormous, hence the floor at 0.
  static_cast<SdlAudioPlayer*>(player)->mixer_->mix(stream, size_t(std::max(bytes, 0)));
}

std::string SdlAudioPlayer::path(const std::string& name) const {
  // With the root "assets", "hit.wav" becomes "assets/hit.wav"; a name starting with a slash is
  // taken as it stands.
  if (name.empty() || name.front() == '/' || assetRoot_.empty()) return name;
  return assetRoot_ + "/" + name;
}

void SdlAudioPlayer::noteMissing(const std::string& name, const char* what) {
  log_.write(std::string("Missing ") + what + " \"" + name + "\" (looked in " + path(name) + ")");
}

void SdlAudioPlayer::noteUnloadable(const std::string& name, const char* what, const std::string& reason) {
  struct stat info {};
  // The file's presence decides the message: one that exists but failed to load is logged with the
  // decoder's reason, not as missing.
  if (name.empty() || ::stat(path(name).c_str(), &info) != 0) noteMissing(name, what);
  else log_.write(std::string("Cannot play ") + what + " \"" + name + "\": " + reason);
}

// The first answer for a name is kept, so a missing file is logged once here and one added later
// goes unnoticed. A directory counts as missing.
bool SdlAudioPlayer::checkPresent(const std::string& name, const char* what) {
  auto it = present_.find(name);
  if (it != present_.end()) return it->second;
  struct stat info {};
  bool present = !name.empty() && ::stat(path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (!present) noteMissing(name, what);
  present_.emplace(name, present);
  return present;
}

std::unique_ptr<std::vector<int16_t>> SdlAudioPlayer::loadEffect(const std::string& name) {
  // SDL reads the RIFF header, not the extension: "Telekinesis.wavf" plays as the WAV it is.
  SDL_AudioSpec fileSpec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path(name).c_str(), &fileSpec, &data, &length)) {
    noteUnloadable(name, "sound", SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT convert{};
  if (SDL_BuildAudioCVT(&convert, fileSpec.format, fileSpec.channels, fileSpec.freq, spec_.format, spec_.channels,
                        spec_.freq) < 0) {
    noteUnloadable(name, "sound", SDL_GetError());
    SDL_FreeWAV(data);
    return nullptr;
  }
  // SDL converts in place in a buffer large enough for the longest stage.
  std::vector<Uint8> bytes(size_t(length) * size_t(std::max(convert.len_mult, 1)));
  if (length > 0) std::memcpy(bytes.data(), data, length);
  SDL_FreeWAV(data);
  size_t converted = length;
  if (convert.needed) {
    convert.buf = bytes.data();
    convert.len = int(length);
    if (SDL_ConvertAudio(&convert) != 0) {
      noteUnloadable(name, "sound", SDL_GetError());
      return nullptr;
    }
    converted = size_t(convert.len_cvt);
  }
  // Counted from the converted length, not the buffer's size, which may be larger; an odd last
  // byte is dropped.
  auto samples = std::make_unique<std::vector<int16_t>>(converted / sizeof(int16_t));
  if (!samples->empty()) std::memcpy(samples->data(), bytes.data(), samples->size() * sizeof(int16_t));
  return samples;
}

void SdlAudioPlayer::playEffect(const std::string& file) {
  if (device_ == 0) {
    checkPresent(file, "sound");
    return;
  }
  auto it = effects_.find(file);
  // Loaded before the lock is taken, so reading the file never holds up the callback. A failed
  // load is cached as null: it is logged once and not retried.
  if (it == effects_.end()) it = effects_.emplace(file, loadEffect(file)).first;
  if (!it->second) return;
  DeviceLock lock(device_);
  mixer_->playEffect(it->second.get());  // all voices busy: this one is not heard
}

void SdlAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  if (device_ == 0) {
    if (checkPresent(file, "music")) {
      currentMusic_ = file;
      musicLoops_ = loop;
    }
    return;
  }
  // The same tune asked for again while it plays keeps playing rather than starting over.
  if (file == currentMusic_ && musicPlaying()) return;
  auto it = music_.find(file);
  if (it == music_.end()) {
    std::string reason;
    std::unique_ptr<Mp3Stream> stream = Mp3Stream::open(path(file), spec_.freq, spec_.channels, &reason);
    if (!stream) noteUnloadable(file, "music", reason);
    it = music_.emplace(file, std::move(stream)).first;
  }
  if (!it->second) return;
  DeviceLock lock(device_);
  // Rewound under the lock because the callback may be reading this very stream. If it fails, the
  // mixer keeps what it had and currentMusic_ still names it.
  if (it->second->rewind()) {
    mixer_->playMusic(it->second.get(), loop);
    currentMusic_ = file;
  }
  mixer_->setMusicVolume(mixVolume(musicVolume_));
}

void SdlAudioPlayer::setBackgroundMusicVolume(float volume) {
  // NaN would pass through the clamp unchanged and has no meaningful integer volume.
  if (std::isnan(volume)) return;
  // Kept even while silent, so music started once a device opens gets this level; 1.7 is stored as
  // 1.0.
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (device_ == 0) return;
  DeviceLock lock(device_);
  mixer_->setMusicVolume(mixVolume(musicVolume_));
}

bool SdlAudioPlayer::musicPlaying() const {
  if (device_ == 0) return false;
  DeviceLock lock(device_);
  return mixer_->musicPlaying();
}

int SdlAudioPlayer::musicMixVolume() const {
  if (device_ == 0) return 0;
  DeviceLock lock(device_);
  return mixer_->musicVolume();
}

}  // namespace eng

#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingAudioPlayer.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/ScriptedRandom.h"

namespace game {
class GameScene;
class MainMenuScene;
class ShopScene;
}  // namespace game

namespace reliability {

// What the game runs on in a reliability harness. By default it is the test engine (headless
// drawing, recording audio, a store in memory); each part can be the real one instead.
struct RigOptions {
  std::string assetDir = TARNWOLD_ASSET_DIR;
  std::string dataDir;          // set: the real file store in this directory
  bool realDrawing = false;     // the SDL software renderer: real images and the real font
  bool realAudio = false;       // the SDL audio player without a device: it looks for the files
  long seed = 1;
  eng::Size screen{540, 960};
  eng::MemoryProgressStore::Values storeValues;  // the store in memory only
  bool adsReady = true;
};

// Integers in memory and nothing else: unlike the test store it keeps no record of its flushes,
// so that a long harness measures the game's memory, not the record's.
class PlainStore : public eng::ProgressStore {
 public:
  explicit PlainStore(eng::MemoryProgressStore::Values values) : values_(std::move(values)) {}
  int32_t getInteger(const std::string& key, int32_t defaultValue) const override {
    auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
  }
  void setInteger(const std::string& key, int32_t value) override { values_[key] = value; }
  bool flush() override { return true; }
  const eng::MemoryProgressStore::Values& values() const { return values_; }

 private:
  eng::MemoryProgressStore::Values values_;
};

// The real audio player, noting every file the game asks it to play.
class NotingAudioPlayer : public eng::AudioPlayer {
 public:
  explicit NotingAudioPlayer(eng::AudioPlayer& inner) : inner_(inner) {}
  void playEffect(const std::string& file) override {
    asked.insert(file);
    inner_.playEffect(file);
  }
  void playBackgroundMusic(const std::string& file, bool loop) override {
    asked.insert(file);
    inner_.playBackgroundMusic(file, loop);
  }
  void setBackgroundMusicVolume(float volume) override { inner_.setBackgroundMusicVolume(volume); }
  std::set<std::string> asked;

 private:
  eng::AudioPlayer& inner_;
};

// The game on one director, with the moves a player makes from screen to screen.
class GameRig {
 public:
  explicit GameRig(RigOptions options = {});
  ~GameRig();
  GameRig(const GameRig&) = delete;
  GameRig& operator=(const GameRig&) = delete;

  eng::Director& director() { return *director_; }
  eng::ProgressStore& store() { return *store_; }
  eng::FileProgressStore* fileStore() { return fileStore_.get(); }
  // The sounds asked for, with realAudio.
  const std::set<std::string>& soundsAsked() const;
  int stored(const std::string& key) { return store_->getInteger(key, 0); }

  static constexpr double kFrameSeconds = 1.0 / 60.0;
  void frames(int count);
  void advance(double seconds) { frames(static_cast<int>(seconds / kFrameSeconds + 0.5)); }
  void tap(eng::Vec2 point);
  // A tap on the middle of a node as it is on screen; false for no node.
  bool tapNode(const eng::Node* node);
  void draw() { director_->drawFrame(); }
  // Forgets what the recording services and the log hold.
  void clearRecords();

  // Starts the game the way the application does.
  bool launch();
  // The running scene's layer and its class name ("" without one).
  eng::ColorLayer* layer() const;
  std::string layerName() const;
  game::MainMenuScene* menu() const;
  game::ShopScene* hub() const;
  game::GameScene* run() const;
  // Lets a scene change finish; false when it does not within a few seconds.
  bool settle();

  // The player's moves; each says false (and why, in `failure`) when it cannot be made.
  bool menuToHub();
  bool hubToRun();
  // Hops (and now and then a skill) until `hops` hops are made or the hero dies, then gives up
  // through the pause panel; returns once the game-over panel is up.
  bool playRunToGameOver(int hops);
  bool gameOverToHub();
  bool gameOverRestart();
  std::string failure;

  eng::RecordingLog log;
  eng::RecordingAudioPlayer recordedAudio;
  eng::RecordingAdService ads;
  eng::RecordingBrowser browser;
  eng::ScriptedRandom random;
  eng::PinnedLocalClock clock;

 private:
  bool fail(const std::string& why) {
    failure = why;
    return false;
  }
  RigOptions options_;
  eng::HeadlessRenderer headless_;
  std::unique_ptr<eng::SdlRenderer> sdl_;
  std::unique_ptr<eng::SdlAudioPlayer> sdlAudio_;
  std::unique_ptr<NotingAudioPlayer> notingAudio_;
  PlainStore memoryStore_;
  std::unique_ptr<eng::FileProgressStore> fileStore_;
  eng::ProgressStore* store_ = nullptr;
  std::unique_ptr<eng::Director> director_;
  eng::ScriptedRandom botRandom_;
};

// The resident set of this process in bytes (from /proc/self/statm), after handing freed memory
// back (the sanitizer's quarantine included), so that two readings compare what is really kept.
long residentBytes();

// Leaks found so far by the leak sanitizer (0 without it).
int leakCheck();

}  // namespace reliability

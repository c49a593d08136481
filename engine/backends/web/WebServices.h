#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Services.h"
#include "engine/services/ProgressText.h"

namespace eng {

// Effects and looping music through Web Audio (the JS side decodes each file once, with the
// browser's own decoders, and keeps it). Browsers start sound only after a touch, click or key:
// effects before that are dropped, the music asked for is kept and starts then. The sounds come in
// a package of their own after the first frame; effects before it lands are dropped as well.
class WebAudioPlayer : public AudioPlayer {
 public:
  WebAudioPlayer(std::string assetRoot, DebugLog& log);

  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void setBackgroundMusicVolume(float volume) override;

 private:
  std::string path(const std::string& name) const;
  bool checkPresent(const std::string& name, const char* what);

  std::string assetRoot_;
  DebugLog& log_;
  bool available_ = false;
  std::unordered_map<std::string, bool> present_;
};

// The save in the browser's local storage: the same text as the desktop's progress file, under one
// key, written whole at every flush. Storage that is blocked or full is said once in the log and
// once on the page (the player must know their progress is not kept), and the game keeps its values
// in memory (every flush tries again). A stored text that cannot be read whole is copied to the
// first free "<key>.unreadable[.N]" before anything is written over it; a stored save that could
// not be read at all is never written over.
//
// A throwaway save lives in memory only, from a given text: links that replay a run or drive the
// game (tests, demonstrations) play on it, and the player's own save is never touched. Each of its
// flushes hands the text to the page, where a test can read it.
class WebProgressStore : public ProgressStore {
 public:
  static constexpr const char* kStorageKey = "tarnwold.progress";

  static std::unique_ptr<WebProgressStore> open(DebugLog& log, std::string storageKey = kStorageKey);
  static std::unique_ptr<WebProgressStore> openThrowaway(DebugLog& log, const std::string& startText);

  int32_t getInteger(const std::string& key, int32_t defaultValue) const override;
  void setInteger(const std::string& key, int32_t value) override;
  bool flush() override;

 private:
  WebProgressStore(DebugLog& log, std::string storageKey, bool throwaway);
  void load();
  void takeValues(const std::string& text);
  bool keepUnreadable(const std::string& text);
  void reportFailure(const std::string& failure, bool unreadable);

  DebugLog& log_;
  std::string key_;
  bool throwaway_;
  ProgressText::Values values_;
  bool changedSinceFlush_ = false;
  bool unreadableInPlace_ = false;  // the stored text could not be read whole nor copied aside
  bool readFailed_ = false;         // the stored save could not be read at all: never written over
  bool handedOver_ = false;         // another tab plays the save now
  std::string lastFailure_;
};

// Web addresses open in a new tab, without a handle back to the game's page. Only http(s).
class WebBrowser : public Browser {
 public:
  explicit WebBrowser(DebugLog& log) : log_(log) {}
  void openUrl(const std::string& address) override;
  static bool isAcceptableAddress(const std::string& address);

 private:
  DebugLog& log_;
};

}  // namespace eng

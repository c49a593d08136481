#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// The platform services the game talks to. Each is an interface with a real backend (files, SDL,
// the system browser) and a recording backend for tests; the director holds one of each.
namespace eng {

// Integers by key: the game's save. Reads of keys never set give the default.
class ProgressStore {
 public:
  virtual ~ProgressStore() = default;
  virtual int32_t getInteger(const std::string& key, int32_t defaultValue) const = 0;
  virtual void setInteger(const std::string& key, int32_t value) = 0;
  // Persists everything set so far. Returns false when it could not (the old save stays intact).
  virtual bool flush() = 0;
  // False while what is set cannot be saved (the save cannot be read or written now); the game
  // tells the player. Stores that always save keep the default.
  virtual bool canSave() const { return true; }
  // A number that changes whenever what the store holds may have changed, never the same for two
  // stores or two states: a reader may keep what it worked out from the values while it stays. A
  // store that keeps none answers kUncounted, and its readers read again every time.
  static constexpr uint64_t kUncounted = 0;
  virtual uint64_t revision() const { return kUncounted; }

 protected:
  // A revision no store has had before (the counting stores take one at every change).
  static uint64_t freshRevision() {
    static std::atomic<uint64_t> last{kUncounted};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }
};

// Which state of a store the values a reader keeps were read from: they hold while its revision
// stays (revisions are never the same for two stores, so the store itself need not be noted).
class StoreReading {
 public:
  // True when the values read last are still the store's; otherwise notes the store as read now.
  bool holds(const ProgressStore& store) {
    const uint64_t now = store.revision();
    if (now != ProgressStore::kUncounted && now == readAt_) return true;
    readAt_ = now;
    return false;
  }

 private:
  uint64_t readAt_ = ProgressStore::kUncounted;
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual void playEffect(const std::string& file) = 0;
  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  // 0 silent .. 1 full volume.
  virtual void setBackgroundMusicVolume(float volume) = 0;
};

// Stand-in for the ad mediation service. The game never waits for an ad's result.
class AdService {
 public:
  virtual ~AdService() = default;
  // Called once at launch: the network adapters in the given order, then the mediator.
  virtual void initialiseAdapter(const std::string& networkName) = 0;
  virtual void initialiseMediator() = 0;
  virtual bool isReady(const std::string& placement) = 0;
  virtual void show(const std::string& placement) = 0;
  virtual void showInterstitial() = 0;
};

class Browser {
 public:
  virtual ~Browser() = default;
  virtual void openUrl(const std::string& address) = 0;
};

// Debug log lines, printf-style, one line each.
class DebugLog {
 public:
  virtual ~DebugLog() = default;
  virtual void write(const std::string& line) = 0;
};

// The one random source the game draws from: non-negative integers like the C library's lrand48.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual long next() = 0;
  virtual void seed(long seedValue) = 0;
};

// Local calendar time (what the C library's localtime gives), fields as in struct tm.
struct LocalTime {
  int year = 2026;   // full year
  int month = 1;     // 1..12
  int dayOfMonth = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalTime now() const = 0;
  // Seconds until now() shows its next second (what is left of the current one, up to 1); 0 when
  // the clock cannot tell.
  virtual double secondsUntilNextSecond() const { return 0; }
  // The director moves virtual time forward; a wall clock ignores it.
  virtual void advance(double seconds) = 0;
};

// The device's vibration motor, where it has one.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual bool available() const = 0;
  virtual void vibrate(int milliseconds) = 0;
};

// What the player has asked the system for, where the system can say.
class SystemPreferences {
 public:
  virtual ~SystemPreferences() = default;
  virtual bool prefersReducedMotion() const = 0;
};

// A copy of the save the player keeps, and the way back from it: a file on the desktop, a download
// and an upload in the browser. A restored backup must read whole; the save it replaces is kept aside.
class ProgressBackup {
 public:
  struct Outcome {
    bool done = false;
    std::string message;  // for the player: where the backup went, or why nothing changed
  };
  virtual ~ProgressBackup() = default;
  virtual Outcome backUp() = 0;
  // Starts a restore. The desktop finishes at once; the browser once the player has picked a file.
  virtual void startRestore() = 0;
  // The outcome of the last restore once it has finished; given once.
  virtual std::optional<Outcome> takeRestoreOutcome() = 0;
};

}  // namespace eng

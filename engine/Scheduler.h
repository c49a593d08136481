#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

// Per-frame, interval and one-shot callbacks, each owned by a target node. Entries fire in the
// order they were scheduled; an interval entry fires once per elapsed interval, catching up
// inside one frame. Entries may be added or removed while the scheduler runs.
class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = 0xffffffffu;

  void schedule(Node* target, Callback callback, double interval, unsigned repeat, double delay,
                const std::string& key);
  void scheduleUpdate(Node* target);
  void unschedule(Node* target, const std::string& key);
  void unscheduleUpdate(Node* target);
  void unscheduleAllForTarget(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  // Runs every due entry of targets that are running and not paused.
  void update(double dt);
  size_t entryCount() const;
  // Virtual seconds until the next entry of a running, unpaused target comes due: 0 when one runs
  // every frame, infinity when none is waiting.
  double secondsUntilDue() const;

 private:
  struct Entry {
    Node* target = nullptr;
    Callback callback;  // empty for a per-frame update entry
    Callback replacement;  // a new callback given while this one runs
    bool hasReplacement = false;
    std::string key;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    // What `elapsed` must reach before a frame does more than add to it: the delay until started,
    // then the interval (minus infinity for a timer of every frame). Kept wherever those change, so
    // that a frame compares one number.
    double dueAt = 0;
    unsigned repeat = kRepeatForever;  // firings left after the first
    bool isUpdate = false;
    bool started = false;  // the delay has passed
    bool dead = false;
    void settleDueAt();
  };
  Entry* find(const Node* target, const std::string& key, bool isUpdate);
  const Entry* find(const Node* target, const std::string& key, bool isUpdate) const;
  void fire(Entry& entry, float dt);
  // A timer whose time has come this frame: its firings (catching up) and what they change.
  void fireDue(Entry& entry, double dt);
  // Marks a live entry dead.
  void finish(Entry& e);

  std::vector<Entry> entries_;
  std::vector<Entry> added_;  // scheduled while updating; joins after the pass
  bool updating_ = false;
  bool anyDead_ = false;
};

}  // namespace eng

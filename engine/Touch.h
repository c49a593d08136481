#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

struct Touch {
  int id = 0;
  Vec2 location;          // screen pixels, bottom-left origin
  Vec2 previousLocation;
  Vec2 startLocation;
  Vec2 getLocation() const { return location; }
  Vec2 getPreviousLocation() const { return previousLocation; }
  Vec2 getStartLocation() const { return startLocation; }
};

// A one-by-one touch listener. A listener whose onTouchBegan returns true claims the touch and gets
// its moved, ended and cancelled; a swallowing claim stops the touch from reaching listeners below.
class TouchListener : public Ref {
 public:
  static TouchListener* create();
  bool init() { return true; }

  std::function<bool(Touch&)> onTouchBegan;
  std::function<void(Touch&)> onTouchMoved;
  std::function<void(Touch&)> onTouchEnded;
  std::function<void(Touch&)> onTouchCancelled;
  bool swallowTouches = false;
  bool enabled = true;
};

// Dispatches touches to listeners attached to nodes, the node drawn on top asked first.
class TouchDispatcher {
 public:
  // The listener lives as long as the node, or until removed.
  void addListener(TouchListener* listener, Node* node);
  void removeListener(TouchListener* listener);
  void removeListenersForNode(Node* node);
  size_t listenerCount() const;

  void touchBegan(Node* root, Touch& touch);
  void touchMoved(Touch& touch);
  void touchEnded(Touch& touch);
  void touchCancelled(Touch& touch);
  // Cancels every claimed touch (a scene change while a finger is down).
  void cancelAll();
  bool hasClaims() const { return !claims_.empty(); }

 private:
  struct Entry {
    RefPtr<TouchListener> listener;
    Node* node = nullptr;
  };
  struct Claim {
    int touchId = 0;
    RefPtr<TouchListener> listener;
  };
  enum class Phase { Moved, Ended, Cancelled };
  void deliver(Phase phase, Touch& touch);
  bool isAttached(const TouchListener* listener) const;

  std::vector<Entry> entries_;
  std::vector<Claim> claims_;
  // A listener's place in draw order while a touch begins: its node's draw slots from the root.
  struct Ranked {
    size_t entry = 0;
    size_t slotsBegin = 0, slotCount = 0;  // in slots_
  };
  std::vector<Ranked> ranked_;
  std::vector<size_t> slots_;
  std::vector<Entry> candidatesScratch_;
};

// Keys the game answers on the desktop.
enum class KeyCode { Left, Up, Right, Digit1, Digit2, Digit3, Escape, Return, P, F11 };
// Parses "Left", "Up", "Right", "1", "2", "3", "Escape", "Return", "P", "F11"; false otherwise.
bool parseKeyName(const std::string& name, KeyCode& out);
const char* keyName(KeyCode key);

class KeyListener : public Ref {
 public:
  static KeyListener* create();
  bool init() { return true; }
  std::function<void(KeyCode)> onKeyPressed;
};

// Hands a key press to every listener whose node is in the running scene, top-most first.
class KeyDispatcher {
 public:
  void addListener(KeyListener* listener, Node* node);
  void removeListener(KeyListener* listener);
  void removeListenersForNode(Node* node);
  void keyPressed(Node* root, KeyCode key);

 private:
  struct Entry {
    RefPtr<KeyListener> listener;
    Node* node = nullptr;
  };
  std::vector<Entry> entries_;
};

}  // namespace eng

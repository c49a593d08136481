/*
 * Routes touches and key presses to listeners attached to nodes. A touch is offered once, at its
 * beginning, from the top-most node down; each listener that accepts is recorded as a claim, and
 * later events for that touch id go to its claimants alone. Keys have no claims and go to
 * listeners in the order they were added. Handlers may change the listener lists while they run,
 * so dispatch walks a separate list and checks that a listener is still attached before calling
 * it. The counts kept on the nodes must change together with the entries.
 */
#include "engine/Touch.h"

#include <algorithm>
#include <string_view>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

TouchListener* TouchListener::create() { return createAutoreleased<TouchListener>(); }
KeyListener* KeyListener::create() { return createAutoreleased<KeyListener>(); }

// --- touches -------------------------------------------------------------------------------------

void TouchDispatcher::addListener(TouchListener* listener, Node* node) {
  // A listener has at most one entry, so removeListener can stop at its first match. Adding it to
  // a second node does nothing until it is removed from the first.
  if (!listener || !node || isAttached(listener)) return;
  entries_.push_back({RefPtr<TouchListener>(listener), node});
  ++node->touchListenerCount;
}

bool TouchDispatcher::isAttached(const TouchListener* listener) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.listener.get() == listener; });
}

void TouchDispatcher::removeListener(TouchListener* listener) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->listener.get() != listener) continue;
    --it->node->touchListenerCount;
    entries_.erase(it);
    break;
  }
  // Without its claims gone too, a listener added again mid-touch would receive the rest of a
  // touch it began before its removal.
  std::erase_if(claims_, [&](const Claim& c) { return c.listener.get() == listener; });
}

void TouchDispatcher::removeListenersForNode(Node* node) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->node == node) {
      // Claims go before the entry, because the comparison reads the listener from the entry about
      // to be erased.
      std::erase_if(claims_, [&](const Claim& c) { return c.listener.get() == it->listener.get(); });
      --node->touchListenerCount;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t TouchDispatcher::listenerCount() const { return entries_.size(); }

void TouchDispatcher::touchBegan(Node* root, Touch& touch) {
  if (!root || entries_.empty()) return;
  // Priority is the reverse of draw order. Each listener's node is placed by its draw slots along
  // its path from the root, so only the few nodes with listeners are looked at, not the whole tree.
  ranked_.clear();
  slots_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // deliver does not look at enabled, so a listener disabled during a touch it has claimed still
    // gets the moves and the end.
    if (!e.listener->enabled) continue;
    const size_t begin = slots_.size();
    slots_.push_back(e.node->ownDrawSlot());
    const Node* n = e.node;
    // The climb collects slots from the node upwards and stops at the node without a parent, which
    // must be root for the listener to take part.
    for (; n->getParent(); n = n->getParent()) slots_.push_back(n->drawSlotInParent());
    if (n != root) {  // not in the running scene
      slots_.resize(begin);
      continue;
    }
    // Turned round, the slots read from the root down, so the first difference between two paths
    // is where their branches part.
    std::reverse(slots_.begin() + static_cast<std::ptrdiff_t>(begin), slots_.end());
    ranked_.push_back({i, begin, slots_.size() - begin});
  }
  // The greater path is drawn later and asked first: 2, 0 comes before 1, 5. A node's own slot is
  // compared with the slot of a child on the same level, which settles parent against child.
  auto drawnLater = [this](const Ranked& a, const Ranked& b) {
    return std::lexicographical_compare(slots_.begin() + static_cast<std::ptrdiff_t>(b.slotsBegin),
                                        slots_.begin() + static_cast<std::ptrdiff_t>(b.slotsBegin + b.slotCount),
                                        slots_.begin() + static_cast<std::ptrdiff_t>(a.slotsBegin),
                                        slots_.begin() + static_cast<std::ptrdiff_t>(a.slotsBegin + a.slotCount));
  };
  // A handful of listeners: an insertion sort, stable (one node's listeners keep the order they came in).
  for (size_t i = 1; i < ranked_.size(); ++i)
    for (size_t j = i; j > 0 && drawnLater(ranked_[j], ranked_[j - 1]); --j) std::swap(ranked_[j], ranked_[j - 1]);
  candidatesScratch_.clear();
  for (const Ranked& r : ranked_) candidatesScratch_.push_back(entries_[r.entry]);
  // Listeners may be removed (or nodes freed) by an earlier listener's handler: check before asking.
  std::vector<Entry> candidates;
  // The list is moved to a local so that a touch begun inside a handler cannot overwrite it; its
  // storage goes back at the end for reuse.
  candidates.swap(candidatesScratch_);
  for (Entry& e : candidates) {
    // Attachment is tested first because the entry holds its node as a bare pointer, which may no
    // longer be valid once the listener is detached.
    if (!isAttached(e.listener.get()) || !e.node->isRunning()) continue;
    if (!e.listener->onTouchBegan) continue;
    if (!e.listener->onTouchBegan(touch)) continue;
    // A handler may remove its own listener and still return true: no claim is made, but
    // swallowing still ends the search.
    if (isAttached(e.listener.get())) claims_.push_back({touch.id, e.listener});
    if (e.listener->swallowTouches) break;
  }
  // Emptied before the swap so that the kept buffer holds no references to listeners.
  candidates.clear();
  candidatesScratch_.swap(candidates);
}

void TouchDispatcher::deliver(Phase phase, Touch& touch) {
  // Take this touch's claims out first: handlers may add or remove listeners.
  std::vector<RefPtr<TouchListener>> claimants;
  for (auto it = claims_.begin(); it != claims_.end();) {
    if (it->touchId == touch.id) {
      // An end or a cancel takes the claim out before any handler runs, so cancelAll called from
      // one cannot cancel the same touch again. A move leaves the claim in place.
      if (phase != Phase::Moved) {
        claimants.push_back(std::move(it->listener));
        it = claims_.erase(it);
        continue;
      }
      claimants.push_back(it->listener);
    }
    ++it;
  }
  for (auto& listener : claimants) {
    if (!isAttached(listener.get())) continue;
    switch (phase) {
      case Phase::Moved:
        if (listener->onTouchMoved) listener->onTouchMoved(touch);
        break;
      case Phase::Ended:
        if (listener->onTouchEnded) listener->onTouchEnded(touch);
        break;
      case Phase::Cancelled:
        if (listener->onTouchCancelled) listener->onTouchCancelled(touch);
        break;
    }
  }
}

void TouchDispatcher::touchMoved(Touch& touch) { deliver(Phase::Moved, touch); }
void TouchDispatcher::touchEnded(Touch& touch) { deliver(Phase::Ended, touch); }
void TouchDispatcher::touchCancelled(Touch& touch) { deliver(Phase::Cancelled, touch); }

void TouchDispatcher::cancelAll() {
  std::vector<Claim> claims;
  // Handlers find claims_ already empty, so a touch claimed while they run is not cancelled here.
  // The Touch they receive carries only its id; its locations are all 0, 0.
  claims.swap(claims_);
  for (Claim& c : claims) {
    if (!isAttached(c.listener.get()) || !c.listener->onTouchCancelled) continue;
    Touch touch;
    touch.id = c.touchId;
    c.listener->onTouchCancelled(touch);
  }
}

// --- keys ----------------------------------------------------------------------------------------

namespace {
constexpr std::pair<KeyCode, std::string_view> kKeyNames[] = {
    {KeyCode::Left, "Left"},     {KeyCode::Up, "Up"},         {KeyCode::Right, "Right"},
    {KeyCode::Digit1, "1"},      {KeyCode::Digit2, "2"},      {KeyCode::Digit3, "3"},
    {KeyCode::Escape, "Escape"}, {KeyCode::Return, "Return"}, {KeyCode::P, "P"},
    {KeyCode::F11, "F11"},
};
}  // namespace

// The match is exact, including case, and out is left untouched when nothing matches.
bool parseKeyName(const std::string& name, KeyCode& out) {
  for (const auto& [key, text] : kKeyNames)
    if (text == name) {
      out = key;
      return true;
    }
  return false;
}

const char* keyName(KeyCode key) {
  for (const auto& [k, text] : kKeyNames)
    if (k == key) return text.data();
  return "?";
}

void KeyDispatcher::addListener(KeyListener* listener, Node* node) {
  if (!listener || !node) return;
  entries_.push_back({RefPtr<KeyListener>(listener), node});
  ++node->keyListenerCount;
}

void KeyDispatcher::removeListener(KeyListener* listener) {
  // erase_if tests each entry once, so the predicate can lower the node's count as it goes.
  // Repeated entries of one listener, on one node or several, all go.
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.listener.get() != listener) return false;
    --e.node->keyListenerCount;
    return true;
  });
}

void KeyDispatcher::removeListenersForNode(Node* node) {
  std::erase_if(entries_, [&](const Entry& e) { return e.node == node; });
  node->keyListenerCount = 0;
}

void KeyDispatcher::keyPressed(Node* root, KeyCode key) {
  if (!root || entries_.empty()) return;
  // The copy holds a reference to each listener and keeps the loop valid while handlers add or
  // remove entries; one added now waits for the next key.
  std::vector<Entry> candidates = entries_;
  for (Entry& e : candidates) {
    bool attached = std::any_of(entries_.begin(), entries_.end(),
                                [&](const Entry& x) { return x.listener.get() == e.listener.get(); });
    if (!attached || !e.node->isRunning() || static_cast<Node*>(e.node->getScene()) != root) continue;
    if (e.listener->onKeyPressed) e.listener->onKeyPressed(key);
  }
}

}  // namespace eng

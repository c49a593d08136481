/*
 * Holds a retained tree of nodes and carries entering, leaving, cleanup and drawing down it from
 * parent to child. Children are kept in one list that is put in draw order only when a walk needs
 * it: negative z, then the node's own picture, then the rest. A draw walk hands each child the
 * transform, opacity and colour worked out so far, and can start partway, at the end of a kept
 * backdrop. Actions, timers and listeners live with the current director, and counts on the node
 * spare searches there when it has none.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace eng {

namespace {
// Handed out on each insertion and on each z change under a parent, so two siblings never hold the
// same number and equal z still has one definite order.
uint64_t nextOrderOfArrival = 1;
}

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

Node::~Node() {
  // Children were retained by us; they lose their parent first so nothing points back here.
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
  // Most nodes leave with nothing running and nobody listening: then nothing is searched.
  if (actionEntryCount == 0 && scheduledEntryCount == 0 && touchListenerCount == 0 && keyListenerCount == 0)
    return;
  if (Director* director = Director::current()) {
    if (actionEntryCount > 0) director->getActionManager().removeAllActionsFromTarget(this);
    if (scheduledEntryCount > 0) director->getScheduler().unscheduleAllForTarget(this);
    if (touchListenerCount > 0) director->getTouchDispatcher().removeListenersForNode(this);
    if (keyListenerCount > 0) director->getKeyDispatcher().removeListenersForNode(this);
  }
}

// --- children ------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
  // A child that already has a parent stays there: it must be removed first, which keeps one
  // parent and one retain per child.
  if (!child || child == this || child->parent_) return;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  // Set before the child goes in, so an onEnter run by the insertion already sees the tag.
  child->tag_ = tag;
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  child->name_ = name;
  addChild(child, localZOrder);
}

// Links the child fully before entering it, so its onEnter finds its parent and siblings in place.
// Under a parent that is not running the child waits, and the parent's own onEnter enters it
// later. Sorting waits too, so adding many children costs one sort.
void Node::insertChild(Node* child, int localZOrder) {
  child->retain();
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = nextOrderOfArrival++;
  children_.push_back(child);
  childrenNeedSort_ = true;
  if (running_) child->onEnter();
}

// Undoes insertChild: onExit and cleanup run while the child still has its parent, and the release
// comes last because it may delete the child. Without cleanup its actions and callbacks stay
// registered, so the node can be added again and go on.
void Node::detachChild(size_t index, bool cleanup) {
  Node* child = children_[index];
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Takes children from the back, so an erase has no later entries to move, and reads the size
// afresh each round.
void Node::removeAllChildren(bool cleanup) {
  while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
  // The parent's release may delete this node, so nothing of it may be touched after this call.
  if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only. When several share the tag, the first in the list as it now
// stands wins, and a later sort can change which that is.
Node* Node::getChildByTag(int tag) const {
  for (Node* child : children_)
    if (child->tag_ == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_)
    if (child->name_ == name) return child;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* node = this;
  while (node->parent_) node = node->parent_;
  // The root of a detached branch need not be a scene; the cast then gives null.
  return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// Called by whatever relies on draw order, so a change of z or a new child only has to set the
// flag.
void Node::sortChildrenIfNeeded() const {
  if (!childrenNeedSort_) return;
  auto drawnBefore = [](const Node* a, const Node* b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  };
  // No two children are equal in that order, so any sort gives the same list. Most nodes have a few
  // children, mostly in order already: an insertion sort, in place, with no buffer to allocate.
  constexpr size_t kInsertionSortUpTo = 32;
  if (children_.size() <= kInsertionSortUpTo) {
    for (size_t i = 1; i < children_.size(); ++i) {
      Node* child = children_[i];
      size_t j = i;
      // Larger entries move up one place until the child fits: with z 0, 5, -1 the last one passes
      // both and the list becomes -1, 0, 5.
      for (; j > 0 && drawnBefore(child, children_[j - 1]); --j) children_[j] = children_[j - 1];
      children_[j] = child;
    }
  } else {
    std::sort(children_.begin(), children_.end(), drawnBefore);
  }
  childrenNeedSort_ = false;
}

// --- properties ----------------------------------------------------------------------------------

void Node::setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }
void Node::setContentSize(Size size) { contentSize_ = size; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setOpacity(uint8_t opacity) { opacity_ = opacity; }
void Node::setColor(Color3B color) { color_ = color; }

// A new z also counts as a new arrival, so the node is drawn after the siblings already at that z.
// Setting the same z again leaves its place alone. Without a parent no number is needed, as
// insertChild gives one.
void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  localZOrder_ = z;
  if (parent_) {
    orderOfArrival_ = nextOrderOfArrival++;
    parent_->childrenNeedSort_ = true;
  }
}

// --- geometry ------------------------------------------------------------------------------------

Transform Node::getNodeToParentTransform() const {
  // translate(position) * rotate(clockwise) * scale * translate(-anchor in content space)
  Vec2 anchorInPoints(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
  float cosR = 1, sinR = 0;
  if (rotation_ != 0) {
    // The matrix turns anticlockwise for positive angles with y up, hence the minus: at 90 degrees
    // cosR is 0 and sinR is -1, and the point (1, 0) goes to (0, -1).
    double radians = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;  // clockwise
    cosR = static_cast<float>(std::cos(radians));
    sinR = static_cast<float>(std::sin(radians));
    // Snap quarter turns so that a 90 degree box is exact.
    if (std::fabs(cosR) < 1e-6f) cosR = 0;
    if (std::fabs(sinR) < 1e-6f) sinR = 0;
  }
  Transform t;
  t.a = cosR * scaleX_;
  t.b = sinR * scaleX_;
  t.c = -sinR * scaleY_;
  t.d = cosR * scaleY_;
  // Chosen so that the anchor lands exactly on position_. For a 100 x 50 node with anchor (0.5,
  // 0.5), scale 2 and position (200, 100), tx is 200 - 2 x 50 = 100 and ty is 100 - 2 x 25 = 50.
  t.tx = position_.x - (t.a * anchorInPoints.x + t.c * anchorInPoints.y);
  t.ty = position_.y - (t.b * anchorInPoints.x + t.d * anchorInPoints.y);
  return t;
}

Transform Node::getNodeToWorldTransform() const {
  Transform t = getNodeToParentTransform();
  // Each ancestor goes on the left, since its transform applies after those below it. The draw
  // offset is left out here, so it shifts the picture but not converted points.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

// In the parent's space, from this node's content size alone; children reaching outside it do not
// widen the box.
Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// --- actions -------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  if (Director* director = Director::current()) director->getActionManager().addAction(action, this);
  return action;
}

void Node::stopAction(Action* action) {
  if (Director* director = Director::current()) director->getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (Director* director = Director::current()) director->getActionManager().removeActionsByTag(tag, this);
}

void Node::stopAllActions() {
  if (actionEntryCount == 0) return;  // nothing to stop, and no search for it
  if (Director* director = Director::current()) director->getActionManager().removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
  Director* director = Director::current();
  return director ? director->getActionManager().getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
  Director* director = Director::current();
  return director ? director->getActionManager().countForTarget(this) : 0;
}

// --- scheduling ----------------------------------------------------------------------------------

void Node::scheduleUpdate() {
  if (Director* director = Director::current()) director->getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
  if (Director* director = Director::current()) director->getScheduler().unscheduleUpdate(this);
}

void Node::schedule(SchedulerCallback callback, double intervalSeconds, const std::string& key) {
  schedule(std::move(callback), intervalSeconds, kRepeatForever, 0, key);
}

void Node::schedule(SchedulerCallback callback, double intervalSeconds, unsigned repeat, double delaySeconds,
                    const std::string& key) {
  if (Director* director = Director::current())
    director->getScheduler().schedule(this, std::move(callback), intervalSeconds, repeat, delaySeconds, key);
}

void Node::scheduleOnce(SchedulerCallback callback, double delaySeconds, const std::string& key) {
  schedule(std::move(callback), 0, 0, delaySeconds, key);
}

void Node::unschedule(const std::string& key) {
  if (Director* director = Director::current()) director->getScheduler().unschedule(this, key);
}

bool Node::isVisibleUpToRoot() const {
  for (const Node* node = this; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

bool Node::isScheduled(const std::string& key) const {
  Director* director = Director::current();
  return director && director->getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
  if (scheduledEntryCount == 0) return;
  if (Director* director = Director::current()) director->getScheduler().unscheduleAllForTarget(this);
}

// stepped_ stands for running and not paused, and pause, resume, onEnter and onExit each keep it
// so. Only this node is paused, not its children.
void Node::pause() {
  paused_ = true;
  stepped_ = false;
  // Called after stepped_ is cleared, so woken actions find the node already stopped.
  wakeSleepers();
}

void Node::resume() {
  paused_ = false;
  stepped_ = running_;
}

void Node::wakeSleepers() {
  if (sleepingActionCount == 0) return;
  if (Director* director = Director::current()) director->getActionManager().wakeActionsOf(this);
}

// --- running -------------------------------------------------------------------------------------

namespace {
// The children of a node as they were when a walk over them began, each held, so that a child's
// onEnter or onExit may add or remove siblings. Most nodes have a few children: those stay on the stack.
class ChildSnapshot {
 public:
  explicit ChildSnapshot(const Node::Children& children) : count_(children.size()) {
    // Up to eight children use the array inside the object and heap_ stays null, which is how
    // begin() tells the two apart.
    Node** to = count_ <= kInline ? inline_ : (heap_ = std::make_unique<Node*[]>(count_)).get();
    for (size_t i = 0; i < count_; ++i) {
      to[i] = children[i];
      // Held until the snapshot goes, so a sibling removed during the walk can still be looked at
      // by the loop's checks.
      to[i]->retain();
    }
  }
  ~ChildSnapshot() {
    for (Node* child : *this) child->release();
  }
  ChildSnapshot(const ChildSnapshot&) = delete;
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  Node* const* begin() const { return heap_ ? heap_.get() : inline_; }
  Node* const* end() const { return begin() + count_; }

 private:
  static constexpr size_t kInline = 8;
  size_t count_;
  Node* inline_[kInline];
  std::unique_ptr<Node*[]> heap_;
};
}  // namespace

// The flags are set before the children are walked, so a child added by a sibling's onEnter is
// entered at once by insertChild. The checks in the loop then pass over children that have since
// left or already run.
void Node::onEnter() {
  running_ = true;
  stepped_ = !paused_;
  sortChildrenIfNeeded();
  if (children_.empty()) return;
  ChildSnapshot snapshot(children_);
  for (Node* child : snapshot)
    if (child->parent_ == this && !child->running_) child->onEnter();
}

// Marked as stopped first, so a child added while the others leave is not entered. A child removed
// by a sibling has had its onExit from detachChild and is skipped.
void Node::onExit() {
  running_ = false;
  stepped_ = false;
  wakeSleepers();
  if (children_.empty()) return;
  ChildSnapshot snapshot(children_);
  for (Node* child : snapshot)
    if (child->parent_ == this && child->running_) child->onExit();
}

// Ends actions and callbacks in the whole branch but keeps the children attached; it does not run
// onExit.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  for (Node* child : children_) child->cleanup();
}

// --- drawing -------------------------------------------------------------------------------------

Transform Node::getDrawnNodeToParentTransform() const {
  Transform t = getNodeToParentTransform();
  t.tx += drawOffset_.x;
  t.ty += drawOffset_.y;
  return t;
}

// An invisible node returns before the trail is touched, so pushes and pops stay paired, and its
// whole branch is skipped.
void Node::visit(Renderer& renderer, const DrawState& state) {
  if (!visible_) return;
  Transform nodeToWorld = state.parentToWorld * getDrawnNodeToParentTransform();
  // 255 means unchanged and fractions are dropped: 128 under 128 gives 16384 / 255 = 64.
  uint8_t shownOpacity = static_cast<uint8_t>(opacity_ * state.parentOpacity / 255);
  Color3B shownColor{static_cast<uint8_t>(color_.r * state.parentColor.r / 255),
                     static_cast<uint8_t>(color_.g * state.parentColor.g / 255),
                     static_cast<uint8_t>(color_.b * state.parentColor.b / 255)};
  // With cascading off, children get what this node's parent passed down, not full opacity or
  // white. The resume path is not handed on here, so ordinary children are walked whole.
  DrawState childState{nodeToWorld, cascadeOpacity_ ? shownOpacity : state.parentOpacity,
                       cascadeColor_ ? shownColor : state.parentColor, state.trail};
  sortChildrenIfNeeded();
  // The mark count on entry is kept beside the node, so marks said during this visit can be told
  // from earlier ones.
  if (state.trail) state.trail->steps.push_back(VisitTrail::Step{this, state.trail->marks});
  // Where this node's children and own picture start being drawn: all of them, unless the walk
  // starts at a kept backdrop's end below here. Then everything before the next node on the path is
  // in the backdrop, and only the path is followed into it.
  size_t first = 0;
  bool ownPicture = true;
  if (state.resumePath) {
    const Node* next = nullptr;
    // The last node on the path is where the backdrop ended: the renderer is told, next stays
    // null, and the node is then drawn from its first child.
    if (state.resumePath + 1 == state.resumePathEnd) renderer.walkResumesHere();
    else if (*state.resumePath == this) next = state.resumePath[1];
    // A next node that is no longer a child here gives children_.size(), and this node is drawn in
    // full.
    const size_t onPath = next ? size_t(std::find(children_.begin(), children_.end(), next) - children_.begin())
                               : children_.size();
    if (onPath < children_.size()) {
      DrawState along = childState;
      along.resumePath = state.resumePath + 1;
      along.resumePathEnd = state.resumePathEnd;
      children_[onPath]->visit(renderer, along);
      first = onPath + 1;
      // A path child with negative z comes before the own picture, which is then still to be
      // drawn; otherwise the picture is already in the backdrop. With z -2, -1, 0, 1 and the path
      // at index 1, first is 2 and the picture is drawn; at index 2, first is 3 and it is not.
      ownPicture = children_[onPath]->localZOrder_ < 0;
    }
  }
  // One index runs through both loops. It relies on the sorted list: once a child with z 0 or more
  // is reached, no negative one follows.
  size_t i = first;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, childState);
  if (ownPicture) draw(renderer, nodeToWorld, shownOpacity, shownColor);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, childState);
  if (state.trail) state.trail->steps.pop_back();
}

// The number of children drawn before the node's own picture, which is also the slot that picture
// takes among them.
size_t Node::ownDrawSlot() const {
  sortChildrenIfNeeded();
  size_t negative = 0;
  while (negative < children_.size() && children_[negative]->localZOrder_ < 0) ++negative;
  return negative;
}

size_t Node::drawSlotInParent() const {
  if (!parent_) return 0;
  parent_->sortChildrenIfNeeded();
  const auto& siblings = parent_->children_;
  const auto index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
  // With siblings at z -1, 0 and 5 the slots are 0, 2 and 3, and slot 1 is the one ownDrawSlot
  // gives for the parent.
  return localZOrder_ < 0 ? index : index + 1;  // the parent's own picture takes the slot between
}

// Follows the order of visit but also reaches invisible nodes. The lists are walked live, without
// a snapshot, so the visitor must not add, remove or reorder children of nodes still being walked.
void Node::forEachInDrawOrder(const std::function<void(Node*)>& visitor) {
  sortChildrenIfNeeded();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->forEachInDrawOrder(visitor);
  visitor(this);
  for (; i < children_.size(); ++i) children_[i]->forEachInDrawOrder(visitor);
}

}  // namespace eng

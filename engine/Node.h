#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Renderer;
class Scene;

// The base of everything in the scene graph. Position is that of the anchor point in the parent's
// content space; the anchor is a fraction of the node's own content size. Children with negative
// z-order are drawn before their parent, the others after it; equal z keeps insertion order.
class Node : public Ref {
 public:
  static Node* create();
  virtual bool init() { return true; }
  ~Node() override;

  // --- children -------------------------------------------------------------------------------
  void addChild(Node* child);
  void addChild(Node* child, int localZOrder);
  void addChild(Node* child, int localZOrder, int tag);
  void addChild(Node* child, int localZOrder, const std::string& name);
  // Removing stops the child's actions and callbacks (cleanup), then releases it.
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // The list's memory comes from the small-block pool: rows of nodes are built and torn down all
  // the time, each with its lists of children.
  using Children = std::vector<Node*, blocks::Allocator<Node*>>;
  const Children& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  Scene* getScene() const;

  // --- properties -----------------------------------------------------------------------------
  // The plain setters are inline: moves and scales set them on every step.
  void setPosition(Vec2 position) { position_ = position; }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  void setAnchorPoint(Vec2 anchor);
  Vec2 getAnchorPoint() const { return anchorPoint_; }
  virtual void setContentSize(Size size);
  Size getContentSize() const { return contentSize_; }
  void setScale(float scale) { scaleX_ = scaleY_ = scale; }
  void setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
  }
  void setScaleX(float scaleX) { scaleX_ = scaleX; }
  void setScaleY(float scaleY) { scaleY_ = scaleY; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  // True when this node and every node above it are visible.
  bool isVisibleUpToRoot() const;
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(Color3B color);
  Color3B getColor() const { return color_; }
  // Opacity and tint apply to this node alone unless cascading is asked for.
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  // A displacement in the parent's space that drawing applies and geometry ignores (bounding boxes,
  // conversions, touches): a shake or a knockback shows without moving the node from its place.
  void setDrawOffset(Vec2 offset) { drawOffset_ = offset; }
  Vec2 getDrawOffset() const { return drawOffset_; }

  // --- geometry -------------------------------------------------------------------------------
  Transform getNodeToParentTransform() const;
  Transform getNodeToWorldTransform() const;
  Transform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  // The content rectangle through the node-to-parent transform, axis aligned, in the parent's space.
  Rect getBoundingBox() const;
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;

  // --- actions --------------------------------------------------------------------------------
  Action* runAction(Action* action);
  void stopAction(Action* action);
  // Stops every running action with this tag on this node.
  void stopActionByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling -----------------------------------------------------------------------------
  using SchedulerCallback = std::function<void(float)>;
  // Calls update(dt) once per frame.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float /*dt*/) {}
  // Fires once per elapsed interval (catching up inside a frame); interval 0 means every frame.
  // Times are doubles so that 0.02 s means exactly what it says.
  void schedule(SchedulerCallback callback, double intervalSeconds, const std::string& key);
  // repeat: extra firings after the first (kRepeatForever for no end); delay before the first.
  void schedule(SchedulerCallback callback, double intervalSeconds, unsigned repeat, double delaySeconds,
                const std::string& key);
  void scheduleOnce(SchedulerCallback callback, double delaySeconds, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  static constexpr unsigned kRepeatForever = 0xffffffffu;

  // Stops this node's actions and callbacks (not its children's) until resume().
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // --- life in the running scene -----------------------------------------------------------------
  bool isRunning() const { return running_; }
  // Running and not paused: what the action manager and the scheduler test for every entry, each
  // frame, in one load.
  bool isStepped() const { return stepped_; }
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and callbacks of this node and its descendants.
  void cleanup();

  // --- drawing --------------------------------------------------------------------------------
  // The node-to-parent transform as drawn: with the draw offset.
  Transform getDrawnNodeToParentTransform() const;
  // The chain of nodes a walk is inside, the root first, each with the number of backdrop marks
  // said before it was entered: the frame's signature walk keeps one, to note where each kept
  // backdrop ends (engine/BackdropCache.h).
  struct VisitTrail {
    struct Step {
      Node* node;
      int marksBefore;
    };
    std::vector<Step> steps;
    int marks = 0;  // said so far in the walk
  };
  struct DrawState {
    Transform parentToWorld;
    uint8_t parentOpacity = 255;  // what cascades from above (255 when nothing does)
    Color3B parentColor = colors::kWhite;
    VisitTrail* trail = nullptr;  // kept up to date by each visit when set
    // A walk that starts where a kept backdrop ends: the chain of nodes from the one visited (first)
    // down to the one in whose visit the backdrop ends (last). Everything drawn before that chain is
    // in the backdrop and is neither visited nor drawn; the last node is visited whole, after it has
    // said walkResumesHere() to the renderer. None (null) in a walk of the whole tree.
    Node* const* resumePath = nullptr;
    Node* const* resumePathEnd = nullptr;
  };
  virtual void visit(Renderer& renderer, const DrawState& state);
  virtual void draw(Renderer& /*renderer*/, const Transform& /*nodeToWorld*/, uint8_t /*opacity*/,
                    Color3B /*color*/) {}
  // Walks the subtree in draw order.
  void forEachInDrawOrder(const std::function<void(Node*)>& visitor);
  // Places in draw order among a parent's children and its own picture, which comes after the
  // children of negative z: comparing the slots along two nodes' paths from the root, the first
  // difference says which is drawn first (touch priority without walking the tree).
  size_t ownDrawSlot() const;
  size_t drawSlotInParent() const;

  // Registered touch and key listeners on this node (maintained by their dispatchers).
  int touchListenerCount = 0;
  int keyListenerCount = 0;
  // Live entries of this node in the action manager and the scheduler (maintained by them), so that
  // a node that has none leaves without a search through either.
  int actionEntryCount = 0;
  int scheduledEntryCount = 0;
  // Of those actions, the ones sleeping through a wait (woken when the node pauses or leaves).
  int sleepingActionCount = 0;

 public:
  Node();

 protected:
  void sortChildrenIfNeeded() const;

  std::string name_;
  int tag_ = -1;
  Vec2 position_;
  Vec2 drawOffset_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  int localZOrder_ = 0;
  uint64_t orderOfArrival_ = 0;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_ = colors::kWhite;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool running_ = false;
  bool paused_ = false;

 private:
  bool stepped_ = false;  // running_ && !paused_, kept so wherever either changes
  // Its sleeping actions wake: it stops being stepped (paused, or out of the running scene).
  void wakeSleepers();
  void insertChild(Node* child, int localZOrder);
  void detachChild(size_t index, bool cleanup);

  Node* parent_ = nullptr;
  mutable Children children_;
  mutable bool childrenNeedSort_ = false;
};

}  // namespace eng

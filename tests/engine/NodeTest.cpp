#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CountingNode.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 1e-3) << "x";
  EXPECT_NEAR(r.origin.y, y, 1e-3) << "y";
  EXPECT_NEAR(r.size.width, w, 1e-3) << "width";
  EXPECT_NEAR(r.size.height, h, 1e-3) << "height";
}

struct BoxCase {
  Vec2 anchor;
  float scaleX, scaleY, rotation;
  Rect expected;
};

}  // namespace

TEST(NodeTest, BoundingBoxWithAnchorScaleAndRotation) {
  HeadlessRuntime runtime;
  const BoxCase cases[] = {
      {{0, 0}, 1, 1, 0, {100, 200, 40, 20}},
      {{0.5f, 0.5f}, 1, 1, 0, {80, 190, 40, 20}},
      {{0.5f, 0.5f}, 2, 3, 0, {60, 170, 80, 60}},
      {{1, 0.5f}, 1, 1, 0, {60, 190, 40, 20}},
      // A quarter turn clockwise: 40 x 20 stands up as 20 x 40 around the anchor.
      {{0.5f, 0.5f}, 1, 1, 90, {90, 180, 20, 40}},
      // Anchor at the left end, turned clockwise: the box hangs below the anchor.
      {{0, 0.5f}, 1, 1, 90, {90, 160, 20, 40}},
  };
  for (const BoxCase& c : cases) {
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(c.anchor);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setPosition(100, 200);
    SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y << " scale " << c.scaleX
                                    << "x" << c.scaleY << " rotation " << c.rotation);
    expectRect(node->getBoundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
  }
}

TEST(NodeTest, PointConversionThroughNestedTransforms) {
  HeadlessRuntime runtime;
  Node* parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2);
  Node* child = Node::create();
  child->setContentSize(Size(10, 10));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(20, 0);
  child->setRotation(90);
  parent->addChild(child);
  // The child's centre is at parent-space (20, 0), world (140, 100).
  Vec2 centre = child->convertToWorldSpace(Vec2(5, 5));
  EXPECT_NEAR(centre.x, 140, 1e-3);
  EXPECT_NEAR(centre.y, 100, 1e-3);
  // Clockwise: the child's +x axis points down in the world.
  Vec2 right = child->convertToWorldSpace(Vec2(10, 5));
  EXPECT_NEAR(right.x, 140, 1e-3);
  EXPECT_NEAR(right.y, 90, 1e-3);
  Vec2 back = child->convertToNodeSpace(right);
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 5, 1e-3);
}

namespace {
// Records the order in which flat rectangles are drawn, by their colour's red channel.
struct OrderRenderer : HeadlessRenderer {
  std::vector<int> order;
  void drawTriangles(uint32_t, const Vertex* v, int) override { order.push_back(v[0].color.r); }
};

Node* colouredBox(uint8_t id) {
  Sprite* s = Sprite::create();
  s->setTextureRect(Rect(0, 0, 4, 4));
  s->setColor(Color3B{id, 0, 0});
  return s;
}
}  // namespace

TEST(NodeTest, DrawOrderNegativeZBehindParentEqualZInInsertionOrder) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  Node* parent = colouredBox(1);
  scene->addChild(parent);
  parent->addChild(colouredBox(2), 5);
  parent->addChild(colouredBox(3), -2);
  parent->addChild(colouredBox(4), 0);
  parent->addChild(colouredBox(5), 5);
  parent->addChild(colouredBox(6), -2);
  OrderRenderer renderer;
  scene->visit(renderer, Node::DrawState());
  EXPECT_EQ(renderer.order, (std::vector<int>{3, 6, 1, 4, 2, 5}));
}

TEST(NodeTest, OpacityCascadesOnlyWhenAsked) {
  HeadlessRuntime runtime;
  Node* parent = Node::create();
  Sprite* child = Sprite::create();
  child->setTextureRect(Rect(0, 0, 4, 4));
  parent->addChild(child);
  parent->setOpacity(100);
  struct AlphaRenderer : HeadlessRenderer {
    int alpha = -1;
    void drawTriangles(uint32_t, const Vertex* v, int) override { alpha = v[0].color.a; }
  } renderer;
  parent->visit(renderer, Node::DrawState());
  EXPECT_EQ(renderer.alpha, 255);
  parent->setCascadeOpacityEnabled(true);
  parent->visit(renderer, Node::DrawState());
  EXPECT_EQ(renderer.alpha, 100);
}

// A shake or a knockback is drawn where the node is not: children follow it on screen, while
// boxes, conversions and so touches keep the node's own place.
TEST(NodeTest, DrawOffsetMovesThePictureAndChildrenButNotTheGeometry) {
  HeadlessRuntime runtime;
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  Sprite* child = Sprite::create();
  child->setTextureRect(Rect(0, 0, 4, 4));
  child->setAnchorPoint(Vec2(0, 0));
  child->setPosition(10, 0);
  parent->addChild(child);
  struct CornerRenderer : HeadlessRenderer {
    Vec2 first;
    void drawTriangles(uint32_t, const Vertex* v, int) override { first = v[0].position; }
  } renderer;
  parent->visit(renderer, Node::DrawState());
  const Vec2 still = renderer.first;

  parent->setDrawOffset(Vec2(3, -2));
  parent->visit(renderer, Node::DrawState());
  EXPECT_NEAR(renderer.first.x - still.x, 3, 1e-4);
  EXPECT_NEAR(renderer.first.y - still.y, -2, 1e-4);
  expectRect(child->getBoundingBox(), 10, 0, 4, 4);
  Vec2 inChild = child->convertToNodeSpace(Vec2(111, 51));
  EXPECT_NEAR(inChild.x, 1, 1e-4);
  EXPECT_NEAR(inChild.y, 1, 1e-4);

  parent->setDrawOffset(Vec2());
  parent->visit(renderer, Node::DrawState());
  EXPECT_NEAR(renderer.first.x, still.x, 1e-4);
  EXPECT_NEAR(renderer.first.y, still.y, 1e-4);
}

TEST(NodeTest, ChildrenAreReleasedWithTheirParentAndNotBefore) {
  HeadlessRuntime runtime;
  CountingNode::Census counted;
  {
    RefPtr<Node> parent(Node::create());
    for (int i = 0; i < 3; ++i) parent->addChild(CountingNode::create());
    ReleasePool::instance().drain();
    EXPECT_EQ(counted.alive(), 3);
    parent->removeChild(parent->getChildren()[1]);
    EXPECT_EQ(counted.alive(), 2);
  }
  ReleasePool::instance().drain();
  EXPECT_EQ(counted.alive(), 0);
}

TEST(NodeTest, SpriteTakesItsSizeFromTheImageFileAndFailsWithoutOne) {
  HeadlessRuntime runtime;
  EXPECT_EQ(Sprite::create("no-such-image.png"), nullptr);
  EXPECT_EQ(runtime.director().getTextureCache().namesMissing().count("no-such-image.png"), 1u);
  // Asked twice, logged once.
  EXPECT_EQ(Sprite::create("no-such-image.png"), nullptr);
  EXPECT_EQ(runtime.log.lines().size(), 1u);
}

// A picture named once finds, through its number, what its name finds, in every director's cache of
// its own; a missing one stays missing, named once in the log.
TEST(NodeTest, ANumberedPictureNameFindsWhatItsNameFinds) {
  static const PictureName kTile("Tile.png"), kMissing("no-such-image.png");
  for (int director = 0; director < 2; ++director) {
    SCOPED_TRACE(director);
    HeadlessRuntime::Options options;
    options.assetRoot = TARNWOLD_ASSET_DIR;
    HeadlessRuntime runtime(options);
    Sprite* byName = Sprite::create("Tile.png");
    ASSERT_NE(byName, nullptr);
    for (int ask = 0; ask < 2; ++ask) {
      Sprite* byNumber = Sprite::create(kTile);
      ASSERT_NE(byNumber, nullptr);
      EXPECT_EQ(byNumber->getTexture(), byName->getTexture());
      EXPECT_EQ(byNumber->getContentSize(), byName->getContentSize());
      EXPECT_EQ(Sprite::create(kMissing), nullptr);
    }
    EXPECT_EQ(runtime.director().getTextureCache().namesMissing().count("no-such-image.png"), 1u);
    EXPECT_EQ(runtime.log.lines().size(), 1u);
    EXPECT_EQ(runtime.director().getTextureCache().namesAsked().count("Tile.png"), 1u);
  }
}

// A node skips the key dispatcher on its way out when it has no listener left there, so the
// dispatcher's count must hold however its listeners went: one by one, all at once, or with the node.
TEST(NodeTest, KeyListenersLeaveWithTheirNodeHoweverTheOthersWentBefore) {
  HeadlessRuntime runtime;
  Director& director = runtime.director();
  Scene* scene = Scene::create();
  director.runWithScene(scene);
  KeyDispatcher& keys = director.getKeyDispatcher();
  std::vector<std::string> heard;
  auto listener = [&](const char* name) {
    KeyListener* l = KeyListener::create();
    l->onKeyPressed = [&heard, name](KeyCode) { heard.emplace_back(name); };
    return l;
  };
  Node* twice = Node::create();     // two listeners: one removed alone, the other goes with the node
  Node* cleared = Node::create();   // its listeners removed all at once, then it goes
  Node* stays = Node::create();
  for (Node* node : {twice, cleared, stays}) scene->addChild(node);
  KeyListener* removedAlone = listener("removed alone");
  keys.addListener(removedAlone, twice);
  keys.addListener(listener("with its node"), twice);
  keys.addListener(listener("cleared"), cleared);
  keys.addListener(listener("stays"), stays);
  keys.removeListener(removedAlone);
  keys.removeListenersForNode(cleared);
  EXPECT_EQ(twice->keyListenerCount, 1);
  EXPECT_EQ(cleared->keyListenerCount, 0);
  twice->removeFromParent();
  cleared->removeFromParent();
  runtime.frames(1);  // both are freed: a listener left behind would point at a freed node
  director.keyPressed(KeyCode::P);
  EXPECT_EQ(heard, std::vector<std::string>{"stays"});
}

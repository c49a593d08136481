/*
 * Builds the whole demo in one pass: init reads the layer's size and hands it to five helpers,
 * which place their nodes as fractions of it. A helper leaves out a picture, label or list that
 * cannot be created and goes on. After that, control arrives through callbacks: the touch
 * listener, the progress schedule and the buttons' click handlers. Taps and clicks both report
 * through showStatus, which writes to the label that addLabels keeps in status_.
 */
#include "app/DemoScene.h"

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/ScrollView.h"
#include "engine/UIButton.h"
#include "engine/Sprite.h"

namespace app {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr const char* kClick = "Click.wav";
constexpr int kButtonCount = 10;
constexpr double kProgressCycleSeconds = 4.0;

// Scales a node uniformly so that its height is the given number of pixels.
void fitHeight(eng::Node* node, float height) {
  // A node with no height keeps its scale, which avoids a division by zero.
  float h = node->getContentSize().height;
  if (h > 0) node->setScale(height / h);
}

// The scale is uniform here too, so the height follows: a node 200 wide fitted to 500 is scaled by
// 2.5 both ways.
void fitWidth(eng::Node* node, float width) {
  float w = node->getContentSize().width;
  if (w > 0) node->setScale(width / w);
}

// Makes a plain rectangle from a sprite without a picture: the texture rectangle gives the size
// and the tint gives the colour. Callers must test for null.
eng::Sprite* flatSprite(eng::Size size, eng::Color3B color) {
  eng::Sprite* sprite = eng::Sprite::create();
  if (!sprite) return nullptr;
  sprite->setTextureRect(eng::Rect(0, 0, size.width, size.height));
  sprite->setColor(color);
  return sprite;
}

}  // namespace

eng::Scene* DemoScene::createScene() {
  eng::Scene* scene = eng::Scene::create();
  if (!scene) return nullptr;
  // If the layer cannot be made, the caller still gets a scene, only an empty one.
  if (DemoScene* layer = DemoScene::create()) scene->addChild(layer);
  return scene;
}

DemoScene* DemoScene::create() { return eng::createAutoreleased<DemoScene>(); }

bool DemoScene::init() {
  if (!initWithColor(kBackground)) return false;
  // Read after initWithColor has set the layer up. The layout is computed once from this size.
  eng::Size screen = getContentSize();
  addSprites(screen);
  addLabels(screen);
  addProgress(screen);
  addActions(screen);
  addButtonList(screen);

  // Any tap that no button or list takes plays the click.
  eng::TouchListener* listener = eng::TouchListener::create();
  listener->onTouchBegan = [this](eng::Touch& touch) {
    eng::Director::current()->audio().playEffect(kClick);
    eng::logLine("Demo tap at %.1f, %.1f", touch.location.x, touch.location.y);
    // The casts drop the fraction: a tap at x 12.7 is logged as 12.7 but shown as 12.
    showStatus("Tap at " + std::to_string(int(touch.location.x)) + ", " + std::to_string(int(touch.location.y)));
    return false;
  };
  eng::Director::current()->getTouchDispatcher().addListener(listener, this);
  return true;
}

void DemoScene::showStatus(const std::string& text) {
  // The label is null until addLabels has run, and stays null if it could not be created.
  if (status_) status_->setString(text);
}

void DemoScene::addSprites(eng::Size screen) {
  // Both sides come from the width, so the marker is square on a screen of any shape: 100 by 100
  // pixels when the screen is 1000 wide.
  float side = screen.width * kMarkerSide;
  if (eng::Sprite* marker = flatSprite(eng::Size(side, side), kMarkerColor)) {
    marker->setPosition(screen.width * kMarkerCentre.x, screen.height * kMarkerCentre.y);
    addChild(marker);
  }
  struct Pose {
    float x;
    float rotation;
    eng::Color3B tint;
    uint8_t opacity;
  };
  // The same picture four ways: plain with a frame behind it, turned a quarter, tinted grey, faded.
  const Pose poses[] = {{0.36f, 0, eng::colors::kWhite, 255},
                        {0.58f, 90, eng::Color3B{166, 166, 166}, 255},
                        {0.8f, 0, eng::colors::kWhite, 128}};
  for (const Pose& pose : poses) {
    // Comparing addresses picks out the first pose, the one that gets the frame.
    bool first = &pose == &poses[0];
    eng::Sprite* knight = eng::Sprite::create("Knight.png");
    if (!knight) continue;
    fitHeight(knight, screen.height * 0.12f);
    knight->setPosition(screen.width * pose.x, screen.height * 0.86f);
    knight->setRotation(pose.rotation);
    knight->setColor(pose.tint);
    knight->setOpacity(pose.opacity);
    addChild(knight);
    if (first) {
      // The frame is a child of the knight and shares its scale, so it is measured in the knight's
      // unscaled size. A 100 by 200 picture gets a 110 by 220 frame centred at 50, 100, which
      // leaves a margin of 5% of the picture on each side.
      eng::Size s = knight->getContentSize();
      if (eng::Sprite* frame = flatSprite(eng::Size(s.width * 1.1f, s.height * 1.1f), eng::Color3B{89, 125, 206})) {
        frame->setPosition(s.width / 2, s.height / 2);
        knight->addChild(frame, -2);  // behind its parent
      }
    }
  }
}

void DemoScene::addLabels(eng::Size screen) {
  if (eng::Label* title = eng::Label::createWithTTF("Tarnwold engine demo", kFont, screen.height * 0.03f)) {
    title->setPosition(screen.width / 2, screen.height * 0.955f);
    addChild(title);
  }
  eng::Size box(screen.width * 0.84f, screen.height * 0.07f);
  if (eng::Label* wrapped = eng::Label::createWithTTF("Labels wrap inside their box and keep their alignment", kFont,
                                                      screen.height * 0.022f, box, eng::TextHAlign::Center,
                                                      eng::TextVAlign::Center)) {
    wrapped->setPosition(screen.width / 2, screen.height * 0.72f);
    wrapped->setColor(eng::Color3B{255, 255, 0});
    addChild(wrapped);
  }
  struct Side {
    const char* text;
    float x;
    float anchorX;
  };
  // Each label is anchored at its outer edge, so the text grows inwards from an 8% margin whatever
  // its width.
  for (const Side& side : {Side{"left", 0.08f, 0}, Side{"right", 0.92f, 1}}) {
    if (eng::Label* label = eng::Label::createWithTTF(side.text, kFont, screen.height * 0.02f)) {
      label->setAnchorPoint(eng::Vec2(side.anchorX, 0.5f));
      label->setPosition(screen.width * side.x, screen.height * 0.66f);
      label->setColor(eng::Color3B{208, 70, 72});
      addChild(label);
    }
  }
  status_ = eng::Label::createWithTTF("Tap anywhere", kFont, screen.height * 0.02f);
  if (status_) {
    status_->setPosition(screen.width / 2, screen.height * 0.32f);
    addChild(status_);
  }
}

void DemoScene::addProgress(eng::Size screen) {
  eng::Sprite* frame = eng::Sprite::create("BarFrame.png");
  eng::ProgressNode* bar = eng::ProgressNode::create(eng::Sprite::create("Bar.png"));
  // The bar is placed inside the frame, so it is shown only when both exist.
  if (frame && bar) {
    fitWidth(frame, screen.width * 0.5f);
    frame->setPosition(screen.width * 0.35f, screen.height * 0.58f);
    addChild(frame);
    bar->setType(eng::ProgressNode::Type::Bar);
    // With the midpoint on the left edge and change along x only, the bar grows rightwards at full
    // height.
    bar->setMidpoint(eng::Vec2(0, 0.5f));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    // The centre is in the frame's unscaled coordinates, because the bar inherits the scale that
    // fitWidth gave the frame.
    bar->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
    frame->addChild(bar);
  } else {
    bar = nullptr;  // not in the tree: the release pool takes it
  }
  eng::ProgressNode* radial = eng::ProgressNode::create(eng::Sprite::create("Skill11.png"));
  if (radial) {
    radial->setType(eng::ProgressNode::Type::Radial);
    fitHeight(radial, screen.height * 0.08f);
    radial->setPosition(screen.width * 0.8f, screen.height * 0.58f);
    addChild(radial);
  }
  // Both fill up over a few seconds and start again.
  auto elapsed = std::make_shared<double>(0);
  // The callback outlives this function, so its time count is on the heap, where copies of the
  // callback share it. The two nodes are captured as plain pointers and must stay in the tree
  // while it is scheduled.
  schedule(
      [bar, radial, elapsed](float dt) {
        *elapsed += dt;
        double cycle = *elapsed / kProgressCycleSeconds;
        // Keeps the fraction of the current cycle: 5 seconds is 1.25 cycles, which gives 25
        // percent. The value climbs towards 100 and drops back to 0 every 4 seconds.
        auto percent = static_cast<float>((cycle - static_cast<long>(cycle)) * 100.0);
        if (bar) bar->setPercentage(percent);
        if (radial) radial->setPercentage(percent);
      },
      0, "progress");
  if (bar) bar->setPercentage(0);
}

void DemoScene::addActions(eng::Size screen) {
  if (eng::Sprite* bat = eng::Sprite::create("Bat1.png")) {
    fitHeight(bat, screen.height * 0.08f);
    bat->setPosition(screen.width * 0.2f, screen.height * 0.47f);
    addChild(bat);
    float reach = screen.width * 0.6f;
    // Each round must end as it began, or the bat would drift, shrink or fade over time. The two
    // moves cancel out, 1.4 times 1 / 1.4 restores the size, and the second fade returns to 255.
    // On a screen 1000 wide the bat goes from 200 to 800 and back, in rounds of 4 seconds.
    bat->runAction(eng::RepeatForever::create(eng::Sequence::make(
        eng::MoveBy::create(1.0, eng::Vec2(reach, 0)), eng::FadeTo::create(0.5, 60), eng::FadeTo::create(0.5, 255),
        eng::ScaleBy::create(0.5, 1.4f), eng::ScaleBy::create(0.5, 1 / 1.4f),
        eng::MoveBy::create(1.0, eng::Vec2(-reach, 0)))));
  }
  std::vector<std::string> frames;
  for (int i = 0; i < 16; ++i) frames.push_back("FireBall" + std::to_string(i) + ".png");
  // The first frame doubles as the starting picture, so fitHeight has a size to work from before
  // the animation runs.
  if (eng::Sprite* fire = eng::Sprite::create(frames.front())) {
    fitHeight(fire, screen.height * 0.06f);
    fire->setPosition(screen.width * 0.5f, screen.height * 0.39f);
    addChild(fire);
    // Sixteen frames at 0.05 seconds each make a loop of 0.8 seconds.
    fire->runAction(eng::RepeatForever::create(eng::FrameAnimation::create(frames, 0.05)));
  }
}

void DemoScene::addButtonList(eng::Size screen) {
  eng::ScrollView* list = eng::ScrollView::create();
  if (!list) return;
  eng::Size view(screen.width * 0.8f, screen.height * 0.25f);
  list->setContentSize(view);
  list->setPosition(screen.width * 0.1f, screen.height * 0.04f);
  if (eng::Sprite* back = flatSprite(view, eng::Color3B{24, 22, 30})) {
    // Anchored at its lower left corner, the backdrop covers the view from the list's origin.
    back->setAnchorPoint(eng::Vec2(0, 0));
    list->addChild(back, -1);
  }
  float row = screen.height * 0.075f;
  // Ten rows of 7.5% of the screen's height come to 75%, three times the view's 25%, so there is
  // something to scroll.
  list->setInnerContainerSize(eng::Size(view.width, row * kButtonCount));
  eng::Node* inner = list->getInnerContainer();
  float innerHeight = list->getInnerContainerSize().height;
  for (int i = 0; i < kButtonCount; ++i) {
    eng::UIButton* button = eng::UIButton::create("Button.png");
    if (!button) continue;
    std::string name = "Button " + std::to_string(i + 1);
    float height = row * 0.8f;
    eng::Size image = button->getContentSize();
    button->setScale(height / image.height);
    // y grows upwards, so rows are counted down from the top. With a screen 1000 high, a row is 75
    // and the container 750: the first button sits at 712.5 and the tenth at 37.5.
    button->setPosition(view.width / 2, innerHeight - row * (float(i) + 0.5f));
    bool showsAd = i == kButtonCount - 1;  // the last one raises the ad card
    // The name and the flag are captured by value, because both locals are gone by the time a
    // button is pressed.
    button->addClickEventListener([this, name, showsAd](eng::UIButton*) {
      eng::Director& director = *eng::Director::current();
      director.audio().playEffect(kClick);
      if (showsAd) director.ads().showInterstitial();
      // Presses are counted in the progress file, so that a replay can be compared by its save.
      std::string key = "DemoButton" + name.substr(name.find(' ') + 1) + "Presses";
      // "Button 3" is counted under "DemoButton3Presses", and a key without a value starts from 0.
      director.store().setInteger(key, director.store().getInteger(key, 0) + 1);
      director.store().flush();
      eng::logLine("Demo %s pressed", name.c_str());
      showStatus(name + " pressed");
    });
    // The font size is in the button's unscaled pixels, as the caption shrinks or grows with it.
    // The last button reads "Show an ad", while its log line, status and key still use number 10.
    if (eng::Label* caption = eng::Label::createWithTTF(showsAd ? "Show an ad" : name, kFont, image.height * 0.45f)) {
      caption->setPosition(image.width / 2, image.height / 2);
      button->addChild(caption);
    }
    inner->addChild(button);
  }
  addChild(list);
}

}  // namespace app

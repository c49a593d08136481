/*
 * Builds a bridge whose fade-in, drop and sound meet half a second after creation, and fades it
 * out again on removal.
 */
#include "game/run/Bridge.h"

#include <new>

#include "engine/Action.h"

namespace game {

Bridge* Bridge::create(eng::Node* layer, eng::Vec2 position, eng::AudioPlayer& audio) {
  Bridge* bridge = new (std::nothrow) Bridge();
  if (!bridge) return nullptr;
  static const eng::PictureName kPicture("Bridge.png");
  if (!eng::autoreleaseIfInitialised(bridge, bridge->initWithFile(kPicture))) return nullptr;
  eng::Size image = bridge->getContentSize();
  bridge->setPosition(position);
  bridge->setScale(0.1f * layer->getContentSize().width / image.width);
  bridge->setOpacity(0);
  bridge->runAction(eng::FadeTo::create(0.5, 255));
  // The zero-length move lifts the bridge at once by half its unscaled picture height; after a
  // 0.25 s wait, the 0.25 s drop brings it back to `position` at 0.5 s.
  bridge->runAction(eng::Sequence::make(eng::MoveBy::create(0, eng::Vec2(0, image.height / 2)),
                                        eng::Delay::create(0.25),
                                        eng::MoveBy::create(0.25, eng::Vec2(0, -image.height / 2))));
  // Named once: every bridge of every row plays it.
  static const std::string kSound = "BridegeSoundEffect.wav";
  static const std::string kSoundTimer = "bridgeSound";
  bridge->scheduleOnce([&audio](float) { audio.playEffect(kSound); }, 0.5, kSoundTimer);
  return bridge;
}

// The bridge stays in its parent for the 0.25 s fade and leaves only afterwards.
void Bridge::removeBridge() { runAction(eng::Sequence::make(eng::FadeTo::create(0.25, 0), eng::RemoveSelf::create())); }

}  // namespace game

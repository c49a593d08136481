/*
 * Puts a centred orange line on a screen when the store reports that it cannot save; its font size
 * and height follow the parent's content size, so the parent needs its final size before the call.
 */
#include "game/widgets/SaveNotice.h"

#include "engine/Label.h"
#include "engine/Node.h"

namespace game {

namespace {
constexpr const char* kNotice = "Progress cannot be saved now";
constexpr eng::Color3B kNoticeColour{255, 127, 0};
}  // namespace

void addSaveNotice(eng::Node& parent, const eng::ProgressStore& store, float heightFraction) {
  if (store.canSave()) return;
  const eng::Size size = parent.getContentSize();
  eng::Label* notice = eng::Label::createWithTTF(kNotice, "fonts/pixel.ttf", size.height / 40);
  if (!notice) return;
  notice->setPosition(0.5f * size.width, heightFraction * size.height);
  notice->setColor(kNoticeColour);
  parent.addChild(notice, 1000);
}

}  // namespace game

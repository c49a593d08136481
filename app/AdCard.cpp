/*
 * Keeps a countdown and draws it as a card of plain rectangles with two texts. show() sets
 * remainingSeconds_, update() runs it down, and hide() or a tap ends it early; whether the card is
 * shown follows from that one number. draw() and takesTouch() both get the card's place from
 * cardRect(), so the card seen and the card that can be tapped agree as long as both are given the
 * same screen size.
 */
#include "app/AdCard.h"

#include <algorithm>

namespace app {

namespace {
constexpr eng::Color4B kBorder{255, 255, 0, 255};
constexpr eng::Color4B kFace{46, 40, 58, 245};
constexpr eng::Color4B kTitle{255, 255, 255, 255};
constexpr eng::Color4B kHint{166, 166, 166, 255};
constexpr eng::Color4B kTimer{255, 127, 0, 255};
}  // namespace

AdCard::AdCard(eng::Renderer& renderer, std::string fontPath) : renderer_(renderer), fontPath_(std::move(fontPath)) {}

AdCard::~AdCard() { dropTexts(); }

void AdCard::dropTexts() {
  if (title_.id) renderer_.releaseText(title_.id);
  if (hint_.id) renderer_.releaseText(hint_.id);
  title_ = hint_ = eng::TextBlock();
  // Zero differs from the text height of a card with any size, so the next draw() renders both
  // texts again.
  textHeight_ = 0;
}

eng::Rect AdCard::cardRect(eng::Size screen) {
  // A 540x960 screen gives w = 432 and h = min(211.2, 259.2) = 211.2, placed at (54, 374.4). The
  // 0.6 limit takes over only on very tall, narrow screens.
  float w = screen.width * 0.8f, h = std::min(screen.height * 0.22f, w * 0.6f);
  return eng::Rect((screen.width - w) / 2, (screen.height - h) / 2, w, h);
}

void AdCard::show(bool rewarded) {
  // The title depends on the kind of ad, so a change of kind discards the rendered texts.
  if (rewarded != rewarded_) dropTexts();
  rewarded_ = rewarded;
  remainingSeconds_ = kShowSeconds;
}

void AdCard::hide() { remainingSeconds_ = 0; }

void AdCard::update(double dt) {
  remainingSeconds_ -= dt;
  // 180 frames of 1/60 s are three seconds, whatever the rounding of the sum.
  if (remainingSeconds_ < 1e-9) remainingSeconds_ = 0;
}

bool AdCard::takesTouch(eng::Vec2 p, eng::Size screen) {
  if (!isShown() || !cardRect(screen).containsPoint(p)) return false;
  hide();
  return true;
}

void AdCard::draw(eng::Size screen) {
  if (!isShown()) return;
  eng::Rect card = cardRect(screen);
  float border = std::max(2.0f, card.size.height * 0.03f);
  renderer_.fillRect(card, kBorder);
  renderer_.fillRect(eng::Rect(card.minX() + border, card.minY() + border, card.size.width - 2 * border,
                               card.size.height - 2 * border),
                     kFace);
  // What is left of the time, as a bar along the bottom.
  float share = static_cast<float>(remainingSeconds_ / kShowSeconds);
  renderer_.fillRect(eng::Rect(card.minX() + border, card.minY() + border, (card.size.width - 2 * border) * share,
                               border * 2),
                     kTimer);

  float textHeight = card.size.height * 0.16f;
  if (textHeight != textHeight_) {
    dropTexts();
    textHeight_ = textHeight;
    eng::TextRequest request;
    request.fontFile = fontPath_;
    request.fontSize = textHeight;
    request.text = rewarded_ ? "Rewarded advertisement" : "Advertisement";
    title_ = renderer_.renderText(request);
    request.fontSize = textHeight * 0.6f;
    request.text = "Tap here to close";
    hint_ = renderer_.renderText(request);
  }
  auto place = [&](const eng::TextBlock& block, float centreY, eng::Color4B tint) {
    if (!block.id) return;
    // A text wider than the card is shrunk with its proportions kept; the max() below avoids
    // dividing by a zero width.
    float w = std::min(block.size.width, card.size.width - 4 * border), h = block.size.height * w /
                                                                          std::max(1.0f, block.size.width);
    float x = card.midX() - w / 2, y = centreY - h / 2;
    eng::Vec2 corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    renderer_.drawText(block.id, corners, tint);
  };
  place(title_, card.minY() + card.size.height * 0.62f, kTitle);
  place(hint_, card.minY() + card.size.height * 0.3f, kHint);
}

}  // namespace app

/*
 * Draws part of a sprite's picture as triangles built anew on each draw. The sprite is held by
 * reference and is not made a child: draw() reads its texture, source rectangle, colour and
 * opacity and ignores its position and scale. Shapes are worked out in a unit square, y up, which
 * one lambda maps to both screen and image: a rectangle for a bar, a fan for a radial sweep.
 */
#include "engine/ProgressNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/Renderer.h"
#include "engine/TextureCache.h"

namespace eng {

ProgressNode::ProgressNode() { anchorPoint_ = Vec2(0.5f, 0.5f); }

ProgressNode* ProgressNode::create(Sprite* sprite) {
  auto* node = new (std::nothrow) ProgressNode();
  if (!node || !node->initWithSprite(sprite)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool ProgressNode::initWithSprite(Sprite* sprite) {
  if (!sprite) return false;
  sprite_ = RefPtr<Sprite>(sprite);
  // Copied once: a later change of the sprite's content size does not reach this node.
  setContentSize(sprite->getContentSize());
  return true;
}

void ProgressNode::setOpacity(uint8_t opacity) { Node::setOpacity(opacity); }
void ProgressNode::setColor(Color3B color) { Node::setColor(color); }

namespace {

// Where a ray from c (inside the unit square) in direction d leaves the square.
Vec2 exitPoint(Vec2 c, Vec2 d) {
  // The nearest side wins, so t is the smallest distance; near-zero components are skipped because
  // dividing by them would blow up. From (0.5, 0.5) along (1, 0), t is 0.5 and the exit (1, 0.5).
  float t = 1e9f;
  if (d.x > 1e-7f) t = std::min(t, (1 - c.x) / d.x);
  if (d.x < -1e-7f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-7f) t = std::min(t, (1 - c.y) / d.y);
  if (d.y < -1e-7f) t = std::min(t, -c.y / d.y);
  return c + d * t;
}

}  // namespace

void ProgressNode::draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (!sprite_ || opacity == 0 || percentage_ <= 0) return;
  Texture* texture = sprite_->getTexture();
  Color3B spriteColor = sprite_->getColor();
  Color4B tint{static_cast<uint8_t>(color.r * spriteColor.r / 255), static_cast<uint8_t>(color.g * spriteColor.g / 255),
               static_cast<uint8_t>(color.b * spriteColor.b / 255),
               static_cast<uint8_t>(opacity * sprite_->getOpacity() / 255)};
  const Rect& rect = sprite_->getTextureRect();
  float texW = texture ? float(texture->getWidth()) : 1, texH = texture ? float(texture->getHeight()) : 1;
  float w = contentSize_.width, h = contentSize_.height;
  // Unit square (0..1, y up) to a vertex on screen and in the image.
  auto vertex = [&](Vec2 unit) {
    Vertex v;
    v.position = nodeToWorld.apply({unit.x * w, unit.y * h});
    // Image rows run down from the top, hence 1 - unit.y.
    v.texCoord = {(rect.origin.x + unit.x * rect.size.width) / texW,
                  (rect.origin.y + (1 - unit.y) * rect.size.height) / texH};
    v.color = tint;
    return v;
  };
  float p = percentage_ / 100.0f;
  uint32_t id = texture ? texture->getId() : 0;

  if (type_ == Type::Bar) {
    // At 25% with rate (1, 0) and midpoint x 0.5, ax is 0.25 and ay 1: the bar spans x 0.375 to
    // 0.625 at full height.
    float ax = 1 - barChangeRate_.x * (1 - p), ay = 1 - barChangeRate_.y * (1 - p);
    float x0 = midpoint_.x * (1 - ax), y0 = midpoint_.y * (1 - ay);
    Vec2 q[4] = {{x0, y0}, {x0 + ax, y0}, {x0, y0 + ay}, {x0 + ax, y0 + ay}};
    Vertex v[6] = {vertex(q[0]), vertex(q[1]), vertex(q[2]), vertex(q[1]), vertex(q[3]), vertex(q[2])};
    renderer.drawTriangles(id, v, 6);
    return;
  }

  // Radial: a fan around the midpoint from twelve o'clock, clockwise (or counter-clockwise).
  Vec2 c{std::clamp(midpoint_.x, 0.0f, 1.0f), std::clamp(midpoint_.y, 0.0f, 1.0f)};
  float sign = reverse_ ? -1.0f : 1.0f;
  auto direction = [&](double angle) {
    return Vec2(static_cast<float>(sign * std::sin(angle)), static_cast<float>(std::cos(angle)));
  };
  auto angleOf = [&](Vec2 point) {  // clockwise from up, 0..2pi, in the sweep's sense
    double a = std::atan2(sign * (point.x - c.x), point.y - c.y);
    return a < 0 ? a + 2 * std::numbers::pi : a;
  };
  double sweep = p * 2 * std::numbers::pi;
  std::array<std::pair<double, Vec2>, 4> corners{{{0, {0, 0}}, {0, {1, 0}}, {0, {0, 1}}, {0, {1, 1}}}};
  for (auto& [angle, point] : corners) angle = angleOf(point);
  // The fan joins neighbouring points, so corners must come in sweep order, which shifts with
  // midpoint and direction.
  std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Vec2 outline[6];
  int n = 0;
  outline[n++] = exitPoint(c, direction(0));
  for (const auto& [angle, point] : corners)
    if (angle > 1e-6 && angle < sweep) outline[n++] = point;
  outline[n++] = exitPoint(c, direction(sweep));
  // At most two ends and four corners make six points, so five triangles. A centred 25% sweep
  // passes one corner and gives two.
  Vertex v[15];
  int count = 0;
  for (int i = 0; i + 1 < n; ++i) {
    v[count++] = vertex(c);
    v[count++] = vertex(outline[i]);
    v[count++] = vertex(outline[i + 1]);
  }
  if (count) renderer.drawTriangles(id, v, count);
}

}  // namespace eng

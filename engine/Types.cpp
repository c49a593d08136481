/*
 * Boxes a transformed rectangle by the smallest and largest coordinates of its four moved corners.
 */
#include "engine/Types.h"

#include <algorithm>

namespace eng {

Rect Transform::applyToRect(const Rect& r) const {
  Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
               apply({r.maxX(), r.maxY()})};
  // Any corner may set an edge: a quarter turn anticlockwise takes 0, 0, 4, 2 to -2, 0, 2, 4.
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng

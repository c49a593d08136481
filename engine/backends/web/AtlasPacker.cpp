#include "engine/backends/web/AtlasPacker.h"

#include <algorithm>

namespace eng {

AtlasPacker::AtlasPacker(int width, int height) : width_(std::max(0, width)), height_(std::max(0, height)) {}

int AtlasPacker::rowHeightFor(int height) {
  // Rows come in steps of 8 pixels (4 for small ones): few distinct heights, little waste.
  const int step = height <= 16 ? 4 : 8;
  return (height + step - 1) / step * step;
}

bool AtlasPacker::hasRoom(const Shelf& shelf, int width) {
  return std::any_of(shelf.free.begin(), shelf.free.end(), [&](const Span& s) { return s.width >= width; });
}

std::optional<AtlasPacker::Slot> AtlasPacker::placeIn(Shelf& shelf, int width, int height) {
  for (auto span = shelf.free.begin(); span != shelf.free.end(); ++span) {
    if (span->width < width) continue;
    Slot slot{span->x, shelf.y, width, height};
    span->x += width;
    span->width -= width;
    if (span->width == 0) shelf.free.erase(span);
    ++shelf.used;
    return slot;
  }
  return std::nullopt;
}

std::optional<AtlasPacker::Slot> AtlasPacker::place(int width, int height) {
  if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
  const int rowHeight = rowHeightFor(height);
  // A row of its own height class or a little taller first (the lowest that has room), then a new
  // row, then an empty row of any height it fits.
  Shelf* fit = nullptr;
  for (Shelf& shelf : shelves_)
    if (shelf.height >= height && shelf.height <= rowHeight + rowHeight / 2 && hasRoom(shelf, width) &&
        (!fit || shelf.height < fit->height))
      fit = &shelf;
  if (fit) return placeIn(*fit, width, height);
  if (nextShelfY_ + rowHeight <= height_) {
    shelves_.push_back(Shelf{nextShelfY_, rowHeight, 0, {Span{0, width_}}});
    nextShelfY_ += rowHeight;
    return placeIn(shelves_.back(), width, height);
  }
  // An empty row keeps its height (the rows below it stay where they are), whatever goes in it.
  fit = nullptr;
  for (Shelf& shelf : shelves_)
    if (shelf.used == 0 && shelf.height >= height && (!fit || shelf.height < fit->height)) fit = &shelf;
  if (!fit) return std::nullopt;
  return placeIn(*fit, width, height);
}

void AtlasPacker::release(const Slot& slot) {
  auto shelf = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == slot.y; });
  if (shelf == shelves_.end() || shelf->used == 0) return;
  auto& free = shelf->free;
  auto next = std::lower_bound(free.begin(), free.end(), slot.x, [](const Span& s, int x) { return s.x < x; });
  next = free.insert(next, Span{slot.x, slot.width});
  // Joined with the spans it touches.
  if (next + 1 != free.end() && next->x + next->width == (next + 1)->x) {
    next->width += (next + 1)->width;
    free.erase(next + 1);
  }
  if (next != free.begin() && (next - 1)->x + (next - 1)->width == next->x) {
    (next - 1)->width += next->width;
    free.erase(next);
  }
  --shelf->used;
  // Empty rows at the bottom go back to the unrowed space, so any height may have them.
  while (!shelves_.empty() && shelves_.back().used == 0) {
    nextShelfY_ = shelves_.back().y;
    shelves_.pop_back();
  }
}

}  // namespace eng

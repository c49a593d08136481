#pragma once

#include <optional>
#include <vector>

namespace eng {

// Places rectangles in one atlas page and takes them back: rows ("shelves") of a few set heights,
// each row a list of free spans. A rectangle goes into the shortest row with room that is tall
// enough and wastes little of it, else a new row is opened below the others; a row whose last
// rectangle is released becomes free for any height again. Images that stay and texts that come
// and go share the page this way without the page filling up with the holes of released texts.
class AtlasPacker {
 public:
  struct Slot {
    int x = 0, y = 0, width = 0, height = 0;
  };

  AtlasPacker(int width, int height);
  // Null when the page has no room for it.
  std::optional<Slot> place(int width, int height);
  // Gives a slot that place() returned back to the page.
  void release(const Slot& slot);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Span {
    int x = 0, width = 0;
  };
  struct Shelf {
    int y = 0, height = 0;
    int used = 0;             // slots placed in it and not yet released
    std::vector<Span> free;  // sorted by x, never touching
  };

  static int rowHeightFor(int height);
  static bool hasRoom(const Shelf& shelf, int width);
  std::optional<Slot> placeIn(Shelf& shelf, int width, int height);

  int width_;
  int height_;
  int nextShelfY_ = 0;
  std::vector<Shelf> shelves_;  // sorted by y
};

}  // namespace eng

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/backends/web/AtlasPacker.h"

using namespace eng;

namespace {

bool overlap(const AtlasPacker::Slot& a, const AtlasPacker::Slot& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every live slot lies on the page and shares no pixel with another.
void expectDisjoint(const std::vector<AtlasPacker::Slot>& slots, const AtlasPacker& page) {
  for (size_t i = 0; i < slots.size(); ++i) {
    const AtlasPacker::Slot& s = slots[i];
    ASSERT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.width <= page.width() && s.y + s.height <= page.height())
        << "slot " << i << " at " << s.x << "," << s.y << " size " << s.width << "x" << s.height;
    for (size_t j = 0; j < i; ++j)
      ASSERT_FALSE(overlap(s, slots[j])) << "slots " << j << " and " << i << " overlap";
  }
}

}  // namespace

// Images stay for the session while texts come and go every frame: a long churn of texts among
// long-lived images must keep finding room, and no two pictures may ever share a pixel.
TEST(AtlasPackerTest, TextsComingAndGoingAmongImagesNeverOverlapNorFillThePage) {
  AtlasPacker page(1024, 1024);
  std::vector<AtlasPacker::Slot> live;
  for (int i = 0; i < 40; ++i) {  // images: 34x34 icons and a few larger ones
    auto slot = page.place(i % 8 ? 34 : 98, i % 8 ? 34 : 66);
    ASSERT_TRUE(slot) << "image " << i;
    live.push_back(*slot);
  }
  const size_t images = live.size();
  srand48(7);
  for (int step = 0; step < 20000; ++step) {
    // Up to sixty texts alive at once, of the heights the game's labels have, released in any order.
    if (live.size() - images < 60 && lrand48() % 3) {
      auto slot = page.place(8 + int(lrand48() % 300), 10 + int(lrand48() % 40));
      ASSERT_TRUE(slot) << "no room at step " << step << " with " << live.size() - images << " texts alive";
      live.push_back(*slot);
    } else if (live.size() > images) {
      size_t victim = images + size_t(lrand48()) % (live.size() - images);
      page.release(live[victim]);
      live.erase(live.begin() + long(victim));
    }
    if (step % 1000 == 0) expectDisjoint(live, page);
  }
  expectDisjoint(live, page);
}

TEST(AtlasPackerTest, RefusesWhatCannotFitAndTakesItOnceRoomIsGivenBack) {
  AtlasPacker page(64, 64);
  EXPECT_FALSE(page.place(65, 10));
  EXPECT_FALSE(page.place(10, 65));
  EXPECT_FALSE(page.place(0, 10));
  std::vector<AtlasPacker::Slot> rows;
  for (int i = 0; i < 4; ++i) {
    auto slot = page.place(64, 16);
    ASSERT_TRUE(slot);
    rows.push_back(*slot);
  }
  EXPECT_FALSE(page.place(1, 1)) << "the page is full";
  // A released row in the middle takes a shorter picture, and its leftover width another.
  page.release(rows[1]);
  auto shorter = page.place(40, 10);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->y, rows[1].y);
  auto beside = page.place(24, 12);
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->y, rows[1].y);
  EXPECT_FALSE(page.place(1, 1));
  // Everything given back: the whole page is free again, for any shape.
  for (const auto& s : {rows[0], rows[2], rows[3], *shorter, *beside}) page.release(s);
  EXPECT_TRUE(page.place(64, 64));
}

/*
 * Checks a progress store held in memory that remembers, for each successful flush, which keys
 * were set since the one before. A key becomes pending when it is set; a successful flush moves
 * the pending keys into the history, and a failing one leaves them where they are.
 */
#include "engine/services/MemoryProgressStore.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

using KeySet = MemoryProgressStore::KeySet;

TEST(MemoryProgressStore, EachFlushRecordsTheKeysSetSinceThePreviousOne) {
  MemoryProgressStore store({{"com.Ostrevik.Tarnwold.Money", 5}});
  EXPECT_EQ(store.getInteger("com.Ostrevik.Tarnwold.Money", 0), 5);
  // A key that was never set gives the default passed by the caller.
  EXPECT_EQ(store.getInteger("com.Ostrevik.Tarnwold.Gem", 0), 0);

  store.setInteger("com.Ostrevik.Tarnwold.CurseDay", 5);
  store.setInteger("com.Ostrevik.Tarnwold.CurseID", 12);
  EXPECT_EQ(store.keysSetSinceFlush(), (KeySet{"com.Ostrevik.Tarnwold.CurseDay", "com.Ostrevik.Tarnwold.CurseID"}));
  EXPECT_TRUE(store.flush());
  store.setInteger("com.Ostrevik.Tarnwold.Gem", 1);
  EXPECT_TRUE(store.flush());

  ASSERT_EQ(store.flushCount(), 2u);
  EXPECT_EQ(store.flushes()[0], (KeySet{"com.Ostrevik.Tarnwold.CurseDay", "com.Ostrevik.Tarnwold.CurseID"}));
  EXPECT_EQ(store.flushes()[1], KeySet{"com.Ostrevik.Tarnwold.Gem"});
  EXPECT_TRUE(store.keysSetSinceFlush().empty());
  // Three values were set across both flushes; the one given to the constructor is not counted.
  EXPECT_EQ(store.setCount(), 3u);
}

TEST(MemoryProgressStore, AFailingFlushKeepsItsKeysPendingForTheNext) {
  MemoryProgressStore store;
  store.setFlushFails(true);
  store.setInteger("Money", 1);
  EXPECT_FALSE(store.flush());
  // The new value can be read at once, whether or not it has been flushed.
  EXPECT_EQ(store.getInteger("Money", 0), 1);
  store.setFlushFails(false);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.flushes().back(), KeySet{"Money"});
}

}  // namespace
}  // namespace eng
